/*
 * Converts account records, memberships and reply envelopes between JSON and typed structs. Small
 * readers turn one key into an optional and throw on a wrong type; the record functions combine
 * them, and matching writers turn absent values back into null. Nothing here catches the
 * exception, so one bad field deep inside a nested record fails the outermost read. A login answer
 * is handled differently: it is checked through the same readers but kept as raw JSON, and its
 * later methods rely on those checks having been made.
 */
#include "AccountRecords.h"

#include "server/ApiClient.h"
#include "server/JsonFields.h"

#include <cmath>
#include <limits>
#include <string>
#include <string_view>

namespace dv {
namespace {

namespace json = boost::json;

// Builds messages such as "lat is not a number" from the key and the expected kind. Being
// noreturn, it can end a function that has to return a value.
[[noreturn]] void formatError(std::string_view key, const char *what)
{
    throw JsonTypeError(std::string(key) + " is not " + what);
}

// The value under the key, or null for a missing key and for JSON null alike.
const json::value *present(const json::object &object, std::string_view key)
{
    // The result points into the object, so it is valid only while that object lives unchanged.
    const auto *value = object.if_contains(key);
    return value && !value->is_null() ? value : nullptr;
}

// Either returns a value or throws; the optional is never empty, which readIntegers relies on when
// it dereferences the result.
std::optional<qint64> integerOfNumber(const json::value &value, std::string_view key)
{
    if (value.is_int64())
        return value.get_int64();
    if (value.is_uint64()) {
        // Unsigned values up to 9223372036854775807 fit the signed type; one more would turn
        // negative in the cast, so it is refused.
        if (value.get_uint64() > quint64(std::numeric_limits<qint64>::max()))
            formatError(key, "an integer in range");
        return qint64(value.get_uint64());
    }
    if (value.is_double()) {
        // Truncation drops the fraction on either side of zero: 3.9 gives 3 and -3.9 gives -3. The
        // range test has to come before the cast, because converting an out-of-range double to an
        // integer is undefined. It is written as a negated condition since comparisons with NaN
        // are false.
        const double whole = std::trunc(value.get_double());
        // 2^63 is the first double past the range; anything not finite fails too.
        if (!(whole >= -9223372036854775808.0 && whole < 9223372036854775808.0))
            formatError(key, "an integer in range");
        return qint64(whole);
    }
    formatError(key, "a number");
}

std::optional<qint64> readInt(const json::object &object, std::string_view key)
{
    const auto *value = present(object, key);
    return value ? integerOfNumber(*value, key) : std::nullopt;
}

// A JSON number without a fraction may be stored as an integer, so a coordinate sent as 35 must be
// accepted and widened to 35.0.
std::optional<double> readDouble(const json::object &object, std::string_view key)
{
    const auto *value = present(object, key);
    if (!value)
        return std::nullopt;
    if (value->is_double())
        return value->get_double();
    if (value->is_int64())
        return double(value->get_int64());
    if (value->is_uint64())
        return double(value->get_uint64());
    formatError(key, "a number");
}

// An empty string counts as present; only a missing key or null gives an empty optional.
std::optional<QString> readText(const json::object &object, std::string_view key)
{
    const auto *value = present(object, key);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        formatError(key, "a text");
    return toQString(value->get_string());
}

// Missing and null both fail here, while an empty string passes, since only presence is tested.
QString requiredText(const json::object &object, std::string_view key)
{
    auto text = readText(object, key);
    if (!text)
        formatError(key, "present");
    return *text;
}

std::optional<bool> readBool(const json::object &object, std::string_view key)
{
    const auto *value = present(object, key);
    if (!value)
        return std::nullopt;
    if (!value->is_bool())
        formatError(key, "a flag");
    return value->get_bool();
}

// The result type follows from what the reader returns, so pointFromJson gives an optional
// AccountPoint. Exceptions from the reader pass straight through, which lets a bad inner field
// fail the outer record.
template <class Reader>
auto readObject(const json::object &object, std::string_view key, Reader reader)
    -> std::optional<decltype(reader(object))>
{
    const auto *value = present(object, key);
    if (!value)
        return std::nullopt;
    if (!value->is_object())
        formatError(key, "an object");
    return reader(value->get_object());
}

// Null elements are skipped: a list of records or numbers has no place for "nothing".
template <class Reader>
auto readList(const json::object &object, std::string_view key, Reader element)
    -> std::optional<std::vector<decltype(element(std::declval<const json::value &>()))>>
{
    const auto *value = present(object, key);
    if (!value)
        return std::nullopt;
    if (!value->is_array())
        formatError(key, "a list");
    std::vector<decltype(element(std::declval<const json::value &>()))> items;
    for (const auto &item : value->get_array()) {
        if (!item.is_null())
            items.push_back(element(item));
    }
    // An empty array gives an engaged, empty list, distinct from the empty optional of a missing
    // key; listValue keeps the difference by writing [] for one and null for the other. [5, null,
    // 7] becomes 5, 7.
    return items;
}

// The key serves only the error message; the element itself carries no name.
template <class Record>
Record recordElement(const json::value &value, std::string_view key)
{
    if (!value.is_object())
        formatError(key, "a list of objects");
    return Record::fromJson(value.get_object());
}

json::value textValue(const std::optional<QString> &text)
{
    return text ? json::value(toJsonString(*text)) : json::value(nullptr);
}

// Both branches build a json::value so that the conditional has a single type; the other writers
// of optionals do the same.
template <class T>
json::value plainValue(const std::optional<T> &value)
{
    return value ? json::value(*value) : json::value(nullptr);
}

template <class T>
json::value recordValue(const std::optional<T> &record)
{
    return record ? json::value(record->toJson()) : json::value(nullptr);
}

// Nested is not a std::optional, so it cannot go through recordValue, although its own bool and
// arrow operators make the body look alike.
json::value accountValue(const Nested<Account> &account)
{
    return account ? json::value(account->toJson()) : json::value(nullptr);
}

// The write callback turns one item into a JSON value; order and duplicates are kept.
template <class T, class Write>
json::value listValue(const std::optional<std::vector<T>> &items, Write write)
{
    if (!items)
        return nullptr;
    json::array array;
    for (const auto &item : *items)
        array.push_back(write(item));
    return array;
}

// The parts of an account have no reader of their own outside this file.
AccountPoint pointFromJson(const json::object &o)
{
    // Filled by position, so the reads must follow the member order of AccountPoint. Both members
    // have the same type, and swapping them would still compile.
    return {readDouble(o, "lat"), readDouble(o, "lng")};
}

json::object pointToJson(const AccountPoint &p)
{
    return {{"lat", plainValue(p.lat)}, {"lng", plainValue(p.lng)}};
}

AccountInfo infoFromJson(const json::object &o)
{
    // The ten values are matched to the members of AccountInfo by position alone. They share one
    // type, so a field added or moved in the struct needs the same change here, or texts land in
    // the wrong member without a compile error.
    return {readText(o, "email"),    readText(o, "site"),    readText(o, "address"),  readText(o, "mobile_1"),
            readText(o, "mobile_2"), readText(o, "phone_1"), readText(o, "phone_2"),  readText(o, "telegram"),
            readText(o, "instagram"), readText(o, "whatsapp")};
}

json::object infoToJson(const AccountInfo &i)
{
    return {{"email", textValue(i.email)},       {"site", textValue(i.site)},         {"address", textValue(i.address)},
            {"mobile_1", textValue(i.mobile1)},  {"mobile_2", textValue(i.mobile2)},  {"phone_1", textValue(i.phone1)},
            {"phone_2", textValue(i.phone2)},    {"telegram", textValue(i.telegram)}, {"instagram", textValue(i.instagram)},
            {"whatsapp", textValue(i.whatsapp)}};
}

AccountStatus statusFromJson(const json::object &o)
{
    return {readInt(o, "type"), readText(o, "text")};
}

json::object statusToJson(const AccountStatus &s)
{
    return {{"type", plainValue(s.type)}, {"text", textValue(s.text)}};
}

AccountSetting settingFromJson(const json::object &o)
{
    return {readText(o, "form"), readInt(o, "rent_rate")};
}

json::object settingToJson(const AccountSetting &s)
{
    return {{"form", textValue(s.form)}, {"rent_rate", plainValue(s.rentRate)}};
}

AccountDates datesFromJson(const json::object &o)
{
    // All three dates are integers matched by position, in the order create, edit, colleague.
    return {readInt(o, "create"), readInt(o, "edit"), readInt(o, "colleague")};
}

json::object datesToJson(const AccountDates &d)
{
    return {{"create", plainValue(d.create)}, {"edit", plainValue(d.edit)}, {"colleague", plainValue(d.colleague)}};
}

// Takes a value and not an object because readList hands over raw elements. The key in the message
// is fixed, as both records that hold devices store them under "device".
AccountDevice deviceFromJson(const json::value &value)
{
    if (!value.is_object())
        formatError("device", "a list of objects");
    const auto &o = value.get_object();
    // Positional as well: last_seen comes before notification_token, as in the struct, not grouped
    // with platform.
    return {readText(o, "_id"),  readText(o, "app"),   readText(o, "model"),
            readText(o, "os"),   readText(o, "ip"),    readText(o, "token"),
            readText(o, "current_version"), readInt(o, "last_seen"), readText(o, "notification_token"),
            readInt(o, "platform")};
}

json::object deviceToJson(const AccountDevice &d)
{
    return {{"_id", textValue(d.id)},
            {"app", textValue(d.app)},
            {"model", textValue(d.model)},
            {"os", textValue(d.os)},
            {"ip", textValue(d.ip)},
            {"token", textValue(d.token)},
            {"current_version", textValue(d.currentVersion)},
            {"last_seen", plainValue(d.lastSeen)},
            {"notification_token", textValue(d.notificationToken)},
            {"platform", plainValue(d.platform)}};
}

std::optional<std::vector<qint64>> readIntegers(const json::object &o, std::string_view key)
{
    // Null elements never reach the lambda, and any other element that is not a number throws, so
    // the dereference has a value.
    return readList(o, key, [key](const json::value &v) { return *integerOfNumber(v, key); });
}

// Account::fromJson calls this for user_ref, so reading recurses for as long as accounts nest in
// the input. Nested holds the inner account through a pointer, which lets Account contain its own
// kind; a plain optional member could not.
Nested<Account> readAccount(const json::object &o, std::string_view key)
{
    auto account = readObject(o, key, &Account::fromJson);
    return account ? Nested<Account>(std::move(*account)) : Nested<Account>();
}

json::value integersValue(const std::optional<std::vector<qint64>> &items)
{
    return listValue(items, [](qint64 n) { return json::value(n); });
}

json::value devicesValue(const std::optional<std::vector<AccountDevice>> &items)
{
    return listValue(items, [](const AccountDevice &d) { return json::value(deviceToJson(d)); });
}

// Only the envelope's data counts; a broken data fails the reply.
const json::object *dataObject(const json::object &envelope)
{
    // Missing or null data gives a null pointer, which the replies turn into an empty data member.
    // The returned pointer refers into the envelope.
    const auto *data = present(envelope, "data");
    if (!data)
        return nullptr;
    if (!data->is_object())
        formatError("data", "an object");
    return &data->get_object();
}

} // namespace

Account Account::fromJson(const json::object &o)
{
    Account a;
    // Only _id and mobile are required, and this holds for a nested user_ref account too. A
    // user_ref sent as a bare id text fails, because readObject accepts nothing but an object.
    a.id = requiredText(o, "_id");
    a.localId = readInt(o, "localId");
    a.profileImage = readText(o, "profile_image");
    a.mobile = requiredText(o, "mobile");
    a.cityRef = readText(o, "city_ref");
    a.provinceRef = readText(o, "province_ref");
    a.nameFamily = readText(o, "name_family");
    a.businessName = readText(o, "business_name");
    a.unionCode = readText(o, "union_code");
    a.map = readObject(o, "map", pointFromJson);
    a.info = readObject(o, "info", infoFromJson);
    a.desc = readText(o, "desc");
    a.device = readList(o, "device", deviceFromJson);
    a.type = readInt(o, "type");
    a.userRef = readAccount(o, "user_ref");
    a.status = readObject(o, "status", statusFromJson);
    a.countryCode = readInt(o, "country_code");
    a.setting = readObject(o, "setting", settingFromJson);
    a.access = readInt(o, "access");
    a.offline = readBool(o, "offline");
    a.date = readObject(o, "date", datesFromJson);
    a.reset = readIntegers(o, "reset");
    a.loginPopup = readBool(o, "login_popup");
    a.nationalCode = readText(o, "national_code");
    a.emailVerified = readInt(o, "email_verified");
    return a;
}

json::object Account::toJson() const
{
    // Only the listed keys are written, so a key that fromJson did not read is lost on a round
    // trip. The map, info, status, setting and date parts have no toJson member and go through the
    // free functions above.
    return {{"_id", toJsonString(id)},
            {"localId", plainValue(localId)},
            {"profile_image", textValue(profileImage)},
            {"mobile", toJsonString(mobile)},
            {"city_ref", textValue(cityRef)},
            {"province_ref", textValue(provinceRef)},
            {"name_family", textValue(nameFamily)},
            {"business_name", textValue(businessName)},
            {"union_code", textValue(unionCode)},
            {"map", map ? json::value(pointToJson(*map)) : json::value(nullptr)},
            {"info", info ? json::value(infoToJson(*info)) : json::value(nullptr)},
            {"desc", textValue(desc)},
            {"device", devicesValue(device)},
            {"type", plainValue(type)},
            {"user_ref", accountValue(userRef)},
            {"status", status ? json::value(statusToJson(*status)) : json::value(nullptr)},
            {"country_code", plainValue(countryCode)},
            {"setting", setting ? json::value(settingToJson(*setting)) : json::value(nullptr)},
            {"access", plainValue(access)},
            {"offline", plainValue(offline)},
            {"date", date ? json::value(datesToJson(*date)) : json::value(nullptr)},
            {"reset", integersValue(reset)},
            {"login_popup", plainValue(loginPopup)},
            {"national_code", textValue(nationalCode)},
            {"email_verified", plainValue(emailVerified)}};
}

// No key is required, so an empty object reads as a link with everything absent. An "_id" is not
// kept, unlike in LoginAnswer, which tests for it in the raw JSON.
AgentLink AgentLink::fromJson(const json::object &o)
{
    AgentLink l;
    l.type = readInt(o, "type");
    l.access = readInt(o, "access");
    l.status = readObject(o, "status", statusFromJson);
    l.date = readObject(o, "date", datesFromJson);
    l.checked = readBool(o, "checked");
    l.agentRef = readAccount(o, "agent_ref");
    l.userRef = readAccount(o, "user_ref");
    l.device = readList(o, "device", deviceFromJson);
    l.reset = readIntegers(o, "reset");
    return l;
}

json::object AgentLink::toJson() const
{
    return {{"type", plainValue(type)},
            {"access", plainValue(access)},
            {"status", status ? json::value(statusToJson(*status)) : json::value(nullptr)},
            {"date", date ? json::value(datesToJson(*date)) : json::value(nullptr)},
            {"checked", plainValue(checked)},
            {"agent_ref", accountValue(agentRef)},
            {"user_ref", accountValue(userRef)},
            {"device", devicesValue(device)},
            {"reset", integersValue(reset)}};
}

namespace {

// Here "account" is a list, whereas the bundle reply reads a single object under the same key.
std::optional<std::vector<Account>> readAccounts(const json::object &o)
{
    return readList(o, "account", [](const json::value &v) { return recordElement<Account>(v, "account"); });
}

std::optional<std::vector<AgentLink>> readLinks(const json::object &o)
{
    return readList(o, "agent", [](const json::value &v) { return recordElement<AgentLink>(v, "agent"); });
}

template <class T>
json::value recordsValue(const std::optional<std::vector<T>> &items)
{
    return listValue(items, [](const T &item) { return json::value(item.toJson()); });
}

} // namespace

CodeRequestReply CodeRequestReply::fromJson(const json::object &envelope)
{
    // {"data": true} gives true and null gives an empty optional; an object or text under data
    // throws.
    return {readBool(envelope, "data")};
}

json::object CodeRequestReply::toJson() const
{
    return {{"data", plainValue(data)}};
}

AccountBundleReply AccountBundleReply::fromJson(const json::object &envelope)
{
    AccountBundleReply reply;
    // A data object with neither key still gives an engaged bundle whose two parts are absent;
    // only missing or null data leaves the reply empty. toJson writes these cases differently.
    if (const auto *data = dataObject(envelope)) {
        auto account = readObject(*data, "account", &Account::fromJson);
        reply.data = AccountBundle{std::move(account), readLinks(*data)};
    }
    return reply;
}

json::object AccountBundleReply::toJson() const
{
    if (!data)
        return {{"data", nullptr}};
    return {{"data", json::object{{"account", recordValue(data->account)}, {"agent", recordsValue(data->agent)}}}};
}

AccountListReply AccountListReply::fromJson(const json::object &envelope)
{
    AccountListReply reply;
    if (const auto *data = dataObject(envelope))
        reply.data = AccountList{readAccounts(*data), readLinks(*data)};
    return reply;
}

json::object AccountListReply::toJson() const
{
    if (!data)
        return {{"data", nullptr}};
    return {{"data", json::object{{"account", recordsValue(data->account)}, {"agent", recordsValue(data->agent)}}}};
}

LoginAnswer LoginAnswer::fromJson(const json::object &data)
{
    LoginAnswer answer;
    const auto *account = present(data, "account");
    // Unlike in the bundle, the account is mandatory here, so null and missing fail together with
    // a wrong type.
    if (!account || !account->is_object())
        formatError("account", "an object");
    Account::fromJson(account->get_object()); // the store trusts a record that reads whole
    // The original object is stored, not the parsed record, so keys that Account does not know
    // survive.
    answer.account = account->get_object();
    if (const auto *agent = present(data, "agent")) {
        if (!agent->is_object())
            formatError("agent", "an object");
        answer.agent = agent->get_object();
        // A membership must name its agency, or the override would make a person an
        // agent of nobody.
        if (present(*answer.agent, "_id")) {
            const auto *agency = present(*answer.agent, "user_ref");
            if (!agency || !agency->is_object())
                formatError("user_ref", "an object");
            // Reading the agency proves that it has a text _id, which isAccountChosen later takes
            // without checking.
            Account::fromJson(agency->get_object());
        }
    }
    answer.refreshToken = requiredText(data, "refresh_token");
    answer.accessToken = requiredText(data, "access_token");
    // Each goes into a header of every later call.
    if (!ApiClient::isBearerToken(answer.refreshToken))
        formatError("refresh_token", "a bearer token");
    if (!ApiClient::isBearerToken(answer.accessToken))
        formatError("access_token", "a bearer token");
    return answer;
}

json::object LoginAnswer::accountWithAgentOverride() const
{
    // Works on a copy, leaving the answer itself unchanged. The account keeps its own _id and
    // mobile; only the keys below are replaced.
    json::object account = this->account;
    if (!agent || !present(*agent, "_id"))
        return account;
    const auto copy = [&](std::string_view key) {
        const auto *value = agent->if_contains(key);
        // A key the agent lacks is set to null, not left alone. With type 1 on the account and no
        // type on the agent, the result has type null, so the person's own role does not carry
        // over into the agency.
        account[key] = value ? *value : json::value(nullptr);
    };
    copy("user_ref");
    // Devices are the exception: when the agent has none, or null, the account's own list stays.
    // An empty list counts as present and replaces it.
    if (present(*agent, "device"))
        copy("device");
    for (const std::string_view key : {"reset", "access", "type", "date", "status"})
        copy(key);
    return account;
}

bool LoginAnswer::isAccountChosen(const QString &userId, const std::optional<QString> &agentId) const
{
    // at throws when the key is missing and get_string expects a text; both are met for an answer
    // that came from fromJson.
    const QString accountId = toQString(account.at("_id").get_string());
    const bool membership = agent && present(*agent, "_id");
    // Without an agentId the choice was an owner, so an answer carrying a membership is refused
    // even if the account id matches.
    if (!agentId)
        return !membership && accountId == userId;
    if (!membership || accountId != *agentId)
        return false;
    // For a membership, account is the person and user_ref the agency. With account id "p1" and
    // agency id "a9", only userId "a9" together with agentId "p1" matches.
    const auto &agency = agent->at("user_ref").get_object();
    return toQString(agency.at("_id").get_string()) == userId;
}

} // namespace dv
