#pragma once

#include <QtCore/QPointer>
#include <QtCore/QString>

#include <memory>

namespace dv {

class ChatListView;

// The handle a thread makes once and hands to every bubble: through it a quoted
// message scrolls the thread's list. Once the list is gone it does nothing.
class ChatListKey {
public:
    void attach(ChatListView *view);
    ChatListView *view() const { return m_view; }
    // Scrolls the list to the message and highlights it; false when there is no list
    // or no such message.
    bool scrollToMessage(const QString &id) const;

private:
    QPointer<ChatListView> m_view;
};

using ChatListKeyRef = std::shared_ptr<ChatListKey>;

} // namespace dv
