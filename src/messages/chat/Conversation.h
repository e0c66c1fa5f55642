#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include <optional>
#include <vector>

namespace dv {

// A number of a record as the server wrote it, integer or real; none when absent or null.
using JsonNumber = std::optional<boost::json::value>;
// Its whole part (a real truncated), or the fallback when there is none.
qint64 wholeNumberOf(const JsonNumber &number, qint64 fallback = 0);

// One message of a conversation. Every key may be absent or null.
struct ChatMessage {
    std::optional<QString> id; // "_id"
    std::optional<QString> conversationRef;
    std::optional<QString> userRef;
    JsonNumber type; // 1 text, 2 voice, 3 image, 4 video; others are not shown
    JsonNumber seenCount;
    std::optional<QStringList> mediaLinks;
    std::optional<QString> message;
    JsonNumber create; // milliseconds since the epoch

    // Raises JsonTypeError for a value of the wrong type.
    static ChatMessage fromJson(const boost::json::object &record);
    // Every key in order, absent ones as null.
    boost::json::object toJson() const;
    QString firstMediaLink() const { return mediaLinks && !mediaLinks->isEmpty() ? mediaLinks->first() : QString(); }
    bool operator==(const ChatMessage &) const = default;
};

// One conversation of the account's list. Only "_id" is required.
struct Conversation {
    QString id; // "_id"
    JsonNumber membersCount;
    JsonNumber count; // the red badge when above 0
    std::optional<bool> server;
    std::optional<QStringList> admins; // who may post, edit and delete
    std::optional<QString> description;
    std::optional<ChatMessage> lastMessage;
    JsonNumber type;
    std::optional<QString> image;
    std::optional<QString> name;

    // Raises JsonTypeError without "_id" or for a value of the wrong type; a
    // "last_message" that is no object reads as none.
    static Conversation fromJson(const boost::json::object &record);
    // Every key in order, absent ones as null; the last message as its own object.
    boost::json::object toJson() const;
    // The JSON text the conversation page is opened with.
    QString toJsonText() const;
    // None when the text is no JSON object or the object does not read.
    static std::optional<Conversation> fromJsonText(const QString &text);
    bool operator==(const Conversation &) const = default;
};

// The list under an answer's "data": none without a "data" list. One element that does
// not read (a conversation without "_id", a message whose links are not texts) raises
// JsonTypeError for the whole list.
std::optional<std::vector<Conversation>> conversationsOf(const boost::json::object &answer);
std::optional<std::vector<ChatMessage>> chatMessagesOf(const boost::json::object &answer);

} // namespace dv
