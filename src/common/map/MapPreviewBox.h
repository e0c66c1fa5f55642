#pragma once

#include "common/map/TileMapView.h"

#include <functional>

namespace dv {

// A small road map that shows one point at zoom 14 and cannot be moved by the user: no
// gestures and no credit strip, with rounded corners. It follows the caller's controller
// when that one is moved, and a new point given with setPoint unless keepsCamera is set
// (a caller that shows a list of points keeps its own camera); the marker stays on the
// last point either way. A tap anywhere runs onTap; without one, clicks pass through to
// the widgets under it.
class MapPreviewBox : public TileMapView {
    Q_OBJECT
public:
    struct Options {
        bool showMarker = true;
        std::function<void()> onTap;
        bool keepsCamera = false;
        TileCache *cache = nullptr;
        std::optional<TileUrlBuilder> urls;
    };

    MapPreviewBox(QPointF point, MapController *follow, Options options, QWidget *parent = nullptr);
    MapPreviewBox(double lat, double lng, MapController *follow, QWidget *parent = nullptr);

    // x latitude, y longitude.
    QPointF point() const { return m_point; }
    double zoom() const { return camera().zoom; }
    void setPoint(QPointF point);

private:
    void placeMarker();

    QPointF m_point;
    bool m_showMarker;
    bool m_keepsCamera;
};

// The red pin of a chosen place, 48 px high with its tip at the bottom; it takes no taps.
TileMapView::Marker placePin(QPointF point, double devicePixelRatio);

} // namespace dv
