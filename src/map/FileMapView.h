#pragma once

#include "map/MapBloc.h"

#include <QtWidgets/QWidget>

namespace dv {

class TileMapView;

// The map of the map page, drawn from its state: the tiles of the state's map type,
// the red pin of the place the page was opened with and one marker per file item, later
// ones over earlier ones. It opens on the place, else on the user's work location (each
// missing coordinate replaced by the default one's) at zoom 14. A tap on the map is
// reported as a point; a tap on a file marker as that item with the marker's place on
// the view.
class FileMapView : public QWidget {
    Q_OBJECT
public:
    // The state must have been started (its controller and tile-reset source made).
    explicit FileMapView(const MapState &state, QWidget *parent = nullptr);

    void draw(const MapState &state);
    TileMapView *map() const { return m_map; }
    // Where the map starts without a camera of its own: the place, else the work location.
    static QPointF startPoint(const MapState &state);

Q_SIGNALS:
    void tapped(QPointF point);
    void fileMarkerTapped(const MapFileItem &item, QRectF rect, const QPixmap &icon);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    TileMapView *m_map;
    std::vector<MapFileItem> m_items;
    bool m_hasPlace = false;
};

} // namespace dv
