#pragma once

#include "messages/chat/Conversation.h"
#include "server/TokenPair.h"

#include <QtCore/QStringList>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <vector>

namespace dv {

class ApiSession;
class LocalStore;
class SessionManager;

// The account's conversations and their messages, read from the server each time and
// never stored. A failed call has already shown the API client's message; an answer
// that does not read shows the connection error and counts as having no list.
class ConversationRepository {
public:
    using TokenSource = std::function<TokenPair()>;

    // tokens: the signed-in account's pair at each call; those stored on its user when empty.
    ConversationRepository(ApiSession &session, LocalStore &hub, TokenSource tokens = {});
    static ConversationRepository of(SessionManager &session);

    // An empty list when the call failed; none when the answer held no readable list.
    QCoro::Task<std::optional<std::vector<Conversation>>> loadConversations();
    // In the server's order; empty when the call failed, none without a readable list.
    QCoro::Task<std::optional<std::vector<ChatMessage>>> loadMessages(QString conversationId);
    // A new message without an editing id, else that message changed; the body is the
    // same. The stored message, or none when the call failed.
    QCoro::Task<std::optional<ChatMessage>> sendMessage(QString conversationId, std::optional<QString> editingId,
                                                        qint64 type, QString message = {}, QStringList mediaLinks = {});
    QCoro::Task<bool> deleteMessage(QString messageId);
    QCoro::Task<bool> markSeen(QString conversationId, qint64 timestamp);

private:
    ApiSession &m_session;
    TokenSource m_tokens;
};

} // namespace dv
