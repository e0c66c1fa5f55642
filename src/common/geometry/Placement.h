#pragma once

#include <QtCore/QRect>
#include <QtCore/QRectF>

class QWidget;

namespace dv {

// Hand-placed geometry and painting in reading order. A widget that places its
// children or paints by hand describes boxes from the start edge (the right in a
// right-to-left page) and lets this turn them into its own coordinates; no widget
// tests layoutDirection() itself.
//
// What Qt already mirrors, so that nothing is mirrored twice:
//  - layouts (QBoxLayout, QGridLayout) place their items from the start edge;
//  - a QPainter on a widget takes the widget's direction and reads Qt::AlignLeft
//    and Qt::AlignRight in drawText() as start and end: use textAlignment(), which
//    gives the visual edge with Qt::AlignAbsolute, whatever device is painted on;
//  - QPainter never mirrors coordinates, paths, pictures or icon glyphs.
class Placement {
public:
    // The widget's own direction, over its rectangle.
    explicit Placement(const QWidget *widget);
    Placement(Qt::LayoutDirection direction, const QRectF &area);

    bool isRightToLeft() const { return m_direction == Qt::RightToLeft; }
    Qt::LayoutDirection direction() const { return m_direction; }
    // +1 when reading runs left to right, −1 when it runs right to left: the sign of
    // "forward" (toward the end) on the x axis.
    int forward() const { return isRightToLeft() ? -1 : 1; }

    // A box given from the start edge of the area (x measured from the start),
    // in widget coordinates: mirrored in the area's width when right to left.
    QRectF place(const QRectF &fromStart) const;
    QRect place(const QRect &fromStart) const;
    // A box of the given width at the start (or end) edge of `within`, as high as it.
    QRectF atStart(const QRectF &within, double width) const;
    QRectF atEnd(const QRectF &within, double width) const;
    QRect atStart(const QRect &within, int width) const;
    QRect atEnd(const QRect &within, int width) const;
    // `within` less a band of the given width at its start (or end) edge.
    QRectF withoutStart(const QRectF &within, double width) const;
    QRectF withoutEnd(const QRectF &within, double width) const;
    // The visual index of the column that is `fromStart`-th of `count` from the start.
    int column(int fromStart, int count) const { return isRightToLeft() ? count - 1 - fromStart : fromStart; }

    // The alignment for drawText() that puts text at the start (Qt::AlignLeading,
    // also spelled Qt::AlignLeft) or end (Qt::AlignTrailing, Qt::AlignRight) of its
    // box; vertical flags pass through.
    Qt::Alignment textAlignment(Qt::Alignment fromStart) const;

private:
    Qt::LayoutDirection m_direction;
    QRectF m_area;
};

} // namespace dv
