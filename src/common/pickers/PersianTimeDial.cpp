/*
 * Draws the clock dial and turns taps and drags on it into time changes in the picker state. A
 * press is only remembered; movement past a small slop makes it a drag, and a release without one
 * is a tap. The hand's angle is kept apart from the selected time, so it can follow the pointer or
 * an animation between whole values. Changes reported by the state animate the hand, except during
 * a drag, when the pointer alone sets it.
 */
#include "common/pickers/PersianTimeDial.h"

#include "common/painters/Painters.h"
#include "common/text/AppFont.h"
#include "common/theme/AppPalette.h"
#include "common/theme/Motion.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

#include <cmath>
#include <numbers>

namespace dv {

namespace {

const QColor kHand(0x15, 0x65, 0xC0); // blue shade 800
constexpr double kLabelInset = 28;
constexpr double kLabelSize = 16;   // the theme's large body style
// In pixels from the press point; a shorter movement still counts as a tap.
constexpr double kDragSlop = 2;

QEasingCurve fastOutSlowIn()
{
    return cubicCurve(0.4, 0.0, 0.2, 1.0);
}

} // namespace

PersianTimeDial::PersianTimeDial(PersianTimePickerState *state, QWidget *parent) : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("time-picker-dial"));
    setCursor(Qt::PointingHandCursor);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Set directly, so the dial opens with the hand in place and no animation runs.
    m_angle = timeToDialAngle(state->selectedTime(), state->mode(), state->usesTwentyFourHourDial());
    m_hand.setDuration(200);
    m_hand.setEasingCurve(fastOutSlowIn());
    connect(&m_hand, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_angle = v.toDouble();
        update();
    });
    // A change from outside moves the hand, unless a drag holds it.
    const auto follow = [this] {
        if (!m_dragging && m_state)
            animateTo(timeToDialAngle(m_state->selectedTime(), m_state->mode(), m_state->usesTwentyFourHourDial()));
    };
    connect(state, &PersianTimePickerState::timeChanged, this, follow);
    connect(state, &PersianTimePickerState::modeChanged, this, follow);
}

QPointF PersianTimeDial::centre() const
{
    return QRectF(rect()).center();
}

double PersianTimeDial::radius() const
{
    return std::min(width(), height()) / 2.0;
}

QPointF PersianTimeDial::pointForTime(const TimeOfDay &time, TimePickerMode mode) const
{
    // Without a state the point is worked out for the 12-hour dial.
    const double angle = timeToDialAngle(time, mode, m_state && m_state->usesTwentyFourHourDial());
    const double r = radius() - kLabelInset;
    // The sine is negated because angles grow counter-clockwise while widget y grows downwards.
    // The radius is reduced by the inset, so the point lies inside the rim.
    return centre() + QPointF(r * std::cos(angle), -r * std::sin(angle));
}

void PersianTimeDial::animateTo(double target)
{
    m_hand.stop();
    // The start may lie a full turn outside the usual range of angles, which looks the same on
    // screen but makes the hand take the shorter way round.
    m_hand.setStartValue(nearestStartAngle(m_angle, target));
    m_hand.setEndValue(target);
    m_hand.start();
}

void PersianTimeDial::followPointer(QPointF position)
{
    if (!m_state)
        return;
    // A running animation would overwrite the angle with its next frame.
    m_hand.stop();
    m_angle = pointerToDialAngle(position - centre());
    // Minutes are not snapped here, so a drag can reach each single minute. The hand keeps the
    // pointer's exact angle even though the time is rounded.
    const TimeOfDay time = dialAngleToTime(m_angle, m_state->mode(), m_state->usesTwentyFourHourDial(),
                                           m_state->selectedTime(), false);
    update();
    m_state->changeTime(time);
}

void PersianTimeDial::tapAt(QPointF position)
{
    if (!m_state)
        return;
    const TimePickerMode mode = m_state->mode();
    const bool dial24 = m_state->usesTwentyFourHourDial();
    const double angle = pointerToDialAngle(position - centre());
    // A tap snaps minutes to fives: one at minute 13 selects 15. Hours are not affected by the
    // snapping.
    const TimeOfDay time = dialAngleToTime(angle, mode, dial24, m_state->selectedTime(), true);
    m_state->changeTime(time);
    if (mode == TimePickerMode::hour) {
        Q_EMIT m_state->announcement(QString::number(dial24 ? time.hour : time.hourOfPeriod()));
        m_state->changeMode(TimePickerMode::minute);
    } else {
        Q_EMIT m_state->announcement(QString::number(time.minute));
    }
    animateTo(timeToDialAngle(time, mode, dial24));
}

void PersianTimeDial::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_pressAt = event->position();
}

void PersianTimeDial::mouseMoveEvent(QMouseEvent *event)
{
    // Set only by a left press, so movement with another button is ignored.
    if (!m_pressAt)
        return;
    if (!m_dragging) {
        if (QLineF(*m_pressAt, event->position()).length() < kDragSlop)
            return;
        m_dragging = true;
        // The drag begins where the button went down, and then catches up with the pointer.
        followPointer(*m_pressAt);
    }
    followPointer(event->position());
}

void PersianTimeDial::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_pressAt || event->button() != Qt::LeftButton)
        return;
    // Cleared for taps and drags alike, so movement after the release cannot start a new drag.
    m_pressAt.reset();
    if (!m_dragging) {
        tapAt(event->position());
        return;
    }
    // Cleared before the state is touched, because the handler that follows outside changes does
    // nothing while a drag is on.
    m_dragging = false;
    if (!m_state)
        return;
    const TimePickerMode mode = m_state->mode();
    // The pointer's angle rarely matches a whole hour or minute, so the hand settles on the
    // selected value. This comes before the mode change, whose signal then turns the hand to the
    // minute.
    animateTo(timeToDialAngle(m_state->selectedTime(), mode, m_state->usesTwentyFourHourDial()));
    if (mode == TimePickerMode::hour)
        m_state->changeMode(TimePickerMode::minute);
}

DialLabels PersianTimeDial::labels(const QColor &color) const
{
    auto list = std::make_shared<QList<DialLabel>>();
    const QFont font = appFont(kLabelSize);
    // The labels are added in dial order, index 0 at the top and then clockwise. The state must
    // exist here; paintEvent checks it first.
    for (int i = 0; i < 12; ++i)
        list->append(DialLabel{dialLabel(i, m_state->mode(), m_state->format()), font, color});
    return list;
}

void PersianTimeDial::paintEvent(QPaintEvent *)
{
    if (!m_state)
        return;
    QPainter painter(this);
    // Keeps the label text laid out left to right even when the page runs right to left.
    painter.setLayoutDirection(Qt::LeftToRight);
    TimeDialPainter dial;
    dial.primaryLabels = labels(AppPalette::text());
    // Both lists hold the same twelve texts and differ only in colour.
    dial.selectedLabels = labels(AppPalette::white());
    dial.selectorColor = kHand;
    dial.dotColor = AppPalette::white(); // the theme's surface colour
    dial.theta = m_angle;
    dial.paint(painter, QSizeF(size()));
}

} // namespace dv
