/*
 * Answers a LoadConversations event by waiting for the repository in a coroutine and then
 * publishing a new list state, which the page draws.
 */
#include "messages/chat/ConversationListStateHolder.h"

#include "server/UploadService.h"
#include "shell/SessionManager.h"

#include <QtCore/QDateTime>
#include <QtCore/QPointer>

using namespace Qt::Literals::StringLiterals;

namespace dv {

ChatServices ChatServices::of(SessionManager &session)
{
    return ChatServices{session.store(), session.apiSession(), &session.uploads(), {}, {}};
}

ConversationListStateHolder::ConversationListStateHolder(ChatServices services, QObject *parent)
    : Bloc(ChatListState{}, u"chat_list_page_"_s, parent), m_conversations(services.api, services.hub, services.tokens)
{
    on(&ConversationListStateHolder::onLoad);
}

QCoro::Task<> ConversationListStateHolder::onLoad(LoadConversations)
{
    // The holder can be destroyed or closed during the wait, so this is checked before any member
    // is touched again.
    QPointer self(this);
    QCoro::Task<std::optional<std::vector<Conversation>>> loading = m_conversations.loadConversations();
    std::optional<std::vector<Conversation>> conversations = co_await loading;
    if (!self || isClosed())
        co_return;
    // Copied after the wait, so the copy starts from the latest state.
    ChatListState next = state();
    next.status = ChatListStatus::normal;
    // A failed load replaces the earlier conversations with an empty list.
    next.conversations = conversations ? std::move(*conversations) : std::vector<Conversation>{};
    publish(std::move(next));
}

} // namespace dv
