#pragma once

#include <QtCore/QString>

#include <boost/json/object.hpp>

#include <optional>

namespace dv {

// The channel of a colleague; its link is a path under the product's public site.
struct ColleagueChannel {
    QString id;
    QString userRef;
    std::optional<QString> title;
    std::optional<QString> image;
    std::optional<QString> link;
    std::optional<QString> description;

    // Raises JsonTypeError when "_id" or "user_ref" is missing, or a key holds the wrong type.
    static ColleagueChannel fromJson(const boost::json::object &json);
    // The keys in the order _id, user_ref, title, image, link, description.
    boost::json::object toJson() const;
    bool operator==(const ColleagueChannel &) const = default;
};

// An agent of another agency near a point, as the server lists them.
struct NearbyColleague {
    QString id;
    std::optional<QString> nameFamily;
    std::optional<QString> businessName;
    std::optional<QString> profileImage;
    std::optional<QString> address;
    // Metres from the centre of the list.
    std::optional<double> distance;
    std::optional<ColleagueChannel> channel;

    // Raises JsonTypeError when "_id" is missing, or a key holds the wrong type.
    static NearbyColleague fromJson(const boost::json::object &json);
    // The keys in the order _id, name_family, business_name, profile_image, address,
    // distance, channel.
    boost::json::object toJson() const;
    bool operator==(const NearbyColleague &) const = default;
};

// " (<metres, rounded> متر)"; empty without a distance.
QString distanceText(const std::optional<double> &metres);

} // namespace dv
