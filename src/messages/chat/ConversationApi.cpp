/*
 * Turns conversation operations into requests on the shared API client and hands back the client's
 * task for the answer. Calls that name a conversation or a message go through send(), which puts
 * the id into the path before it builds the request; the list call has no id and goes to the
 * client directly. Creating and editing share one body builder, so both carry the same three
 * fields.
 */
#include "messages/chat/ConversationApi.h"

#include "server/JsonFields.h"
#include "server/PathSegment.h"

#include <boost/json/array.hpp>

using namespace Qt::Literals::StringLiterals;
namespace json = boost::json;

namespace dv {

namespace {

// A coroutine of its own because send() is a plain function: it needs a finished task to return
// when there is no request to make.
QCoro::Task<std::optional<Envelope>> nothingSent()
{
    co_return std::nullopt;
}

json::object messageBody(qint64 type, const QString &message, const QStringList &mediaLinks)
{
    // Without links the body still carries media_links, as an empty array.
    json::array links;
    for (const QString &link : mediaLinks)
        links.emplace_back(toJsonString(link));
    json::object body;
    body["type"] = type;
    body["message"] = toJsonString(message);
    body["media_links"] = std::move(links);
    return body;
}

} // namespace

ConversationApi::Answer ConversationApi::send(TokenPair tokens, QStringView prefix, const QString &id, QString method,
                                              json::object body)
{
    const auto path = pathWithSegment(prefix, id);
    // For the prefix "conversation/seen/" and the id "42" the path is "conversation/seen/42". A
    // refused id returns before the client is touched.
    if (!path)
        return nothingSent();
    return m_client.request(ApiRequest(*path, std::move(tokens)).withMethod(std::move(method)).withData(std::move(body)));
}

ConversationApi::Answer ConversationApi::listConversations(TokenPair tokens)
{
    return m_client.request(ApiRequest(u"conversation"_s, std::move(tokens)).withMethod(u"GET"_s));
}

ConversationApi::Answer ConversationApi::listMessages(TokenPair tokens, QString conversationId)
{
    return send(std::move(tokens), u"conversation/message/", conversationId, u"GET"_s, {});
}

ConversationApi::Answer ConversationApi::createMessage(TokenPair tokens, QString conversationId, qint64 type,
                                                       QString message, QStringList mediaLinks)
{
    return send(std::move(tokens), u"conversation/message/", conversationId, u"POST"_s,
                messageBody(type, message, mediaLinks));
}

ConversationApi::Answer ConversationApi::editMessage(TokenPair tokens, QString messageId, qint64 type, QString message,
                                                     QStringList mediaLinks)
{
    return send(std::move(tokens), u"conversation/message/edit/", messageId, u"PUT"_s,
                messageBody(type, message, mediaLinks));
}

ConversationApi::Answer ConversationApi::deleteMessage(TokenPair tokens, QString messageId)
{
    return send(std::move(tokens), u"conversation/message/delete/", messageId, u"DELETE"_s, {});
}

ConversationApi::Answer ConversationApi::markSeen(TokenPair tokens, QString conversationId, qint64 timestamp)
{
    json::object body;
    body["timestamp"] = timestamp;
    return send(std::move(tokens), u"conversation/seen/", conversationId, u"POST"_s, std::move(body));
}

} // namespace dv
