/*
 * Builds a page's title bar from children placed by hand rather than by a layout. The constructor
 * reads the multi-window mode once to choose the right-hand row, and this row is not rebuilt
 * later. Every show and resize runs placeChildren(), which lays the row from the right edge
 * inwards and centres the title in what is left. The back button starts hidden; a show or
 * refreshBackButton() settles whether it is seen. A click on the title comes through the event
 * filter and opens a hint that removes itself.
 */
#include "common/clock/KitTimer.h"
#include "common/frames/PageHeaderBar.h"

#include "common/controls/AnchoredPopupContent.h"
#include "common/controls/Buttons.h"
#include "common/controls/TapArea.h"
#include "common/desktop/AppGlobals.h"
#include "common/frames/TabWindowButtons.h"
#include "common/icons/IconView.h"
#include "common/painters/Painters.h"
#include "common/routing/PageNavigator.h"
#include "common/text/AppFont.h"
#include "common/text/AppText.h"

#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QTextDocument>

#include <algorithm>

namespace dv {

namespace {

constexpr int kButtonWidth = 44;
constexpr double kBarIconSize = 22;
constexpr int kTitleIconGap = 8;

AppIconButton *headerButton(const AppIcon &icon, const ThemeColor &color, QWidget *parent)
{
    AppIconButton::Options options;
    options.radius = 22;
    options.background = QColor(0, 0, 0, 0);
    options.icon = icon;
    options.iconSize = kBarIconSize;
    options.iconColor = color;
    return new AppIconButton(options, parent);
}

} // namespace

PageHeaderBar::PageHeaderBar(Options options, QWidget *parent) : QWidget(parent), m_options(std::move(options))
{
    setFixedHeight(kHeight);
    setLayoutDirection(Qt::RightToLeft);
    const ThemeColor fg = m_options.foreground;
    if (AppGlobals::multiWindowMode()) {
        m_closeTab = makeTabCloseButton(this, fg, this);
        m_minimizeTab = makeTabMinimizeButton(this, fg, this);
        m_row << m_closeTab << m_minimizeTab;
        if (m_options.showAction && m_options.actionEnabled) {
            m_action = headerButton(m_options.actionIcon, fg, this);
            connect(m_action, &TapArea::tapped, this, &PageHeaderBar::actionTapped);
            m_row << m_action;
        }
    } else if (m_options.showAction) {
        m_action = headerButton(m_options.actionIcon, fg, this);
        connect(m_action, &TapArea::tapped, this, &PageHeaderBar::actionTapped);
        m_action->setEnabled(m_options.actionEnabled);
        m_row << m_action;
        if (m_options.actionElement) {
            auto *tap = new TapArea(this);
            connect(tap, &TapArea::tapped, this, &PageHeaderBar::actionTapped);
            tap->setEnabled(m_options.actionEnabled);
            // The element lies inside the tap area and lets mouse events through, so a tap on it
            // reaches the area and emits the same actionTapped() as the icon. The fixed size set
            // below is the width placeChildren() later reads for it.
            m_options.actionElement->setParent(tap);
            m_options.actionElement->setAttribute(Qt::WA_TransparentForMouseEvents);
            tap->setFixedSize(m_options.actionElement->sizeHint());
            m_row << tap;
        }
    }

    AppTextOptions title;
    title.size = 20;
    title.color = fg;
    title.maxLines = 2;
    title.overflow = TextOverflow::ellipsis;
    title.align = Qt::AlignCenter;
    // Two lines of the title fit the 50-pixel bar.
    title.lineHeight = 1.15;
    m_title = new AppText(m_options.title, title, this);
    // The bar itself handles the title's clicks, in eventFilter().
    m_title->installEventFilter(this);
    m_title->setCursor(Qt::PointingHandCursor);
    if (m_options.titleIcon) {
        m_titleIcon = new IconView(*m_options.titleIcon, kBarIconSize, fg, this);
        m_titleIcon->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    m_back = headerButton(m_options.backIcon.value_or(AppIcon::mdi(QStringLiteral("chevronLeft"))), fg, this);
    // backTapped() goes out first, so directly connected slots run while the route is still open.
    // They must not delete the bar at once, since its options are read after them. The navigator
    // is looked up at the tap, not kept from construction.
    connect(m_back, &TapArea::tapped, this, [this] {
        Q_EMIT backTapped();
        if (!m_options.backClosesRoute)
            return;
        if (PageNavigator *navigator = PageNavigator::of(this))
            navigator->goBack();
    });
    m_back->hide();
}

void PageHeaderBar::refreshBackButton()
{
    // A page without a navigator has nothing to go back to, so its button stays hidden.
    const PageNavigator *navigator = PageNavigator::of(this);
    m_back->setVisible(navigator && navigator->canGoBack());
}

void PageHeaderBar::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    refreshBackButton();
    placeChildren();
}

void PageHeaderBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeChildren();
}

void PageHeaderBar::placeChildren()
{
    // The right-hand row follows the page's direction: its first button is outermost.
    int right = width();
    for (QWidget *button : m_row) {
        // Icon buttons take the full 44 pixels whatever their hint says; the action element's tap
        // area keeps the width fixed in the constructor.
        const int w = button == m_action || qobject_cast<AppIconButton *>(button) ? kButtonWidth : button->width();
        right -= w;
        button->setGeometry(right, (kHeight - std::min(kHeight, button->sizeHint().height())) / 2, w,
                            std::min(kHeight, button->sizeHint().height()));
    }
    m_back->setGeometry(0, (kHeight - kButtonWidth) / 2, kButtonWidth, kButtonWidth);
    // The title is centred over the whole bar, clear of the buttons on either side.
    const int side = std::max(width() - right, kButtonWidth);
    // The wider side is taken off both ends, which keeps the title in the middle of the bar. With
    // a width of 400 and two icon buttons, the row ends at 312, side is 88 and the title gets 400
    // − 176 = 224. On a very narrow bar the width stops at 0.
    const int titleWidth = std::max(0, width() - 2 * side);
    if (!m_titleIcon) {
        const int titleHeight = std::min(kHeight, m_title->heightForWidth(titleWidth));
        m_title->setGeometry(side, (kHeight - titleHeight) / 2, titleWidth, titleHeight);
        return;
    }
    // The icon and the text are centred together, the icon on the start (right) side.
    const int iconWidth = int(kBarIconSize) + 2;
    // The text takes its natural width, up to what the icon and the gap leave. In the 224 pixels
    // above, with an icon box of 24 and a gap of 8, the limit is 192. A text of 100 makes a group
    // of 132, which starts at 88 + 46 = 134 and has its icon at 242.
    const int textWidth = std::clamp(m_title->sizeHint().width(), 0, std::max(0, titleWidth - iconWidth - kTitleIconGap));
    const int left = side + (titleWidth - (textWidth + kTitleIconGap + iconWidth)) / 2;
    const int titleHeight = std::min(kHeight, m_title->heightForWidth(textWidth));
    m_title->setGeometry(left, (kHeight - titleHeight) / 2, textWidth, titleHeight);
    m_titleIcon->setGeometry(left + textWidth + kTitleIconGap, (kHeight - iconWidth) / 2, iconWidth, iconWidth);
}

void PageHeaderBar::setBackground(const ThemeColor &color)
{
    m_options.background = color;
    update();
}

void PageHeaderBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_options.background.resolve());
}

bool PageHeaderBar::eventFilter(QObject *watched, QEvent *event)
{
    // Only a left-button release is consumed here; all other events of the title go on as usual.
    if (watched == m_title && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        showTitleHint();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void PageHeaderBar::showTitleHint()
{
    if (!m_title->isVisible() || !window())
        return;
    QWidget *overlay = window();
    // The hint is a child of the window, not of the 50-pixel bar, which would clip it; hence the
    // title's box in window coordinates.
    const QRect box(m_title->mapTo(overlay, QPoint(0, 0)), m_title->size());
    auto *hint = new AnchoredPopupContent({m_options.title, QPointF(box.topLeft()), QSizeF(box.size())}, overlay);
    hint->show();
    hint->raise();
    // Each call adds a hint with a timer of its own. The list holds guarded pointers that turn
    // null when a hint is deleted, and titleHintCount() counts only those still alive.
    m_hints.append(hint);
    QPointer<QWidget> shown(hint);
    // A hint deleted before its time leaves the guarded pointer null, and the callback then does
    // nothing.
    KitTimer::singleShot(kTitleHintMs, hint, [shown] {
        if (shown)
            shown->deleteLater();
    });
}

int PageHeaderBar::titleHintCount() const
{
    return int(std::count_if(m_hints.begin(), m_hints.end(), [](const QPointer<QWidget> &h) { return !h.isNull(); }));
}

} // namespace dv
