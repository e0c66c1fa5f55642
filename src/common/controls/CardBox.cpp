#include "common/controls/CardBox.h"

#include "common/theme/AppPalette.h"

#include <QtGui/QPainter>

namespace dv {

void paintCardBox(QWidget *widget)
{
    QPainter painter(widget);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in, so that the one-pixel outline falls on whole pixels.
    painter.setPen(QPen(AppPalette::cardOutline(), 1));
    painter.setBrush(AppPalette::card());
    painter.drawRoundedRect(QRectF(widget->rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

void CardBox::paintEvent(QPaintEvent *)
{
    paintCardBox(this);
}

} // namespace dv
