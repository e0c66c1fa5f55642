#pragma once

#include <QtCore/QPointF>

namespace dv {

// Points on the map are QPointF with x the latitude and y the longitude, in degrees.

// The fixed settings of every map of the app.
inline constexpr int kMapTileSize = 256;
inline constexpr double kMapInitialZoom = 14;
inline constexpr double kMapMinZoom = 4;
inline constexpr double kMapMaxZoom = 20;
// The deepest zoom the tile service serves; deeper zooms enlarge its tiles.
inline constexpr int kMapDeepestTileZoom = 19;
// Spherical Mercator stops here, so that the world is a square.
inline constexpr double kMapMaxLatitude = 85.05112878;

// Where a map opens when the account has no work location, each coordinate on its own.
inline constexpr double kDefaultMapLatitude = 35.7219;
inline constexpr double kDefaultMapLongitude = 51.3347;
inline QPointF defaultMapPoint() { return {kDefaultMapLatitude, kDefaultMapLongitude}; }

// Spherical Mercator ("EPSG:3857") in the pixels of a zoom: the world is 256 · 2^zoom
// pixels wide, x growing east from longitude −180 and y growing south from the top.
QPointF worldPixelOf(QPointF point, double zoom);
QPointF pointOfWorldPixel(QPointF pixel, double zoom);

// The point 2 km from the start on a bearing (degrees clockwise from north), on a sphere
// of radius 6371.009 km. The longitude is left as it comes, not brought into −180..180.
QPointF destinationPoint(QPointF start, double bearingDegrees);

} // namespace dv
