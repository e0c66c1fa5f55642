/*
 * Builds the card that message bubbles share and turns mouse gestures on it into menus, replies
 * and edits. A subclass calls build() from its own constructor, after the base constructor has set
 * the colours, and supplies the middle of the column through addContent(). A press records where
 * it began and may start a timer, a move can stop that timer, and the release decides between
 * menu, swipe and nothing. Where the thread has a note receiver, menu choices and swipes go
 * through it; without one the menu falls back on the callbacks in BubbleServices and swipes do
 * nothing.
 */
#include "messages/thread/MessageBubble.h"

#include "common/controls/Surface.h"
#include "common/icons/AppIcon.h"
#include "common/text/AppFont.h"
#include "common/text/AppText.h"
#include "common/text/NumberTexts.h"
#include "common/theme/AppPalette.h"
#include "messages/thread/ReplyPreview.h"

#include "common/clock/KitTimer.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace dv {

// ---- the footer

MessageFooter::MessageFooter(const ThreadMessage &message, QColor color, Qt::LayoutDirection direction,
                             QWidget *parent)
    : QWidget(parent), m_time(formatMessageTime(message.createdAt)), m_color(color)
{
    setObjectName(u"messageFooter"_s);
    setLayoutDirection(direction);
    // Without a count m_seen stays empty, which sizeHint() and paintEvent() both read as "no count
    // and no eye".
    if (const auto seen = message.seen())
        m_seen = groupThousands({}, *seen);
    setFont(appFont(13));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize MessageFooter::sizeHint() const
{
    const QFontMetrics metrics(font());
    // These widths have to match the steps paintEvent() takes. A time 30 wide with a count 20 wide
    // gives 30 + 15 + 8 + 20 + 4 + 22 = 99.
    int width = metrics.horizontalAdvance(m_time) + 15;
    if (!m_seen.isEmpty())
        width += 8 + metrics.horizontalAdvance(m_seen) + 4 + 22;
    return QSize(width, 24);
}

void MessageFooter::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(font());
    painter.setPen(m_color);
    const QFontMetrics metrics(font());
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Drawn from the start edge: the time, 8, the count, the eye; 15 free at the end.
    double x = rtl ? width() : 0;
    // Hands out the next w pixels from the start edge and moves x past them. In a footer 100 wide
    // a first box of 30 covers 0 to 30, or 70 to 100 when the direction is right to left.
    const auto place = [&](double w) {
        const QRectF box(rtl ? x - w : x, 0, w, height());
        x = rtl ? x - w : x + w;
        return box;
    };
    painter.drawText(place(metrics.horizontalAdvance(m_time)), Qt::AlignCenter, m_time);
    if (m_seen.isEmpty())
        return;
    // Called only to move x over the gap; the box it returns is not used.
    place(8);
    painter.drawText(place(metrics.horizontalAdvance(m_seen)), Qt::AlignCenter, m_seen);
    place(4);
    AppIcon::mdi(u"eye"_s).paint(painter, place(22), 22, m_color);
}

// ---- the frame

MessageBubble::MessageBubble(ThreadMessage message, BubbleServicesRef services, QWidget *parent)
    : QWidget(parent), m_message(std::move(message)), m_services(std::move(services))
{
    setObjectName(u"messageBubble"_s);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // The subclass does not exist yet at this point, so this call runs the empty colorsChanged()
    // of the base; an override hears only of later calls.
    updateColors();
}

void MessageBubble::updateColors()
{
    // Whose message it is has to be known first, as the colours depend on it.
    m_own = m_message.isOwnOf(m_services->currentUser);
    m_colors = bubbleColorsFor(m_message.kind, m_own, m_services->colorCode, isDarkMode());
    colorsChanged();
    update();
}

// Has to be called once, from the subclass's constructor: it installs the layout, and the pure
// virtual addContent() has no version to run while the base is still being constructed.
void MessageBubble::build(QMargins inset, bool showName, Qt::LayoutDirection footerDirection)
{
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(inset);
    m_column->setSpacing(0);
    if (showName) {
        AppTextOptions name;
        name.size = 18;
        name.bold = true;
        name.color = authorColor(m_message.author.id);
        name.maxLines = 1;
        name.overflow = TextOverflow::ellipsis;
        name.padding = QMargins(5, 0, 5, 0);
        name.key = u"authorName"_s;
        QString text = m_message.author.firstName;
        if (!m_message.author.lastName.isEmpty())
            text += u' ' + m_message.author.lastName;
        m_column->addWidget(new AppText(text, name, this));
    }
    if (m_message.repliedMessage) {
        m_quote = new ReplyPreview(*m_message.repliedMessage, m_colors.quote, m_services->colorCode, m_services->listKey,
                                   m_message.kind == ThreadMessageKind::audio, this);
        auto *box = new QVBoxLayout;
        box->setContentsMargins(10, 10, 10, 10);
        box->addWidget(m_quote);
        m_column->addLayout(box);
    }
    addContent(m_column);
    m_footer = new MessageFooter(m_message, m_colors.footer, footerDirection, this);
    // The alignment keeps the footer at its own width on its side instead of stretching it across
    // the column.
    m_column->addWidget(m_footer, 0, footerDirection == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
}

CornerRadii MessageBubble::cornerRadii() const
{
    CornerRadii radii = CornerRadii::all(kRadius);
    if (m_own)
        radii.bottomRight = 0;
    else
        radii.bottomLeft = 0;
    return radii;
}

int MessageBubble::idealWidth(int available) const
{
    // The minimum wins over the space there is: 30 available still gives 50, while 600 available
    // with a maxWidth() of 450 gives 450.
    return std::max(kMinWidth, std::min(available, maxWidth()));
}

int MessageBubble::heightForWidth(int width) const
{
    // Until build() has run there is no layout, and the height is 0.
    return layout() ? layout()->heightForWidth(width) : 0;
}

QSize MessageBubble::sizeHint() const
{
    const int width = this->width() > 0 ? this->width() : maxWidth();
    return QSize(width, heightForWidth(width));
}

std::vector<MessageMenuItem> MessageBubble::menuItems() const
{
    return messageMenuItems(true, m_own);
}

// Opens what menuItems() offers, less the entries this thread cannot serve. Returns null when the
// user may not write or no entry is left.
MessageMenu *MessageBubble::showMenu(QPoint globalPosition)
{
    if (!m_services->canPost)
        return nullptr;
    std::vector<MessageMenuItem> items = menuItems();
    NoteEventReceiver *notes = m_services->notes;
    if (!notes) {
        const BubbleServices &chat = *m_services;
        const bool text = m_message.kind == ThreadMessageKind::text;
        // True drops the entry. A picture message in a chat with both callbacks loses reply and
        // edit but keeps delete.
        std::erase_if(items, [&](const MessageMenuItem &item) {
            switch (item.value) {
            case MessageMenuItem::reply: return true;
            case MessageMenuItem::copy: return false;
            case MessageMenuItem::edit: return !chat.onEditMessage || !text; // the page edits texts only
            case MessageMenuItem::remove: return !chat.onDeleteMessage;
            }
            return true;
        });
    }
    if (items.empty())
        return nullptr;
    // The handler gets copies of the message, its text and the services pointer, because it may
    // run after the bubble is gone and must not read its members.
    const ThreadMessage message = m_message;
    const QString copy = copyText();
    // The bubble may leave the list while its menu is open: the window is the context.
    QPointer<QWidget> window = this->window();
    return MessageMenu::open(this, globalPosition, std::move(items), menuLook(),
                             [message, copy, notes, window, services = m_services](MessageMenuItem::Value value) {
                                 // Only a chat's edit and delete go to its callbacks; a copy, and
                                 // whatever is chosen on a note thread, goes to
                                 // runMessageMenuItem().
                                 if (!notes && value == MessageMenuItem::edit && services->onEditMessage)
                                     services->onEditMessage(message);
                                 else if (!notes && value == MessageMenuItem::remove && services->onDeleteMessage)
                                     services->onDeleteMessage(window, message);
                                 else
                                     runMessageMenuItem(value, message, copy, notes, window);
                             });
}

void MessageBubble::swiped(double velocity)
{
    // NaN is not below zero, so without this test it would pass for a positive velocity and start
    // an edit.
    if (!m_services->canPost || velocity == 0 || std::isnan(velocity))
        return;
    NoteEventReceiver *notes = m_services->notes;
    if (!notes)
        return;
    // Only the sign matters; mouseReleaseEvent() passes the distance dragged. A drag of -60
    // replies to anyone's message, one of 60 edits one's own and does nothing on another's.
    if (velocity < 0)
        notes->add(ReplyToThreadMessage{m_message});
    else if (m_own)
        notes->add(EditNoteMessage{m_message});
}

void MessageBubble::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(roundedPath(QRectF(rect()), cornerRadii()), m_colors.bubble);
}

void MessageBubble::pressedLong()
{
    if (m_services->canPost && m_services->onMessageOptions)
        m_services->onMessageOptions(this, m_message);
}

void MessageBubble::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressAt = event->position();
        m_pressed = true;
        // Cleared at each press, or an earlier long press would go on blocking swipes.
        m_heldLong = false;
        if (m_services->onMessageOptions) {
            // The timer is made at the first press that needs it and started again for later ones,
            // so the connection is made only once.
            if (!m_longPress) {
                m_longPress = new KitTimer(this);
                m_longPress->setSingleShot(true);
                m_longPress->setInterval(kOptionsPressMs);
                connect(m_longPress, &KitTimer::timeout, this, [this] {
                    // Marked before the options open, so that the release that follows is not
                    // taken for a swipe.
                    m_heldLong = true;
                    pressedLong();
                });
            }
            m_longPress->start();
        }
    }
    event->accept();
}

// Across and down are added up and 20 pixels end the long press: 12 across and 8 down are enough.
// A swipe needs 40 sideways, so a drag in between does neither.
void MessageBubble::mouseMoveEvent(QMouseEvent *event)
{
    // A press that moves is a drag, not a long press.
    if (m_longPress && (event->position() - m_pressAt).manhattanLength() >= kSwipeDistance / 2)
        m_longPress->stop();
    event->accept();
}

void MessageBubble::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    if (event->button() == Qt::RightButton) {
        showMenu(event->globalPosition().toPoint());
        return;
    }
    // Without this a short press would still open the options when the time ran out.
    if (m_longPress)
        m_longPress->stop();
    if (event->button() != Qt::LeftButton || !std::exchange(m_pressed, false) || m_heldLong)
        return;
    const QPointF moved = event->position() - m_pressAt;
    // The drag has to be more than twice as wide as it is high: 50 across and 20 down is a swipe,
    // 50 across and 25 down is not.
    if (std::abs(moved.x()) >= kSwipeDistance && std::abs(moved.x()) > 2 * std::abs(moved.y()))
        swiped(moved.x());
}

// Context events that come from the mouse are passed over, as mouseReleaseEvent() already answers
// the right button and the menu would open twice.
bool MessageBubble::event(QEvent *event)
{
    // A right click without a release (a context-menu key) opens the menu as well.
    if (event->type() == QEvent::ContextMenu && static_cast<QContextMenuEvent *>(event)->reason() != QContextMenuEvent::Mouse) {
        showMenu(static_cast<QContextMenuEvent *>(event)->globalPos());
        return true;
    }
    return QWidget::event(event);
}

} // namespace dv
