#pragma once

#include "common/map/MapController.h"
#include "common/map/TileLoader.h"

#include <QtCore/QPointer>
#include <QtCore/QVariantAnimation>
#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

#include <optional>
#include <vector>

class QGestureEvent;
class QNativeGestureEvent;

namespace dv {

class KitTimer;

// A raster tile map in spherical Mercator: 256-pixel cells, zoom 4 to 20 (past 19 the
// zoom-19 tiles are enlarged), light grey where a tile is missing, and markers drawn over
// the tiles, later ones over earlier ones. Its camera is its controller's. With gestures
// the user drags it (with a fling), zooms with the wheel about the cursor and with a
// double click, and pinches and rotates where the platform sends those gestures; a tap
// that is not on a marker is reported after the double-click time has passed without a
// second click. A map is never mirrored by a right-to-left layout.
class TileMapView : public QWidget {
    Q_OBJECT
public:
    static constexpr QColor kBackground{224, 224, 224};
    // Two clicks closer than this are a double click, not two taps.
    static constexpr int kDoubleTapMs = 300;
    // Below this a press that moves is still a tap.
    static constexpr double kDragThreshold = 6;
    static constexpr int kFlingMs = 600;
    static constexpr int kDoubleClickZoomMs = 250;
    // One wheel notch.
    static constexpr double kWheelZoomStep = 0.5;

    struct Options {
        bool gestures = true;
        // The credit of the tile service, at the bottom; the ".env" MAP_ATTRIBUTION when none is given.
        bool attribution = true;
        std::optional<QString> attributionText;
        MapType type = MapType::normal;
        // The shared cache and the ".env" tile service unless given.
        TileCache *cache = nullptr;
        std::optional<TileUrlBuilder> urls;
        // Rounded corners, through which the parent shows, and a line along the edge.
        double cornerRadius = 0;
        QColor outline;
    };

    struct Marker {
        QPointF point;
        QPixmap icon;
        QSizeF size;
        // Where the point lies on the icon, as a share of its size: the tip of a pin.
        QPointF anchor{0.5, 1.0};
        // A marker that is only shown lets its taps through to the map.
        bool tappable = true;
    };

    // Without a controller the view makes its own.
    TileMapView(MapController *controller, Options options, QWidget *parent = nullptr);
    explicit TileMapView(MapController *controller, QWidget *parent = nullptr);
    ~TileMapView() override;

    MapController *controller() const { return m_controller; }
    MapController::Camera camera() const { return m_controller->camera(); }
    MapType mapType() const { return m_type; }
    // The other layer: tiles already loaded for the old one are not reused.
    void setMapType(MapType type);
    void setMarkers(std::vector<Marker> markers);
    const std::vector<Marker> &markers() const { return m_markers; }
    // The view reloads every tile whenever the source fires.
    void setResetSource(TileReset *reset);
    void reloadTiles();

    // The point under a position of the view, and the position of a point.
    QPointF pointAt(QPointF position) const;
    QPointF positionOf(QPointF point) const;
    // Where the marker is drawn, in the view's coordinates.
    QRectF markerRect(int index) const;
    // The topmost marker at the position, or −1.
    int markerAt(QPointF position) const;
    // The zoom of the tiles drawn now: the camera's rounded, never past 19.
    int tileZoom() const;
    std::vector<TileKey> visibleTiles() const;
    TileLoader &loader() { return *m_loader; }
    QString attributionText() const { return m_attribution; }

Q_SIGNALS:
    void tapped(QPointF point);
    // The marker's rectangle in the view's coordinates.
    void markerTapped(int index, QRectF rect);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    bool event(QEvent *event) override;

private:
    struct Frame; // the camera turned into drawing terms
    Frame frame() const;
    QPointF worldCentre(double zoom) const;
    void placeCamera(QPointF worldCentre, double zoom, double rotation);
    void zoomAbout(QPointF position, double zoom);
    void dragBy(QPointF delta);
    void startFling(QPointF velocity);
    void stopMotion();
    void refreshTiles();
    void paintTiles(QPainter &painter, const Frame &f);
    void paintMarkers(QPainter &painter, const Frame &f);
    void paintAttribution(QPainter &painter);
    bool nativeGesture(QNativeGestureEvent *event);
    bool gesture(QGestureEvent *event);

    MapController *m_controller;
    Options m_options;
    MapType m_type;
    TileLoader *m_loader;
    QString m_attribution;
    std::vector<Marker> m_markers;
    // Each marker's place on the Mercator square of side 1, computed once per marker list.
    std::vector<QPointF> m_markerUnits;
    QPointer<TileReset> m_reset;

    // The gesture under way.
    std::optional<QPointF> m_pressAt;
    QPointF m_lastAt;
    bool m_dragging = false;
    bool m_secondClick = false;
    std::vector<std::pair<qint64, QPointF>> m_trail; // recent (time, position) of a drag, for the fling
    KitTimer *m_tapTimer;
    QPointF m_tapAt;
    QVariantAnimation m_fling;
    QPointF m_flingTotal;
    QPointF m_flingDone;
    QVariantAnimation m_zoomMotion;
    QPointF m_zoomAt;
};

} // namespace dv
