/*
 * Shows one month of days at a time and slides to its neighbours. Buttons, drags and page requests
 * from the state all end in goToPage(), which makes a grid for the new month and keeps the old one
 * as m_leaving until the slide is over. The current page and month change at the start of the
 * slide, and the state is told the new month then too. placeGrids() alone positions the two grids,
 * from a progress of 0 to 1.
 */
#include "common/geometry/Placement.h"
#include "common/pickers/JalaliMonthPager.h"

#include "common/controls/Buttons.h"
#include "common/pickers/JalaliDayGrid.h"
#include "common/theme/AppPalette.h"
#include "common/theme/Motion.h"

#include <QtGui/QMouseEvent>

#include <cmath>

namespace dv {

namespace {

constexpr int kWeekdayGap = 10;
constexpr double kDragThreshold = 40;

QEasingCurve buttonCurve()
{
    // The ease curve, cubic (0.25, 0.1, 0.25, 1.0).
    return cubicCurve(0.25, 0.1, 0.25, 1.0);
}

AppIconButton *navigationButton(const QString &icon, QWidget *parent)
{
    AppIconButton::Options options;
    options.radius = 24;
    options.background = QColor(0, 0, 0, 0);
    options.icon = AppIcon::mdi(icon);
    options.iconSize = 25;
    options.iconColor = PaletteSlot::accent;
    return new AppIconButton(options, parent);
}

} // namespace

JalaliMonthPager::JalaliMonthPager(JalaliCalendarPickerState *state, QWidget *parent)
    : QWidget(parent), m_state(state), m_current(state->displayedMonth())
{
    m_page = state->pageOfMonth(m_current);
    // The previous month sits on the start side: the right in a right-to-left page.
    m_previous = navigationButton(QStringLiteral("chevronRight"), this);
    m_next = navigationButton(QStringLiteral("chevronLeft"), this);
    connect(m_previous, &TapArea::tapped, this, &JalaliMonthPager::goToPreviousMonth);
    connect(m_next, &TapArea::tapped, this, &JalaliMonthPager::goToNextMonth);
    m_weekdays = new JalaliWeekdayHeader(this);
    m_grid = new JalaliDayGrid(state, m_current, this);
    // The grid covers the page area, so drags that start on a day are seen only through this
    // filter.
    m_grid->installEventFilter(this);
    m_turn.setDuration(200);
    m_turn.setStartValue(0.0);
    m_turn.setEndValue(1.0);
    connect(&m_turn, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) { placeGrids(v.toDouble()); });
    // This comes only when a slide runs to its end; stop() does not emit it, so goToPage() has to
    // drop a leaving grid itself.
    connect(&m_turn, &QVariantAnimation::finished, this, [this] {
        if (m_leaving) {
            m_leaving->deleteLater();
            m_leaving = nullptr;
        }
        placeGrids(1.0);
    });
    connect(state, &JalaliCalendarPickerState::monthPageRequested, this,
            [this](int page) { goToPage(page, false); });
    updateButtons();
}

QRect JalaliMonthPager::pageArea() const
{
    // The days start at 65 + 55 + 10 = 130, so a pager 385 high leaves them 255.
    const int top = kNavigationHeight + int(JalaliDayGridLayout::kMaxRowHeight) + kWeekdayGap;
    return QRect(0, top, width(), std::max(0, height() - top));
}

void JalaliMonthPager::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const QSize button = m_previous->sizeHint();
    const int y = (kNavigationHeight - button.height()) / 2;
    const Placement placement(this);
    const QRect row(4, y, std::max(0, width() - 8), button.height());
    m_previous->setGeometry(placement.atStart(row, button.width()));
    m_next->setGeometry(placement.atEnd(row, button.width()));
    m_weekdays->setGeometry(0, kNavigationHeight, width(), int(JalaliDayGridLayout::kMaxRowHeight));
    // A resize during a slide keeps the progress reached, so the grids do not jump to their final
    // place.
    placeGrids(m_turn.state() == QAbstractAnimation::Running ? m_turn.currentValue().toDouble() : 1.0);
}

void JalaliMonthPager::placeGrids(double progress)
{
    const QRect area = pageArea();
    // Later months lie toward the end side: to the left in a right-to-left page.
    const int sign = Placement(this).forward();
    // With a width of 360, a turn to a later month right to left has direction 1 and sign -1. At
    // progress 0.25 the new grid is at -270 and the leaving one at -270 + 360 = 90. They stay
    // exactly one width apart, with no gap or overlap.
    const int shift = int(std::round((1.0 - progress) * area.width())) * m_direction * sign;
    m_grid->setGeometry(area.translated(shift, 0));
    if (m_leaving)
        m_leaving->setGeometry(area.translated(shift - m_direction * sign * area.width(), 0));
}

void JalaliMonthPager::goToPage(int page, bool useButtonCurve, bool animated)
{
    if (!m_state)
        return;
    // The clamp needs at least one page. Asking for the page already shown ends here, before any
    // grid is made.
    page = std::clamp(page, 0, m_state->monthPageCount() - 1);
    if (page == m_page)
        return;
    m_direction = page > m_page ? 1 : -1;
    // A turn may begin while another is sliding. The older leaving grid is dropped and the current
    // one takes its place, so the pager tracks two grids at most. Deletion is deferred because a
    // turn by drag runs inside the grid's own event delivery.
    m_turn.stop();
    if (m_leaving)
        m_leaving->deleteLater();
    m_leaving = m_grid;
    m_grid = new JalaliDayGrid(m_state, m_state->monthOfPage(page), this);
    m_grid->installEventFilter(this);
    // A child made after its parent became visible stays hidden until it is shown explicitly.
    m_grid->show();
    // Done before the slide starts, so a second press during it counts from the new month.
    pageBecameCurrent(page);
    if (animated && isVisible()) {
        if (useButtonCurve)
            m_turn.setEasingCurve(buttonCurve());
        else
            m_turn.setEasingCurve(QEasingCurve::Linear);
        // Puts the new grid at its starting place before the first animation step, so it does not
        // appear elsewhere for a moment.
        placeGrids(0.0);
        m_turn.start();
    } else {
        m_leaving->deleteLater();
        m_leaving = nullptr;
        placeGrids(1.0);
    }
}

void JalaliMonthPager::goToPreviousMonth()
{
    if (!m_state || !m_state->canGoBackFrom(m_current))
        return;
    // The announcement has to come before the turn, because previousMonth() is relative to
    // m_current. From 1402/05 it names 1402/04; after the turn it would name 1402/03. The same
    // holds for the next month below.
    Q_EMIT m_state->announcement(jalaliMonthYearTitle(previousMonth()));
    goToPage(m_page - 1);
}

void JalaliMonthPager::goToNextMonth()
{
    if (!m_state || !m_state->canGoForwardFrom(m_current))
        return;
    Q_EMIT m_state->announcement(jalaliMonthYearTitle(nextMonth()));
    goToPage(m_page + 1);
}

void JalaliMonthPager::pageBecameCurrent(int page)
{
    m_page = page;
    const JalaliDate month = m_state->monthOfPage(page);
    if (month != m_current) {
        // The pager's own month is set before the state is told, so anything that reacts to the
        // state and reads currentMonth() gets the new one.
        m_current = month;
        updateButtons();
        m_state->setDisplayedMonth(month);
    }
}

void JalaliMonthPager::updateButtons()
{
    if (!m_state)
        return;
    const bool back = m_state->canGoBackFrom(m_current);
    const bool forward = m_state->canGoForwardFrom(m_current);
    m_previous->setEnabled(back);
    m_next->setEnabled(forward);
    // A button at the end of the range has no month to name, so its tooltip is emptied as well as
    // its icon faded.
    m_previous->setToolTip(back ? QStringLiteral("ماه قبل ") + jalaliYearMonthText(previousMonth()) : QString());
    m_next->setToolTip(forward ? QStringLiteral("ماه بعد ") + jalaliYearMonthText(nextMonth()) : QString());
    m_previous->setIconColor(back ? ThemeColor(PaletteSlot::accent) : ThemeColor(PaletteSlot::fieldBackground));
    m_next->setIconColor(forward ? ThemeColor(PaletteSlot::accent) : ThemeColor(PaletteSlot::fieldBackground));
}

bool JalaliMonthPager::dragStep(QMouseEvent *event)
{
    // Events come from the grid as well as from the pager itself. Taking the global position gives
    // both the same coordinates, even while the grid is moving.
    const QPointF at = mapFromGlobal(event->globalPosition());
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (event->button() == Qt::LeftButton)
            m_pressAt = at;
        m_dragging = false;
        return false;
    case QEvent::MouseMove:
        // Only sideways movement counts, and it must exceed 40 pixels. Once passed, the drag stays
        // a drag even if the pointer comes back.
        if (m_pressAt && std::abs(at.x() - m_pressAt->x()) > kDragThreshold)
            m_dragging = true;
        return m_dragging;
    case QEvent::MouseButtonRelease: {
        if (!m_pressAt)
            return false;
        const double dx = at.x() - m_pressAt->x();
        m_pressAt.reset();
        if (!m_dragging)
            return false;
        m_dragging = false;
        // Dragging the page toward the start side brings the next month in from the end side.
        const bool towardStart = dx * Placement(this).forward() < 0;
        if (towardStart)
            goToNextMonth();
        else
            goToPreviousMonth();
        // Returning true from the filter withholds the release from the grid, which would
        // otherwise pick the day under the pointer.
        return true;
    }
    default:
        return false;
    }
}

bool JalaliMonthPager::eventFilter(QObject *watched, QEvent *event)
{
    // A leaving grid still has the filter installed but no longer matches, so its events are not
    // read as drags here.
    if (watched == m_grid
        && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove
            || event->type() == QEvent::MouseButtonRelease))
        return dragStep(static_cast<QMouseEvent *>(event));
    return QWidget::eventFilter(watched, event);
}

void JalaliMonthPager::mousePressEvent(QMouseEvent *event)
{
    // Serves the parts of the pager outside the grid, and events the grid ignored and passed up.
    // Those reach dragStep() a second time with the same position, which changes nothing.
    dragStep(event);
}

void JalaliMonthPager::mouseMoveEvent(QMouseEvent *event)
{
    dragStep(event);
}

void JalaliMonthPager::mouseReleaseEvent(QMouseEvent *event)
{
    dragStep(event);
}

} // namespace dv
