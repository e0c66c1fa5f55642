#pragma once

#include "common/map/TileMapView.h"
#include "map/MapFileItem.h"

namespace dv {

// The marker of one file on the map: the "fileMarker" pin in the colour of the file's
// trade, 50 × 50, its tip on the file's location.
class MapFileMarker {
public:
    static constexpr double kSize = 50;

    static TileMapView::Marker of(const MapFileItem &item, double devicePixelRatio);
    // The pin alone, for the card that shows it above the dimmed page.
    static QPixmap icon(const QColor &colour, double devicePixelRatio);
};

} // namespace dv
