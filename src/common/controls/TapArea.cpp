/*
 * Turns a button's click into the tapped signal, and lays a faint tint of ink over a shape handed
 * in by the caller, stronger while pressed than while hovered.
 */
#include "TapArea.h"

#include <QtGui/QPainter>

namespace dv {

TapArea::TapArea(QWidget *parent) : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    connect(this, &QAbstractButton::clicked, this, &TapArea::tapped);
}

void TapArea::paintInk(QPainter &painter, const QPainterPath &shape, const QColor &ink) const
{
    if (!m_feedback || !isEnabled())
        return;
    // Pressed wins over hovered: 12% ink when down, 4% under the pointer, and otherwise nothing is
    // painted.
    const double alpha = isDown() ? 0.12 : (m_hovered ? 0.04 : 0.0);
    if (alpha <= 0)
        return;
    QColor tone = ink;
    tone.setAlphaF(alpha);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(shape, tone);
    painter.restore();
}

void TapArea::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void TapArea::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

} // namespace dv
