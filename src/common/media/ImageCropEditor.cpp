/*
 * Shows an upright picture with a crop frame over it and turns mouse and wheel input into an edit
 * description. The crop is held in picture pixels, so resizing, zooming and turning leave it
 * alone; m_toView maps it to the widget, and the inverse maps a dragged frame back. m_toView is
 * the fit from pictureToView followed by the zoom and pan in m_view, and relayout rebuilds it. A
 * new turn or mirror must also renew m_shown through turnShownPicture.
 */
#include "ImageCropEditor.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QWheelEvent>

#include <algorithm>
#include <cmath>

namespace dv {

namespace {
// The remainder keeps the sign of its left operand, hence the added full turn: -90 stays -90, then
// becomes 270.
int normalisedDegrees(int degrees)
{
    return ((degrees % 360) + 360) % 360;
}
constexpr double kMinimumSide = 40;
} // namespace

ImageCropEditor::ImageCropEditor(QImage upright, QWidget *parent) : QWidget(parent), m_picture(std::move(upright))
{
    setMouseTracking(true);
    m_crop = QRectF(QPointF(0, 0), QSizeF(m_picture.size()));
    turnShownPicture();
    relayout();
}

ImageEditDescription ImageCropEditor::editDescription() const
{
    ImageEditDescription edit;
    edit.cropRect = m_crop;
    // An untouched frame equals the whole picture, and applyImageEdit then skips the cut.
    edit.needCrop = m_crop != QRectF(QPointF(0, 0), QSizeF(m_picture.size()));
    edit.mirrored = m_mirrored;
    edit.rotateDegrees = m_rotation;
    return edit;
}

void ImageCropEditor::rotate(int degrees)
{
    m_rotation = normalisedDegrees(m_rotation + degrees);
    // Zoom and pan start afresh, because the fitted picture takes another place once turned.
    m_view = QTransform();
    turnShownPicture();
    relayout();
}

void ImageCropEditor::flip()
{
    // The export mirrors before it turns; mirroring what is shown now is the
    // mirror of the picture with the turn going the other way.
    m_mirrored = !m_mirrored;
    // A picture turned by 90 and not mirrored becomes mirrored and turned by 270; keeping 90 would
    // show it half a turn off.
    m_rotation = normalisedDegrees(-m_rotation);
    m_view = QTransform();
    turnShownPicture();
    relayout();
}

void ImageCropEditor::reset()
{
    m_mirrored = false;
    m_rotation = 0;
    m_crop = QRectF(QPointF(0, 0), QSizeF(m_picture.size()));
    m_view = QTransform();
    turnShownPicture();
    relayout();
}

void ImageCropEditor::zoomBy(double factor, const QPointF &focalPoint)
{
    const double current = zoom();
    const double next = std::clamp(current * factor, 1.0, kMaxZoom);
    if (next == current)
        return;
    // Taken from the clamped zoom: at 4, a factor of 3 stops at 8, so k is 2. The focal point
    // stays still unless keepPictureInView has to shift the picture.
    const double k = next / current;
    m_view = m_view * QTransform::fromTranslate(-focalPoint.x(), -focalPoint.y()) * QTransform::fromScale(k, k)
             * QTransform::fromTranslate(focalPoint.x(), focalPoint.y());
    keepPictureInView();
    relayout();
}

void ImageCropEditor::keepPictureInView()
{
    // The zoomed picture keeps covering the place it has at zoom 1.
    const QRectF fitted = pictureToView().mapRect(QRectF(QPointF(0, 0), QSizeF(m_picture.size())));
    const double s = zoom();
    double dx = m_view.dx();
    double dy = m_view.dy();
    // Under the zoom alone, the fitted rectangle's left edge goes to s·left + dx.
    dx = std::clamp(dx, fitted.right() - s * fitted.right(), fitted.left() - s * fitted.left());
    // With zoom 2 and a fitted span from 20 to 120, the offset may run from -120 to -20: at -20
    // the near edge lies at 20, at -120 the far edge lies at 120. At zoom 1 both limits are 0.
    dy = std::clamp(dy, fitted.bottom() - s * fitted.bottom(), fitted.top() - s * fitted.top());
    m_view = QTransform(s, 0, 0, s, dx, dy);
}

void ImageCropEditor::setCropRect(const QRectF &rect)
{
    m_crop = rect.intersected(QRectF(QPointF(0, 0), QSizeF(m_picture.size())));
    update();
}

// Turning about the origin can leave negative coordinates: 100 by 50 turned by 90 spans x from -50
// to 0, so the top left is shifted to the origin before scaling. In a 240 by 140 widget the padded
// area is 200 by 100, the scale is min(4, 1) = 1 and the picture starts at (95, 20).
QTransform ImageCropEditor::pictureToView() const
{
    if (m_picture.isNull())
        return {};
    QTransform turn;
    if (m_mirrored)
        turn = QTransform(-1, 0, 0, 1, m_picture.width(), 0);
    turn = turn * QTransform().rotate(m_rotation);
    const QRectF turned = turn.mapRect(QRectF(QPointF(0, 0), QSizeF(m_picture.size())));
    const QRectF area = QRectF(rect()).adjusted(kPadding, kPadding, -kPadding, -kPadding);
    // Without room inside the padding the unscaled turn is returned, which can still be inverted.
    if (area.width() <= 0 || area.height() <= 0 || turned.isEmpty())
        return turn;
    const double scale = std::min(area.width() / turned.width(), area.height() / turned.height());
    const QSizeF fitted = turned.size() * scale;
    const QPointF origin(area.center().x() - fitted.width() / 2, area.center().y() - fitted.height() / 2);
    return turn * QTransform::fromTranslate(-turned.left(), -turned.top()) * QTransform::fromScale(scale, scale)
           * QTransform::fromTranslate(origin.x(), origin.y());
}

void ImageCropEditor::turnShownPicture()
{
    ImageEditDescription whole;
    whole.mirrored = m_mirrored;
    whole.rotateDegrees = m_rotation;
    m_shown = m_picture.isNull() ? QImage() : applyImageEdit(m_picture, whole);
}

void ImageCropEditor::relayout()
{
    m_toView = pictureToView() * m_view;
    update();
}

QRectF ImageCropEditor::shownPictureRect() const
{
    return m_toView.mapRect(QRectF(QPointF(0, 0), QSizeF(m_picture.size())));
}

QRectF ImageCropEditor::shownCropRect() const
{
    return m_toView.mapRect(m_crop);
}

void ImageCropEditor::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void ImageCropEditor::paintEvent(QPaintEvent *)
{
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF picture = shownPictureRect();
    // m_shown already holds the mirror and turn, so the mapped rectangle is enough here and the
    // painter needs no transform.
    painter.drawImage(picture, m_shown);
    const QRectF frame = shownCropRect();
    // Dim what the crop leaves out.
    QPainterPath outside;
    outside.addRect(picture);
    QPainterPath inside;
    inside.addRect(frame);
    painter.fillPath(outside.subtracted(inside), QColor(0, 0, 0, 0x99));
    painter.setPen(QPen(Qt::white, kLineWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(frame);
    // Corner marks, drawn just outside the frame.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    const double w = kCornerWidth;
    const double l = kCornerLength;
    const QPointF corners[] = {frame.topLeft(), frame.topRight(), frame.bottomLeft(), frame.bottomRight()};
    for (const QPointF &c : corners) {
        const double sx = c.x() == frame.left() ? -1 : 1;
        const double sy = c.y() == frame.top() ? -1 : 1;
        // Each mark is two bars reaching back along the frame. For a right corner at 200 the
        // horizontal bar spans 175 to 205.
        const double x0 = sx < 0 ? c.x() - w : c.x() + w - l;
        const double y0 = sy < 0 ? c.y() - w : c.y() + w - l;
        painter.drawRect(QRectF(x0, sy < 0 ? c.y() - w : c.y(), l, w));
        painter.drawRect(QRectF(sx < 0 ? c.x() - w : c.x(), y0, w, l));
    }
}

void ImageCropEditor::mousePressEvent(QMouseEvent *event)
{
    if (m_picture.isNull() || event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    const QRectF frame = shownCropRect();
    const QPointF p = event->position();
    m_last = p;
    const QPointF corners[] = {frame.topLeft(), frame.topRight(), frame.bottomLeft(), frame.bottomRight()};
    const QPointF opposite[] = {frame.bottomRight(), frame.bottomLeft(), frame.topRight(), frame.topLeft()};
    // Corners go first, since the widened move area below covers them too; the opposite corner at
    // the same index stays fixed.
    for (int i = 0; i < 4; ++i) {
        if (QLineF(p, corners[i]).length() <= kTouchTolerance) {
            m_drag = Drag::corner;
            m_anchor = opposite[i];
            return;
        }
    }
    if (frame.adjusted(-kTouchTolerance, -kTouchTolerance, kTouchTolerance, kTouchTolerance).contains(p))
        m_drag = Drag::move;
    else
        m_drag = zoom() > 1 ? Drag::pan : Drag::none;
}

void ImageCropEditor::mouseMoveEvent(QMouseEvent *event)
{
    if (m_drag == Drag::none)
        return QWidget::mouseMoveEvent(event);
    const QRectF bounds = shownPictureRect();
    const QPointF p = event->position();
    if (m_drag == Drag::pan) {
        m_view = m_view * QTransform::fromTranslate(p.x() - m_last.x(), p.y() - m_last.y());
        m_last = p;
        keepPictureInView();
        relayout();
        return;
    }
    QRectF frame = shownCropRect();
    if (m_drag == Drag::move) {
        frame.translate(p - m_last);
        frame.moveLeft(std::clamp(frame.left(), bounds.left(), bounds.right() - frame.width()));
        frame.moveTop(std::clamp(frame.top(), bounds.top(), bounds.bottom() - frame.height()));
    } else {
        // A square from the fixed corner toward the pointer, inside the picture.
        const double dx = p.x() - m_anchor.x();
        const double dy = p.y() - m_anchor.y();
        const double roomX = dx < 0 ? m_anchor.x() - bounds.left() : bounds.right() - m_anchor.x();
        const double roomY = dy < 0 ? m_anchor.y() - bounds.top() : bounds.bottom() - m_anchor.y();
        const double side = std::clamp(std::max(std::abs(dx), std::abs(dy)), kMinimumSide, std::min(roomX, roomY));
        // Dragging left or up puts the far corner before the anchor: side 60 from (200, 200) gives
        // (140, 140), and normalized turns that into a positive size.
        const QPointF far(m_anchor.x() + (dx < 0 ? -side : side), m_anchor.y() + (dy < 0 ? -side : side));
        frame = QRectF(m_anchor, far).normalized();
    }
    m_last = p;
    // Quarter turns keep rectangles aligned to the axes, so the frame maps back to a rectangle;
    // the intersection trims rounding at the edges.
    m_crop = m_toView.inverted().mapRect(frame).intersected(QRectF(QPointF(0, 0), QSizeF(m_picture.size())));
    update();
}

void ImageCropEditor::wheelEvent(QWheelEvent *event)
{
    // One notch is usually 120 units: two up zoom by 1.21, one down by 1/1.1.
    const double steps = event->angleDelta().y() / 120.0;
    if (steps != 0 && hasPicture())
        zoomBy(std::pow(1.1, steps), event->position());
    event->accept();
}

void ImageCropEditor::mouseReleaseEvent(QMouseEvent *event)
{
    // Mouse tracking delivers moves without a button too; from here on they must not change the
    // frame.
    m_drag = Drag::none;
    QWidget::mouseReleaseEvent(event);
}

} // namespace dv
