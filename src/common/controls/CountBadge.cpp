/*
 * Paints a number centred in an accent-coloured pill. The fixed size policy ties the widget to its
 * size hint, which grows with the digits, so a new count has the layout ask for the hint again as
 * well as repainting.
 */
#include "common/controls/CountBadge.h"

#include "common/text/AppFont.h"
#include "common/theme/AppPalette.h"

#include <QtGui/QPainter>

namespace dv {

CountBadge::CountBadge(qint64 count, QWidget *parent) : QWidget(parent), m_count(count)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void CountBadge::setCount(qint64 count)
{
    if (count == m_count)
        return;
    m_count = count;
    updateGeometry();
    update();
}

QSize CountBadge::sizeHint() const
{
    const QFontMetrics metrics(appFont(13));
    // Digits 10 wide give 26 and so the minimum of 28; digits 30 wide give 46.
    return QSize(std::max(28, metrics.horizontalAdvance(QString::number(m_count)) + 16), 24);
}

void CountBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppPalette::accent());
    const QRectF box(rect());
    painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    painter.setPen(QColor(0xFF, 0xFF, 0xFF));
    painter.setFont(appFont(13));
    painter.drawText(box, Qt::AlignCenter, QString::number(m_count));
}

} // namespace dv
