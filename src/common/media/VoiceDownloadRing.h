#pragma once

#include "common/painters/Painters.h"

#include <QtCore/QPointer>
#include <QtCore/QVariantAnimation>
#include <QtWidgets/QWidget>

namespace dv {

class RealNotifier;

// The ring on a voice note's play button while the note downloads: it grows
// clockwise from the top as the received bytes approach the total. A value lower
// than the one shown (a download that started again) first fills the ring, then
// grows again from empty.
class VoiceDownloadRing : public QWidget {
    Q_OBJECT
public:
    static constexpr double kCircleLength = 314.1592653589793; // 100 π
    static constexpr double kGap = 0.04;
    static constexpr double kStartAngle = 0.02;
    static constexpr int kFullRangeMs = 6000;
    static constexpr int kSide = 100;

    // The maximum is read once: a total that is not above 0 counts as 100. The ring
    // follows the notifier while both live.
    VoiceDownloadRing(double maximum, RealNotifier *valueSource, QWidget *parent = nullptr);
    ~VoiceDownloadRing() override;

    double maximum() const { return m_max; }
    // The value the ring is moving toward (clamped to 0..max).
    double target() const { return m_target; }
    // Where the ring's own controller stands, 0..max.
    double controllerValue() const { return m_controller; }
    // The running movement, for tests that step through it.
    QVariantAnimation &movement() { return m_movement; }
    // What the next paint hands to the ring painter.
    GradientRingPainter ringPainter() const;

    // The sweep in radians of a controller value: 0 at 0, else 2π·f − gap, at least 0.015.
    static double sweepFor(double controllerValue, double max);

    QSize sizeHint() const override { return QSize(kSide, kSide); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void follow(double value);
    void animateTo(double value);
    void onMovementEnded();

    double m_max;
    double m_target = 0;
    double m_controller = 0;
    bool m_followed = false;
    QPointer<RealNotifier> m_source;
    QGradientStops m_gradient;
    QVariantAnimation m_movement;
};

} // namespace dv
