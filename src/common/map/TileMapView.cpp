/*
 * Draws a map from tile images, markers and an attribution strip, and turns mouse, wheel and pinch
 * input into camera changes. Input does not shift the picture itself: drags, zooms and turns all
 * end in placeCamera(), which hands a new camera to the controller, and the controller's
 * cameraChanged signal makes the view ask the loader for tiles and repaint. Painting, hit tests
 * and the choice of tiles share one mapping, the Frame worked out from the camera. Tiles come in
 * later, each arrival causing a repaint. Fling and double-click zoom are animations that feed the
 * same path until stopMotion() ends them.
 */
#include "common/map/TileMapView.h"

#include "common/clock/KitTimer.h"
#include "common/map/MapGeometry.h"
#include "common/text/AppFont.h"
#include "common/theme/AppPalette.h"
#include "platform/EnvConfig.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QTransform>
#include <QtWidgets/QGesture>

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace dv {

namespace {
double worldSize(int zoom) { return double(kMapTileSize) * double(qint64(1) << zoom); }
double clampZoom(double zoom) { return std::clamp(zoom, kMapMinZoom, kMapMaxZoom); }
double normalisedLongitude(double lng) { return std::remainder(lng, 360.0); }
} // namespace

// One camera worked out for drawing and hit tests. Tiles exist for whole zooms only, so world
// positions are in the pixels of tileZoom, and scale makes up the rest of the camera's zoom.
struct TileMapView::Frame {
    int tileZoom = 0;
    double scale = 1;
    double rotation = 0;
    QPointF centre;      // in the pixels of the tile zoom
    QTransform toScreen; // from those pixels to the view
    QTransform toWorld;
};

TileMapView::TileMapView(MapController *controller, Options options, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_options(std::move(options))
    , m_type(m_options.type)
    , m_loader(new TileLoader(m_options.cache ? *m_options.cache : TileCache::shared(),
                              m_options.urls ? *m_options.urls : TileUrlBuilder::fromSettings(), this))
    , m_tapTimer(new KitTimer(this))
{
    // Made here, not above: a child's arrival is an event, which reads the options.
    if (!m_controller)
        m_controller = new MapController(this);
    // Compass directions do not turn with the page's reading direction.
    setLayoutDirection(Qt::LeftToRight);
    // A square map paints every pixel itself, so Qt need not clear behind it; rounded corners must
    // let what lies behind show.
    if (m_options.cornerRadius <= 0)
        setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(false);
    m_attribution = m_options.attributionText.value_or(
        EnvConfig::instance().value(QString::fromUtf16(kEnvMapAttribution)).trimmed());
    if (m_options.gestures) {
        grabGesture(Qt::PinchGesture);
        setAttribute(Qt::WA_AcceptTouchEvents);
    }
    m_tapTimer->setSingleShot(true);
    m_tapTimer->setInterval(kDoubleTapMs);
    // A single tap is announced only when the timer runs out, since a double click stops it and
    // zooms instead.
    connect(m_tapTimer, &KitTimer::timeout, this, [this] { Q_EMIT tapped(pointAt(m_tapAt)); });

    m_fling.setStartValue(0.0);
    m_fling.setEndValue(1.0);
    m_fling.setDuration(kFlingMs);
    m_fling.setEasingCurve(QEasingCurve::OutCubic);
    // The animation gives the share of the whole way, while dragBy() wants a step. With 300 pixels
    // to go and 120 done, a value of 0.5 means 150, so the map moves 30 more.
    connect(&m_fling, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        const QPointF target = m_flingTotal * value.toDouble();
        dragBy(target - m_flingDone);
        m_flingDone = target;
    });
    m_zoomMotion.setDuration(kDoubleClickZoomMs);
    m_zoomMotion.setEasingCurve(QEasingCurve::InOutQuad);
    connect(&m_zoomMotion, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { zoomAbout(m_zoomAt, value.toDouble()); });

    connect(m_controller, &MapController::cameraChanged, this, [this] {
        refreshTiles();
        update();
    });
    connect(m_controller, &MapController::moved, this, &TileMapView::stopMotion);
    connect(m_loader, &TileLoader::arrived, this, [this] { update(); });
}

TileMapView::TileMapView(MapController *controller, QWidget *parent) : TileMapView(controller, Options(), parent) {}

TileMapView::~TileMapView() = default;

void TileMapView::setMapType(MapType type)
{
    if (type == m_type)
        return;
    m_type = type;
    refreshTiles();
    update();
}

// Projects each point once, to a share of the world's width and height, so painting only
// multiplies by the world size of the present zoom: 0.25 at tile zoom 3 lies 2 tiles in.
// m_markerUnits must keep the order of m_markers, as painting reads both by one index.
void TileMapView::setMarkers(std::vector<Marker> markers)
{
    m_markers = std::move(markers);
    m_markerUnits.clear();
    m_markerUnits.reserve(m_markers.size());
    for (const Marker &marker : m_markers)
        m_markerUnits.push_back(worldPixelOf(marker.point, 0) / double(kMapTileSize));
    update();
}

void TileMapView::setResetSource(TileReset *reset)
{
    if (m_reset == reset)
        return;
    if (m_reset)
        m_reset->disconnect(this);
    m_reset = reset;
    if (m_reset)
        connect(m_reset, &TileReset::reset, this, &TileMapView::reloadTiles);
}

void TileMapView::reloadTiles()
{
    m_loader->reloadAll();
    update();
}

int TileMapView::tileZoom() const
{
    return std::clamp(int(std::lround(clampZoom(camera().zoom))), 0, kMapDeepestTileZoom);
}

TileMapView::Frame TileMapView::frame() const
{
    const auto c = camera();
    Frame f;
    f.tileZoom = tileZoom();
    f.scale = std::exp2(clampZoom(c.zoom) - f.tileZoom);
    f.rotation = c.rotation;
    f.centre = worldPixelOf(c.centre(), f.tileZoom);
    // A point meets these steps from the last to the first: moved so that the centre is the
    // origin, scaled, turned, then shifted to the middle of the view.
    f.toScreen.translate(width() / 2.0, height() / 2.0);
    f.toScreen.rotate(f.rotation);
    f.toScreen.scale(f.scale, f.scale);
    f.toScreen.translate(-f.centre.x(), -f.centre.y());
    f.toWorld = f.toScreen.inverted();
    return f;
}

// Gives latitude in x and longitude in y. The longitude is normalised because the world repeats
// sideways and the position may lie on a neighbouring copy.
QPointF TileMapView::pointAt(QPointF position) const
{
    const Frame f = frame();
    const QPointF point = pointOfWorldPixel(f.toWorld.map(position), f.tileZoom);
    return {point.x(), normalisedLongitude(point.y())};
}

// With a world 1000 pixels wide and the centre at 950, a point at 20 is 930 to the left or, on the
// next copy, 70 to the right. The remainder picks 70, so the point is placed at 1020.
QPointF TileMapView::positionOf(QPointF point) const
{
    const Frame f = frame();
    QPointF world = worldPixelOf(point, f.tileZoom);
    // The copy of the point nearest the centre, as the world repeats sideways.
    world.setX(f.centre.x() + std::remainder(world.x() - f.centre.x(), worldSize(f.tileZoom)));
    return f.toScreen.map(world);
}

QRectF TileMapView::markerRect(int index) const
{
    if (index < 0 || index >= int(m_markers.size()))
        return {};
    const Marker &marker = m_markers[std::size_t(index)];
    const QPointF at = positionOf(marker.point);
    return {at - QPointF(marker.anchor.x() * marker.size.width(), marker.anchor.y() * marker.size.height()),
            marker.size};
}

// Searched from the last marker back, since later markers are painted over earlier ones and the
// top one should take the tap.
int TileMapView::markerAt(QPointF position) const
{
    for (int i = int(m_markers.size()) - 1; i >= 0; --i) {
        if (m_markers[std::size_t(i)].tappable && markerRect(i).contains(position))
            return i;
    }
    return -1;
}

// Covers the box around the view in world pixels, which on a turned map takes in some tiles beyond
// its corners. Rows end with the world, while columns wrap round.
std::vector<TileKey> TileMapView::visibleTiles() const
{
    std::vector<TileKey> tiles;
    if (width() <= 0 || height() <= 0)
        return tiles;
    const Frame f = frame();
    const QRectF bounds = f.toWorld.mapRect(QRectF(rect()));
    const int n = 1 << f.tileZoom;
    const int left = int(std::floor(bounds.left() / kMapTileSize));
    // The tiny subtraction keeps out a column the view merely touches: a right edge at exactly 2
    // tiles gives column 1, not 2.
    const int right = int(std::floor((bounds.right() - 1e-9) / kMapTileSize));
    const int top = std::max(0, int(std::floor(bounds.top() / kMapTileSize)));
    const int bottom = std::min(n - 1, int(std::floor((bounds.bottom() - 1e-9) / kMapTileSize)));
    std::vector<std::pair<double, TileKey>> found;
    std::unordered_set<qint64> seen;
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            // The remainder of a negative column is negative in C++, hence the second step: with n
            // at 4, column -1 gives -1, then 3.
            const int wrapped = ((x % n) + n) % n;
            // Where the world is narrower than the view, a tile comes up in several columns but is
            // wanted once. As wrapped is below n, y * n + wrapped differs from tile to tile.
            if (!seen.insert(qint64(y) * n + wrapped).second)
                continue;
            const QPointF middle((x + 0.5) * kMapTileSize, (y + 0.5) * kMapTileSize);
            const QPointF away = middle - f.centre;
            found.push_back({QPointF::dotProduct(away, away), TileKey{m_type, f.tileZoom, wrapped, y}});
        }
    }
    // Those in the middle of the view first: they are fetched first.
    std::stable_sort(found.begin(), found.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    tiles.reserve(found.size());
    for (const auto &[distance, key] : found)
        tiles.push_back(key);
    return tiles;
}

void TileMapView::refreshTiles()
{
    const double ratio = devicePixelRatioF();
    const int cell = int(std::lround(kMapTileSize * ratio));
    m_loader->setCellSize(QSize(cell, cell));
    m_loader->want(isVisible() ? visibleTiles() : std::vector<TileKey>{});
}

// ---- painting

void TileMapView::paintEvent(QPaintEvent *)
{
    const Frame f = frame();
    if (m_options.cornerRadius <= 0) {
        QPainter painter(this);
        painter.fillRect(rect(), kBackground);
        paintTiles(painter, f);
        paintMarkers(painter, f);
        paintAttribution(painter);
        return;
    }
    // Drawn aside first, then laid in through the rounded outline, whose edge is smooth
    // where a clip would be jagged. Only small maps have corners.
    const double ratio = devicePixelRatioF();
    // Made in device pixels and marked with the ratio, so the paint methods can go on using the
    // widget's own coordinates.
    QImage picture(size() * ratio, QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(ratio);
    {
        QPainter aside(&picture);
        aside.fillRect(rect(), kBackground);
        paintTiles(aside, f);
        paintMarkers(aside, f);
        paintAttribution(aside);
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QBrush(picture));
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.drawRoundedRect(box, m_options.cornerRadius, m_options.cornerRadius);
    if (m_options.outline.isValid()) {
        painter.setPen(QPen(m_options.outline, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box, m_options.cornerRadius, m_options.cornerRadius);
    }
}

void TileMapView::paintTiles(QPainter &painter, const Frame &f)
{
    const QRectF bounds = f.toWorld.mapRect(QRectF(rect()));
    const int n = 1 << f.tileZoom;
    const int left = int(std::floor(bounds.left() / kMapTileSize));
    const int right = int(std::floor((bounds.right() - 1e-9) / kMapTileSize));
    const int top = std::max(0, int(std::floor(bounds.top() / kMapTileSize)));
    const int bottom = std::min(n - 1, int(std::floor((bounds.bottom() - 1e-9) / kMapTileSize)));
    const bool upright = std::fmod(f.rotation, 360.0) == 0;
    const bool exact = upright && f.scale == 1;
    if (!exact)
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Upright target rectangles cannot show a turned map, so the painter takes on the transform
    // and tiles are given in world pixels. It is restored at the end, since markers are placed in
    // view coordinates.
    if (!upright) {
        painter.save();
        painter.setTransform(f.toScreen, true);
    }
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            const QImage *image = m_loader->image(TileKey{m_type, f.tileZoom, ((x % n) + n) % n, y});
            if (!image)
                continue;
            const QRectF cell(x * double(kMapTileSize), y * double(kMapTileSize), kMapTileSize, kMapTileSize);
            if (!upright) {
                painter.drawImage(cell, *image);
                continue;
            }
            // Both edges from the grid, rounded the same way, so that neighbours meet without a seam.
            const QPointF from = f.toScreen.map(cell.topLeft());
            const QPointF to = f.toScreen.map(cell.bottomRight());
            // QRect counts its last pixel in, hence the - 1. Edges at 10.4 and 20.6 give pixels 10
            // to 20, and the neighbour that starts at 20.6 begins at 21.
            const QRect target(QPoint(int(std::lround(from.x())), int(std::lround(from.y()))),
                               QPoint(int(std::lround(to.x())) - 1, int(std::lround(to.y())) - 1));
            painter.drawImage(target, *image);
        }
    }
    if (!upright)
        painter.restore();
}

// Only the anchor point goes through the frame, so icons stay upright and keep their size while
// the map turns and scales. The sideways wrap is that of positionOf(), which keeps the painted
// icon in step with markerRect().
void TileMapView::paintMarkers(QPainter &painter, const Frame &f)
{
    if (m_markers.empty())
        return;
    const double size = worldSize(f.tileZoom);
    const QRectF shown = QRectF(rect());
    for (std::size_t i = 0; i < m_markers.size(); ++i) {
        const Marker &marker = m_markers[i];
        QPointF world = m_markerUnits[i] * size;
        world.setX(f.centre.x() + std::remainder(world.x() - f.centre.x(), size));
        const QPointF at = f.toScreen.map(world);
        const QRectF target(at - QPointF(marker.anchor.x() * marker.size.width(),
                                         marker.anchor.y() * marker.size.height()),
                            marker.size);
        if (target.intersects(shown))
            painter.drawPixmap(target.topLeft(), marker.icon);
    }
}

void TileMapView::paintAttribution(QPainter &painter)
{
    if (!m_options.attribution || m_attribution.isEmpty())
        return;
    const QFont font = appFont(11);
    painter.setFont(font);
    const QFontMetricsF metrics(font);
    const double textWidth = std::min(metrics.horizontalAdvance(m_attribution), width() - 12.0);
    const QRectF strip(width() - textWidth - 12, height() - metrics.height() - 4, textWidth + 12, metrics.height() + 4);
    QColor back = AppPalette::background();
    back.setAlpha(200);
    painter.fillRect(strip, back);
    painter.setPen(AppPalette::textSecondary());
    painter.drawText(strip.adjusted(6, 0, -6, 0), Qt::AlignVCenter | Qt::AlignRight,
                     metrics.elidedText(m_attribution, Qt::ElideRight, textWidth));
}

void TileMapView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    refreshTiles();
}

// ---- the camera

QPointF TileMapView::worldCentre(double zoom) const
{
    return worldPixelOf(camera().centre(), 0) * std::exp2(zoom);
}

// The step by which drags, zooms and turns reach the controller. worldCentre must be in the pixels
// of the zoom passed with it. Only y is held to the world's edge; x may run past it, since the
// longitude is normalised afterwards.
void TileMapView::placeCamera(QPointF worldCentre, double zoom, double rotation)
{
    // The centre stays on the square of the projection.
    worldCentre.setY(std::clamp(worldCentre.y(), 0.0, double(kMapTileSize) * std::exp2(zoom)));
    const QPointF point = pointOfWorldPixel(worldCentre, zoom);
    MapController::Camera next = camera();
    next.lat = point.x();
    next.lng = normalisedLongitude(point.y());
    next.zoom = zoom;
    next.rotation = std::remainder(rotation, 360.0);
    m_controller->setCameraFromView(next);
}

// With the centre at 1000, a point 100 to its right is at 1100. One zoom further in it is at 2200,
// so the centre goes to 2100 and the point is still 100 away. The zoom is clamped first, so that
// the centre does not shift for a zoom that is not reached.
void TileMapView::zoomAbout(QPointF position, double zoom)
{
    zoom = clampZoom(zoom);
    const auto c = camera();
    QTransform turn;
    turn.rotate(-c.rotation);
    // The point under the position stays there.
    const QPointF offset = turn.map(position - QPointF(width() / 2.0, height() / 2.0));
    const QPointF under = worldCentre(c.zoom) + offset;
    const QPointF underAfter = under * std::exp2(zoom - c.zoom);
    placeCamera(underAfter - offset, zoom, c.rotation);
}

// The centre moves against the pointer. The step is turned back by the camera's rotation, as the
// pointer moves along the view's axes and the centre along the world's.
void TileMapView::dragBy(QPointF delta)
{
    const auto c = camera();
    QTransform turn;
    turn.rotate(-c.rotation);
    placeCamera(worldCentre(c.zoom) - turn.map(delta), c.zoom, c.rotation);
}

void TileMapView::startFling(QPointF velocity)
{
    // An ease-out cubic starts at three times its mean speed: over the fling the map goes
    // the distance at which it begins at the finger's speed.
    m_flingTotal = velocity * (kFlingMs / 3.0);
    // Cleared before the start, or the first step would be measured from where the last fling
    // ended.
    m_flingDone = {};
    m_fling.start();
}

void TileMapView::stopMotion()
{
    m_fling.stop();
    m_zoomMotion.stop();
}

// ---- gestures

void TileMapView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    stopMotion();
    m_pressAt = event->position();
    m_lastAt = event->position();
    m_dragging = false;
    m_trail.clear();
    m_trail.push_back({qint64(event->timestamp()), event->position()});
    event->accept();
}

// Movement below kDragThreshold still counts as a tap. m_lastAt stays at the press until then, so
// the first drag covers the whole way and the map catches up with the pointer.
void TileMapView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressAt || !(event->buttons() & Qt::LeftButton))
        return;
    const QPointF at = event->position();
    if (!m_dragging) {
        if (!m_options.gestures || QLineF(*m_pressAt, at).length() < kDragThreshold)
            return;
        m_dragging = true;
        m_tapTimer->stop();
    }
    dragBy(at - m_lastAt);
    m_lastAt = at;
    const qint64 now = qint64(event->timestamp());
    m_trail.push_back({now, at});
    // Keeps about the last 80 ms, and at least two entries, so that the release measures the speed
    // at the end of the drag. At time 140, with entries at 50, 100 and 140, the one at 50 goes.
    while (m_trail.size() > 2 && now - m_trail.front().first > 80)
        m_trail.erase(m_trail.begin());
}

void TileMapView::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_pressAt || event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const QPointF pressed = *m_pressAt;
    m_pressAt.reset();
    if (m_dragging) {
        m_dragging = false;
        const auto &[since, from] = m_trail.front();
        const qint64 elapsed = qint64(event->timestamp()) - since;
        // More than 120 ms since the oldest entry means the pointer rested before it was lifted,
        // so the map stays put. Otherwise 60 pixels in 100 ms give 0.6 and start a fling, while 20
        // give 0.2 and do not.
        if (elapsed > 0 && elapsed <= 120) {
            const QPointF velocity = (event->position() - from) / double(elapsed);
            if (QLineF(QPointF(), velocity).length() > 0.3)
                startFling(velocity);
        }
        return;
    }
    if (m_secondClick) {
        // The release of a double click: its zoom has begun.
        m_secondClick = false;
        return;
    }
    // A marker takes the tap at once. Elsewhere, with gestures on, the tap waits for the timer in
    // case a double click follows; without gestures there is nothing to wait for.
    const int marker = markerAt(pressed);
    if (marker >= 0) {
        Q_EMIT markerTapped(marker, markerRect(marker));
        return;
    }
    if (!m_options.gestures) {
        Q_EMIT tapped(pointAt(pressed));
        return;
    }
    m_tapAt = pressed;
    m_tapTimer->start();
}

void TileMapView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (!m_options.gestures || event->button() != Qt::LeftButton || markerAt(event->position()) >= 0) {
        mousePressEvent(event);
        return;
    }
    m_tapTimer->stop();
    m_secondClick = true;
    m_pressAt = event->position();
    m_lastAt = event->position();
    m_dragging = false;
    m_trail.assign(1, {qint64(event->timestamp()), event->position()});
    m_zoomAt = event->position();
    m_zoomMotion.stop();
    m_zoomMotion.setStartValue(camera().zoom);
    // Ends on a whole zoom, where the limits allow: from 12.4 it goes to 13, from 12.6 to 14.
    m_zoomMotion.setEndValue(clampZoom(std::round(camera().zoom) + 1));
    m_zoomMotion.start();
}

void TileMapView::wheelEvent(QWheelEvent *event)
{
    if (!m_options.gestures) {
        event->ignore();
        return;
    }
    // One wheel notch is 120 in angleDelta, and finer devices send fractions of it: 60 is half a
    // notch.
    const double notches = event->angleDelta().y() / 120.0;
    if (notches == 0)
        return;
    stopMotion();
    zoomAbout(event->position(), camera().zoom + notches * kWheelZoomStep);
    event->accept();
}

bool TileMapView::event(QEvent *event)
{
    if (m_options.gestures && event->type() == QEvent::NativeGesture)
        return nativeGesture(static_cast<QNativeGestureEvent *>(event));
    if (m_options.gestures && event->type() == QEvent::Gesture)
        return gesture(static_cast<QGestureEvent *>(event));
    if (event->type() == QEvent::Show)
        refreshTiles();
    if (event->type() == QEvent::Hide)
        m_loader->want({});
    return QWidget::event(event);
}

bool TileMapView::nativeGesture(QNativeGestureEvent *event)
{
    const QPointF at = mapFromGlobal(event->globalPosition());
    switch (event->gestureType()) {
    case Qt::ZoomNativeGesture:
        // The event gives the change in size, so 0.1 means a factor of 1.1, about 0.14 of a zoom
        // level. The lower bound keeps the logarithm finite when the value is -1 or less.
        zoomAbout(at, camera().zoom + std::log2(std::max(0.01, 1.0 + event->value())));
        return true;
    case Qt::RotateNativeGesture: {
        const auto c = camera();
        placeCamera(worldCentre(c.zoom), c.zoom, c.rotation + event->value());
        return true;
    }
    case Qt::SmartZoomNativeGesture:
        zoomAbout(at, camera().zoom + 1);
        return true;
    default:
        return QWidget::event(event);
    }
}

bool TileMapView::gesture(QGestureEvent *event)
{
    auto *pinch = static_cast<QPinchGesture *>(event->gesture(Qt::PinchGesture));
    if (!pinch)
        return QWidget::event(event);
    const QPointF at = mapFromGlobal(pinch->centerPoint());
    if (pinch->changeFlags() & QPinchGesture::ScaleFactorChanged)
        zoomAbout(at, camera().zoom + std::log2(std::max(0.01, pinch->scaleFactor())));
    if (pinch->changeFlags() & QPinchGesture::RotationAngleChanged) {
        // Read again, as the zoom above may have changed the camera within the same event.
        const auto c = camera();
        // Adds only the turn since the last event: going from 25 to 30 degrees adds 5.
        placeCamera(worldCentre(c.zoom), c.zoom, c.rotation + pinch->rotationAngle() - pinch->lastRotationAngle());
    }
    event->accept(pinch);
    return true;
}

} // namespace dv
