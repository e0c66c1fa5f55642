#pragma once

#include <QtCore/QPointer>
#include <QtGui/QImage>
#include <QtGui/QTransform>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

namespace dv {

// A network picture that can be pinched (or wheeled) between 1 and 4 times its size
// and panned; a double tap zooms to three times about the tapped point and the
// next one returns. It tells its owner after every pointer going down or up
// whether fewer than two are down, so that a surrounding pager may scroll.
class ZoomableImage : public QWidget {
    Q_OBJECT
public:
    static constexpr double kMinScale = 1;
    static constexpr double kMaxScale = 4;
    static constexpr double kDoubleTapScale = 3;

    struct Options {
        QString address;
    };

    explicit ZoomableImage(Options options, QWidget *parent = nullptr);
    void setConfiguration(Options options);

    const QTransform &transformation() const { return m_matrix; }
    double scale() const { return m_matrix.m11(); }
    bool isZoomed() const { return m_zoomed; }
    // Whether the picture is at its own size (a pager around it may page only then).
    bool atBaseScale() const { return scale() <= kMinScale; }
    int pointersDown() const { return m_pointers; }
    QImage image() const { return m_image; }
    void setImage(const QImage &image);
    // Rounds the picture's box (the viewer rounds it once it has grown).
    void setCornerRadius(double radius);
    double cornerRadius() const { return m_radius; }

    // What a double tap at a point does.
    void doubleTapAt(const QPointF &position);
    // What a pinch (or the wheel) does: scales about the focal point within 1..4.
    void zoomBy(double factor, const QPointF &focalPoint);
    // What dragging does: moves the picture, never leaving the box uncovered.
    void panBy(const QPointF &delta);

    QSize sizeHint() const override { return QSize(300, 300); }

Q_SIGNALS:
    // After every pointer going down or up: whether fewer than two are down now.
    void pinchChanged(bool fewerThanTwoPointers);
    // Whenever the picture leaves its own size or comes back to it.
    void baseScaleChanged(bool atBaseScale);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void load();
    void pointerDown();
    void pointerUp();
    void clampTranslation();
    void reportScale(bool wasAtBase);

    Options m_options;
    QImage m_image;
    QTransform m_matrix;
    int m_pointers = 0;
    bool m_zoomed = false;
    std::optional<QPointF> m_doubleTapPosition;
    std::optional<QPointF> m_dragFrom;
    double m_pinchStartScale = 1;
    double m_radius = 0;
};

} // namespace dv
