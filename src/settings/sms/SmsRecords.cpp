/*
 * Turns the panel's JSON into records and back, and picks the configuration in use. Reading takes
 * each field through the JSON helpers and each list through listOf, which calls the record's own
 * fromJson; the optional fields are written through the put overloads. activePanelOf builds on
 * activeConfig and then looks the provider up by id. Everything works on its arguments alone and
 * keeps no state.
 */
#include "settings/sms/SmsRecords.h"

#include "server/JsonFields.h"
#include "server/JsonNumbers.h"

#include <boost/json/array.hpp>

namespace json = boost::json;

namespace dv {

namespace {

template <class Record>
std::optional<std::vector<Record>> listOf(const json::object &record, std::string_view key)
{
    // None and an empty list stay distinct: a missing key gives none, an empty array an empty
    // list. Entries that are no objects are skipped, so [{}, 5, null] gives one record.
    const json::value *value = record.if_contains(key);
    if (!value || !value->is_array())
        return std::nullopt;
    std::vector<Record> out;
    out.reserve(value->get_array().size());
    for (const json::value &entry : value->get_array()) {
        if (entry.is_object())
            out.push_back(Record::fromJson(entry.get_object()));
    }
    return out;
}

void put(json::object &out, std::string_view key, const std::optional<QString> &text)
{
    // Only none is left out; an empty text is still written as "".
    if (text)
        out[key] = toJsonString(*text);
}

void put(json::object &out, std::string_view key, const std::optional<qint64> &number)
{
    if (number)
        out[key] = *number;
}

template <class Record>
void put(json::object &out, std::string_view key, const std::optional<std::vector<Record>> &list)
{
    if (!list)
        return;
    json::array array;
    array.reserve(list->size());
    for (const Record &entry : *list)
        array.push_back(entry.toJson());
    out[key] = std::move(array);
}

} // namespace

SmsProvider SmsProvider::fromJson(const json::object &record)
{
    return {jsonWholeNumberIfNumber(record, "id"), jsonStringIfText(record, "type"), jsonStringIfText(record, "name")};
}

json::object SmsProvider::toJson() const
{
    json::object out;
    put(out, "id", id);
    put(out, "type", type);
    put(out, "name", name);
    return out;
}

SmsProviderConfig SmsProviderConfig::fromJson(const json::object &record)
{
    // The values are matched to the fields by position, so their order must follow the struct's
    // declaration. Four neighbours share one type, and swapping two of them would still compile.
    return {jsonWholeNumberIfNumber(record, "provider"), jsonStringIfText(record, "token"),  jsonStringIfText(record, "username"),
            jsonStringIfText(record, "password"),  jsonStringIfText(record, "sender"), jsonWholeNumberIfNumber(record, "updatedAt")};
}

json::object SmsProviderConfig::toJson() const
{
    json::object out;
    put(out, "provider", provider);
    put(out, "token", token);
    put(out, "username", username);
    put(out, "password", password);
    put(out, "sender", sender);
    put(out, "updatedAt", updatedAt);
    return out;
}

SmsTemplate SmsTemplate::fromJson(const json::object &record)
{
    return {jsonStringIfText(record, "id"), jsonStringIfText(record, "subject"), jsonStringIfText(record, "content"), jsonWholeNumberIfNumber(record, "type")};
}

json::object SmsTemplate::toJson() const
{
    json::object out;
    put(out, "id", id);
    put(out, "subject", subject);
    put(out, "content", content);
    put(out, "type", type);
    return out;
}

SmsPanelConfig SmsPanelConfig::fromJson(const json::object &record)
{
    // Unlike the other fields the id is no optional: a document without "_id" reads as an empty
    // id, and toJson then writes "_id" as "".
    return {jsonStringIfText(record, "_id").value_or(QString()), jsonStringIfText(record, "user_ref"),
            listOf<SmsProviderConfig>(record, "config"), listOf<SmsTemplate>(record, "template")};
}

json::object SmsPanelConfig::toJson() const
{
    json::object out;
    out["_id"] = toJsonString(id);
    put(out, "user_ref", userRef);
    put(out, "config", configs);
    put(out, "template", templates);
    return out;
}

std::optional<SmsProviderConfig> activeConfig(const std::vector<SmsProviderConfig> &configs)
{
    // Points into the caller's list and is copied only on return. With times 100, none, 100 the
    // second counts as 0 and loses, and the third replaces the first.
    const SmsProviderConfig *active = nullptr;
    for (const SmsProviderConfig &config : configs) {
        // ">=" lets the later of equal times win.
        if (!active || config.updatedAt.value_or(0) >= active->updatedAt.value_or(0))
            active = &config;
    }
    if (!active)
        return std::nullopt;
    return *active;
}

ActivePanel activePanelOf(const std::vector<SmsProviderConfig> &configs, const std::vector<SmsProvider> &providers)
{
    const std::optional<SmsProviderConfig> active = activeConfig(configs);
    if (!active)
        return {ActivePanel::kNoPanelText.toString(), -1};
    ActivePanel panel;
    panel.providerId = active->provider.value_or(-1);
    // Two empty optionals compare equal, so without this test a configuration with no provider
    // would match a listed provider that has no id.
    if (active->provider) {
        for (const SmsProvider &provider : providers) {
            if (provider.id == active->provider) {
                panel.name = provider.name.value_or(QString());
                break;
            }
        }
    }
    return panel;
}

} // namespace dv
