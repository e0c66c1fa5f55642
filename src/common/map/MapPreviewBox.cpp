/*
 * Sets up a tile map as a still preview of one point. The point comes from the constructor, from
 * the followed controller or from setPoint, and the latest one wins; each change moves the box's
 * own camera where allowed and then replaces the pin.
 */
#include "common/map/MapPreviewBox.h"

#include "common/icons/AppIcon.h"
#include "common/map/MapGeometry.h"
#include "common/theme/AppPalette.h"

namespace dv {

namespace {
TileMapView::Options previewOptions(const MapPreviewBox::Options &options)
{
    TileMapView::Options view;
    view.gestures = false;
    view.attribution = false;
    view.type = MapType::normal;
    view.cache = options.cache;
    view.urls = options.urls;
    view.cornerRadius = 12;
    view.outline = AppPalette::fieldBackground();
    return view;
}
} // namespace

TileMapView::Marker placePin(QPointF point, double devicePixelRatio)
{
    constexpr double kSize = 48;
    // Only shown: a tap on it is a tap on the map.
    return {point, AppIcon::mdi(QStringLiteral("mapMarker")).pixmap(kSize, QColor(0xF4, 0x43, 0x36), devicePixelRatio),
            QSizeF(kSize, kSize), QPointF(0.5, 0.95), false};
}

MapPreviewBox::MapPreviewBox(QPointF point, MapController *follow, Options options, QWidget *parent)
    : TileMapView(nullptr, previewOptions(options), parent)
    , m_point(point)
    , m_showMarker(options.showMarker)
    , m_keepsCamera(options.keepsCamera)
{
    // The base class has already taken its settings from the options, so the callback can be moved
    // out here.
    if (options.onTap)
        connect(this, &TileMapView::tapped, this, [onTap = std::move(options.onTap)] { onTap(); });
    else
        setAttribute(Qt::WA_TransparentForMouseEvents);
    // A controller that was already placed overrides the given point, but its zoom is not taken
    // until it next moves.
    if (follow && follow->hasMoved())
        m_point = follow->camera().centre();
    controller()->moveTo(m_point, kMapInitialZoom);
    if (follow) {
        // Listens to moved() and not cameraChanged(), so dragging another map on the same
        // controller leaves the preview still. The connection ends when either object is
        // destroyed.
        connect(follow, &MapController::moved, this, [this, follow] {
            m_point = follow->camera().centre();
            controller()->moveTo(m_point, follow->camera().zoom);
            placeMarker();
        });
    }
    placeMarker();
}

MapPreviewBox::MapPreviewBox(double lat, double lng, MapController *follow, QWidget *parent)
    : MapPreviewBox(QPointF(lat, lng), follow, Options(), parent)
{
}

void MapPreviewBox::setPoint(QPointF point)
{
    if (point == m_point)
        return;
    // Also returns the zoom to the initial one, even if the followed controller had set another.
    if (!m_keepsCamera)
        controller()->moveTo(point, kMapInitialZoom);
    m_point = point;
    placeMarker();
}

void MapPreviewBox::placeMarker()
{
    // Builds the pin anew for the current point and the widget's pixel ratio.
    if (m_showMarker)
        setMarkers({placePin(m_point, devicePixelRatioF())});
}

} // namespace dv
