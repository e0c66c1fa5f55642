#pragma once

#include "common/routing/RouteArguments.h"

#include <boost/json/fwd.hpp>

#include <optional>

namespace dv {

// The argument of route "shelves", the wardrobe editor.
struct WardrobePageArgs {
    bool firstShelves = false;
    std::optional<qint64> shelvesId;  // local id of the wardrobe to edit

    // {"first_shelves": .., "shelves_id": ..}; the id only when set.
    boost::json::object toJson() const;
    // {"query": the JSON text}.
    RouteArguments toRouteArguments() const;
};

} // namespace dv
