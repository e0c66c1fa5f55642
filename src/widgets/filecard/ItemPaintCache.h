#pragma once

#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QImage>

#include <functional>

class QPainter;
class QRectF;

namespace dv {

class AppIcon;

// What the items of the file lists draw again and again, prepared once for every list
// of the process: the laid-out texts (shaping Persian text was most of a card's cost, and
// the words, codes and prices recur on every frame) and small pictures such as icons and
// badges. Both stores are bounded; only the interface thread draws through them.
class ItemPaintCache {
public:
    static constexpr int kMaxTexts = 4000;
    static constexpr int kMaxStampKiB = 8 * 1024;

    // Draws text in the box as one line cut with an ellipsis, or in up to `lines` lines
    // where that many fit, aligned as asked (left and right as on the page, not mirrored).
    static void drawText(QPainter &painter, const QRectF &box, const QString &text, double size, const QColor &color,
                         bool bold, Qt::Alignment alignment, int lines);
    // The width of text on one line.
    static double textWidth(const QString &text, double size, bool bold);

    // An icon glyph centred in rect.
    static void drawIcon(QPainter &painter, const AppIcon &icon, const QRectF &rect, double size, const QColor &color);
    // A picture of the box's size, drawn once by paint (in a box at 0, 0) and kept under key.
    static void drawStamp(QPainter &painter, const QRectF &box, const QString &key,
                          const std::function<void(QPainter &, const QRectF &)> &paint);

    static int textCount();
    static qint64 stampBytes();
    static void clear();
};

} // namespace dv
