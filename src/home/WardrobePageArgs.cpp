/*
 * Builds the wardrobe editor's JSON argument and hands it to queryArguments(), which makes the
 * route's form of it.
 */
#include "home/WardrobePageArgs.h"

#include <boost/json/object.hpp>

namespace dv {

boost::json::object WardrobePageArgs::toJson() const
{
    boost::json::object out;
    out["first_shelves"] = firstShelves;
    if (shelvesId)
        out["shelves_id"] = *shelvesId;
    return out;
}

RouteArguments WardrobePageArgs::toRouteArguments() const { return queryArguments(toJson()); }

} // namespace dv
