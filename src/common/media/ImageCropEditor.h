#pragma once

#include "common/media/ImageEdit.h"

#include <QtGui/QImage>
#include <QtGui/QTransform>
#include <QtWidgets/QWidget>

#include <optional>

namespace dv {

// The editing area of the image editor: the picture fitted inside with a square
// crop frame over it that can be moved and resized by its corners, quarter turns
// and a left-to-right mirror. It is given the picture decoded and upright; the
// export starts from the picked bytes, which the state holder keeps.
class ImageCropEditor : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPadding = 20;
    static constexpr int kCornerLength = 30;
    static constexpr int kCornerWidth = 5;
    static constexpr double kLineWidth = 0.6;
    static constexpr int kTouchTolerance = 20;
    static constexpr double kMaxZoom = 8;

    explicit ImageCropEditor(QImage upright, QWidget *parent = nullptr);

    bool hasPicture() const { return !m_picture.isNull(); }
    QSize pictureSize() const { return m_picture.size(); }
    ImageEditDescription editDescription() const;

    // A quarter turn: +90 clockwise, −90 back.
    void rotate(int degrees);
    // Mirrors left to right as the picture is shown now.
    void flip();
    // The crop frame back to the whole picture, no mirror, no turn.
    void reset();
    // Sets the crop frame in the upright picture's pixels (kept inside the picture).
    void setCropRect(const QRectF &rect);
    QRectF cropRect() const { return m_crop; }

    // The wheel zooms the picture and its frame about the pointer, up to 8 times;
    // dragging beside the frame then moves the picture.
    void zoomBy(double factor, const QPointF &focalPoint);
    double zoom() const { return m_view.m11(); }

    // Where the picture and the crop frame are drawn, in the widget.
    QRectF shownPictureRect() const;
    QRectF shownCropRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    enum class Drag { none, move, corner, pan };
    // Builds the mirrored and turned copy that is drawn; only the picture, turn and mirror change it.
    void turnShownPicture();
    void relayout();
    QTransform pictureToView() const;
    void keepPictureInView();

    QImage m_picture; // upright
    QImage m_shown;   // mirrored and turned as shown
    QRectF m_crop;
    bool m_mirrored = false;
    int m_rotation = 0;
    QTransform m_toView;
    QTransform m_view; // the zoom and pan over the fitted picture

    Drag m_drag = Drag::none;
    QPointF m_anchor; // the fixed corner while resizing, in the widget
    QPointF m_last;
};

} // namespace dv
