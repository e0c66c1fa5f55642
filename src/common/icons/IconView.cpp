/*
 * Shows one icon in a widget of fixed size. The setters store the new value and ask for a repaint,
 * and the colour is resolved at each paint rather than when it is set.
 */
#include "IconView.h"

#include <QtGui/QPainter>

#include <cmath>

namespace dv {

IconView::IconView(AppIcon icon, double size, ThemeColor color, QWidget *parent)
    : QWidget(parent), m_icon(icon), m_size(size), m_color(std::move(color))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void IconView::setIcon(const AppIcon &icon)
{
    m_icon = icon;
    update();
}

void IconView::setColor(const ThemeColor &color)
{
    m_color = color;
    update();
}

QSize IconView::sizeHint() const
{
    // Rounded up, so a size of 18.5 asks for 19 pixels.
    const int side = static_cast<int>(std::ceil(m_size));
    return QSize(side, side);
}

void IconView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    m_icon.paint(painter, QRectF(rect()), m_size, m_color.resolve());
}

} // namespace dv
