/*
 * Turns map file items into map markers and draws their pins, keeping each pin by colour and pixel
 * ratio for later calls.
 */
#include "map/MapFileMarker.h"

#include "common/icons/AppIcon.h"

#include <QtCore/QHash>

namespace dv {

QPixmap MapFileMarker::icon(const QColor &colour, double devicePixelRatio)
{
    // Thousands of markers share a few colours: each pin is drawn once.
    static QHash<QString, QPixmap> drawn;
    const QString key = colour.name(QColor::HexArgb) + u'@' + QString::number(devicePixelRatio);
    auto found = drawn.find(key);
    if (found == drawn.end())
        found = drawn.insert(key, AppIcon::mdi(QStringLiteral("fileMarker")).pixmap(kSize, colour, devicePixelRatio));
    return *found;
}

TileMapView::Marker MapFileMarker::of(const MapFileItem &item, double devicePixelRatio)
{
    // The anchor is a share of the size: 0.5 and 0.95 of 50 put the point (25, 47.5) on the
    // position.
    return {item.position, icon(item.colour, devicePixelRatio), QSizeF(kSize, kSize), QPointF(0.5, 0.95)};
}

} // namespace dv
