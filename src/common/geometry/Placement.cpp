/*
 * Turns positions counted from the start side into rectangles on the screen, mirrored for
 * right-to-left. place() mirrors within the stored area, while the strip methods use only the
 * direction and the rectangle passed in. A row is split by taking a strip at one end and calling
 * the matching without method for the rest.
 */
#include "Placement.h"

#include <QtWidgets/QWidget>

#include <cmath>

namespace dv {

Placement::Placement(const QWidget *widget) : Placement(widget->layoutDirection(), QRectF(widget->rect())) {}

Placement::Placement(Qt::LayoutDirection direction, const QRectF &area) : m_direction(direction), m_area(area) {}

QRectF Placement::place(const QRectF &fromStart) const
{
    if (!isRightToLeft())
        return fromStart;
    QRectF shown = fromStart;
    // In an area from 0 to 100, a box from 10 to 30 moves to 0 + 100 − 30 = 70 and ends at 90.
    shown.moveLeft(m_area.left() + m_area.right() - fromStart.right());
    return shown;
}

QRect Placement::place(const QRect &fromStart) const
{
    if (!isRightToLeft())
        return fromStart;
    // Whole pixels: a box at x from the start of an area W wide lies at W − x − w.
    const int edges = int(std::lround(m_area.left() * 2 + m_area.width()));
    QRect shown = fromStart;
    shown.moveLeft(edges - fromStart.x() - fromStart.width());
    return shown;
}

QRectF Placement::atStart(const QRectF &within, double width) const
{
    const double left = isRightToLeft() ? within.right() - width : within.left();
    return QRectF(left, within.top(), width, within.height());
}

QRectF Placement::atEnd(const QRectF &within, double width) const
{
    const double left = isRightToLeft() ? within.left() : within.right() - width;
    return QRectF(left, within.top(), width, within.height());
}

QRect Placement::atStart(const QRect &within, int width) const
{
    // QRect::right() is one less than x + width, so the edge is summed here; using it would shift
    // the strip by a pixel.
    const int left = isRightToLeft() ? within.x() + within.width() - width : within.x();
    return QRect(left, within.y(), width, within.height());
}

QRect Placement::atEnd(const QRect &within, int width) const
{
    const int left = isRightToLeft() ? within.x() : within.x() + within.width() - width;
    return QRect(left, within.y(), width, within.height());
}

QRectF Placement::withoutStart(const QRectF &within, double width) const
{
    return isRightToLeft() ? within.adjusted(0, 0, -width, 0) : within.adjusted(width, 0, 0, 0);
}

QRectF Placement::withoutEnd(const QRectF &within, double width) const
{
    // Taking 29 off a row from 0 to 100 leaves 29 to 100 right-to-left, and 0 to 71 otherwise.
    return isRightToLeft() ? within.adjusted(width, 0, 0, 0) : within.adjusted(0, 0, -width, 0);
}

Qt::Alignment Placement::textAlignment(Qt::Alignment fromStart) const
{
    // An absolute alignment already names real sides and must not be mirrored.
    if (fromStart & Qt::AlignAbsolute)
        return fromStart;
    const Qt::Alignment vertical = fromStart & ~Qt::AlignHorizontal_Mask;
    Qt::Alignment horizontal = fromStart & Qt::AlignHorizontal_Mask;
    if (horizontal & Qt::AlignLeading)
        horizontal = isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft;
    else if (horizontal & Qt::AlignTrailing)
        horizontal = isRightToLeft() ? Qt::AlignLeft : Qt::AlignRight;
    // The absolute flag stops Qt from swapping left and right a second time when it draws
    // right-to-left text.
    return vertical | horizontal | Qt::AlignAbsolute;
}

} // namespace dv
