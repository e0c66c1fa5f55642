#pragma once

#include <QtCore/QString>

#include <boost/json/fwd.hpp>

#include <optional>
#include <vector>

namespace dv {

// One entry of the agency's latest announcements, as the server sends it. Every key
// may be missing; an announcement without an address is read but never shown.
struct Announcement {
    std::optional<QString> id;   // "_id"
    std::optional<QString> url;
    std::optional<QString> image;
    std::optional<QString> lottie;
    std::optional<bool> unseen;
    std::optional<qint64> type;  // what a tap does; missing counts as 0
    std::optional<bool> force;
    std::optional<qint64> version;
    std::optional<qint64> platform;
    // The SHA-256 digest (hex) of an update archive: an archive is run only when it matches.
    std::optional<QString> sha256;

    // Raises JsonTypeError for a key of the wrong type.
    static Announcement fromJson(const boost::json::object &record);
    // The nine keys in the server's order, null where missing, then "sha256" when known.
    boost::json::object toJson() const;

    bool isShown() const { return url.has_value(); }
    // The update archive of a type-1 announcement.
    bool isUpdateArchive() const;

    friend bool operator==(const Announcement &, const Announcement &) = default;
};

// The "data" list of the answer; none when the answer has no list. A broken element
// raises JsonTypeError.
std::optional<std::vector<Announcement>> announcementsFromAnswer(const boost::json::object &answer);
// {"data": [...]}.
boost::json::object announcementListToJson(const std::vector<Announcement> &announcements);

} // namespace dv
