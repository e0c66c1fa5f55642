/*
 * Converts places between the geocoder's JSON and the structs, and derives a map point and a row
 * label from them. Reading and writing an address both walk the table kParts, so a part added
 * there is handled in both directions. Coordinates stay texts until point is asked for.
 */
#include "map/PlaceSearchResult.h"

#include "server/JsonFields.h"

#include <cmath>

namespace json = boost::json;

namespace dv {

namespace {
// The parts in the order they are written back.
struct Part {
    const char *key;
    std::optional<QString> PlaceAddress::*member;
};
constexpr Part kParts[] = {
    {"hamlet", &PlaceAddress::hamlet},       {"village", &PlaceAddress::village},
    {"road", &PlaceAddress::road},           {"neighbourhood", &PlaceAddress::neighbourhood},
    {"quarter", &PlaceAddress::quarter},     {"suburb", &PlaceAddress::suburb},
    {"city", &PlaceAddress::city},           {"district", &PlaceAddress::district},
    {"county", &PlaceAddress::county},       {"state", &PlaceAddress::state},
    {"country", &PlaceAddress::country},     {"country_code", &PlaceAddress::countryCode},
};

std::optional<double> numberOf(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}
} // namespace

PlaceAddress PlaceAddress::fromJson(const json::object &object)
{
    PlaceAddress address;
    for (const Part &part : kParts)
        address.*part.member = jsonStringOrNull(object, part.key);
    return address;
}

json::object PlaceAddress::toJson() const
{
    json::object out;
    for (const Part &part : kParts) {
        // A missing part is left out, not written as null.
        if (const auto &value = this->*part.member)
            out[part.key] = toJsonString(*value);
    }
    return out;
}

PlaceSearchResult PlaceSearchResult::fromJson(const json::object &object)
{
    return {jsonString(object, "lat"), jsonString(object, "lon"), jsonString(object, "display_name"),
            PlaceAddress::fromJson(jsonMap(object, "address"))};
}

json::object PlaceSearchResult::toJson() const
{
    // The address is written even when it has no parts, because fromJson requires the key.
    return {{"lat", toJsonString(lat)},
            {"lon", toJsonString(lon)},
            {"display_name", toJsonString(displayName)},
            {"address", address.toJson()}};
}

std::optional<QPointF> PlaceSearchResult::point() const
{
    const auto latitude = numberOf(lat);
    const auto longitude = numberOf(lon);
    if (!latitude || !longitude)
        return std::nullopt;
    // Latitude is x and longitude is y: "35.7" and "51.4" give (35.7, 51.4). The range of the
    // degrees is not checked.
    return QPointF(*latitude, *longitude);
}

QString placeLabel(const PlaceAddress &address)
{
    // A neighbourhood that is present but empty still wins over the district. With neither, a road
    // "R" gives " - R", separator included.
    QString label = address.neighbourhood.value_or(address.district.value_or(QString()));
    if (address.road)
        label += u" - " + *address.road;
    else if (address.hamlet)
        label += u" - " + *address.hamlet;
    else if (address.village)
        label += u" - " + *address.village;
    return label;
}

} // namespace dv
