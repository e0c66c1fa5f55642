/*
 * Lays out and runs the bottom bar by hand, without a Qt layout. refreshActions() and
 * rebuildTabButtons() replace the two groups of buttons, and both end in place(), which computes
 * the geometry from the current width. The chosen mode in m_mode is read by the selector when it
 * paints and by submit() when the search runs. The session is looked up through the dependency
 * scope at each use, so actions and searches do nothing while none is found. Mouse presses and
 * releases on the bar itself drive the colour change.
 */
#include "shell/DesktopTaskbar.h"

#include "common/controls/TapArea.h"
#include "common/desktop/AppGlobals.h"
#include "common/desktop/DesktopTabButton.h"
#include "common/desktop/DesktopTabsController.h"
#include "common/desktop/MenuIconTable.h"
#include "common/routing/DependencyScope.h"
#include "common/text/AppFont.h"
#include "common/theme/ColorCodes.h"
#include "platform/AppPreferences.h"
#include "repositories/AccessRights.h"
#include "shell/SessionManager.h"
#include "shell/TaskbarActions.h"

#include <QtCore/QDateTime>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QRegularExpressionValidator>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>

namespace dv {

namespace {

constexpr int kSelectorWidth = 100;
constexpr int kFieldWidth = 130;
constexpr int kActionWidth = 40;
constexpr int kGap = 8;

// A round tap target for one quick action. Its object name is the action's name, which
// quickActionNames() and quickActionButton() read back, so it must not be changed for styling.
class ActionButton : public TapArea {
public:
    ActionButton(const QString &name, QWidget *parent) : TapArea(parent), m_icon(menuIcon(name))
    {
        setObjectName(name);
        setAccessibleName(name);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addEllipse(QRectF(rect()).adjusted(2, 4, -2, -4));
        paintInk(painter, shape, Qt::white);
        if (m_icon)
            m_icon->paint(painter, QRectF(rect()), 24, Qt::white);
    }

private:
    // Empty when the table has no icon for the name; the button then paints its ink alone and
    // still takes taps.
    std::optional<AppIcon> m_icon;
};

// The white box that shows the current mode and a drop-down arrow.
class ModeSelector : public TapArea {
public:
    ModeSelector(const DesktopTaskbar *bar, QWidget *parent) : TapArea(parent), m_bar(bar)
    {
        setObjectName(QStringLiteral("searchModeSelector"));
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(2, 1, -2, -1);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(box, 4, 4);
        painter.setPen(QColor(0x37, 0x47, 0x4F));
        painter.setFont(appFont(15));
        // Right to left: the mode at the start (right), the arrow at the end (left).
        painter.drawText(box.adjusted(8, 0, -10, 0), Qt::AlignVCenter | Qt::AlignRight | Qt::AlignAbsolute,
                         m_bar->searchMode());
        AppIcon::mdi(QStringLiteral("menuDown"))
            .paint(painter, QRectF(box.left() + 4, box.top(), 22, box.height()), 22, QColor(0x37, 0x47, 0x4F));
    }

private:
    // Read at paint time, so the selector keeps no copy of the mode and a change needs only
    // update().
    const DesktopTaskbar *m_bar;
};

SessionManager *sessionOf(const QWidget *widget)
{
    return DependencyScope::find<SessionManager>(widget);
}

} // namespace

// Compares both rectangles in window coordinates and returns the height of their overlap. With the
// bar at 555 to 600, a widget from 100 to 580 below it gives 25. A bar halfway through its slide
// counts only where it really overlaps, and a widget beside the bar gives 0.
int DesktopTaskbar::coveredHeightOf(const QWidget *widget)
{
    if (!widget)
        return 0;
    const QWidget *top = widget->window();
    const auto *taskbar = top->findChild<DesktopTaskbar *>();
    if (!taskbar || !taskbar->isVisible())
        return 0;
    const QRect bar(taskbar->mapTo(top, QPoint(0, 0)), taskbar->size());
    const QRect mine(widget->mapTo(top, QPoint(0, 0)), widget->size());
    return mine.intersected(bar).height();
}

QStringList DesktopTaskbar::searchModes()
{
    return {kSearchModeAll.toString(), kSearchModeCode.toString(), kSearchModeId.toString()};
}

DesktopTaskbar::DesktopTaskbar(DesktopTabsController *controller, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_mode(kSearchModeAll.toString())
{
    setObjectName(QStringLiteral("desktopTaskbar"));
    setLayoutDirection(Qt::RightToLeft);
    setFixedHeight(kHeight);
    m_strip = new QWidget(this);
    m_strip->setLayoutDirection(Qt::LeftToRight);
    m_selector = new ModeSelector(this, this);
    connect(m_selector, &QAbstractButton::clicked, this, [this] { openModeMenu(); });
    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("quickSearchField"));
    m_field->setFrame(false);
    m_field->setFont(appFont(16));
    m_field->setLayoutDirection(Qt::RightToLeft);
    m_field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_field->setPlaceholderText(QStringLiteral("جستجوی سریع..."));
    m_field->setTextMargins(8, 0, 8, 0);
    m_field->setStyleSheet(QStringLiteral("QLineEdit { background: white; border-radius: 4px; color: #263238; }"));
    QPalette palette = m_field->palette();
    palette.setColor(QPalette::PlaceholderText, QColor(0x9E, 0x9E, 0x9E));
    m_field->setPalette(palette);
    connect(m_field, &QLineEdit::returnPressed, this, &DesktopTaskbar::submit);
    if (m_controller)
        connect(m_controller, &DesktopTabsController::changed, this, &DesktopTaskbar::rebuildTabButtons);
    // The colour is global, so a change made elsewhere also has to repaint this bar.
    connect(&AppGlobalsNotifier::instance(), &AppGlobalsNotifier::taskbarColorChanged, this,
            [this] { update(); });
    // Both calls end in place(), which uses the selector, the field and the strip, so they must
    // come after all three exist.
    refreshActions();
    rebuildTabButtons();
}

void DesktopTaskbar::setSearchMode(const QString &mode)
{
    // m_mode therefore holds one of the listed texts at all times, which the comparison below and
    // the search rely on.
    if (!searchModes().contains(mode))
        return;
    m_mode = mode;
    // Only digits can be typed for a file code; the other modes take any text.
    if (mode == kSearchModeCode) {
        static const QRegularExpression digits(QStringLiteral("[0-9]*"));
        // Text already in the field is not removed by a new validator. While it does not match,
        // QLineEdit holds back returnPressed and submit() is not reached; an empty field matches
        // and passes.
        m_field->setValidator(new QRegularExpressionValidator(digits, m_field));
        m_field->setInputMethodHints(Qt::ImhDigitsOnly);
    } else {
        m_field->setValidator(nullptr);
        m_field->setInputMethodHints(Qt::ImhNone);
    }
    // The selector paints the mode's text itself, so it has to be told to redraw.
    m_selector->update();
}

QWidget *DesktopTaskbar::openModeMenu()
{
    auto *menu = new QMenu(this);
    // The menu deletes itself on closing, so the pointer returned below is good only while it is
    // open. It is placed by its own height: with the selector's top at 700 and a menu 150 tall, it
    // opens at 550 and ends where the selector begins.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setLayoutDirection(Qt::RightToLeft);
    menu->setFont(appFont(15));
    menu->setStyleSheet(QStringLiteral("QMenu::item { min-height: 48px; padding: 0 16px; }"));
    for (const QString &mode : searchModes())
        menu->addAction(mode, this, [this, mode] { setSearchMode(mode); });
    // Never exec(): the menu opens above the selector and the loop goes on.
    menu->popup(m_selector->mapToGlobal(QPoint(0, 0)) - QPoint(0, menu->sizeHint().height()));
    return menu;
}

QStringList DesktopTaskbar::quickActionNames() const
{
    QStringList names;
    // The list holds guarded pointers, because a button can be destroyed elsewhere; the loops over
    // both button lists skip such empty entries.
    for (const auto &button : m_actions) {
        if (button)
            names << button->objectName();
    }
    return names;
}

// Matches on the object name and gives null when no such action is shown, so callers must check.
TapArea *DesktopTaskbar::quickActionButton(const QString &name) const
{
    for (const auto &button : m_actions) {
        if (button && button->objectName() == name)
            return button;
    }
    return nullptr;
}

QList<DesktopTabButton *> DesktopTaskbar::tabButtons() const
{
    QList<DesktopTabButton *> shown;
    for (const auto &button : m_buttons) {
        if (button)
            shown << button;
    }
    return shown;
}

// Replaces all the action buttons. Old ones are removed with deleteLater(), which lets a button
// finish handling an event that may have led here. The list is cleared at once, so place() and the
// lookups see only the new ones.
void DesktopTaskbar::refreshActions()
{
    for (const auto &button : m_actions) {
        if (button)
            button->deleteLater();
    }
    m_actions.clear();
    QStringList names;
    SessionManager *session = sessionOf(this);
    // Reading the rights can throw. The bar must still be built then, so the exception ends here
    // and names stays empty.
    try {
        if (session && session->store().isOpen())
            names = taskbarQuickActions(AccessRights::ofCurrentUser(session->store()));
    } catch (const std::exception &) {
    }
    // One fallback serves several cases: no session, a closed store, a failed read, or rights that
    // yield no action.
    if (names.isEmpty())
        names = {QStringLiteral("notePlus"), QStringLiteral("accountPlus"), QStringLiteral("map")};
    for (const QString &name : names) {
        auto *button = new ActionButton(name, this);
        connect(button, &QAbstractButton::clicked, this, [this, name] {
            // The session is looked up at the tap and not captured, so a button never holds on to
            // a session that has since gone.
            if (SessionManager *current = sessionOf(this))
                runTaskbarQuickAction(this, *current, name);
        });
        // A child added to a parent that is already visible stays hidden until it is shown
        // explicitly.
        button->show();
        m_actions << button;
    }
    place();
}

void DesktopTaskbar::rebuildTabButtons()
{
    // The strip's buttons are created anew without positions, so place() has to follow.
    DesktopTabButton::rebuildStrip(m_buttons, m_controller, m_strip);
    place();
}

// Works with absolute coordinates, moving "right" leftward past each item. At width 1000 with
// three actions: the actions take 880 to 1000, the selector 772 to 872, the field 642 to 772, and
// the strip 0 to 634. Any change to the button lists or the width needs another call.
void DesktopTaskbar::place()
{
    // From the right edge: the actions, a gap, the selector, the field.
    int right = width();
    for (const auto &button : m_actions) {
        if (!button)
            continue;
        button->setGeometry(right - kActionWidth, 0, kActionWidth, kHeight);
        right -= kActionWidth;
    }
    right -= kGap;
    m_selector->setGeometry(right - kSelectorWidth, 1, kSelectorWidth, kHeight - 2);
    right -= kSelectorWidth;
    m_field->setGeometry(right - kFieldWidth, 1, kFieldWidth, kHeight - 2);
    right -= kFieldWidth;
    // The tab strip takes what is left over; on a narrow bar the rest can be negative, and the
    // width is then held at 0.
    m_strip->setGeometry(0, 0, std::max(0, right - kGap), kHeight);
    int x = 0;
    for (const auto &button : m_buttons) {
        if (!button)
            continue;
        const QSize size = button->sizeHint();
        // Buttons keep their own hinted size and stand on the bottom edge, so a shorter one leaves
        // its gap above.
        button->setGeometry(x, kHeight - size.height(), size.width(), size.height());
        x += size.width();
    }
}

QColor DesktopTaskbar::backgroundColor() const
{
    QColor color = swatchForColorCode(AppGlobals::taskbarColor());
    color.setAlphaF(0.4);
    return color;
}

void DesktopTaskbar::submit()
{
    SessionManager *session = sessionOf(this);
    if (!session)
        return;
    // The text goes on exactly as typed, together with the current mode; making sense of it is
    // left to the search.
    runQuickSearch(this, *session, m_mode, m_field->text());
}

void DesktopTaskbar::cycleColor()
{
    // The new code is set for the running application and also written to the preferences, so both
    // hold the same value.
    const int next = nextTaskbarColor(AppGlobals::taskbarColor());
    AppGlobals::setTaskbarColor(next);
    AppPreferences().writeInt(QStringLiteral("taskbarColor"), next);
    update();
}

void DesktopTaskbar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), backgroundColor());
}

void DesktopTaskbar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void DesktopTaskbar::mousePressEvent(QMouseEvent *event)
{
    // Returns before the press is recorded, so a right click never becomes the start of a swipe.
    if (event->button() == Qt::RightButton) {
        cycleColor();
        event->accept();
        return;
    }
    // The start point and time are kept for mouseReleaseEvent(), which measures the swipe from
    // them.
    m_pressAt = event->position().toPoint();
    m_pressTime = QDateTime::currentMSecsSinceEpoch();
    QWidget::mousePressEvent(event);
}

void DesktopTaskbar::mouseReleaseEvent(QMouseEvent *event)
{
    // A horizontal swipe that ends moving left counts like a right click.
    if (event->button() == Qt::LeftButton) {
        const int dx = event->position().toPoint().x() - m_pressAt.x();
        // At least 1 ms, since a press and release in the same millisecond, or a clock set back in
        // between, would otherwise break the division below.
        const qint64 elapsed = std::max<qint64>(1, QDateTime::currentMSecsSinceEpoch() - m_pressTime);
        const int dy = std::abs(event->position().toPoint().y() - m_pressAt.y());
        // The move must be over 30 pixels to the left, more horizontal than vertical, and faster
        // than 0.1 pixel per ms. With little vertical movement, 60 pixels in 300 ms is 0.2 and
        // counts; 60 in 700 ms is about 0.086 and does not.
        if (dx < -30 && std::abs(dx) > dy && double(-dx) / double(elapsed) > 0.1)
            cycleColor();
    }
    QWidget::mouseReleaseEvent(event);
}

} // namespace dv
