#pragma once

#include <QtCore/QVariantAnimation>

class QWidget;

namespace dv {

// The short swell of a tapped chip: 80 ms up to scale 1.2 and 80 ms back, each step
// repainting its owner. A tap during a pulse starts a pulse of its own.
class TapPulse {
public:
    // The room around a drawn chip that its largest scale needs.
    static constexpr double kRoom = 1.2;

    explicit TapPulse(QWidget *owner);

    void start();
    double value() const { return m_value; }
    double scale() const { return 1 + 0.2 * m_value; }
    bool isRunning() const { return m_animation.state() == QAbstractAnimation::Running; }

private:
    QVariantAnimation m_animation;
    double m_value = 0;
};

} // namespace dv
