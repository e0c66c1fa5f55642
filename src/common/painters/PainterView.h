#pragma once

#include <QtGui/QPainter>
#include <QtWidgets/QWidget>

#include <functional>

namespace dv {

// A widget that draws with one of the canvas painters; setPainter() repaints
// only when the painter's own rule says so. Painters may draw beyond their box
// (rings around a button): the overflow margin gives them room on every side
// while the painter still sees the box's own size.
template<class Painter>
class PainterView : public QWidget {
public:
    explicit PainterView(Painter painter, QWidget *parent = nullptr) : QWidget(parent), m_painter(std::move(painter))
    {
        setAttribute(Qt::WA_TranslucentBackground);
    }
    const Painter &painter() const { return m_painter; }
    void setOverflow(int margin)
    {
        m_overflow = margin;
        update();
    }
    int overflow() const { return m_overflow; }
    // The box the painter draws in, inside the overflow margin.
    QSize paintSize() const { return size() - QSize(2 * m_overflow, 2 * m_overflow); }
    void setPainter(Painter painter)
    {
        const bool repaint = painter.shouldRepaint(m_painter);
        m_painter = std::move(painter);
        if (repaint)
            update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter canvas(this);
        canvas.translate(m_overflow, m_overflow);
        m_painter.paint(canvas, QSizeF(paintSize()));
    }

private:
    Painter m_painter;
    int m_overflow = 0;
};

} // namespace dv
