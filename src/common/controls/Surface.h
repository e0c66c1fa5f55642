#pragma once

#include <QtGui/QColor>
#include <QtGui/QPainterPath>

class QPainter;

namespace dv {

// Corner radii of a rounded box, each corner on its own.
struct CornerRadii {
    double topLeft = 0;
    double topRight = 0;
    double bottomRight = 0;
    double bottomLeft = 0;

    static CornerRadii all(double radius) { return {radius, radius, radius, radius}; }
    static CornerRadii top(double radius) { return {radius, radius, 0, 0}; }
    bool operator==(const CornerRadii &) const = default;
};

QPainterPath roundedPath(const QRectF &rect, const CornerRadii &radii);

// A card surface: its shadow for the elevation, then the fill.
void paintSurface(QPainter &painter, const QRectF &rect, const CornerRadii &radii, const QColor &fill,
                  double elevation);
void paintShadow(QPainter &painter, const QPainterPath &shape, double elevation);

} // namespace dv
