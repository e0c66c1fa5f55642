#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointF>
#include <QtWidgets/QWidget>

namespace dv {

// Where a map shows, as the map's owner moves it: a point (latitude, longitude) and
// a zoom level. A plain model object, so a state holder can keep it and move it.
class MapController : public QObject {
    Q_OBJECT
public:
    struct Camera {
        double lat = 0;
        double lng = 0;
        double zoom = 14;
        bool operator==(const Camera &) const = default;
    };

    explicit MapController(QObject *parent = nullptr) : QObject(parent) {}
    const Camera &camera() const { return m_camera; }
    bool hasMoved() const { return m_moved; }
    void moveTo(double lat, double lng, double zoom);

Q_SIGNALS:
    void moved();

private:
    Camera m_camera;
    bool m_moved = false;
};

// A small map preview that does not scroll: a marker on the point, which the
// controller moves. Until map tiles are drawn it shows a plain grid under the marker
// with the point's coordinates.
class MapPreviewBox : public QWidget {
    Q_OBJECT
public:
    enum class MapType { normal, satellite };

    MapPreviewBox(double lat, double lng, MapType type, MapController *controller, QWidget *parent = nullptr);
    QPointF point() const { return m_point; }
    double zoom() const { return m_zoom; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void follow();

    QPointF m_point; // x latitude, y longitude
    double m_zoom = 14;
    MapType m_type;
    MapController *m_controller;
};

} // namespace dv
