#pragma once

#include "common/controls/Surface.h"
#include "messages/thread/ChatListKey.h"
#include "messages/thread/MessageMenu.h"
#include "messages/thread/ThreadLook.h"
#include "messages/thread/ThreadMessage.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>

class QVBoxLayout;

namespace dv {

class KitTimer;
class LinkPreviewService;
class LocalStore;
class MediaGalleryViewerState;

// What every bubble of one thread shares.
struct BubbleServices {
    ThreadAuthor currentUser;
    int colorCode = 1;
    // The user may write: the menu and the swipes act.
    bool canPost = true;
    NoteEventReceiver *notes = nullptr;
    ChatListKeyRef listKey;
    // A media message's options (a chat's); none on a note thread.
    std::function<void(QWidget *context, const ThreadMessage &message)> onMessageOptions;
    // The media viewer a bubble opened, or none when it closed.
    std::function<void(MediaGalleryViewerState *viewer)> onViewer;
    // Where the file cards of #code# come from; none draws no cards.
    LocalStore *hub = nullptr;
    // A chat's own edit and delete, which its menu offers in place of a note holder's.
    std::function<void(const ThreadMessage &message)> onEditMessage;
    std::function<void(QWidget *context, const ThreadMessage &message)> onDeleteMessage;
    // A text message without a preview names a web page: the thread fetches it.
    std::function<void(const ThreadMessage &message)> onPreviewWanted;
    // Where a preview card's picture comes from; none shows none.
    QPointer<LinkPreviewService> previews;
};
using BubbleServicesRef = std::shared_ptr<const BubbleServices>;

// The footer of a bubble: the time and, for a chat message, the seen count with the
// eye; right to left for one's own message (time rightmost), else left to right.
class MessageFooter : public QWidget {
    Q_OBJECT
public:
    MessageFooter(const ThreadMessage &message, QColor color, Qt::LayoutDirection direction, QWidget *parent = nullptr);
    QString timeText() const { return m_time; }
    QString seenText() const { return m_seen; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_time;
    QString m_seen;
    QColor m_color;
};

// The frame every bubble shares: a card in the bubble colour with corners of 21 but
// the bottom one on the sender's side square, at most the kind's width wide; inside,
// top to bottom, the author's name, the quoted message, the content and the footer.
// A right click opens the menu and a sideways drag is the swipe, while the user may
// write.
class MessageBubble : public QWidget {
    Q_OBJECT
public:
    static constexpr double kRadius = 21;
    static constexpr int kMinWidth = 50;
    // A drag counts as a swipe past this many pixels sideways, mostly sideways.
    static constexpr int kSwipeDistance = 40;
    // Held this long without moving, a press opens the page's message options.
    static constexpr int kOptionsPressMs = 500;

    const ThreadMessage &message() const { return m_message; }
    bool isOwn() const { return m_own; }
    const BubbleColors &colors() const { return m_colors; }
    const BubbleServices &services() const { return *m_services; }
    MessageFooter *footer() const { return m_footer; }
    QWidget *quote() const { return m_quote; }
    // The corners of the card.
    CornerRadii cornerRadii() const;
    // The kind's widest extent.
    virtual int maxWidth() const = 0;
    // The width the bubble takes at most `available`: its content's, or the whole.
    virtual int idealWidth(int available) const;

    // The menu's entries for this message, and what a right click at that point opens.
    // A thread without a note holder (a chat) has no replies: it offers copy, and the
    // page's own edit (of a text) and delete where the page gave them.
    virtual std::vector<MessageMenuItem> menuItems() const;
    MessageMenu *showMenu(QPoint globalPosition);
    // A long press: the page's options for the message, when it gave some.
    void pressedLong();
    // The swipe's end: a negative velocity answers, a positive one edits one's own.
    void swiped(double velocity);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    MessageBubble(ThreadMessage message, BubbleServicesRef services, QWidget *parent);
    // Builds the column: the subclass adds its content between quote and footer.
    void build(QMargins inset, bool showName, Qt::LayoutDirection footerDirection);
    virtual void addContent(QVBoxLayout *column) = 0;
    virtual QString copyText() const { return m_message.text; }
    virtual MessageMenu::Look menuLook() const { return MessageMenu::Look::iconFirst; }
    virtual void colorsChanged() {}
    void updateColors();

    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool event(QEvent *event) override;

    ThreadMessage m_message;
    BubbleServicesRef m_services;
    bool m_own = false;
    BubbleColors m_colors;
    QVBoxLayout *m_column = nullptr;
    QWidget *m_quote = nullptr;
    MessageFooter *m_footer = nullptr;

private:
    QPointF m_pressAt;
    bool m_pressed = false;
    bool m_heldLong = false;
    KitTimer *m_longPress = nullptr;
};

} // namespace dv
