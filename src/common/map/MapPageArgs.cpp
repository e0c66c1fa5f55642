/*
 * Writes the map route's arguments as JSON and reads them back leniently: a part that is missing
 * or of the wrong type keeps its default instead of failing the whole.
 */
#include "common/map/MapPageArgs.h"

#include <QtCore/QString>

#include <boost/json/parse.hpp>

namespace json = boost::json;

namespace dv {

json::object MapPageArgs::toJson() const
{
    json::object out;
    out["selectable"] = selectable;
    // JSON has the longitude first while the point has the latitude in x, hence the swap.
    if (place)
        out["place"] = json::object{{"coordinates", json::array{place->y(), place->x()}}};
    return out;
}

MapPageArgs MapPageArgs::fromJson(const json::object &json)
{
    MapPageArgs args;
    if (const auto *selectable = json.if_contains("selectable"); selectable && selectable->is_bool())
        args.selectable = selectable->get_bool();
    const auto *place = json.if_contains("place");
    if (!place || !place->is_object())
        return args;
    const json::object &point = place->get_object();
    // An array under "coordinates" decides alone: if its pair is broken, "lat" and "lng" are not
    // tried.
    if (const auto *coordinates = point.if_contains("coordinates"); coordinates && coordinates->is_array()) {
        const json::array &pair = coordinates->get_array();
        // [51.3347, 35.7219] becomes x 35.7219, y 51.3347. Whole numbers are accepted as well.
        if (pair.size() == 2 && pair[0].is_number() && pair[1].is_number())
            args.place = QPointF(pair[1].to_number<double>(), pair[0].to_number<double>());
    } else if (const auto *lat = point.if_contains("lat"), *lng = point.if_contains("lng");
               lat && lng && lat->is_number() && lng->is_number()) {
        args.place = QPointF(lat->to_number<double>(), lng->to_number<double>());
    }
    return args;
}

MapPageArgs MapPageArgs::fromText(const QString &text)
{
    // With an error code passed in, malformed text is reported through it rather than by a syntax
    // exception.
    std::error_code error;
    const json::value value = json::parse(text.toStdString(), error);
    if (error || !value.is_object())
        return {};
    return fromJson(value.as_object());
}

} // namespace dv
