/*
 * Converts between degrees and world pixels at a zoom, and finds a point at a fixed distance on a
 * sphere. The two pixel functions undo each other within the Mercator latitude limit.
 */
#include "common/map/MapGeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace dv {

namespace {
constexpr double kToRadians = 0.017453292519943295;
constexpr double kToDegrees = 57.29577951308232;
// 2000 m over the radius.
constexpr double kTwoKilometres = 0.0003139220176898196;

double worldSize(double zoom) { return kMapTileSize * std::exp2(zoom); }
} // namespace

QPointF worldPixelOf(QPointF point, double zoom)
{
    const double size = worldSize(zoom);
    // Without the clamp the projection would run off to infinity at the poles.
    const double lat = std::clamp(point.x(), -kMapMaxLatitude, kMapMaxLatitude) * kToRadians;
    const double x = (point.y() + 180.0) / 360.0 * size;
    // On the equator the logarithm is 0, so y is half the world: 128 at zoom 0, where the size is
    // 256.
    const double y = (1.0 - std::log(std::tan(lat) + 1.0 / std::cos(lat)) / std::numbers::pi) / 2.0 * size;
    return {x, y};
}

QPointF pointOfWorldPixel(QPointF pixel, double zoom)
{
    const double size = worldSize(zoom);
    const double lng = pixel.x() / size * 360.0 - 180.0;
    // The top edge, y = 0, gives n = π and so a latitude of about 85.05.
    const double n = std::numbers::pi * (1.0 - 2.0 * pixel.y() / size);
    const double lat = std::atan(std::sinh(n)) * kToDegrees;
    return {lat, lng};
}

QPointF destinationPoint(QPointF start, double bearingDegrees)
{
    const double phi1 = start.x() * kToRadians;
    const double lambda1 = start.y() * kToRadians;
    const double theta = bearingDegrees * kToRadians;
    // The distance is an angle here: going north from the equator adds about 0.018 degrees.
    const double phi2 = std::asin(std::sin(phi1) * std::cos(kTwoKilometres)
                                  + std::cos(phi1) * std::sin(kTwoKilometres) * std::cos(theta));
    const double lambda2 = lambda1 + std::atan2(std::sin(theta) * std::sin(kTwoKilometres) * std::cos(phi1),
                                                std::cos(kTwoKilometres) - std::sin(phi1) * std::sin(phi2));
    return {phi2 * kToDegrees, lambda2 * kToDegrees};
}

} // namespace dv
