#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointF>

namespace dv {

// Where a map looks: its centre (latitude, longitude), zoom and rotation. A model object
// that a state holder keeps and moves; the map views show what it says and write back
// where the user has dragged them.
class MapController : public QObject {
    Q_OBJECT
public:
    struct Camera {
        double lat = 0;
        double lng = 0;
        double zoom = 14;
        // Degrees clockwise.
        double rotation = 0;
        bool operator==(const Camera &) const = default;
        QPointF centre() const { return {lat, lng}; }
    };

    explicit MapController(QObject *parent = nullptr) : QObject(parent) {}
    const Camera &camera() const { return m_camera; }
    // Whether anybody has placed the camera yet (a view then starts there).
    bool hasMoved() const { return m_moved; }
    double zoom() const { return m_camera.zoom; }

    // Moves the camera at once, without an animation, keeping its rotation.
    void moveTo(double lat, double lng, double zoom);
    void moveTo(QPointF point, double zoom) { moveTo(point.x(), point.y(), zoom); }
    // What a view reports after a gesture: no moved(), since the view is there already.
    void setCameraFromView(const Camera &camera);

Q_SIGNALS:
    // Somebody other than the view placed the camera.
    void moved();
    // Any change, also one made by a gesture.
    void cameraChanged();

private:
    Camera m_camera;
    bool m_moved = false;
};

// The map's tile-reset signal: a view that listens reloads every tile it shows.
class TileReset : public QObject {
    Q_OBJECT
public:
    explicit TileReset(QObject *parent = nullptr) : QObject(parent) {}
    void fire() { Q_EMIT reset(); }

Q_SIGNALS:
    void reset();
};

} // namespace dv
