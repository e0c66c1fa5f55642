/*
 * Runs one animation from 0 to 1 and then backward, and repaints the owner at each new value.
 */
#include "common/controls/TapPulse.h"

#include <QtWidgets/QWidget>

namespace dv {

TapPulse::TapPulse(QWidget *owner)
{
    m_animation.setDuration(80);
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    QObject::connect(&m_animation, &QVariantAnimation::valueChanged, owner, [this, owner](const QVariant &value) {
        m_value = value.toDouble();
        owner->update();
    });
    QObject::connect(&m_animation, &QVariantAnimation::finished, owner, [this, owner] {
        // The backward run ends here too; without this test it would be started again and the
        // pulse would never stop.
        if (m_animation.direction() == QAbstractAnimation::Forward) {
            owner->update();
            m_animation.setDirection(QAbstractAnimation::Backward);
            m_animation.start();
        }
    });
}

void TapPulse::start()
{
    m_animation.stop();
    m_animation.setDirection(QAbstractAnimation::Forward);
    m_animation.start();
}

} // namespace dv
