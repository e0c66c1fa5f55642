#pragma once

#include <QtCore/QEasingCurve>
#include <QtCore/QVariantAnimation>
#include <QtWidgets/QScrollArea>

namespace dv {

// How a wheel notch scrolls: the notch moves step pixels times the speed factor, over
// the duration along the curve. Notches that come while one runs add to its target.
struct SmoothScrollSettings {
    double speed = 1.0;
    int durationMs = 250;
    QEasingCurve curve = QEasingCurve(QEasingCurve::OutCubic);
    int step = 60;

    // A cubic Bézier from (0, 0) to (1, 1) through the two control points.
    static QEasingCurve cubic(double x1, double y1, double x2, double y2);
};

// A vertical scroll area whose mouse wheel scrolls with an animation instead of in
// jumps. Touchpads, which report pixels, scroll as they move; so do the scroll bar and
// the keyboard. The animation runs on the kit's animation clock, so tests move it.
class SmoothScrollList : public QScrollArea {
    Q_OBJECT
public:
    explicit SmoothScrollList(SmoothScrollSettings settings, QWidget *parent = nullptr);

    const SmoothScrollSettings &settings() const { return m_settings; }
    // Where the running scroll ends; the bar's value when none runs.
    int target() const;
    bool isScrolling() const { return m_animation.state() == QAbstractAnimation::Running; }

protected:
    void wheelEvent(QWheelEvent *event) override;

private:
    SmoothScrollSettings m_settings;
    QVariantAnimation m_animation;
    int m_target = 0;
};

} // namespace dv
