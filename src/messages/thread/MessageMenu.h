#pragma once

#include "common/icons/AppIcon.h"
#include "messages/thread/ThreadMessage.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <vector>

namespace dv {

class ExitConfirmation;

// One entry of a message's menu.
struct MessageMenuItem {
    enum Value { reply = 0, copy = 1, edit = 2, remove = 3 };
    Value value = reply;
    QString label;
    AppIcon icon;
    bool mirrored = false; // the reply arrow points the reading way
};

// The entries for a message, in the order reply, copy, edit, delete: copy only where
// the bubble offers it, edit and delete only on one's own message.
std::vector<MessageMenuItem> messageMenuItems(bool offersCopy, bool own);

// The menu a bubble opens at the pointer: a rounded card (radius 12, elevation 8) over
// the window, closed by a choice, a tap outside or Escape. It does not block: the
// choice arrives through the callback.
class MessageMenu : public QWidget {
    Q_OBJECT
public:
    static constexpr int kItemHeight = 48;
    enum class Look { iconFirst, labelFirst }; // text and media bubbles, voice bubbles

    static MessageMenu *open(QWidget *context, QPoint globalPosition, std::vector<MessageMenuItem> items, Look look,
                             std::function<void(MessageMenuItem::Value)> chosen);

    const std::vector<MessageMenuItem> &items() const { return m_items; }
    QWidget *card() const { return m_card; }
    void choose(MessageMenuItem::Value value);
    // The open menu of the context's window, if any.
    static MessageMenu *openIn(QWidget *context);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool event(QEvent *event) override;

private:
    MessageMenu(QWidget *window, std::vector<MessageMenuItem> items, Look look,
                std::function<void(MessageMenuItem::Value)> chosen);
    void place(QPoint at);

    std::vector<MessageMenuItem> m_items;
    std::function<void(MessageMenuItem::Value)> m_chosen;
    QWidget *m_card = nullptr;
};

// The question before a note is deleted; "آره، مطمئنم" runs onYes, "منصـــرف شدم" only closes.
ExitConfirmation *askToDeleteNote(QWidget *context, std::function<void()> onYes);

// What the entries of a note's menu do; a thread without a note holder does nothing
// for reply, edit and delete.
void runMessageMenuItem(MessageMenuItem::Value value, const ThreadMessage &message, const QString &copyText,
                        NoteEventReceiver *notes, QWidget *context);

} // namespace dv
