/*
 * Converts public advertisements, districts and the agent's channel between the server's JSON and
 * plain structs. The fromJson readers let a JsonTypeError pass through, so a caller gets a
 * complete struct or none; readAnswerOrReport catches it and hands its text to reportBrokenAnswer.
 * Optional parts that are none are written back by toJson as null. PublicAdChange only travels
 * outward and leaves out the parts without a value.
 */
#include "services/files/PublicAd.h"

#include "server/ApiClient.h"
#include "server/JsonFields.h"
#include "services/files/FileJson.h"

#include <QtCore/QDebug>

#include <boost/json/array.hpp>

#include <cmath>

namespace json = boost::json;

namespace dv {

namespace {

// Folds a missing key and a JSON null into nullptr, so callers test once. The pointer leads into
// record and is good only while record lives unchanged.
const json::value *present(const json::object &record, std::string_view key)
{
    const json::value *value = record.if_contains(key);
    return value && !value->is_null() ? value : nullptr;
}

std::optional<double> realOrNull(const json::object &record, std::string_view key)
{
    const json::value *value = present(record, key);
    if (!value)
        return std::nullopt;
    // A missing value is allowed, a wrong type is not: null gives none, "35" in quotes throws, and
    // the integer 35 reads as 35.0.
    if (!value->is_number())
        throw JsonTypeError(std::string(key) + " is not a number");
    return value->to_number<double>();
}

json::value realOrJsonNull(const std::optional<double> &value) { return value ? json::value(*value) : json::value(); }

} // namespace

// The exact reason goes to the log only; the user gets the general connection text, if a message
// handler is set.
void reportBrokenAnswer(ApiClient &client, const char *why)
{
    qWarning().noquote() << "a broken record in the server's answer:" << why;
    if (client.onMessage)
        client.onMessage(ApiClient::kConnectionErrorText.toString());
}

qint64 truncatedNumber(const json::object &record, std::string_view key)
{
    const json::value *value = present(record, key);
    if (!value || !value->is_number())
        throw JsonTypeError(std::string(key) + " is not a number");
    // Integers are tried first because a double holds whole numbers exactly only up to 2^53.
    if (const auto whole = integerOf(*value))
        return *whole;
    const double real = value->to_number<double>();
    // Casting NaN, an infinity or a real beyond qint64 is undefined behaviour. The bound sits a
    // little under the type's limit of about 9.22e18.
    if (!std::isfinite(real) || std::abs(real) > 9.0e18)
        throw JsonTypeError(std::string(key) + " is out of range");
    // Cuts toward zero: 1.9 becomes 1 and -1.9 becomes -1.
    return static_cast<qint64>(std::trunc(real));
}

PublicDistrict PublicDistrict::fromJson(const json::object &record)
{
    PublicDistrict district;
    district.id = jsonString(record, "_id");
    district.cityRef = jsonString(record, "city_ref");
    district.title = jsonString(record, "title");
    district.status = truncatedNumber(record, "status");
    district.createdAt = truncatedNumber(record, "created_at");
    district.updatedAt = truncatedNumber(record, "updated_at");
    return district;
}

json::object PublicDistrict::toJson() const
{
    json::object out;
    out["_id"] = toJsonString(id);
    out["city_ref"] = toJsonString(cityRef);
    out["title"] = toJsonString(title);
    out["status"] = status;
    out["created_at"] = createdAt;
    out["updated_at"] = updatedAt;
    return out;
}

PublicDistrictList PublicDistrictList::fromJson(const json::object &envelope)
{
    PublicDistrictList list;
    const json::array *data = jsonListOrNull(envelope, "data");
    if (!data)
        return list;
    // Created before the loop, so an empty array gives an empty list, distinct from the none of
    // absent data. One broken element throws and drops the whole list.
    list.data.emplace();
    for (const json::value &element : *data) {
        if (!element.is_object())
            throw JsonTypeError("a district is not an object");
        list.data->push_back(PublicDistrict::fromJson(element.get_object()));
    }
    return list;
}

json::object PublicDistrictList::toJson() const
{
    // Keeps the reader's distinction: none becomes {"data": null}, an empty list {"data": []}.
    if (!data)
        return dataEnvelopeToJson(json::value());
    json::array out;
    for (const PublicDistrict &district : *data)
        out.push_back(district.toJson());
    return dataEnvelopeToJson(std::move(out));
}

json::object dataEnvelopeToJson(json::value value)
{
    json::object out;
    out["data"] = std::move(value);
    return out;
}

PublicMapPoint PublicMapPoint::fromJson(const json::object &record)
{
    // The two halves are read apart, so a point may hold a latitude without a longitude.
    return PublicMapPoint{realOrNull(record, "lat"), realOrNull(record, "lng")};
}

json::object PublicMapPoint::toJson() const
{
    json::object out;
    out["lat"] = realOrJsonNull(lat);
    out["lng"] = realOrJsonNull(lng);
    return out;
}

PublicAd PublicAd::fromJson(const json::object &record)
{
    PublicAd ad;
    ad.description = jsonStringOrNull(record, "public_description");
    if (const json::object *map = jsonMapOrNull(record, "public_map"))
        ad.map = PublicMapPoint::fromJson(*map);
    // The district may be absent, but one that is there must be complete: without its "status" the
    // whole advertisement is refused.
    if (const json::object *district = jsonMapOrNull(record, "public_district"))
        ad.district = PublicDistrict::fromJson(*district);
    ad.media = jsonStringListOrNull(record, "public_media");
    return ad;
}

json::object PublicAd::toJson() const
{
    json::object out;
    out["public_description"] = toJsonValue(description);
    // Both branches are spelled as json::value to give the conditional one type; the key stays in
    // the record even when there is no point.
    out["public_map"] = map ? json::value(map->toJson()) : json::value();
    out["public_district"] = district ? json::value(district->toJson()) : json::value();
    out["public_media"] = media ? json::value(filejson::textsToJson(*media)) : json::value();
    return out;
}

AgentChannel AgentChannel::fromJson(const json::object &record)
{
    AgentChannel channel;
    channel.userRef = jsonString(record, "user_ref");
    channel.id = jsonString(record, "_id");
    channel.title = jsonString(record, "title");
    channel.image = jsonString(record, "image");
    channel.link = jsonString(record, "link");
    channel.description = jsonString(record, "description");
    channel.permission = truncatedNumber(record, "permission");
    // The agents may be none, while a missing "permission" throws.
    channel.agents = jsonStringListOrNull(record, "agents");
    return channel;
}

json::object AgentChannel::toJson() const
{
    json::object out;
    out["user_ref"] = toJsonString(userRef);
    out["_id"] = toJsonString(id);
    out["title"] = toJsonString(title);
    out["image"] = toJsonString(image);
    out["link"] = toJsonString(link);
    out["description"] = toJsonString(description);
    out["permission"] = permission;
    out["agents"] = agents ? json::value(filejson::textsToJson(*agents)) : json::value();
    return out;
}

// Adds to the caller's body and leaves its other keys alone. The district goes out as a bare id
// here, though PublicAd reads it back as an object.
void PublicAdChange::writeTo(json::object &body) const
{
    if (!media.isEmpty())
        body["public_media"] = filejson::textsToJson(media);
    if (!description.isEmpty())
        body["public_description"] = toJsonString(description);
    if (!districtId.isEmpty())
        body["public_district"] = toJsonString(districtId);
    if (map) {
        json::object point;
        // A half that is not set goes out as 0, since these keys carry numbers and never null:
        // latitude 35.5 alone becomes 35.5 and 0.
        point["lat"] = map->lat.value_or(0);
        point["lng"] = map->lng.value_or(0);
        body["public_map"] = std::move(point);
    }
}

} // namespace dv
