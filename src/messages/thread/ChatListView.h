#pragma once

#include "messages/thread/ThreadMessage.h"

#include <QtCore/QPointer>
#include <QtCore/QVariantAnimation>
#include <QtWidgets/QAbstractScrollArea>

#include <functional>
#include <vector>

namespace dv {

class ChatMessageRow;
class KitTimer;
class MessageBubble;

// The scrolling list of a thread: newest at the bottom, a day header where the day
// changes, close messages of one author grouped (the name on the first, the picture
// on the last), bubbles at most 0.84 of the width wide. It is virtual: only the rows
// that stand in the viewport (and a screen's margin around it) exist; the others
// have a height measured once or estimated. A row that changes height above the
// viewport moves the list by as much, so what the user reads stays put.
class ChatListView : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr qint64 kGroupGapMs = 120000;
    static constexpr int kScrollMs = 300;
    static constexpr int kHighlightMs = 3000;
    static constexpr double kWidthShare = 0.84;
    static constexpr int kAvatar = 32;
    static constexpr int kSideMargin = 8;

    struct Options {
        bool showAvatars = true;
        bool showNames = true;
        QString emptyText;
        double maxBubbleWidth = 1e9;
        bool operator==(const Options &) const = default;
    };
    // Builds the bubble of a message; the list asks only for the rows it shows.
    using BubbleBuilder = std::function<MessageBubble *(const ThreadMessage &message, bool showName, QWidget *parent)>;
    using HeaderBuilder = std::function<QWidget *(qint64 dayMillis, QWidget *parent)>;

    // One row of the list, top to bottom.
    struct Row {
        bool header = false;
        qint64 time = 0;       // the message's time, or the header's day, in ms
        int message = -1;      // index into the thread (newest first)
        bool groupedWithPrevious = false;
        bool showName = false;
        bool showAvatar = false;
        bool avatarSpace = false; // someone else's message keeps the picture's room
    };

    ChatListView(BubbleBuilder bubbles, HeaderBuilder headers, QWidget *parent = nullptr);
    ~ChatListView() override;

    void setOptions(Options options);
    const Options &options() const { return m_options; }
    // The thread, newest first. Unchanged messages keep their rows.
    void setMessages(std::vector<ThreadMessage> messages, const QString &currentUserId);
    const std::vector<ThreadMessage> &messages() const { return m_messages; }
    // Builds every shown row again (new colours, a new user or colour code).
    void rebuildRows();

    // Scrolls the message into the middle over 300 ms and highlights it for 3 s (a
    // running highlight stops first). False when the list has no such message.
    bool scrollToMessage(const QString &id);
    QString highlightedId() const { return m_highlighted; }

    const std::vector<Row> &rows() const { return m_rows; }
    // The rows that exist now, top to bottom, and the row or bubble of a message.
    QList<QWidget *> builtRows() const;
    ChatMessageRow *rowOf(const QString &id) const;
    MessageBubble *bubbleOf(const QString &id) const;
    int contentHeight() const;
    bool isAtBottom() const;
    // The width a bubble may take beside the avatar's room.
    int bubbleRoom(bool avatarSpace) const;

Q_SIGNALS:
    // After every layout pass: the rows shown may have changed.
    void laidOut();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;

private:
    struct Slot {
        int height = 0;
        bool measured = false;
        QPointer<QWidget> widget;
    };
    void layoutRows();
    int estimate(const Row &row) const;
    QWidget *build(int index);
    int measure(int index, QWidget *widget) const;
    void placeRow(int index, int top);

    BubbleBuilder m_bubbles;
    HeaderBuilder m_headers;
    Options m_options;
    std::vector<ThreadMessage> m_messages;
    QString m_userId;
    std::vector<Row> m_rows;
    std::vector<Slot> m_slots;
    int m_laidWidth = -1;
    bool m_stickToBottom = true;
    bool m_layingOut = false;
    bool m_layoutAgain = false;
    QString m_highlighted;
    KitTimer *m_highlightTimer;
    QVariantAnimation m_scroll;
};

// One message of the list: the bubble on the sender's side and, for someone else's
// message, the author's picture (or its room) beside it. It draws the highlight.
class ChatMessageRow : public QWidget {
    Q_OBJECT
public:
    ChatMessageRow(ChatListView &view, const ThreadMessage &message, const ChatListView::Row &row, bool own,
                   MessageBubble *bubble, QWidget *parent);

    const QString &messageId() const { return m_id; }
    MessageBubble *bubble() const { return m_bubble; }
    QWidget *avatar() const { return m_avatar; }
    bool isOwn() const { return m_own; }
    int heightAt(int width) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void place();

    ChatListView &m_view;
    QString m_id;
    bool m_own;
    bool m_avatarSpace;
    MessageBubble *m_bubble;
    QWidget *m_avatar = nullptr;
};

} // namespace dv
