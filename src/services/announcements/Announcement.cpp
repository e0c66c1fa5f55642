/*
 * Converts announcement records between the server's JSON and typed values, singly or as the list
 * under "data". Reading accepts absence but not a wrong type: a missing key becomes an empty
 * optional, while a key of the wrong type or an element that is no object raises JsonTypeError out
 * of the whole read.
 */
#include "services/announcements/Announcement.h"

#include "server/JsonFields.h"
#include "server/JsonNumbers.h"

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

namespace dv {

namespace {

boost::json::value orNull(const std::optional<qint64> &value)
{
    // Both arms are spelt as JSON values because a number and nullptr have no common type for the
    // conditional.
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
    out.type = jsonWholeNumberOrNull(record, "type");
    out.force = jsonBoolOrNull(record, "force");
    out.version = jsonWholeNumberOrNull(record, "version");
    out.platform = jsonWholeNumberOrNull(record, "platform");
    out.sha256 = jsonStringOrNull(record, "sha256");
    return out;
}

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
    if (sha256)
        out["sha256"] = toJsonString(*sha256);
    return out;
}

bool Announcement::isUpdateArchive() const
{
    // A missing type counts as 0 and fails the first test, and url is tested before it is read.
    // The ending is matched with case: type 1 with "a.zip" passes, "a.ZIP" or "a.zip?x=1" does
    // not.
    return type.value_or(0) == 1 && url && url->endsWith(u".zip");
}

std::optional<std::vector<Announcement>> announcementsFromAnswer(const boost::json::object &answer)
{
    // No list and an empty list stay apart: the first gives none, the second an empty vector.
    const auto *list = jsonListOrNull(answer, "data");
    if (!list)
        return std::nullopt;
    std::vector<Announcement> out;
    out.reserve(list->size());
    // One bad element discards the entries already read, so a caller gets the full list or an
    // exception.
    for (const auto &element : *list) {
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
