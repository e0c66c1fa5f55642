#pragma once

#include <QtCore/QPointF>
#include <QtCore/QString>

#include <boost/json/object.hpp>

#include <optional>

namespace dv {

// The address parts of a place, as the geocoder sends them; every part may be missing.
struct PlaceAddress {
    std::optional<QString> hamlet;
    std::optional<QString> village;
    std::optional<QString> road;
    std::optional<QString> neighbourhood;
    std::optional<QString> quarter;
    std::optional<QString> suburb;
    std::optional<QString> city;
    std::optional<QString> district;
    std::optional<QString> county;
    std::optional<QString> state;
    std::optional<QString> country;
    std::optional<QString> countryCode;

    // Raises JsonTypeError for a part that is not a text.
    static PlaceAddress fromJson(const boost::json::object &json);
    boost::json::object toJson() const;
    bool operator==(const PlaceAddress &) const = default;
};

// One place of a search; the texts are the geocoder's.
struct PlaceSearchResult {
    QString lat;
    QString lon;
    QString displayName;
    PlaceAddress address;

    // Raises JsonTypeError when "lat", "lon", "display_name" or "address" is missing or mistyped.
    static PlaceSearchResult fromJson(const boost::json::object &json);
    boost::json::object toJson() const;
    // Both coordinates as numbers; none when either does not read as one.
    std::optional<QPointF> point() const;
    bool operator==(const PlaceSearchResult &) const = default;
};

// The row text of a place: its neighbourhood (else its district, else nothing), then
// " - " and its road, else its hamlet, else its village, when it has one.
QString placeLabel(const PlaceAddress &address);

} // namespace dv
