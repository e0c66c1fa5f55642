/*
 * Animates a box's fixed width between nothing and its full width. setShown() only picks the end
 * value; each step of the animation then goes through apply(), which sets the width, the content's
 * place and whether it can be pressed.
 */
#include "common/controls/ActionReveal.h"

#include <cmath>

namespace dv {

ActionReveal::ActionReveal(int width, QWidget *content, QWidget *parent)
    : QWidget(parent), m_width(width), m_content(content)
{
    if (m_content) {
        m_content->setParent(this);
        m_content->move(0, 0);
    }
    m_animation.setDuration(kDurationMs);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) { apply(value.toDouble()); });
    apply(0);
}

void ActionReveal::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    m_animation.stop();
    // Starting from the present fraction lets a reversal halfway go on from the width on screen.
    m_animation.setStartValue(m_fraction);
    m_animation.setEndValue(shown ? 1.0 : 0.0);
    m_animation.start();
}

void ActionReveal::apply(double fraction)
{
    m_fraction = fraction;
    const int now = int(std::lround(fraction * m_width));
    setFixedWidth(now);
    if (m_content) {
        const QSize size = m_content->sizeHint();
        // The content keeps its full width and the box clips it: at 0.5 of 40, its left 20 show.
        m_content->setGeometry(0, (height() - size.height()) / 2, m_width, size.height());
        // Pressable only while it is out whole.
        m_content->setVisible(now > 0);
        m_content->setEnabled(m_shown && fraction >= 1.0);
    }
}

} // namespace dv
