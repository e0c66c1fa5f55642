#pragma once

#include "common/media/VoiceNoteReply.h"
#include "store/entities/Enumerations.h"

#include <QtCore/QString>

#include <memory>
#include <optional>

namespace dv {

enum class ThreadMessageKind { text, audio, image, video };
enum class ThreadRole { admin, agent };

// The thread's kind of a message type; none for unknown, which a thread never shows.
std::optional<ThreadMessageKind> threadKindOf(std::optional<MessageType> type);
// The note type that sends a message of that kind (text 1 … video 4 as codes).
MessageType messageTypeOf(ThreadMessageKind kind);

// The author of a message, and the signed-in user of a thread.
struct ThreadAuthor {
    QString id;
    QString firstName;
    QString lastName;
    QString imageUrl;
    std::optional<ThreadRole> role;
    bool operator==(const ThreadAuthor &) const = default;
};

// What a message carries beside its content: the caption of a media message and the
// number of agents who have seen a chat message.
struct ThreadExtra {
    std::optional<QString> message;
    std::optional<qint64> seen;
    bool operator==(const ThreadExtra &) const = default;
};

// One message of a thread. Immutable: a change is a new record that takes the old
// one's place in the list.
struct ThreadMessage {
    QString id;
    ThreadMessageKind kind = ThreadMessageKind::text;
    ThreadAuthor author;
    // As the server sent it: milliseconds, or seconds for older notes (threadTimeMillis).
    qint64 createdAt = 0;
    std::optional<ThreadExtra> extra;
    std::shared_ptr<const ThreadMessage> repliedMessage;
    QString text;
    std::optional<QString> previewData;
    // Media: the first media link, its file name, and the size and length the thread
    // knows before playing (1 and -1 ms).
    QString uri;
    QString name;
    qint64 size = 0;
    QString mimeType;
    qint64 durationMs = 0;

    // The caption of a media message ("" when there is none).
    QString caption() const { return extra && extra->message ? *extra->message : QString(); }
    std::optional<qint64> seen() const { return extra ? extra->seen : std::nullopt; }
    bool isOwnOf(const ThreadAuthor &user) const { return author.id == user.id; }

    bool operator==(const ThreadMessage &other) const;
};

// A thread time in milliseconds: notes of the first download carry seconds, newer
// ones milliseconds; no note is from before 1973, so a smaller value is seconds.
qint64 threadTimeMillis(qint64 createdAt);

// The events a bubble and its menu send to the note thread's holder above it.
using ReplyToThreadMessage = ReplyToNoteMessage<ThreadMessage>;
struct EditNoteMessage {
    ThreadMessage message;
};
struct DeleteNoteMessage {
    QString id;
};

// The note thread's holder as the bubbles reach it; a thread without one (a chat)
// hands the bubbles none, and their actions then do nothing.
class NoteEventReceiver : public NoteReplyReceiver<ThreadMessage> {
public:
    using NoteReplyReceiver<ThreadMessage>::add;
    virtual void add(EditNoteMessage event) = 0;
    virtual void add(DeleteNoteMessage event) = 0;
};

} // namespace dv
