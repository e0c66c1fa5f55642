#pragma once

#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

namespace dv {

// A binder drawn in a colour: a rounded box with a ruled white label at the top and a
// ring with a hole near the bottom. The fixed design is 200 x 200 with a label 150 high.
QImage drawnBinderImage(const QColor &color, QSize size, bool fixed = false, qreal pixelRatio = 1);

// The drawn binder as a widget of the given size (or any size: the picture follows it).
class DrawnBinder : public QWidget {
    Q_OBJECT
public:
    DrawnBinder(QColor color, QWidget *parent = nullptr, bool fixed = false);

    QColor color() const { return m_color; }
    void setColor(QColor color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
    bool m_fixed = false;
};

} // namespace dv
