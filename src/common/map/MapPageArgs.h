#pragma once

#include <QtCore/QPointF>

#include <boost/json/object.hpp>

#include <optional>

namespace dv {

// The arguments of route "map", the JSON text under "query": {"selectable": picker mode,
// "place": {"coordinates": [longitude, latitude]}, only when set}. The home page opens it
// with "{}".
struct MapPageArgs {
    bool selectable = false;
    std::optional<QPointF> place; // x latitude, y longitude

    boost::json::object toJson() const;
    // A missing or null "selectable" is false. Also reads a place written as {"lat", "lng"};
    // a broken place is none.
    static MapPageArgs fromJson(const boost::json::object &json);
    // The "query" text: anything that is not a JSON object reads as "{}".
    static MapPageArgs fromText(const QString &text);
};

} // namespace dv
