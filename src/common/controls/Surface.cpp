/*
 * Builds rounded outlines and paints cards from them. paintSurface makes one path and uses it for
 * both the shadow and the fill, so the two match at the corners.
 */
#include "Surface.h"

#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>

namespace dv {

QPainterPath roundedPath(const QRectF &r, const CornerRadii &radii)
{
    // Half the shorter side is the limit, so neighbouring arcs cannot overlap: in a 100 by 40 box
    // a radius of 30 becomes 20.
    const auto clampRadius = [&](double radius) { return std::clamp(radius, 0.0, std::min(r.width(), r.height()) / 2); };
    const double tl = clampRadius(radii.topLeft);
    const double tr = clampRadius(radii.topRight);
    const double br = clampRadius(radii.bottomRight);
    const double bl = clampRadius(radii.bottomLeft);
    QPainterPath path;
    // Runs clockwise from just after the top left corner. Qt counts angles counter-clockwise,
    // hence the -90 sweeps; a zero radius leaves a square corner.
    path.moveTo(r.left() + tl, r.top());
    path.lineTo(r.right() - tr, r.top());
    if (tr > 0)
        path.arcTo(QRectF(r.right() - 2 * tr, r.top(), 2 * tr, 2 * tr), 90, -90);
    path.lineTo(r.right(), r.bottom() - br);
    if (br > 0)
        path.arcTo(QRectF(r.right() - 2 * br, r.bottom() - 2 * br, 2 * br, 2 * br), 0, -90);
    path.lineTo(r.left() + bl, r.bottom());
    if (bl > 0)
        path.arcTo(QRectF(r.left(), r.bottom() - 2 * bl, 2 * bl, 2 * bl), 270, -90);
    path.lineTo(r.left(), r.top() + tl);
    if (tl > 0)
        path.arcTo(QRectF(r.left(), r.top(), 2 * tl, 2 * tl), 180, -90);
    path.closeSubpath();
    return path;
}

// A soft shadow below and around the shape, deeper for a higher elevation.
void paintShadow(QPainter &painter, const QPainterPath &shape, double elevation)
{
    if (elevation <= 0)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    const int steps = std::clamp(static_cast<int>(std::ceil(elevation * 2)), 2, 8);
    const double offset = std::min(elevation * 0.6, 6.0);
    // Translucent strokes pile up towards the outline, so the shadow fades outwards. Elevation 2
    // gives four strokes of alpha 5, reaching 2, 1.5, 1 and 0.5 out.
    for (int i = steps; i >= 1; --i) {
        const double spread = i * std::min(elevation, 4.0) / steps;
        QColor shade(0, 0, 0, static_cast<int>(std::min(60.0, 8.0 + 6 * elevation) / steps));
        painter.setPen(QPen(shade, spread * 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(shape.translated(0, offset));
    }
    painter.restore();
}

void paintSurface(QPainter &painter, const QRectF &rect, const CornerRadii &radii, const QColor &fill,
                  double elevation)
{
    const QPainterPath shape = roundedPath(rect, radii);
    // Comes before the fill, because half of each shadow stroke falls inside the outline and an
    // opaque fill covers it.
    paintShadow(painter, shape, elevation);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(shape, fill);
    painter.restore();
}

} // namespace dv
