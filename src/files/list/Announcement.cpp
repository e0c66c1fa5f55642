/*
 * Converts announcements between the server's JSON and a struct of optional fields.
 * announcementsFromAnswer() reads the "data" list of an answer through fromJson(), and
 * announcementListToJson() writes the same shape through toJson(), so its output can be read back.
 * A missing field stays empty on reading, while a number of the wrong kind throws a JsonTypeError.
 */
#include "files/list/Announcement.h"

#include "server/JsonFields.h"

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include <cmath>

namespace dv {

namespace {

// The server writes some of these numbers as reals: they count by their whole part.
std::optional<qint64> numberOrNull(const boost::json::object &record, std::string_view key)
{
    const auto *value = record.if_contains(key);
    // A missing key and an explicit null mean the same: no value.
    if (!value || value->is_null())
        return std::nullopt;
    // Integers are tried first because a large one would lose digits on its way through a double.
    if (const auto whole = integerOf(*value))
        return whole;
    // The cast cuts towards zero: 3.9 gives 3 and -3.9 gives -3. The bound stays just under the
    // limit of qint64, about 9.22e18, beyond which the cast is undefined; a larger real ends in
    // the throw below.
    if (value->is_double() && std::isfinite(value->get_double()) && std::abs(value->get_double()) < 9.2e18)
        return static_cast<qint64>(value->get_double());
    throw JsonTypeError("\"" + std::string(key) + "\" is no number");
}

boost::json::value orNull(const std::optional<qint64> &value)
{
    return value ? boost::json::value(*value) : boost::json::value(nullptr);
}

boost::json::value orNull(const std::optional<bool> &value)
{
    return value ? boost::json::value(*value) : boost::json::value(nullptr);
}

} // namespace

Announcement Announcement::fromJson(const boost::json::object &record)
{
    Announcement out;
    out.id = jsonStringOrNull(record, "_id");
    out.url = jsonStringOrNull(record, "url");
    out.image = jsonStringOrNull(record, "image");
    out.lottie = jsonStringOrNull(record, "lottie");
    out.unseen = jsonBoolOrNull(record, "unseen");
    out.type = numberOrNull(record, "type");
    out.force = jsonBoolOrNull(record, "force");
    out.version = numberOrNull(record, "version");
    out.platform = numberOrNull(record, "platform");
    return out;
}

// Empty numbers and flags are written as null, so their keys are present in the result. A number
// that came in as 3.7 goes out as 3.
boost::json::object Announcement::toJson() const
{
    boost::json::object out;
    out["_id"] = toJsonValue(id);
    out["url"] = toJsonValue(url);
    out["image"] = toJsonValue(image);
    out["lottie"] = toJsonValue(lottie);
    out["unseen"] = orNull(unseen);
    out["type"] = orNull(type);
    out["force"] = orNull(force);
    out["version"] = orNull(version);
    out["platform"] = orNull(platform);
    return out;
}

bool Announcement::isUpdateArchive() const
{
    // A missing type counts as 0 and so never matches. The ending is compared with case: "a.zip"
    // passes, "a.ZIP" does not.
    return type.value_or(0) == 1 && url && url->endsWith(u".zip");
}

std::optional<std::vector<Announcement>> announcementsFromAnswer(const boost::json::object &answer)
{
    const auto *list = jsonListOrNull(answer, "data");
    // No list gives no value, while an empty list gives an empty vector, so a caller can tell the
    // two apart.
    if (!list)
        return std::nullopt;
    std::vector<Announcement> out;
    out.reserve(list->size());
    for (const auto &element : *list) {
        // One bad element fails the whole answer; the entries read before it are not returned.
        if (!element.is_object())
            throw JsonTypeError("an announcement is no object");
        out.push_back(Announcement::fromJson(element.get_object()));
    }
    return out;
}

boost::json::object announcementListToJson(const std::vector<Announcement> &announcements)
{
    boost::json::array list;
    for (const Announcement &announcement : announcements)
        list.push_back(announcement.toJson());
    boost::json::object out;
    out["data"] = std::move(list);
    return out;
}

} // namespace dv
