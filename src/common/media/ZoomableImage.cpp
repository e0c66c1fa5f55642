/*
 * Shows a loaded picture through a matrix made of one uniform scale and a translation. Touch,
 * mouse and wheel events are reduced to zoomBy, panBy and doubleTapAt, which change m_matrix and
 * repaint; paintEvent applies it on top of the fitted picture. Alongside, pointerDown and
 * pointerUp keep a count shared by touch and mouse, and the two signals tell the owner about that
 * count and about leaving or regaining the base scale.
 */
#include "ZoomableImage.h"

#include "common/media/AppImage.h"
#include "common/media/NetworkImageLoader.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QTouchEvent>
#include <QtGui/QWheelEvent>

#include <algorithm>
#include <cmath>

namespace dv {

ZoomableImage::ZoomableImage(Options options, QWidget *parent) : QWidget(parent), m_options(std::move(options))
{
    // Without this attribute Qt does not deliver touch events to the widget, and event would see
    // no pinch.
    setAttribute(Qt::WA_AcceptTouchEvents);
    load();
}

void ZoomableImage::setConfiguration(Options options)
{
    // Compared before the move below overwrites the old options. An unchanged address keeps the
    // loaded picture.
    const bool newAddress = options.address != m_options.address;
    m_options = std::move(options);
    if (newAddress)
        load();
}

void ZoomableImage::load()
{
    // The previous picture goes at once, so it never stands under a new address while that one
    // loads.
    m_image = QImage();
    update();
    if (m_options.address.isEmpty())
        return;
    const QString address = m_options.address;
    // Whole: the viewer zooms into it.
    NetworkImageLoader::instance().load(QUrl(address), ImageSize::whole(), this, [this, address](const QImage &image) {
        // An answer can arrive after the address has changed again; such a late picture is
        // dropped.
        if (address == m_options.address)
            setImage(image);
    });
}

void ZoomableImage::setImage(const QImage &image)
{
    m_image = image;
    update();
}

void ZoomableImage::setCornerRadius(double radius)
{
    m_radius = radius;
    update();
}

// The caller reads wasAtBase before it touches the matrix. Only crossing the base scale is
// signalled: 1 to 2 emits, 2 to 3 does not.
void ZoomableImage::reportScale(bool wasAtBase)
{
    if (atBaseScale() != wasAtBase)
        Q_EMIT baseScaleChanged(atBaseScale());
}

// A tap at (100, 50) gives the offset (−200, −100), and 3 · 100 − 200 = 100 keeps it in place. The
// factor −2 is 1 − kDoubleTapScale, so both must change together. A tap inside the widget already
// yields an offset within the range of clampTranslation. m_zoomed is toggled by double taps alone;
// pinch and wheel leave it as it is.
void ZoomableImage::doubleTapAt(const QPointF &position)
{
    const bool wasAtBase = atBaseScale();
    m_doubleTapPosition = position;
    if (m_zoomed) {
        m_matrix = QTransform();
    } else {
        // Three times about the tapped point: p → 3p − 2·tap keeps the tap in place.
        m_matrix = QTransform(kDoubleTapScale, 0, 0, kDoubleTapScale, -2 * position.x(), -2 * position.y());
    }
    m_zoomed = !m_zoomed;
    update();
    reportScale(wasAtBase);
}

void ZoomableImage::zoomBy(double factor, const QPointF &focalPoint)
{
    const double current = scale();
    const double next = std::clamp(current * factor, kMinScale, kMaxScale);
    if (next == current)
        return;
    const bool wasAtBase = atBaseScale();
    // The factor really applied after clamping: at scale 3 a request of 1.5 ends at 4, so k is
    // 4/3. Using the raw factor would pass the limit.
    const double k = next / current;
    // Scale about the focal point in the widget's coordinates.
    const QTransform about = QTransform::fromTranslate(-focalPoint.x(), -focalPoint.y()) * QTransform::fromScale(k, k)
                             * QTransform::fromTranslate(focalPoint.x(), focalPoint.y());
    // Qt applies the left matrix first, so the picture takes its present place before it is scaled
    // about the focal point.
    m_matrix = m_matrix * about;
    clampTranslation();
    update();
    reportScale(wasAtBase);
}

void ZoomableImage::panBy(const QPointF &delta)
{
    m_matrix = m_matrix * QTransform::fromTranslate(delta.x(), delta.y());
    clampTranslation();
    update();
}

void ZoomableImage::clampTranslation()
{
    // The scaled box keeps covering the widget: dx in [w·(1 − s), 0].
    const double s = scale();
    // In a 300 wide widget at scale 2, dx may run from −300 to 0. At scale 1 both bounds are 0, so
    // panning has no effect. std::clamp needs its bounds in order, hence a scale of at least 1.
    const double dx = std::clamp(m_matrix.dx(), width() * (1 - s), 0.0);
    const double dy = std::clamp(m_matrix.dy(), height() * (1 - s), 0.0);
    m_matrix = QTransform(s, 0, 0, s, dx, dy);
}

void ZoomableImage::pointerDown()
{
    ++m_pointers;
    Q_EMIT pinchChanged(m_pointers < 2);
}

void ZoomableImage::pointerUp()
{
    --m_pointers;
    Q_EMIT pinchChanged(m_pointers < 2);
}

bool ZoomableImage::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel: {
        auto *touch = static_cast<QTouchEvent *>(event);
        for (const auto &point : touch->points()) {
            if (point.state() == QEventPoint::Pressed)
                pointerDown();
            else if (point.state() == QEventPoint::Released || event->type() == QEvent::TouchCancel)
                pointerUp();
        }
        if (touch->points().size() >= 2) {
            // Pinch: the distance between the first two points against where they began.
            const auto &a = touch->points().at(0);
            const auto &b = touch->points().at(1);
            const double then = QLineF(a.pressPosition(), b.pressPosition()).length();
            const double now = QLineF(a.position(), b.position()).length();
            // The scale at the moment the second finger lands is the base of the whole pinch. From
            // 1.5, fingers spread from 100 to 200 ask for 3; dividing by the present scale turns
            // that into the relative factor zoomBy expects.
            if (touch->points().at(1).state() == QEventPoint::Pressed)
                m_pinchStartScale = scale();
            if (then > 0)
                zoomBy(m_pinchStartScale * now / then / scale(), (a.position() + b.position()) / 2);
        } else if (touch->points().size() == 1 && touch->points().at(0).state() == QEventPoint::Updated) {
            const auto &a = touch->points().at(0);
            panBy(a.position() - a.lastPosition());
        }
        // Qt sends the later updates of a touch only to a widget that accepted its beginning.
        event->accept();
        return true;
    }
    default:
        return QWidget::event(event);
    }
}

void ZoomableImage::mousePressEvent(QMouseEvent *event)
{
    // Mouse events synthesized from touch are passed on, or one finger would be counted twice.
    if (event->source() != Qt::MouseEventNotSynthesized)
        return QWidget::mousePressEvent(event);
    pointerDown();
    m_dragFrom = event->position();
}

void ZoomableImage::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragFrom)
        return QWidget::mouseMoveEvent(event);
    panBy(event->position() - *m_dragFrom);
    m_dragFrom = event->position();
}

void ZoomableImage::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->source() != Qt::MouseEventNotSynthesized || !m_dragFrom)
        return QWidget::mouseReleaseEvent(event);
    // A set m_dragFrom marks an open press. Clearing it here keeps pointerUp from running for a
    // release that had no counted press.
    m_dragFrom.reset();
    pointerUp();
}

void ZoomableImage::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second press of a double click counts as a pointer going down as well.
    if (event->source() == Qt::MouseEventNotSynthesized) {
        // Qt sends the double click in place of the second press, so the release that follows
        // needs a count and a drag start to undo.
        pointerDown();
        m_dragFrom = event->position();
    }
    doubleTapAt(event->position());
}

void ZoomableImage::wheelEvent(QWheelEvent *event)
{
    // One usual wheel notch is 120 units; two notches zoom by 1.1² = 1.21. A purely horizontal
    // turn gives 0 and does not zoom.
    const double steps = event->angleDelta().y() / 120.0;
    if (steps != 0)
        zoomBy(std::pow(1.1, steps), event->position());
    event->accept();
}

void ZoomableImage::paintEvent(QPaintEvent *)
{
    if (m_image.isNull())
        return;
    QPainter painter(this);
    if (m_radius > 0) {
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath box;
        box.addRoundedRect(QRectF(rect()), m_radius, m_radius);
        painter.setClipPath(box);
    } else {
        painter.setClipRect(rect());
    }
    // Set after the clip, which therefore stays fixed to the widget; the other way round the
    // rounded corners would grow and move with the picture.
    painter.setTransform(m_matrix);
    // Low filter quality, as for every large zoomed picture.
    paintImageFitted(painter, m_image, QRectF(rect()), ImageFit::contain, false);
}

} // namespace dv
