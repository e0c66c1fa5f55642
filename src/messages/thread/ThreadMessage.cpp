/*
 * Maps stored message types to thread kinds and back, compares messages by value, and brings
 * message times in seconds or milliseconds to milliseconds.
 */
#include "messages/thread/ThreadMessage.h"

namespace dv {

std::optional<ThreadMessageKind> threadKindOf(std::optional<MessageType> type)
{
    // A missing type is handled as unknown, so both end in the empty result.
    switch (type.value_or(MessageType::unknown)) {
    case MessageType::text: return ThreadMessageKind::text;
    case MessageType::voice: return ThreadMessageKind::audio;
    case MessageType::image: return ThreadMessageKind::image;
    case MessageType::video: return ThreadMessageKind::video;
    case MessageType::unknown: break;
    }
    return std::nullopt;
}

MessageType messageTypeOf(ThreadMessageKind kind)
{
    switch (kind) {
    case ThreadMessageKind::text: return MessageType::text;
    case ThreadMessageKind::audio: return MessageType::voice;
    case ThreadMessageKind::image: return MessageType::image;
    case ThreadMessageKind::video: return MessageType::video;
    }
    return MessageType::text;
}

bool ThreadMessage::operator==(const ThreadMessage &other) const
{
    // Equal pointers cover two missing replies and a shared record. Two separate records are
    // compared by content, which repeats this operator down the chain of replies.
    const bool sameReply = repliedMessage == other.repliedMessage
                           || (repliedMessage && other.repliedMessage && *repliedMessage == *other.repliedMessage);
    return sameReply && id == other.id && kind == other.kind && author == other.author
           && createdAt == other.createdAt && extra == other.extra && text == other.text
           && previewData == other.previewData && uri == other.uri && name == other.name && size == other.size
           && mimeType == other.mimeType && durationMs == other.durationMs;
}

qint64 threadTimeMillis(qint64 createdAt)
{
    constexpr qint64 kSecondsBelow = 100000000000; // 10^11: in ms, early 1973; in s, year 5138
    // 1700000000 is below the limit and becomes 1700000000000; given that value again, the
    // function leaves it as it is.
    return createdAt < kSecondsBelow ? createdAt * 1000 : createdAt;
}

} // namespace dv
