#pragma once

#include "common/icons/AppIcon.h"

#include <QtCore/QString>

namespace dv {

// The event that sets the message a note thread's reply is about.
template <class Message>
struct ReplyToNoteMessage {
    Message message;
};

// What a voice-note bubble needs of the note thread's state holder above it.
template <class Message>
class NoteReplyReceiver {
public:
    virtual ~NoteReplyReceiver() = default;
    virtual void add(ReplyToNoteMessage<Message> event) = 0;
};

// The "reply to" entry of a voice-note bubble's long-press menu: it hands the
// bubble's message to the thread's holder and does nothing else.
template <class Message>
class VoiceNoteReplyAction {
public:
    explicit VoiceNoteReplyAction(NoteReplyReceiver<Message> *receiver) : m_receiver(receiver) {}

    static QString label() { return QStringLiteral("پاسخ به"); }
    static AppIcon icon() { return AppIcon::material(0xE528); }

    // A bubble outside a note thread has no receiver: the tap does nothing.
    void run(const Message &message) const
    {
        if (m_receiver)
            m_receiver->add(ReplyToNoteMessage<Message>{message});
    }

private:
    NoteReplyReceiver<Message> *m_receiver;
};

} // namespace dv
