#pragma once

#include "server/ApiClient.h"
#include "server/TokenPair.h"

#include <QtCore/QStringList>

#include <QCoro/QCoroTask>

#include <optional>

namespace dv {

// The server's "conversation" paths, over the one API client. Every id appended to a
// path travels as one percent-encoded segment; an id that cannot be one ("", ".", "..")
// sends nothing and answers nothing.
class ConversationApi {
public:
    explicit ConversationApi(ApiClient &client) : m_client(client) {}

    using Answer = QCoro::Task<std::optional<Envelope>>;

    Answer listConversations(TokenPair tokens);
    Answer listMessages(TokenPair tokens, QString conversationId);
    Answer createMessage(TokenPair tokens, QString conversationId, qint64 type, QString message, QStringList mediaLinks);
    Answer editMessage(TokenPair tokens, QString messageId, qint64 type, QString message, QStringList mediaLinks);
    Answer deleteMessage(TokenPair tokens, QString messageId);
    Answer markSeen(TokenPair tokens, QString conversationId, qint64 timestamp);

private:
    Answer send(TokenPair tokens, QStringView prefix, const QString &id, QString method, boost::json::object body);

    ApiClient &m_client;
};

} // namespace dv
