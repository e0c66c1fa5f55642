/*
 * Converts conversations and their messages between server JSON and typed records, in both
 * directions. Reading is strict about types but lenient about absence: a missing or null optional
 * field becomes none, and a wrong type raises JsonTypeError. Lists from an answer go through one
 * shared template that calls the record's own fromJson. The text form, which carries a
 * conversation to its page, turns read errors into none instead of raising.
 */
#include "messages/chat/Conversation.h"

#include "server/JsonFields.h"

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include <cmath>

namespace json = boost::json;

namespace dv {

namespace {

// The JSON value is kept as it came, so 5 stays an integer and 5.0 a real when written out again.
// The text "5" is not a number and raises.
JsonNumber numberOrNull(const json::object &record, std::string_view key)
{
    const json::value *value = record.if_contains(key);
    if (!value || value->is_null())
        return std::nullopt;
    if (!value->is_number())
        throw JsonTypeError(std::string(key) + " is not a number");
    return *value;
}

json::value orNull(const JsonNumber &number)
{
    return number ? *number : json::value();
}

json::value orNull(const std::optional<QStringList> &texts)
{
    // None is written as null, while an empty list stays an empty array, so the two remain
    // distinct when read back.
    if (!texts)
        return json::value();
    json::array out;
    for (const QString &text : *texts)
        out.emplace_back(toJsonString(text));
    return out;
}

template <class Record>
std::optional<std::vector<Record>> listOf(const json::object &answer)
{
    // Any "data" that is no list (absent, null, an object) means there is no list.
    const json::value *value = answer.if_contains("data");
    const json::array *data = value ? value->if_array() : nullptr;
    // An empty "data" array passes this test and gives an empty vector, which callers can tell
    // apart from no list at all.
    if (!data)
        return std::nullopt;
    std::vector<Record> out;
    out.reserve(data->size());
    for (const json::value &element : *data) {
        if (!element.is_object())
            throw JsonTypeError("a list element is not an object");
        out.push_back(Record::fromJson(element.get_object()));
    }
    return out;
}

} // namespace

qint64 wholeNumberOf(const JsonNumber &number, qint64 fallback)
{
    if (!number)
        return fallback;
    // Integers are taken directly, because a double holds whole numbers exactly only up to 2^53
    // and would round larger ones.
    if (const auto whole = integerOf(*number))
        return *whole;
    const double real = number->to_number<double>();
    // Converting a double outside the qint64 range is undefined, so the limit sits a little below
    // 2^63, about 9.22e18. A value such as 1e19 gives the fallback.
    if (!std::isfinite(real) || std::abs(real) > 9.0e18)
        return fallback;
    // Rounds towards zero: 2.7 gives 2 and -2.7 gives -2.
    return static_cast<qint64>(std::trunc(real));
}

ChatMessage ChatMessage::fromJson(const json::object &record)
{
    ChatMessage message;
    message.id = jsonStringOrNull(record, "_id");
    message.conversationRef = jsonStringOrNull(record, "conversation_ref");
    message.userRef = jsonStringOrNull(record, "user_ref");
    message.type = numberOrNull(record, "type");
    message.seenCount = numberOrNull(record, "seen_count");
    message.mediaLinks = jsonStringListOrNull(record, "media_links");
    message.message = jsonStringOrNull(record, "message");
    message.create = numberOrNull(record, "create");
    return message;
}

json::object ChatMessage::toJson() const
{
    json::object out;
    out["_id"] = toJsonValue(id);
    out["conversation_ref"] = toJsonValue(conversationRef);
    out["user_ref"] = toJsonValue(userRef);
    out["type"] = orNull(type);
    out["seen_count"] = orNull(seenCount);
    out["media_links"] = orNull(mediaLinks);
    out["message"] = toJsonValue(message);
    out["create"] = orNull(create);
    return out;
}

Conversation Conversation::fromJson(const json::object &record)
{
    Conversation conversation;
    // The one required key: unlike the readers used below, this one raises when the id is missing.
    conversation.id = jsonString(record, "_id");
    conversation.membersCount = numberOrNull(record, "members_count");
    conversation.count = numberOrNull(record, "count");
    conversation.server = jsonBoolOrNull(record, "server");
    conversation.admins = jsonStringListOrNull(record, "admins");
    conversation.description = jsonStringOrNull(record, "description");
    // Null or another non-object leaves the last message unset, but an object with a field of the
    // wrong type still raises and fails the whole conversation.
    if (const json::value *last = record.if_contains("last_message"); last && last->is_object())
        conversation.lastMessage = ChatMessage::fromJson(last->get_object());
    conversation.type = numberOrNull(record, "type");
    conversation.image = jsonStringOrNull(record, "image");
    conversation.name = jsonStringOrNull(record, "name");
    return conversation;
}

json::object Conversation::toJson() const
{
    // Boost.JSON objects keep insertion order, so the order of these lines is the order of the
    // keys in the text.
    json::object out;
    out["_id"] = toJsonString(id);
    out["members_count"] = orNull(membersCount);
    out["count"] = orNull(count);
    out["server"] = server ? json::value(*server) : json::value();
    out["admins"] = orNull(admins);
    out["description"] = toJsonValue(description);
    out["last_message"] = lastMessage ? json::value(lastMessage->toJson()) : json::value();
    out["type"] = orNull(type);
    out["image"] = toJsonValue(image);
    out["name"] = toJsonValue(name);
    return out;
}

QString Conversation::toJsonText() const
{
    return QString::fromStdString(json::serialize(toJson()));
}

std::optional<Conversation> Conversation::fromJsonText(const QString &text)
{
    boost::system::error_code error;
    // With an error code passed in, malformed text is reported through it and not thrown; valid
    // JSON such as a list is turned down by the object test.
    const json::value value = json::parse(text.toStdString(), error);
    if (error || !value.is_object())
        return std::nullopt;
    try {
        return fromJson(value.get_object());
    } catch (const JsonTypeError &) {
        // A missing "_id" or a field of the wrong type ends here, so the caller has only the empty
        // result to handle.
        return std::nullopt;
    }
}

std::optional<std::vector<Conversation>> conversationsOf(const json::object &answer)
{
    return listOf<Conversation>(answer);
}

std::optional<std::vector<ChatMessage>> chatMessagesOf(const json::object &answer)
{
    return listOf<ChatMessage>(answer);
}

} // namespace dv
