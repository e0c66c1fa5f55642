/*
 * Keeps a small preview in step with a controller that holds the camera. moveTo() stores the
 * camera and emits moved(); the box then copies point and zoom and repaints a grid, a marker and
 * the coordinates. The marker stays at the centre, so a move shows in the grid and the numbers.
 */
#include "MapPreviewBox.h"

#include "common/icons/AppIcon.h"
#include "common/theme/AppPalette.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <cmath>

namespace dv {

void MapController::moveTo(double lat, double lng, double zoom)
{
    m_camera = {lat, lng, zoom};
    // Camera and flag are set before the signal, so slots read the new values. It is emitted even
    // when the camera is unchanged.
    m_moved = true;
    Q_EMIT moved();
}

MapPreviewBox::MapPreviewBox(double lat, double lng, MapType type, MapController *controller, QWidget *parent)
    : QWidget(parent), m_point(lat, lng), m_type(type), m_controller(controller)
{
    setAttribute(Qt::WA_TranslucentBackground);
    // The preview is not a map to browse: it only follows its controller.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    if (m_controller) {
        connect(m_controller, &MapController::moved, this, &MapPreviewBox::follow);
        // A move made before the box existed sent its signal unheard, so it is caught up here.
        // With no move yet, the box keeps its own point, not the controller's initial 0, 0.
        if (m_controller->hasMoved())
            follow();
    }
}

void MapPreviewBox::follow()
{
    const auto &camera = m_controller->camera();
    m_point = QPointF(camera.lat, camera.lng);
    m_zoom = camera.zoom;
    update();
}

void MapPreviewBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath frame;
    frame.addRoundedRect(box, 12, 12);
    painter.setClipPath(frame);
    const bool dark = isDarkMode();
    painter.fillRect(box, dark ? QColor(0x26, 0x32, 0x38) : QColor(0xE8, 0xEE, 0xE4));
    // The streets of the grid shift with the point, so a move shows.
    painter.setPen(QPen(dark ? QColor(0x37, 0x47, 0x4F) : QColor(0xFF, 0xFF, 0xFF), 6));
    const double step = 60;
    // Longitude 51.4 gives 51400 and a remainder of 40, so the vertical lines start at -40, then
    // 20 and 80. Going east shifts them left; going north shifts the horizontal ones down.
    const double dx = std::fmod(m_point.y() * 1000, step);
    const double dy = std::fmod(m_point.x() * 1000, step);
    for (double x = -dx; x < width(); x += step)
        painter.drawLine(QPointF(x, 0), QPointF(x, height()));
    for (double y = dy; y < height(); y += step)
        painter.drawLine(QPointF(0, y), QPointF(width(), y));
    // The border is centred on the clip's own edge, so its outer half would be cut off with the
    // clip still on.
    painter.setClipping(false);
    painter.setPen(QPen(AppPalette::fieldBackground(), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(frame);

    // The square ends at the middle of the box, so the icon's bottom centre marks the point.
    const QRectF marker(width() / 2.0 - 24, height() / 2.0 - 48, 48, 48);
    AppIcon::mdi(QStringLiteral("mapMarker")).paint(painter, marker, 48, QColor(0xE5, 0x39, 0x35));
    painter.setPen(AppPalette::text());
    QFont font = painter.font();
    font.setPixelSize(12);
    painter.setFont(font);
    const QString where = QStringLiteral("%1, %2").arg(m_point.x(), 0, 'f', 5).arg(m_point.y(), 0, 'f', 5);
    // Coordinates read left to right in any page.
    painter.setLayoutDirection(Qt::LeftToRight);
    painter.drawText(QRectF(0, height() - 26, width(), 20), Qt::AlignCenter, where);
}

} // namespace dv
