/*
 * Runs the events of one open conversation: the constructor ties each event to a handler, and a
 * handler copies the current state, changes the copy and publishes it. The load comes first, since
 * it brings the conversation, the author put on the messages and the composer's text controller.
 * Before publishing after a server call, a handler checks that the holder still exists and is
 * open, then takes the state afresh, so changes made meanwhile are kept.
 */
#include "messages/chat/ConversationStateHolder.h"

#include "common/media/MediaSaver.h"
#include "objectdb/StoreError.h"
#include "repositories/AccountRepository.h"
#include "server/JsonFields.h"
#include "server/UploadService.h"
#include "store/entities/User.h"

#include <QtCore/QDateTime>
#include <QtCore/QDebug>
#include <QtCore/QPointer>

using namespace Qt::Literals::StringLiterals;

namespace dv {

namespace {

// The upload kind and the message types below are separate scales: a recording is uploaded as kind
// 3 and then sent as message type 2, while message type 3 is a picture.
constexpr int kVoiceUploadKind = 3;
constexpr qint64 kText = 1;
constexpr qint64 kVoice = 2;
constexpr qint64 kImage = 3;
constexpr qint64 kVideo = 4;

int indexOf(const std::vector<ThreadMessage> &messages, const QString &id)
{
    for (std::size_t i = 0; i < messages.size(); ++i)
        if (messages[i].id == id)
            return int(i);
    return -1;
}

} // namespace

// Both sides of the comparison come from the load, so until a load has published, or when the
// conversation carries no admins, the answer is false.
bool canManageMessages(const MessageListState &state)
{
    if (!state.conversation || !state.conversation->admins)
        return false;
    const QString id = state.threadUser ? state.threadUser->id : QString();
    return state.conversation->admins->contains(id);
}

// The repository is built from m_services because the parameter has been moved from by then. This
// relies on m_services being declared before m_conversations, as members are built in the order of
// their declaration.
ConversationStateHolder::ConversationStateHolder(ChatServices services, QObject *parent)
    : Bloc(MessageListState{}, u"message_list_page_"_s, parent)
    , m_services(std::move(services))
    , m_conversations(m_services.api, m_services.hub, m_services.tokens)
{
    on(&ConversationStateHolder::onLoad);
    on(&ConversationStateHolder::onReplace);
    on(&ConversationStateHolder::onSendText);
    on(&ConversationStateHolder::onSendMedia);
    on(&ConversationStateHolder::onDelete);
    on(&ConversationStateHolder::onEdit);
    on(&ConversationStateHolder::onClearEdit);
    on(&ConversationStateHolder::onSendVoice);
}

// Types 1 to 4 become text, audio, image and video. Others give no message: 5 is above kVideo, and
// the fallback -1 is below kText. Callers skip such records, so a thread can hold fewer messages
// than the server sent.
std::optional<ThreadMessage> ConversationStateHolder::messageOf(const ChatMessage &record, const ThreadAuthor &author,
                                                                bool justSent)
{
    const qint64 type = wholeNumberOf(record.type, -1);
    if (type < kText || type > kVideo)
        return std::nullopt;
    ThreadMessage message;
    message.id = record.id.value_or(QString());
    message.author = author;
    message.createdAt = wholeNumberOf(record.create, 0);
    // An absent count stays absent and does not become 0, so the two can still be told apart.
    const std::optional<qint64> seen = record.seenCount ? std::optional(wholeNumberOf(record.seenCount)) : std::nullopt;
    if (type == kText) {
        message.kind = ThreadMessageKind::text;
        message.text = record.message.value_or(QString());
        return message;
    }
    message.uri = record.firstMediaLink();
    message.name = fileNameOfPath(message.uri);
    message.size = 1;
    if (type == kVoice) {
        message.kind = ThreadMessageKind::audio;
        message.durationMs = -1;
        message.mimeType = justSent ? u"audio/mp4"_s : u"audio/aac"_s;
        if (!justSent)
            message.extra = ThreadExtra{std::nullopt, seen};
        return message;
    }
    message.kind = type == kImage ? ThreadMessageKind::image : ThreadMessageKind::video;
    message.extra = ThreadExtra{record.message.value_or(QString()), justSent ? std::nullopt : seen};
    return message;
}

QString ConversationStateHolder::conversationId() const
{
    return state().conversation ? state().conversation->id : QString();
}

QCoro::Task<> ConversationStateHolder::onLoad(LoadConversation event)
{
    const std::optional<Conversation> conversation = Conversation::fromJsonText(event.query);
    const QString id = conversation ? conversation->id : QString();
    ThreadAuthor user;
    try {
        const AccessRights rights = AccountRepository(m_services.api, m_services.hub).accessRights();
        user.id = rights.user() ? rights.user()->serverId.value_or(QString()) : QString();
    } catch (const StoreError &error) {
        // A store error does not stop the load: the user's id stays empty and the messages are
        // still fetched.
        qWarning() << "conversation:" << error.what();
    }
    user.role = ThreadRole::admin;
    QPointer self(this);
    QCoro::Task<std::optional<std::vector<ChatMessage>>> loading = m_conversations.loadMessages(id);
    const std::optional<std::vector<ChatMessage>> records = co_await loading;
    if (!self || isClosed())
        co_return;
    // Without a list the state stays as it was. An empty list, which a failed call also gives, is
    // published as an empty thread.
    if (records) {
        std::vector<ThreadMessage> messages;
        messages.reserve(records->size());
        // The server sends the oldest first; the thread wants the newest first.
        for (const ChatMessage &record : *records)
            if (auto message = messageOf(record, user, false))
                messages.insert(messages.begin(), std::move(*message));
        MessageListState next = state();
        next.status = MessageListStatus::normal;
        next.conversation = conversation;
        next.messages = std::make_shared<const std::vector<ThreadMessage>>(std::move(messages));
        next.threadUser = user;
        next.textController = std::make_shared<TextController>();
        publish(std::move(next));
    }
    // The services can supply the clock; otherwise it is the system's, in milliseconds since the
    // epoch. The answer to the mark changes nothing in the state.
    const qint64 now = m_services.nowMillis ? m_services.nowMillis() : QDateTime::currentMSecsSinceEpoch();
    QCoro::Task<bool> seen = m_conversations.markSeen(id, now);
    co_await seen;
}

QCoro::Task<> ConversationStateHolder::onReplace(ReplaceChatMessage event)
{
    const auto &messages = *state().messages;
    // The list may have changed since the index was taken. With three messages, 0 to 2 pass, while
    // 3 or the default -1 changes nothing.
    if (event.index < 0 || event.index >= int(messages.size()))
        co_return;
    auto changed = messages;
    changed[std::size_t(event.index)] = std::move(event.message);
    MessageListState next = state();
    next.messages = std::make_shared<const std::vector<ThreadMessage>>(std::move(changed));
    publish(std::move(next));
}

QCoro::Task<> ConversationStateHolder::onSendText(SendChatText event)
{
    // Read before the wait, so the answer is matched to the message that was sent even if edit
    // mode changes meanwhile.
    const std::optional<ThreadMessage> editing = state().editingMessage;
    const std::optional<QString> editingId = editing ? std::optional(editing->id) : std::nullopt;
    QPointer self(this);
    QCoro::Task<std::optional<ChatMessage>> sending =
        m_conversations.sendMessage(conversationId(), editingId, kText, event.text, {});
    const std::optional<ChatMessage> answer = co_await sending;
    if (!self || isClosed())
        co_return;
    MessageListState next = state();
    if (!answer) {
        // The composer emptied its box when it sent: a refused text comes back into it.
        if (next.textController && next.textController->text().isEmpty())
            next.textController->setText(event.text);
        publish(std::move(next));
        co_return;
    }
    auto messages = *next.messages;
    // Editing A in [C, B, A] gives 2: A is taken out and the answer goes in at 2, so it keeps its
    // place. A new text also gets 0, like an edit of the newest message, but takes nothing out. An
    // edited message no longer in the list gives -1, which the insert raises to 0.
    int at = editing ? indexOf(messages, editing->id) : 0;
    if (at > 0)
        messages.erase(messages.begin() + at);
    else if (at == 0 && editing && !messages.empty() && messages.front().id == editing->id)
        messages.erase(messages.begin());
    if (auto message = messageOf(*answer, next.threadUser.value_or(ThreadAuthor{}), true))
        messages.insert(messages.begin() + std::max(at, 0), std::move(*message));
    next.messages = std::make_shared<const std::vector<ThreadMessage>>(std::move(messages));
    next.status = MessageListStatus::normal;
    next.editingMessage.reset();
    publish(std::move(next));
}

QCoro::Task<> ConversationStateHolder::sendMedia(qint64 type, QString key, QString caption)
{
    QPointer self(this);
    // A picture, a video or a recording sent while a text is edited is a message of its
    // own: sent to the edit path it would replace the edited text on the server.
    QCoro::Task<std::optional<ChatMessage>> sending =
        m_conversations.sendMessage(conversationId(), std::nullopt, type, caption, QStringList{key});
    const std::optional<ChatMessage> answer = co_await sending;
    if (!self || isClosed() || !answer)
        co_return;
    MessageListState next = state();
    auto messages = *next.messages;
    if (auto message = messageOf(*answer, next.threadUser.value_or(ThreadAuthor{}), true))
        messages.insert(messages.begin(), std::move(*message));
    next.messages = std::make_shared<const std::vector<ThreadMessage>>(std::move(messages));
    next.status = MessageListStatus::normal;
    next.editingMessage.reset();
    publish(std::move(next));
}

QCoro::Task<> ConversationStateHolder::onSendMedia(SendChatMedia event)
{
    co_await sendMedia(isImagePath(event.key) ? kImage : kVideo, event.key, event.caption);
}

// The recording is uploaded first, and the key it gets is then sent as the message's media link.
// Without an upload service or a key, no message is sent.
QCoro::Task<> ConversationStateHolder::onSendVoice(SendChatVoice event)
{
    if (!m_services.uploads)
        co_return;
    QPointer self(this);
    QCoro::Task<std::optional<QString>> uploading = m_services.uploads->upload(kVoiceUploadKind, event.path);
    const std::optional<QString> key = co_await uploading;
    if (!self || isClosed() || !key)
        co_return;
    co_await sendMedia(kVoice, *key, QString());
}

QCoro::Task<> ConversationStateHolder::onDelete(DeleteChatMessage event)
{
    QPointer self(this);
    QCoro::Task<bool> deleting = m_conversations.deleteMessage(event.message.id);
    const bool deleted = co_await deleting;
    if (!self || isClosed() || !deleted)
        co_return;
    MessageListState next = state();
    auto messages = *next.messages;
    // Removal goes by id and not by position, as the list may have changed while the server was
    // asked.
    std::erase_if(messages, [&](const ThreadMessage &message) { return message.id == event.message.id; });
    next.messages = std::make_shared<const std::vector<ThreadMessage>>(std::move(messages));
    next.status = MessageListStatus::normal;
    publish(std::move(next));
}

QCoro::Task<> ConversationStateHolder::onEdit(EditChatMessage event)
{
    if (event.message.kind != ThreadMessageKind::text)
        co_return;
    MessageListState next = state();
    // The text is read before the message is moved into the state; after the move event.message
    // can no longer be relied on.
    if (next.textController)
        next.textController->setText(event.message.text);
    next.status = MessageListStatus::normal;
    next.editingMessage = std::move(event.message);
    publish(std::move(next));
}

QCoro::Task<> ConversationStateHolder::onClearEdit(ClearChatEdit)
{
    MessageListState next = state();
    next.status = MessageListStatus::normal;
    next.editingMessage.reset();
    publish(std::move(next));
    // Nothing is awaited here; this statement makes the function a coroutine, so that it returns a
    // task like the other handlers.
    co_return;
}

} // namespace dv
