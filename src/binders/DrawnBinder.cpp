/*
 * Paints a binder by code: a rounded body in the given colour, a white ruled label and a metal
 * ring with a hole cut through the picture. DrawnBinder keeps only the colour and the fixed flag
 * and renders a new image at each paint, so a changed colour or size needs no more than a repaint.
 */
#include "binders/DrawnBinder.h"

#include "common/theme/MaterialSwatch.h"

#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace dv {

QImage drawnBinderImage(const QColor &color, QSize size, bool fixed, qreal pixelRatio)
{
    // The size is logical: 100 by 220 at ratio 2 gives 200 by 440 pixels, while the drawing below
    // still counts in 100 by 220.
    QImage image(size * pixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(pixelRatio);
    image.fill(Qt::transparent);
    const qreal w = size.width();
    const qreal h = size.height();
    if (w <= 0 || h <= 0)
        return image;
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawRoundedRect(QRectF(0, 0, w, h), 12, 12);

    // The ruled label: seven grey lines, 8 clear of everything around each.
    const QRectF label(4, 4, w - 8, std::min(fixed ? 150.0 : 0.75 * w, h - 8));
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(label, 8, 8);
    constexpr int kRows = 7;
    constexpr qreal kRow = 1 + 2 * 8;
    // The rows are centred, so a short label loses lines at both ends. A binder 100 wide and 220
    // high has a label 75 high against 119 for the rows; top is -18, and the five lines from 7 to
    // 75 remain.
    const qreal top = label.top() + (label.height() - kRows * kRow) / 2;
    // A label shorter than the seven rows shows those that fit.
    QPainterPath labelShape;
    labelShape.addRoundedRect(label, 8, 8);
    painter.setClipPath(labelShape);
    painter.setBrush(MaterialSwatch::grey.shade(300));
    for (int i = 0; i < kRows; ++i)
        painter.drawRect(QRectF(label.left() + 8, top + i * kRow + 8, label.width() - 16, 1));
    painter.setClipping(false);

    // The ring, its lower edge 30 above the binder's; its centre is a hole.
    const QRectF ring(w / 2 - 12, h - 30 - 24, 24, 24);
    QLinearGradient metal(ring.topLeft(), ring.bottomRight());
    metal.setColorAt(0, MaterialSwatch::grey.shade(300));
    metal.setColorAt(1, MaterialSwatch::grey.shade(500));
    painter.setBrush(metal);
    painter.drawEllipse(ring);
    const QRectF hole(ring.center().x() - 9, ring.center().y() - 9, 18, 18);
    // Clear makes the pixels transparent whatever the brush colour, so what lies behind the binder
    // shows through.
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.setBrush(Qt::black);
    painter.drawEllipse(hole);
    // What shows through the hole keeps a shadow of its edge.
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    QLinearGradient shade(hole.topLeft(), hole.bottomLeft());
    shade.setColorAt(0, QColor(0, 0, 0, 0x73));
    QColor bottom = MaterialSwatch::grey.shade(600);
    bottom.setAlpha(0x40);
    shade.setColorAt(1, bottom);
    painter.setBrush(shade);
    painter.drawEllipse(hole);
    return image;
}

DrawnBinder::DrawnBinder(QColor color, QWidget *parent, bool fixed) : QWidget(parent), m_color(color), m_fixed(fixed)
{
    // Without a background of its own, the widget leaves the hole and the rounded corners
    // see-through.
    setAttribute(Qt::WA_TranslucentBackground);
    if (fixed)
        setFixedSize(200, 200);
}

void DrawnBinder::setColor(QColor color)
{
    m_color = color;
    update();
}

void DrawnBinder::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawImage(QPointF(0, 0), drawnBinderImage(m_color, size(), m_fixed, devicePixelRatioF()));
}

} // namespace dv
