/*
 * Turns a thread, newest message first, into rows placed top to bottom, and keeps widgets only for
 * rows in or near the viewport. setMessages computes the rows and carries over slots of unchanged
 * messages. layoutRows then builds, measures, places and drops widgets, using an estimated height
 * wherever a row was not measured yet. Scrolling, resizing, showing, theme changes and bubbles
 * that ask for a new layout lead back to layoutRows. m_rows and m_slots run in parallel by index
 * and must be replaced together, and a row's message index is valid only for the m_messages it was
 * computed from.
 */
#include "messages/thread/ChatListView.h"

#include "common/clock/KitTimer.h"
#include "common/controls/ScrollStyle.h"
#include "common/media/AppImage.h"
#include "common/text/AppFont.h"
#include "common/theme/AppPalette.h"
#include "common/theme/ThemeChange.h"
#include "messages/thread/ChatListKey.h"
#include "messages/thread/MessageBubble.h"

#include <QtCore/QDateTime>
#include <QtGui/QPainter>
#include <QtWidgets/QScrollBar>

#include <cmath>

namespace dv {

namespace {

// Rows go later: the one going may be handling the event that changed the list.
void discard(QWidget *widget)
{
    // Slots off screen hold no widget, so null is ordinary here.
    if (!widget)
        return;
    // Deletion waits for the event loop, so the row is hidden now to keep it from standing among
    // the new ones. A QPointer to it also stays set until then, which is why callers clear or drop
    // the slot themselves.
    widget->hide();
    widget->deleteLater();
}

constexpr int kChatRowGap = 5; // above and below every message

// The local calendar day of a thread time, as a number that changes at midnight.
qint64 dayOf(qint64 createdAt)
{
    // The Julian day counts whole dates, so 23:59 and 00:01 give neighbouring numbers though they
    // are two minutes apart.
    return QDateTime::fromMSecsSinceEpoch(threadTimeMillis(createdAt)).toLocalTime().date().toJulianDay();
}

// How many "#digits#" a text holds: each may become a file card.
int codesIn(const QString &text)
{
    int count = 0;
    // A code needs at least two characters after its opening sign, so the search ends once fewer
    // are left.
    for (qsizetype at = text.indexOf(u'#'); at >= 0 && at + 2 < text.size();) {
        qsizetype end = at + 1;
        while (end < text.size() && text.at(end).isDigit())
            ++end;
        if (end > at + 1 && end < text.size() && text.at(end) == u'#') {
            ++count;
            // The closing sign is used up: "#12#34#" counts once, because the search goes on after
            // the second sign and finds only the last one.
            at = text.indexOf(u'#', end + 1);
        } else {
            // The sign that ended a failed try may open the next code: in "##12#" the first sign
            // has no digits after it, and the second starts the match.
            at = text.indexOf(u'#', at + 1);
        }
    }
    return count;
}

} // namespace

bool ChatListKey::scrollToMessage(const QString &id) const
{
    return m_view && m_view->scrollToMessage(id);
}

ChatListView *ChatListKey::view() const
{
    return m_view.data();
}

void ChatListKey::attach(ChatListView *view)
{
    m_view = view;
}

// ---- a message's row

ChatMessageRow::ChatMessageRow(ChatListView &view, const ThreadMessage &message, const ChatListView::Row &row,
                               bool own, MessageBubble *bubble, QWidget *parent)
    : QWidget(parent), m_view(view), m_id(message.id), m_own(own), m_avatarSpace(row.avatarSpace), m_bubble(bubble)
{
    setObjectName(QStringLiteral("messageRow"));
    // The bubble was built without a parent; from here it is deleted along with the row.
    m_bubble->setParent(this);
    if (row.showAvatar) {
        m_avatar = AppImage::avatar(message.author.imageUrl, ChatListView::kAvatar, ChatListView::kAvatar, {}, this);
        m_avatar->setObjectName(QStringLiteral("authorAvatar"));
    }
}

// Must follow the same sums as place(), or the bubble would not fit the height the list reserved.
// A bubble 60 high gives a row of 70: the bubble plus a gap of 5 on both sides. The room comes
// from the view, not from the width passed in.
int ChatMessageRow::heightAt(int width) const
{
    Q_UNUSED(width)
    const int room = m_view.bubbleRoom(m_avatarSpace);
    const int bubbleWidth = m_bubble->idealWidth(room);
    return std::max(m_bubble->heightForWidth(bubbleWidth), m_avatar ? ChatListView::kAvatar : 0) + 2 * kChatRowGap;
}

void ChatMessageRow::place()
{
    const int room = m_view.bubbleRoom(m_avatarSpace);
    const int bubbleWidth = m_bubble->idealWidth(room);
    const int bubbleHeight = m_bubble->heightForWidth(bubbleWidth);
    // Right to left: one's own message stands at the right edge, others at the left.
    const int side = ChatListView::kSideMargin;
    const int avatarRoom = m_avatarSpace ? ChatListView::kAvatar + 6 : 0;
    // In a row 400 wide, a bubble of 200 starts at 400 - 8 - 200 = 192 when it is one's own.
    // Someone else's starts at 8 + 38 = 46 when the picture's room is kept, also on rows of a
    // group that show no picture, so the group stays aligned.
    const int x = m_own ? width() - side - bubbleWidth : side + avatarRoom;
    m_bubble->setGeometry(x, kChatRowGap, bubbleWidth, bubbleHeight);
    // The picture's bottom edge lines up with the bubble's: with a bubble 60 high it starts at 5 +
    // 60 - 32 = 33 and ends at 65.
    if (m_avatar)
        m_avatar->setGeometry(side, kChatRowGap + bubbleHeight - ChatListView::kAvatar, ChatListView::kAvatar,
                              ChatListView::kAvatar);
}

void ChatMessageRow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void ChatMessageRow::paintEvent(QPaintEvent *)
{
    // The highlighted id is empty while nothing is highlighted, so a message with an empty id must
    // be ruled out or it would match.
    if (m_view.highlightedId() != m_id || m_id.isEmpty())
        return;
    QPainter painter(this);
    QColor highlight(0x90, 0xA4, 0xAE); // blue grey 300
    highlight.setAlphaF(0.5f);
    painter.fillRect(rect(), highlight);
}

// ---- the list

ChatListView::ChatListView(BubbleBuilder bubbles, HeaderBuilder headers, QWidget *parent)
    : QAbstractScrollArea(parent), m_bubbles(std::move(bubbles)), m_headers(std::move(headers))
{
    setObjectName(QStringLiteral("chatList"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The page's wallpaper shows through.
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QAbstractScrollArea { background: transparent; }"));
    verticalScrollBar()->setSingleStep(40);
    // The kit's thin bar over the wallpaper: the platform's light groove stood out at night.
    styleKitScrollBars(this);
    m_highlightTimer = new KitTimer(this);
    m_highlightTimer->setSingleShot(true);
    connect(m_highlightTimer, &KitTimer::timeout, this, [this] {
        // The id is cleared before the repaint, because the row's paintEvent asks the view for it.
        // The row may have been scrolled away and dropped by now, hence the null check.
        const QString was = std::exchange(m_highlighted, QString());
        if (ChatMessageRow *row = rowOf(was))
            row->update();
    });
    m_scroll.setDuration(kScrollMs);
    m_scroll.setEasingCurve(QEasingCurve::InOutCubic);
    // Each step of the animation moves the scroll bar, which reaches scrollContentsBy and so lays
    // out the rows passed on the way.
    connect(&m_scroll, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { verticalScrollBar()->setValue(value.toInt()); });
}

ChatListView::~ChatListView()
{
    // Stopped first, so that no further step is sent to the scroll bar while the list is being
    // taken down.
    m_scroll.stop();
}

void ChatListView::setOptions(Options options)
{
    // Equal options leave the rows and their widgets untouched.
    if (options == m_options)
        return;
    m_options = std::move(options);
    // Names and pictures decide the rows: build them again.
    setMessages(std::move(m_messages), m_userId);
}

// The share of the width is capped by the options and by the side margins, then the picture's room
// comes off. With a viewport of 400 and no smaller cap: min(336, 384) = 336, less 38 beside a
// picture, leaves 298. The margins decide only below a width of 100. The result never falls under
// the bubble's minimum.
int ChatListView::bubbleRoom(bool avatarSpace) const
{
    const int width = viewport()->width();
    const int room = int(std::min(double(width) * kWidthShare, m_options.maxBubbleWidth));
    return std::max(MessageBubble::kMinWidth,
                    std::min(room, width - 2 * kSideMargin) - (avatarSpace ? kAvatar + 6 : 0));
}

void ChatListView::setMessages(std::vector<ThreadMessage> messages, const QString &currentUserId)
{
    // What stays: rows of messages that are the same and drawn the same.
    struct Kept {
        Slot slot;
        Row row;
    };
    // Slots are kept with their rows even when no widget is built, since a measured height is
    // worth keeping too.
    std::map<QString, Kept> kept;
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        const Row &row = m_rows[i];
        if (!row.header && row.message >= 0 && row.message < int(m_messages.size()))
            kept.emplace(m_messages[std::size_t(row.message)].id, Kept{m_slots[i], row});
    }
    // oldById points into this vector, so it has to live until the comparison below is done.
    const std::vector<ThreadMessage> old = std::move(m_messages);
    std::map<QString, const ThreadMessage *> oldById;
    for (const ThreadMessage &message : old)
        oldById.emplace(message.id, &message);

    // The first row on screen, to keep it where it stands.
    QString anchorId;
    int anchorOffset = 0;
    if (!m_stickToBottom) {
        int top = 0;
        const int offset = verticalScrollBar()->value();
        for (std::size_t i = 0; i < m_rows.size(); ++i) {
            // The first message whose bottom lies below the viewport's top becomes the anchor.
            // Headers are passed over because they have no id to find again. A row starting at 950
            // with the bar at 1000 gives an offset of -50.
            if (top + m_slots[i].height > offset && !m_rows[i].header) {
                anchorId = old[std::size_t(m_rows[i].message)].id;
                anchorOffset = top - offset;
                break;
            }
            top += m_slots[i].height;
        }
    }

    m_messages = std::move(messages);
    m_userId = currentUserId;
    std::vector<Row> rows;
    rows.reserve(m_messages.size() * 2 / 1 + 1);
    // No real day equals this value, so the oldest message gets a header too.
    qint64 lastDay = std::numeric_limits<qint64>::min();
    // The thread is newest first and the rows run top to bottom, so it is walked from its end.
    for (int i = int(m_messages.size()) - 1; i >= 0; --i) {
        const ThreadMessage &message = m_messages[std::size_t(i)];
        const qint64 day = dayOf(message.createdAt);
        if (day != lastDay) {
            Row header;
            header.header = true;
            header.time = threadTimeMillis(message.createdAt);
            rows.push_back(header);
            lastDay = day;
        }
        Row row;
        row.message = i;
        row.time = threadTimeMillis(message.createdAt);
        const bool own = message.author.id == currentUserId;
        // A day header directly above breaks a group, even for messages sent seconds apart around
        // midnight.
        if (!rows.empty() && !rows.back().header) {
            const ThreadMessage &before = m_messages[std::size_t(rows.back().message)];
            // The gap is measured to the neighbour, not to the group's start, so a chain of
            // messages a minute apart stays one group however long it runs. A gap of exactly
            // 120000 ms starts a new one.
            row.groupedWithPrevious = before.author.id == message.author.id && std::abs(row.time - rows.back().time) < kGroupGapMs;
        }
        row.showName = m_options.showNames && !own && !row.groupedWithPrevious;
        row.avatarSpace = m_options.showAvatars && !own;
        rows.push_back(row);
    }
    // The picture goes on the last message of a group.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].header || !rows[i].avatarSpace)
            continue;
        const bool nextInGroup = i + 1 < rows.size() && !rows[i + 1].header && rows[i + 1].groupedWithPrevious;
        rows[i].showAvatar = !nextInGroup;
    }

    std::vector<Slot> slots(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].header) {
            slots[i].height = estimate(rows[i]);
            continue;
        }
        const ThreadMessage &message = m_messages[std::size_t(rows[i].message)];
        const auto found = kept.find(message.id);
        const auto before = oldById.find(message.id);
        // The message alone does not decide: when its author writes again within the gap, the
        // picture moves to the new message, so the row above it must be built again although its
        // text did not change.
        const bool same = found != kept.end() && before != oldById.end() && *before->second == message
                          && found->second.row.showName == rows[i].showName
                          && found->second.row.showAvatar == rows[i].showAvatar
                          && found->second.row.avatarSpace == rows[i].avatarSpace;
        if (same) {
            slots[i] = found->second.slot;
            // What was taken over leaves the map, so whatever remains in it is what has to be
            // discarded.
            kept.erase(found);
        } else {
            slots[i].height = estimate(rows[i]);
        }
    }
    // Rows of messages that changed or left go; headers are cheap to build again.
    for (auto &[id, left] : kept)
        discard(left.slot.widget);
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].header)
            discard(m_slots[i].widget);
    }
    // Both must be in place before the scroll bar moves below: a changed value runs
    // scrollContentsBy and layoutRows at once.
    m_rows = std::move(rows);
    m_slots = std::move(slots);

    if (!anchorId.isEmpty()) {
        int top = 0;
        for (std::size_t i = 0; i < m_rows.size(); ++i) {
            if (!m_rows[i].header && m_messages[std::size_t(m_rows[i].message)].id == anchorId) {
                // The range comes first, since setValue cuts its value to the range and older
                // messages may have made the list longer.
                verticalScrollBar()->setRange(0, std::max(0, contentHeight() - viewport()->height()));
                // With the offset of -50 from above and the anchor now starting at 1300, the bar
                // goes to 1350 and the message stands where it stood.
                verticalScrollBar()->setValue(top - anchorOffset);
                break;
            }
            top += m_slots[i].height;
        }
    }
    layoutRows();
    viewport()->update();
}

// The old heights stay as estimates, so the list keeps roughly its length until the rows near the
// viewport are measured again.
void ChatListView::rebuildRows()
{
    for (Slot &slot : m_slots) {
        discard(slot.widget);
        slot.widget = nullptr;
        slot.measured = false;
    }
    layoutRows();
}

// A guess that only has to be near: it sizes the scroll range until layoutRows measures the row.
// For a text of 120 characters without breaks or codes in a room of 500, a line holds (500 - 40) /
// 9 = 51 characters, which makes 3 lines and 50 + 20 + 93 = 163, plus 30 when the name is shown.
int ChatListView::estimate(const Row &row) const
{
    if (row.header)
        return 34;
    const ThreadMessage &message = m_messages[std::size_t(row.message)];
    const int width = bubbleRoom(row.avatarSpace);
    int height = 2 * kChatRowGap + 24 + 16; // footer and insets
    if (message.repliedMessage)
        height += 100;
    switch (message.kind) {
    case ThreadMessageKind::text: {
        const int perLine = std::max(10, (std::min(width, 500) - 40) / 9);
        const int lines = int(message.text.size() / perLine) + 1 + int(message.text.count(u'\n'));
        height += 20 + lines * 31 + codesIn(message.text) * 380 + (row.showName ? 30 : 0);
        break;
    }
    case ThreadMessageKind::image: height += int(std::min(width, 450) * 0.75) + (message.caption().isEmpty() ? 10 : 50); break;
    case ThreadMessageKind::video: height += 200 + (message.caption().isEmpty() ? 10 : 50); break;
    case ThreadMessageKind::audio: height += 75 + (message.caption().isEmpty() ? 0 : 35); break;
    }
    return height;
}

QWidget *ChatListView::build(int index)
{
    const Row &row = m_rows[std::size_t(index)];
    QWidget *widget = nullptr;
    if (row.header) {
        widget = m_headers ? m_headers(row.time, viewport()) : new QWidget(viewport());
    } else {
        const ThreadMessage &message = m_messages[std::size_t(row.message)];
        MessageBubble *bubble = m_bubbles(message, row.showName, nullptr);
        auto *messageRow = new ChatMessageRow(*this, message, row, message.author.id == m_userId, bubble, viewport());
        // A bubble that changes its height (a picture that arrived) has its row measured again.
        bubble->installEventFilter(this);
        widget = messageRow;
    }
    widget->setParent(viewport());
    return widget;
}

int ChatListView::measure(int index, QWidget *widget) const
{
    const Row &row = m_rows[std::size_t(index)];
    if (row.header)
        return widget->sizeHint().height();
    // The cast relies on build(), which makes a ChatMessageRow for each row that is not a header.
    return static_cast<ChatMessageRow *>(widget)->heightAt(viewport()->width());
}

int ChatListView::contentHeight() const
{
    int total = 0;
    for (const Slot &slot : m_slots)
        total += slot.height;
    return total;
}

// Content that fits the viewport leaves the range at 0 to 0, which counts as the bottom.
bool ChatListView::isAtBottom() const
{
    return verticalScrollBar()->value() >= verticalScrollBar()->maximum();
}

// Works in passes, because measuring a row can change the heights that decided which rows are
// near. A pass sets the range, then builds and measures rows in the window, and repeats if a
// height differed from the one assumed. Only afterwards are widgets placed or dropped.
void ChatListView::layoutRows()
{
    // A hidden list has no size to fill yet: its rows are built once it shows.
    if (!isVisible())
        return;
    // Building or placing rows can lead back here. Such a call is only noted and run at the end,
    // so that two layouts do not work on the same slots at once.
    if (m_layingOut) {
        m_layoutAgain = true;
        return;
    }
    m_layingOut = true;
    QScrollBar *bar = verticalScrollBar();
    const int viewHeight = viewport()->height();
    const int width = viewport()->width();
    if (width != m_laidWidth) {
        // A new width changes every bubble's height.
        for (Slot &slot : m_slots)
            slot.measured = false;
        m_laidWidth = width;
    }
    int first = 0;
    int last = -1;
    int topPad = 0;
    // A pass measures only rows not measured before, so the heights settle quickly; the limit
    // bounds the work in any case.
    for (int pass = 0; pass < 8; ++pass) {
        const int total = contentHeight();
        // Keeps these changes from reaching scrollContentsBy, where they would be taken for the
        // user's scrolling and could change m_stickToBottom.
        const QSignalBlocker block(bar);
        bar->setRange(0, std::max(0, total - viewHeight));
        bar->setPageStep(viewHeight);
        if (m_stickToBottom)
            bar->setValue(bar->maximum());
        const int offset = bar->value();
        // A thread shorter than the viewport is pushed down, so its newest message still stands at
        // the bottom.
        topPad = std::max(0, viewHeight - total);
        // Half a viewport is added on both sides: with a height of 600 and the bar at 1000, rows
        // touching 700 to 1900 are built.
        const int from = offset - viewHeight / 2;
        const int to = offset + viewHeight + viewHeight / 2;
        int shift = 0;
        bool changed = false;
        int top = 0;
        first = int(m_slots.size());
        last = -1;
        for (int i = 0; i < int(m_slots.size()); ++i) {
            Slot &slot = m_slots[std::size_t(i)];
            const int bottom = top + slot.height;
            if (bottom >= from && top <= to) {
                first = std::min(first, i);
                last = i;
                if (!slot.widget)
                    slot.widget = build(i);
                if (!slot.measured) {
                    const int measured = measure(i, slot.widget);
                    slot.measured = true;
                    if (measured != slot.height) {
                        // Above the viewport's top, a change moves what is read: follow it.
                        if (top < offset)
                            shift += measured - slot.height;
                        slot.height = measured;
                        changed = true;
                    }
                }
            }
            top += slot.height;
        }
        if (!changed)
            break;
        // A row above that was assumed 100 high and measures 120 moves the bar by 20. At the
        // bottom this is not needed, as the next pass goes to the new maximum.
        if (!m_stickToBottom && shift != 0) {
            bar->setRange(0, std::max(0, contentHeight() - viewHeight));
            bar->setValue(offset + shift);
        }
    }
    const int offset = bar->value();
    int top = 0;
    for (int i = 0; i < int(m_slots.size()); ++i) {
        Slot &slot = m_slots[std::size_t(i)];
        if (i < first || i > last) {
            // Only the widget goes. The slot keeps its height and its measured mark, so a row
            // scrolled back into view is built but not measured again.
            if (slot.widget) {
                discard(slot.widget);
                slot.widget = nullptr;
            }
        } else if (slot.widget) {
            slot.widget->setGeometry(0, topPad + top - offset, width, slot.height);
            slot.widget->show();
        }
        top += slot.height;
    }
    m_layingOut = false;
    if (std::exchange(m_layoutAgain, false))
        layoutRows();
    Q_EMIT laidOut();
}

QList<QWidget *> ChatListView::builtRows() const
{
    QList<QWidget *> out;
    for (const Slot &slot : m_slots)
        if (slot.widget)
            out.append(slot.widget);
    return out;
}

// Finds built rows only: null may also mean that the message is in the thread but too far from the
// viewport.
ChatMessageRow *ChatListView::rowOf(const QString &id) const
{
    if (id.isEmpty())
        return nullptr;
    for (const Slot &slot : m_slots) {
        if (auto *row = qobject_cast<ChatMessageRow *>(slot.widget.data()); row && row->messageId() == id)
            return row;
    }
    return nullptr;
}

MessageBubble *ChatListView::bubbleOf(const QString &id) const
{
    ChatMessageRow *row = rowOf(id);
    return row ? row->bubble() : nullptr;
}

bool ChatListView::scrollToMessage(const QString &id)
{
    int top = 0;
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        if (!m_rows[i].header && m_messages[std::size_t(m_rows[i].message)].id == id) {
            // Centres the row: one starting at 2000 and 100 high in a viewport of 600 gives 2000 +
            // 50 - 300 = 1750. Near either end of the list the clamp below wins and the row stands
            // off centre.
            const int target = top + m_slots[i].height / 2 - viewport()->height() / 2;
            // Cleared before the animation, or a layout during it would jump back to the bottom.
            m_stickToBottom = false;
            m_scroll.stop();
            m_scroll.setStartValue(verticalScrollBar()->value());
            m_scroll.setEndValue(std::clamp(target, 0, verticalScrollBar()->maximum()));
            m_scroll.start();
            const QString was = std::exchange(m_highlighted, id);
            if (ChatMessageRow *row = rowOf(was))
                row->update();
            // A row not built yet needs no repaint: it asks for the highlighted id when it is
            // first painted.
            if (ChatMessageRow *row = rowOf(id))
                row->update();
            m_highlightTimer->start(kHighlightMs);
            return true;
        }
        top += m_slots[i].height;
    }
    return false;
}

void ChatListView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    layoutRows();
}

void ChatListView::showEvent(QShowEvent *event)
{
    QAbstractScrollArea::showEvent(event);
    layoutRows();
}

// The distances are not used, because layoutRows places rows from the bar's value. Reaching the
// bottom makes the list follow new messages again; leaving it ends that.
void ChatListView::scrollContentsBy(int, int)
{
    if (m_layingOut)
        return;
    m_stickToBottom = isAtBottom();
    layoutRows();
}

bool ChatListView::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::Paint && m_messages.empty() && !m_options.emptyText.isEmpty()) {
        QPainter painter(viewport());
        painter.setFont(appFont(16));
        painter.setPen(AppPalette::textSecondary());
        painter.drawText(viewport()->rect(), Qt::AlignCenter | Qt::TextWordWrap, m_options.emptyText);
        // Handled here, so the event goes no further.
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

bool ChatListView::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::LayoutRequest) {
        for (Slot &slot : m_slots) {
            auto *row = qobject_cast<ChatMessageRow *>(slot.widget.data());
            if (row && row->bubble() == watched)
                slot.measured = false;
        }
        // Queued, because the filter runs before the bubble itself gets the event: measured now,
        // it would still have its old layout.
        QMetaObject::invokeMethod(this, &ChatListView::layoutRows, Qt::QueuedConnection);
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

bool ChatListView::event(QEvent *event)
{
    // Queued, so that rows are not replaced while the change is still being delivered.
    if (isThemeChange(event))
        QMetaObject::invokeMethod(this, &ChatListView::rebuildRows, Qt::QueuedConnection);
    return QAbstractScrollArea::event(event);
}

} // namespace dv
