/*
 * Turns wheel notches into an animated move of the vertical bar. Each notch is added to the place
 * the running scroll is heading for, and the animation starts again from where the bar stands.
 * Input that does not suit this goes to QScrollArea.
 */
#include "common/controls/SmoothScrollList.h"

#include <QtGui/QWheelEvent>
#include <QtWidgets/QScrollBar>

#include <algorithm>
#include <cmath>

namespace dv {

QEasingCurve SmoothScrollSettings::cubic(double x1, double y1, double x2, double y2)
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(x1, y1), QPointF(x2, y2), QPointF(1, 1));
    return curve;
}

SmoothScrollList::SmoothScrollList(SmoothScrollSettings settings, QWidget *parent)
    : QScrollArea(parent), m_settings(std::move(settings))
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_animation.setDuration(m_settings.durationMs);
    m_animation.setEasingCurve(m_settings.curve);
    connect(&m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { verticalScrollBar()->setValue(value.toInt()); });
    // A hand on the bar takes over from a running scroll.
    connect(verticalScrollBar(), &QScrollBar::sliderPressed, &m_animation, &QVariantAnimation::stop);
}

int SmoothScrollList::target() const { return isScrolling() ? m_target : verticalScrollBar()->value(); }

void SmoothScrollList::wheelEvent(QWheelEvent *event)
{
    QScrollBar *bar = verticalScrollBar();
    if (!event->pixelDelta().isNull() || event->angleDelta().y() == 0 || bar->maximum() <= bar->minimum()) {
        m_animation.stop();
        QScrollArea::wheelEvent(event);
        return;
    }
    event->accept();
    const double notches = event->angleDelta().y() / 120.0;
    const int distance = int(std::lround(notches * m_settings.step * m_settings.speed));
    // target() must be read before the stop below, as it gives the pending end only while the
    // animation runs. With the default settings, two quick notches down from 0 aim at 60, then
    // 120.
    const int next = std::clamp(target() - distance, bar->minimum(), bar->maximum());
    // Nothing is left to travel, as at either end of the range; the event stays accepted.
    if (next == bar->value()) {
        m_animation.stop();
        return;
    }
    m_target = next;
    m_animation.stop();
    m_animation.setStartValue(bar->value());
    m_animation.setEndValue(next);
    m_animation.start();
}

} // namespace dv
