/*
 * Stores the camera before emitting, so that a slot reading it back sees the new place.
 */
#include "common/map/MapController.h"

namespace dv {

void MapController::moveTo(double lat, double lng, double zoom)
{
    m_camera.lat = lat;
    m_camera.lng = lng;
    m_camera.zoom = zoom;
    m_moved = true;
    Q_EMIT moved();
    Q_EMIT cameraChanged();
}

void MapController::setCameraFromView(const Camera &camera)
{
    // An unchanged camera still passes the first time, to mark the map as placed.
    if (camera == m_camera && m_moved)
        return;
    m_camera = camera;
    m_moved = true;
    Q_EMIT cameraChanged();
}

} // namespace dv
