/*
 * Draws a gradient ring whose arc chases a reported value. Values arrive from the notifier, or
 * from the first show, through follow, which clamps them and picks a goal for animateTo. The
 * linear movement then writes m_controller on every step and asks for a repaint, and paintEvent
 * turns that number into angles through ringPainter. When a movement ends, onMovementEnded decides
 * whether the ring rests or restarts from empty, so m_target and m_controller together hold the
 * whole state.
 */
#include "VoiceDownloadRing.h"

#include "common/media/RealNotifier.h"

#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace dv {

namespace {
const QColor kBlueAccent(0x44, 0x8A, 0xFF);
const QColor kGreenAccent(0x69, 0xF0, 0xAE);
const QColor kTrack(0x16, 0x26, 0x2D);
} // namespace

// m_max must stay above 0, since it is a divisor in the sweep and the duration and the upper bound
// of the clamp in follow.
VoiceDownloadRing::VoiceDownloadRing(double maximum, RealNotifier *valueSource, QWidget *parent)
    : QWidget(parent), m_max(maximum > 0 ? maximum : 100), m_source(valueSource)
{
    m_gradient = {{0.0, kBlueAccent}, {1.0, kGreenAccent}};
    m_movement.setEasingCurve(QEasingCurve::Linear);
    connect(&m_movement, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_controller = value.toDouble();
        update();
    });
    connect(&m_movement, &QVariantAnimation::finished, this, [this] { onMovementEnded(); });
    if (m_source)
        connect(m_source, &RealNotifier::changed, this, [this](double value) { follow(value); });
}

VoiceDownloadRing::~VoiceDownloadRing()
{
    m_movement.stop();
}

double VoiceDownloadRing::sweepFor(double controllerValue, double max)
{
    if (controllerValue == 0)
        return 0;
    // At 50 of 100 this gives π − 0.04 ≈ 3.10. At 0.5 of 100 the gap exceeds the arc (0.031 −
    // 0.04), so the 0.015 minimum keeps a started download visible.
    const double sweep = 2 * std::numbers::pi * (controllerValue / max) - kGap;
    return sweep > 0 ? sweep : 0.015;
}

GradientRingPainter VoiceDownloadRing::ringPainter() const
{
    GradientRingPainter ring;
    ring.ringWidth = 15;
    ring.arcWidth = 2;
    ring.startAngle = kStartAngle;
    ring.sweepAngle = sweepFor(m_controller, m_max);
    ring.value = m_controller / m_max * kCircleLength;
    ring.gradient = m_gradient;
    ring.trackColor = kTrack;
    ring.plainColor = kGreenAccent;
    ring.plain = false;
    return ring;
}

void VoiceDownloadRing::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The value the source holds when the ring is first drawn counts like a new one.
    if (!m_followed)
        follow(m_source ? m_source->value() : 0.0);
}

void VoiceDownloadRing::follow(double value)
{
    // Set here so that a value received before the first show is not followed a second time by
    // showEvent, which runs at every show.
    m_followed = true;
    m_target = std::clamp(value, 0.0, m_max);
    if (m_target >= m_controller)
        animateTo(m_target);
    else
        animateTo(m_max);
}

void VoiceDownloadRing::animateTo(double value)
{
    m_movement.stop();
    const double distance = std::abs(value - m_controller);
    // The speed is constant: from 50 to 100 of 200 takes 6000 · 50 / 200 = 1500 ms.
    const int duration = static_cast<int>(std::lround(kFullRangeMs * distance / m_max));
    // No movement runs for a zero distance, so no finished signal would come; the end is handled
    // directly.
    if (duration <= 0) {
        m_controller = value;
        update();
        onMovementEnded();
        return;
    }
    m_movement.setStartValue(m_controller);
    m_movement.setEndValue(value);
    m_movement.setDuration(duration);
    m_movement.start();
}

// With 80 shown and a new value of 30 of 100, the ring runs to 100, drops to 0 here and grows to
// 30. A target equal to the maximum leaves it full.
void VoiceDownloadRing::onMovementEnded()
{
    // A lower value than the one shown: the ring has filled, now it grows again from empty.
    if (m_target != m_max && m_controller >= m_max) {
        m_controller = 0;
        update();
        animateTo(m_target);
    }
}

void VoiceDownloadRing::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setClipRect(rect());
    // Drawn at 100 × 100, or at the room given when that is smaller, centred.
    const double side = std::min({double(kSide), double(width()), double(height())});
    const QSizeF box(side, side);
    painter.translate(width() / 2.0, height() / 2.0);
    // Angle 0 points up and the arc runs clockwise.
    painter.rotate(-90);
    painter.translate(-side / 2, -side / 2);
    ringPainter().paint(painter, box);
}

} // namespace dv
