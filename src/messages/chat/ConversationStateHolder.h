#pragma once

#include "common/controls/TextController.h"
#include "common/state/Bloc.h"
#include "common/state/Equality.h"
#include "common/state/ScreenStatuses.h"
#include "messages/chat/ChatServices.h"
#include "messages/chat/ConversationRepository.h"
#include "messages/thread/ThreadMessage.h"

#include <memory>
#include <optional>
#include <vector>

namespace dv {

struct MessageListState {
    StateIdentity identity;
    MessageListStatus status = MessageListStatus::normal;
    std::optional<Conversation> conversation;
    // The shown messages, newest first; a change makes a new list.
    std::shared_ptr<const std::vector<ThreadMessage>> messages = std::make_shared<const std::vector<ThreadMessage>>();
    // Every message's author and the thread's current user.
    std::optional<ThreadAuthor> threadUser;
    std::optional<ThreadMessage> editingMessage;
    // The composer's text, made by the load.
    std::shared_ptr<TextController> textController;

    bool operator==(const MessageListState &other) const { return identity == other.identity; }
};

// Whether the signed-in user administers the conversation: only then may he post, edit
// and delete, and only then does the page show the composer and the message options.
bool canManageMessages(const MessageListState &state);

struct LoadConversation { QString query; };
struct ReplaceChatMessage { int index = -1; ThreadMessage message; };
struct SendChatText { QString text; };
struct SendChatMedia { QString key; QString caption; };
struct DeleteChatMessage { ThreadMessage message; };
struct EditChatMessage { ThreadMessage message; };
struct ClearChatEdit {};
struct SendChatVoice { QString path; };

// One conversation's messages, as a channel of posts: every message shows as the
// current user's. Sent, edited and deleted on the server; nothing is stored.
class ConversationStateHolder : public Bloc<MessageListState> {
    Q_OBJECT
public:
    explicit ConversationStateHolder(ChatServices services, QObject *parent = nullptr);

    // A chat message as the thread shows it; none for a type the thread does not show.
    // justSent: the answer to a send, which carries no "seen" and plays as "audio/mp4".
    static std::optional<ThreadMessage> messageOf(const ChatMessage &message, const ThreadAuthor &author,
                                                  bool justSent);

private:
    QCoro::Task<> onLoad(LoadConversation event);
    QCoro::Task<> onReplace(ReplaceChatMessage event);
    QCoro::Task<> onSendText(SendChatText event);
    QCoro::Task<> onSendMedia(SendChatMedia event);
    QCoro::Task<> onDelete(DeleteChatMessage event);
    QCoro::Task<> onEdit(EditChatMessage event);
    QCoro::Task<> onClearEdit(ClearChatEdit event);
    QCoro::Task<> onSendVoice(SendChatVoice event);

    // Sends a voice, picture or video message as a new one; after it, edit mode ends.
    QCoro::Task<> sendMedia(qint64 type, QString key, QString caption);
    QString conversationId() const;

    ChatServices m_services;
    ConversationRepository m_conversations;
};

using ConversationBloc = ConversationStateHolder;

} // namespace dv
