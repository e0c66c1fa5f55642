/*
 * Draws a month as a grid of days under a band of weekday names and turns clicks into taps on the
 * shared calendar state. Both widgets take their cells from JalaliDayGridLayout, so names and days
 * fall in the same columns. The grid keeps no selection of its own: a click goes to the state,
 * whose selectionChanged signal brings back a repaint and, for a day of this month, a short
 * scaling animation.
 */
#include "common/geometry/Placement.h"
#include "common/pickers/JalaliDayGrid.h"

#include "common/text/AppFont.h"
#include "common/theme/AppPalette.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>

namespace dv {

namespace {

// Used on both sides by the weekday band and the day grid alike; if they differed, the names would
// no longer stand over their columns.
constexpr double kInset = 8;
const QColor kSelectedFill(0x19, 0x76, 0xD2); // blue shade 700
const QColor kFriday(0xF4, 0x43, 0x36);       // red shade 500

} // namespace

JalaliDayGridLayout JalaliDayGridLayout::forArea(const QRectF &area, Qt::LayoutDirection direction)
{
    JalaliDayGridLayout layout;
    layout.area = area;
    layout.direction = direction;
    // Six rows are the most a month can need: 31 days after 6 empty cells reach cell 37, past the
    // 35 of five rows. A height of 240 gives rows of 40, while 400 would give 66.7 and is held at
    // 55.
    layout.rowHeight = std::min(area.height() / 6, kMaxRowHeight);
    return layout;
}

QRectF JalaliDayGridLayout::cell(int row, int weekday) const
{
    const double w = columnWidth();
    // The cell is worked out as if columns ran left to right, and Placement then puts it where the
    // direction wants it. In an area 350 wide, column 0 spans 0 to 50 left to right and 300 to 350
    // right to left.
    return Placement(direction, area).place(QRectF(area.left() + weekday * w, area.top() + row * rowHeight, w, rowHeight));
}

JalaliWeekdayHeader::JalaliWeekdayHeader(QWidget *parent) : QWidget(parent)
{
    setFixedHeight(int(JalaliDayGridLayout::kMaxRowHeight));
}

void JalaliWeekdayHeader::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF band = QRectF(rect()).adjusted(kInset, 0, -kInset, 0);
    QPainterPath path;
    path.addRoundedRect(band, 12, 12);
    painter.fillPath(path, AppPalette::fieldBackground());
    const JalaliDayGridLayout layout = JalaliDayGridLayout::forArea(band, layoutDirection());
    painter.setFont(appFont(18, true));
    painter.setPen(AppPalette::textSecondary());
    for (int weekday = 0; weekday < 7; ++weekday) {
        QRectF cell = layout.cell(0, weekday);
        // The layout divides the band's height by six, so a band of 55 would give a cell about 9
        // high. Only the column is taken from it; the full height centres the name.
        cell.setHeight(band.height());
        painter.drawText(cell, Qt::AlignCenter, jalaliNarrowWeekdayName(weekday));
    }
}

JalaliDayGrid::JalaliDayGrid(JalaliCalendarPickerState *state, JalaliDate month, QWidget *parent)
    : QWidget(parent), m_state(state), m_month(jalaliMonthDate(month))
{
    setCursor(Qt::PointingHandCursor);
    m_pop.setStartValue(0.0);
    m_pop.setEndValue(1.0);
    m_pop.setDuration(300);
    connect(&m_pop, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        // 0.9 to 1.3 with ease in and out, then by 1.0 to 0.7 with ease out: it settles at 0.91.
        const double t = value.toDouble() * 300;
        // Both halves give 1.3 at 150 ms, so the scale does not jump where they meet.
        if (t <= 150) {
            m_scale = 0.9 + 0.4 * QEasingCurve(QEasingCurve::InOutCubic).valueForProgress(t / 150);
        } else {
            m_scale = 1.3 * (1.0 - 0.3 * QEasingCurve(QEasingCurve::OutCubic).valueForProgress((t - 150) / 150));
        }
        update();
    });
    if (m_state) {
        connect(m_state, &JalaliCalendarPickerState::selectionChanged, this, [this] {
            // popSelection() does nothing when the new choice is in another month, yet the repaint
            // is still needed to take the mark off a day chosen here before.
            popSelection();
            update();
        });
    }
}

JalaliDayGridLayout JalaliDayGrid::gridLayout() const
{
    return JalaliDayGridLayout::forArea(QRectF(rect()).adjusted(kInset, 0, -kInset, 0), layoutDirection());
}

QRectF JalaliDayGrid::dayRect(int day) const
{
    // Day 1 comes after the empty cells of its week. With an offset of 3, day 12 has index 3 + 11
    // = 14, which is row 2, column 0.
    const int index = jalaliFirstWeekdayOffset(m_month.year, m_month.month) + day - 1;
    return gridLayout().cell(index / 7, index % 7);
}

std::optional<JalaliDate> JalaliDayGrid::dayAt(QPointF point) const
{
    const int days = jalaliDaysInMonth(m_month.year, m_month.month);
    for (int day = 1; day <= days; ++day) {
        // QRectF::contains() counts the edges as inside, so a point on a shared edge goes to the
        // lower day number.
        if (dayRect(day).contains(point))
            return JalaliDate{m_month.year, m_month.month, day};
    }
    return std::nullopt;
}

QString JalaliDayGrid::accessibilityLabel(const JalaliDate &day) const
{
    QString label = QString::number(day.day) + u", " + jalaliDayLabel(day);
    if (m_state && m_state->selectedDate() == day)
        label += u", selected";
    return label;
}

void JalaliDayGrid::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Forgetting the last animated day lets the animation play again each time the grid is shown;
    // otherwise popSelection() would take the selection as already done.
    m_popped.reset();
    popSelection();
}

void JalaliDayGrid::popSelection()
{
    if (!m_state)
        return;
    const JalaliDate selected = m_state->selectedDate();
    // An unchanged selection is not animated twice. An empty m_popped equals no date, so the first
    // selection in this month passes.
    if (jalaliMonthDate(selected) != m_month || m_popped == selected)
        return;
    m_popped = selected;
    // start() has no effect on a running animation, so it is stopped first to begin again from 0.
    m_pop.stop();
    m_pop.start();
}

void JalaliDayGrid::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_state)
        return;
    // The pager filters this grid's mouse events and keeps back the release that ends a drag, so
    // only a plain click gets here. Points outside the month's days give no day and are ignored.
    if (const auto day = dayAt(event->position()); day && m_state->isDayEnabled(*day))
        m_state->tapDay(*day);
}

void JalaliDayGrid::paintEvent(QPaintEvent *)
{
    if (!m_state)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto &options = m_state->options();
    const JalaliDate selected = m_state->selectedDate();
    const JalaliDate today = jalaliToday();
    const int days = jalaliDaysInMonth(m_month.year, m_month.month);
    for (int dayNumber = 1; dayNumber <= days; ++dayNumber) {
        const JalaliDate day{m_month.year, m_month.month, dayNumber};
        const QRectF cell = dayRect(dayNumber);
        // Leaves 2 pixels on each side of the smaller dimension: a cell of 48 by 55 gets a circle
        // of 44.
        const double diameter = std::min(cell.width(), cell.height()) - 4;
        const QRectF circle(cell.center().x() - diameter / 2, cell.center().y() - diameter / 2, diameter, diameter);
        const QString text = QString::number(dayNumber);
        switch (jalaliDayStyle(day, selected, today, options.firstDate, options.lastDate)) {
        case JalaliDayStyle::selected: {
            painter.save();
            // Moving the origin to the cell's centre, scaling and moving back makes circle and
            // number grow in place. At the peak of 1.3 a circle of 44 measures about 57 and may
            // reach past its cell. The save and restore around it keep the scale from the days
            // drawn next.
            painter.translate(cell.center());
            painter.scale(m_scale, m_scale);
            painter.translate(-cell.center());
            painter.setPen(Qt::NoPen);
            painter.setBrush(kSelectedFill);
            painter.drawEllipse(circle);
            painter.setFont(appFont(24, true));
            painter.setPen(AppPalette::white());
            painter.drawText(cell, Qt::AlignCenter, text);
            painter.restore();
            break;
        }
        case JalaliDayStyle::disabled:
            painter.setFont(appFont(20, true));
            painter.setPen(AppPalette::fieldBackground());
            painter.drawText(cell, Qt::AlignCenter, text);
            break;
        case JalaliDayStyle::today:
            // This pen serves both the ring and the number below.
            painter.setPen(QPen(AppPalette::green(), 1));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(circle);
            painter.setFont(appFont(24, true));
            painter.drawText(cell, Qt::AlignCenter, text);
            break;
        case JalaliDayStyle::friday:
            painter.setFont(appFont(20, true));
            painter.setPen(kFriday);
            painter.drawText(cell, Qt::AlignCenter, text);
            break;
        case JalaliDayStyle::plain:
            painter.setFont(appFont(20, true));
            painter.setPen(AppPalette::textSecondary());
            painter.drawText(cell, Qt::AlignCenter, text);
            break;
        }
    }
}

} // namespace dv
