/*
 * Converts colleagues and their channels between the server's JSON and the C++ structs, and words
 * a distance for display. Reading is strict: a wrongly typed key raises JsonTypeError, which ends
 * the whole record. Writing keeps every key and puts null where an optional is empty, so the shape
 * of the object does not depend on the data.
 */
#include "agency/colleagues/NearbyColleague.h"

#include "server/JsonFields.h"

#include <cmath>

namespace json = boost::json;

namespace dv {

namespace {
json::value textOrNull(const std::optional<QString> &text)
{
    return text ? json::value(toJsonString(*text)) : json::value(nullptr);
}

// Tells an absent value from a wrong one: a missing key or null gives nothing, while the string
// "120" throws. Integers are converted too, so 120 and 120.0 both read as 120.0.
std::optional<double> numberOrNull(const json::object &object, std::string_view key)
{
    const json::value *value = object.if_contains(key);
    if (!value || value->is_null())
        return std::nullopt;
    if (!value->is_number())
        throw JsonTypeError(std::string(key) + " is no number");
    const double number = value->to_number<double>();
    return std::isfinite(number) ? std::optional(number) : std::nullopt;
}
} // namespace

ColleagueChannel ColleagueChannel::fromJson(const json::object &object)
{
    // Filled by position, so this order must follow the fields' declaration: two swapped strings
    // would still compile.
    return {jsonString(object, "_id"),          jsonString(object, "user_ref"),
            jsonStringOrNull(object, "title"),  jsonStringOrNull(object, "image"),
            jsonStringOrNull(object, "link"),   jsonStringOrNull(object, "description")};
}

json::object ColleagueChannel::toJson() const
{
    return {{"_id", toJsonString(id)},       {"user_ref", toJsonString(userRef)},
            {"title", textOrNull(title)},    {"image", textOrNull(image)},
            {"link", textOrNull(link)},      {"description", textOrNull(description)}};
}

NearbyColleague NearbyColleague::fromJson(const json::object &object)
{
    NearbyColleague colleague;
    colleague.id = jsonString(object, "_id");
    colleague.nameFamily = jsonStringOrNull(object, "name_family");
    colleague.businessName = jsonStringOrNull(object, "business_name");
    colleague.profileImage = jsonStringOrNull(object, "profile_image");
    colleague.address = jsonStringOrNull(object, "address");
    colleague.distance = numberOrNull(object, "distance");
    if (const json::object *channel = jsonMapOrNull(object, "channel"))
        colleague.channel = ColleagueChannel::fromJson(*channel);
    return colleague;
}

json::object NearbyColleague::toJson() const
{
    json::object out;
    out["_id"] = toJsonString(id);
    out["name_family"] = textOrNull(nameFamily);
    out["business_name"] = textOrNull(businessName);
    out["profile_image"] = textOrNull(profileImage);
    out["address"] = textOrNull(address);
    out["distance"] = distance ? json::value(*distance) : json::value(nullptr);
    out["channel"] = channel ? json::value(channel->toJson()) : json::value(nullptr);
    return out;
}

QString distanceText(const std::optional<double> &metres)
{
    if (!metres)
        return {};
    // llround takes halves away from zero, so 349.5 metres reads as 350.
    return QStringLiteral(" (") + QString::number(qint64(std::llround(*metres))) + QStringLiteral(" متر)");
}

} // namespace dv
