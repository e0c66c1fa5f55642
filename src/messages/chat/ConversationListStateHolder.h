/*
 * Declares the conversation list's state, the event that asks for a load, and the holder that
 * replaces the one in answer to the other.
 */
#pragma once

#include "common/state/Bloc.h"
#include "common/state/ScreenStatuses.h"
#include "messages/chat/ChatServices.h"
#include "messages/chat/ConversationRepository.h"

#include <vector>

namespace dv {

struct ChatListState {
    ChatListStatus status = ChatListStatus::normal;
    std::vector<Conversation> conversations;

    // Compares the status and then the conversations one by one, so a different order also makes
    // two states unequal.
    bool operator==(const ChatListState &) const = default;
};

struct LoadConversations {};

// The account's conversations, read from the server once per opening of the list.
class ConversationListStateHolder : public Bloc<ChatListState> {
    Q_OBJECT
public:
    explicit ConversationListStateHolder(ChatServices services, QObject *parent = nullptr);

private:
    QCoro::Task<> onLoad(LoadConversations event);

    ConversationRepository m_conversations;
};

using ConversationListBloc = ConversationListStateHolder;

} // namespace dv
