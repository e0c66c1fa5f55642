/*
 * Reads and changes conversations on the server and turns the envelopes into the chat's own types.
 * Each call takes fresh tokens from the token source, starts a request through a short-lived
 * ConversationApi and waits for the answer. Loads and sends then parse the envelope through
 * readAnswerOrReport(), while deleting and marking as seen only report whether an answer came.
 */
#include "messages/chat/ConversationRepository.h"

#include "messages/chat/ConversationApi.h"
#include "server/ApiSession.h"
#include "server/JsonFields.h"
#include "services/files/FileService.h"
#include "services/files/PublicAd.h"
#include "shell/SessionManager.h"

namespace dv {

// An empty token source is replaced by that of the signed-in user, so m_tokens can be called
// without a test.
ConversationRepository::ConversationRepository(ApiSession &session, LocalStore &hub, TokenSource tokens)
    : m_session(session), m_tokens(tokens ? std::move(tokens) : FileService::signedInUserTokens(hub))
{
}

ConversationRepository ConversationRepository::of(SessionManager &session)
{
    return ConversationRepository(session.apiSession(), session.store());
}

QCoro::Task<std::optional<std::vector<Conversation>>> ConversationRepository::loadConversations()
{
    // The session outlives the screens; this repository may not.
    ApiClient &client = m_session.client();
    // The temporary ConversationApi is gone after this line. That is possible because its methods
    // are no coroutines: the task they return does not refer to it.
    ConversationApi::Answer call = ConversationApi(client).listConversations(m_tokens());
    const std::optional<Envelope> answer = co_await call;
    // No answer gives an empty list, while an answer that cannot be read gives nullopt below;
    // callers can tell the two apart.
    if (!answer)
        co_return std::vector<Conversation>{};
    // The parser's own optional arrives inside a second one; value_or() flattens the two, so a
    // failure at either level ends as nullopt.
    co_return readAnswerOrReport(client, [&] { return conversationsOf(*answer); }).value_or(std::nullopt);
}

QCoro::Task<std::optional<std::vector<ChatMessage>>> ConversationRepository::loadMessages(QString conversationId)
{
    ApiClient &client = m_session.client();
    ConversationApi::Answer call = ConversationApi(client).listMessages(m_tokens(), conversationId);
    const std::optional<Envelope> answer = co_await call;
    if (!answer)
        co_return std::vector<ChatMessage>{};
    co_return readAnswerOrReport(client, [&] { return chatMessagesOf(*answer); }).value_or(std::nullopt);
}

QCoro::Task<std::optional<ChatMessage>> ConversationRepository::sendMessage(QString conversationId,
                                                                            std::optional<QString> editingId,
                                                                            qint64 type, QString message,
                                                                            QStringList mediaLinks)
{
    ApiClient &client = m_session.client();
    ConversationApi api(client);
    // The presence of editingId decides: with "7" the request is a PUT to
    // conversation/message/edit/7 and conversationId is not used; without it a POST goes to the
    // conversation.
    ConversationApi::Answer call = editingId ? api.editMessage(m_tokens(), *editingId, type, message, mediaLinks)
                                             : api.createMessage(m_tokens(), conversationId, type, message, mediaLinks);
    const std::optional<Envelope> answer = co_await call;
    // Unlike the loads, a send without an answer gives nullopt, as there is no message to return.
    if (!answer)
        co_return std::nullopt;
    co_return readAnswerOrReport(client, [&] { return ChatMessage::fromJson(jsonMap(*answer, "data")); });
}

QCoro::Task<bool> ConversationRepository::deleteMessage(QString messageId)
{
    ConversationApi::Answer call = ConversationApi(m_session.client()).deleteMessage(m_tokens(), messageId);
    // True means only that an envelope came back; its content is not looked at. An id that cannot
    // form a path gives false.
    co_return (co_await call).has_value();
}

QCoro::Task<bool> ConversationRepository::markSeen(QString conversationId, qint64 timestamp)
{
    ConversationApi::Answer call = ConversationApi(m_session.client()).markSeen(m_tokens(), conversationId, timestamp);
    co_return (co_await call).has_value();
}

} // namespace dv
