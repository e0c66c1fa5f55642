/*
 * Turns a MapState into a tile map with markers, and taps on it back into signals. The constructor
 * places the camera, wires the map and calls draw(), which must run again for a later state to
 * show. draw() also remembers the items and whether a pin precedes them, because the map reports a
 * tapped marker by index alone.
 */
#include "map/FileMapView.h"

#include "common/map/MapGeometry.h"
#include "common/map/MapPreviewBox.h"
#include "common/map/TileMapView.h"
#include "map/MapFileMarker.h"
#include "store/entities/Location.h"

namespace dv {

QPointF FileMapView::startPoint(const MapState &state)
{
    if (state.place)
        return *state.place;
    std::shared_ptr<Location> location;
    if (state.currentUser && state.currentUser->user())
        location = state.currentUser->user()->location.target();
    // Points here hold the latitude in x and the longitude in y.
    return {location && location->lat ? *location->lat : kDefaultMapLatitude,
            location && location->lng ? *location->lng : kDefaultMapLongitude};
}

FileMapView::FileMapView(const MapState &state, QWidget *parent) : QWidget(parent)
{
    MapController *controller = state.mapController.get();
    // A controller that has already moved keeps its camera, so a view built again over the same
    // state does not jump back.
    if (!controller->hasMoved())
        controller->moveTo(startPoint(state), kMapInitialZoom);
    TileMapView::Options options;
    options.type = state.mapType;
    m_map = new TileMapView(controller, options, this);
    m_map->setResetSource(state.tileReset.get());
    connect(m_map, &TileMapView::tapped, this, &FileMapView::tapped);
    connect(m_map, &TileMapView::markerTapped, this, [this](int index, QRectF rect) {
        // The pin takes marker 0 and shifts the files by one: with a pin, marker 3 is item 2, and
        // marker 0 gives -1, so a tap on the pin is dropped.
        const int item = index - (m_hasPlace ? 1 : 0);
        if (item < 0 || item >= int(m_items.size()))
            return;
        const MapFileItem &tappedItem = m_items[std::size_t(item)];
        Q_EMIT fileMarkerTapped(tappedItem, rect, MapFileMarker::icon(tappedItem.colour, devicePixelRatioF()));
    });
    draw(state);
}

void FileMapView::draw(const MapState &state)
{
    m_map->setMapType(state.mapType);
    m_map->setResetSource(state.tileReset.get());
    m_items = state.fileItems;
    m_hasPlace = state.place.has_value();
    std::vector<TileMapView::Marker> markers;
    markers.reserve(m_items.size() + 1);
    if (state.place) {
        markers.push_back(placePin(*state.place, devicePixelRatioF()));
    }
    for (const MapFileItem &item : m_items)
        markers.push_back(MapFileMarker::of(item, devicePixelRatioF()));
    m_map->setMarkers(std::move(markers));
}

void FileMapView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_map->setGeometry(rect());
}

} // namespace dv
