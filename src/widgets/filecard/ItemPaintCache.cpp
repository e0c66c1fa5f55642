/*
 * Draws text and small pictures from two process-wide bounded stores, so that layout and painting
 * happen once and later frames just place the result. Text goes through a font table, then a store
 * of laid-out lines, each entry holding its own shortened or wrapped forms; icons go through the
 * same picture store as every other stamp. Keys carry whatever changes the stored result, such as
 * size, weight, direction, colour or device ratio. References handed out by the stores last only
 * until a later insertion or clear, so each is used up within the call that fetched it. Nothing
 * here takes a lock.
 */
#include "ItemPaintCache.h"

#include "common/icons/AppIcon.h"
#include "common/text/AppFont.h"

#include <QtCore/QCache>
#include <QtCore/QHash>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QStaticText>
#include <QtGui/QTextOption>

#include <cmath>
#include <memory>

using namespace Qt::StringLiterals;

namespace dv {

namespace {

// The line spacing is measured once with the font, because drawText needs it whenever a text is
// too wide for its box.
struct ItemFont {
    QFont font;
    double lineSpacing = 0;
};

// Sizes are told apart to a hundredth and the lowest bit holds the weight: 13.5 gives 2700 when
// regular and 2701 when bold. Entries are never dropped, so the table grows with the number of
// distinct sizes. The reference points into the hash and may dangle once another size is inserted.
const ItemFont &itemFont(double size, bool bold)
{
    static QHash<qint64, ItemFont> fonts;
    const qint64 key = qint64(std::lround(size * 100)) * 2 + (bold ? 1 : 0);
    auto found = fonts.find(key);
    if (found == fonts.end()) {
        ItemFont entry;
        entry.font = appFont(size, bold);
        entry.lineSpacing = QFontMetricsF(entry.font).lineSpacing();
        found = fonts.insert(key, entry);
    }
    return *found;
}

// One text in one font: its layout on a line, and the shorter or wrapped forms that
// narrower boxes asked for.
struct PreparedText {
    QStaticText line;
    QSizeF size;
    QHash<qint64, QStaticText> fitted;
};

// Entries are inserted at the default cost of 1, so the limit is a plain count of texts.
QCache<QString, PreparedText> &texts()
{
    static QCache<QString, PreparedText> cache(ItemPaintCache::kMaxTexts);
    return cache;
}

// Costs here are in KiB, as passed by drawStamp, so the limit is memory and not a number of
// pictures.
QCache<QString, QImage> &stamps()
{
    static QCache<QString, QImage> cache(ItemPaintCache::kMaxStampKiB);
    return cache;
}

// A length in a cache key, to a hundredth of a pixel: formatting a double on every text
// and picture of every frame cost more than drawing some of them.
QString keyLength(double length)
{
    return QString::number(qint64(std::lround(length * 100)));
}

// Lays the text out at once, not at the first draw. Plain text is forced because QStaticText would
// otherwise guess, and could read a name holding tags as markup. Without a positive wrapWidth the
// text stays on one line and alignment is ignored, as the caller places the line itself.
QStaticText laidOut(const QString &text, const QFont &font, Qt::LayoutDirection direction, double wrapWidth = -1,
                    Qt::Alignment alignment = {})
{
    QStaticText laid(text);
    laid.setTextFormat(Qt::PlainText);
    QTextOption option;
    option.setTextDirection(direction);
    option.setWrapMode(wrapWidth > 0 ? QTextOption::WordWrap : QTextOption::NoWrap);
    if (wrapWidth > 0) {
        option.setAlignment(alignment);
        laid.setTextWidth(wrapWidth);
    }
    laid.setTextOption(option);
    laid.prepare(QTransform(), font);
    return laid;
}

// Finds the one-line layout or makes it. The key is the text, a separator character, the size in
// hundredths, then weight and direction: "abc" at 13.5, bold and right to left, ends in "1350br".
// The cache owns the entry and may delete it on a later insertion, so callers must not keep the
// reference.
PreparedText &prepared(const QString &text, const ItemFont &font, double size, bool bold, Qt::LayoutDirection direction)
{
    const QString key = text + u'\x1f' + keyLength(size) + (bold ? u'b' : u'n')
                        + (direction == Qt::RightToLeft ? u'r' : u'l');
    if (PreparedText *found = texts().object(key))
        return *found;
    auto *entry = new PreparedText;
    entry->line = laidOut(text, font.font, direction);
    entry->size = entry->line.size();
    texts().insert(key, entry);
    return *entry;
}

} // namespace

// Starts from the one-line layout and looks for a fitted form only when that is more than half a
// pixel too wide. The font and pen set here stay on the painter afterwards.
void ItemPaintCache::drawText(QPainter &painter, const QRectF &box, const QString &text, double size,
                              const QColor &color, bool bold, Qt::Alignment alignment, int lines)
{
    if (text.isEmpty())
        return;
    const ItemFont &font = itemFont(size, bold);
    const Qt::LayoutDirection direction = painter.layoutDirection();
    PreparedText &entry = prepared(text, font, size, bold, direction);
    const QStaticText *shown = &entry.line;
    QSizeF extent = entry.size;
    bool wrapped = false;
    if (extent.width() > box.width() + 0.5) {
        // Two lines only where two lines fit; else one line cut with an ellipsis.
        wrapped = lines > 1 && font.lineSpacing * lines <= box.height() + 1;
        const Qt::Alignment horizontal = alignment & Qt::AlignHorizontal_Mask;
        // Packs three things into one number: the width in eighths of a pixel above the low six
        // bits, 32 for wrapping, and the horizontal flags, which stay below 32. A box 100 wide,
        // wrapped and centred, gives 800 * 64 + 32 + 4 = 51236.
        const qint64 fitKey = qint64(std::lround(box.width() * 8)) * 64 + (wrapped ? 32 : 0) + qint64(horizontal);
        auto found = entry.fitted.find(fitKey);
        if (found == entry.fitted.end()) {
            // A box of another width now and then; the few kept per text stay few.
            if (entry.fitted.size() > 8)
                entry.fitted.clear();
            // AlignAbsolute keeps left as left in a right-to-left text, where Qt would otherwise
            // mirror it. The elided form needs no alignment, since it is placed by its own width
            // below.
            QStaticText fitted = wrapped
                ? laidOut(text, font.font, direction, box.width(), horizontal | Qt::AlignAbsolute)
                : laidOut(QFontMetricsF(font.font).elidedText(text, Qt::ElideRight, box.width()), font.font,
                          direction);
            found = entry.fitted.insert(fitKey, fitted);
        }
        shown = &*found;
        extent = shown->size();
        // A wrapped layout aligns its lines inside the full box width, so it starts at the box's
        // left edge and must not be shifted again.
        if (wrapped)
            extent.setWidth(box.width());
    }
    double x = box.left();
    if (!wrapped) {
        if (alignment & Qt::AlignRight)
            x = box.right() - extent.width();
        else if (alignment & Qt::AlignHCenter)
            x = box.center().x() - extent.width() / 2;
    }
    double y = box.center().y() - extent.height() / 2;
    if (alignment & Qt::AlignTop)
        y = box.top();
    else if (alignment & Qt::AlignBottom)
        y = box.bottom() - extent.height();
    painter.setFont(font.font);
    painter.setPen(color);
    const QRectF placed(x, y, extent.width(), extent.height());
    // Clipping costs a little on every text; most lie inside their box anyway.
    const bool clip = !box.adjusted(-0.5, -0.5, 0.5, 0.5).contains(placed);
    if (clip) {
        painter.save();
        painter.setClipRect(box, Qt::IntersectClip);
    }
    painter.drawStaticText(placed.topLeft(), *shown);
    if (clip)
        painter.restore();
}

// Measures through the same store that drawText uses, so a width asked for first saves the layout
// later when the painter runs right to left. A left-to-right painter gets an entry of its own.
double ItemPaintCache::textWidth(const QString &text, double size, bool bold)
{
    if (text.isEmpty())
        return 0;
    return prepared(text, itemFont(size, bold), size, bold, Qt::RightToLeft).size.width();
}

void ItemPaintCache::drawIcon(QPainter &painter, const AppIcon &icon, const QRectF &rect, double size,
                              const QColor &color)
{
    if (icon.isNull())
        return;
    const QRectF box(rect.center().x() - size / 2, rect.center().y() - size / 2, size, size);
    // The size is left out because drawStamp adds the box's dimensions, and the box is exactly
    // size by size.
    const QString key = u"icon:"_s + QString::number(int(icon.font())) + u':' + QString::number(icon.codePoint())
                        + u':' + QString::number(color.rgba(), 16);
    drawStamp(painter, box, key, [&](QPainter &p, const QRectF &r) { icon.paint(p, r, size, color); });
}

// A hit skips paint altogether, so key must name everything paint's result depends on apart from
// the box size and device ratio, which are added here.
void ItemPaintCache::drawStamp(QPainter &painter, const QRectF &box, const QString &key,
                               const std::function<void(QPainter &, const QRectF &)> &paint)
{
    if (box.isEmpty())
        return;
    // Placed on whole pixels rounded the same way above and below zero, so that an item
    // looks the same wherever a scroll has moved it, also partly above the view's top.
    const QPointF at(std::floor(box.left() + 0.5), std::floor(box.top() + 0.5));
    const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QString fullKey = key + u'@' + keyLength(box.width()) + u'x' + keyLength(box.height()) + u'*'
                            + keyLength(ratio);
    QImage *image = stamps().object(fullKey);
    if (!image) {
        // Rounded up so that a fractional edge is not lost: 24.2 wide at a ratio of 1.5 is 36.3,
        // so 37 pixels.
        const QSize pixels(int(std::ceil(box.width() * ratio)), int(std::ceil(box.height() * ratio)));
        auto made = std::make_unique<QImage>(pixels, QImage::Format_ARGB32_Premultiplied);
        made->setDevicePixelRatio(ratio);
        made->fill(Qt::transparent);
        {
            // The scope ends this painter before the image is drawn from or handed to the store.
            QPainter stamp(made.get());
            stamp.setRenderHint(QPainter::Antialiasing);
            stamp.setLayoutDirection(painter.layoutDirection());
            paint(stamp, QRectF(QPointF(0, 0), box.size()));
        }
        const int kib = int(std::max<qsizetype>(1, made->sizeInBytes() / 1024));
        // QCache deletes at once an object that costs more than its whole limit, which would leave
        // the pointer below dangling. Such a picture is drawn directly and painted anew each time.
        if (kib > stamps().maxCost()) {
            painter.drawImage(at, *made);
            return;
        }
        image = made.release();
        stamps().insert(fullKey, image, kib);
    }
    painter.drawImage(at, *image);
}

int ItemPaintCache::textCount()
{
    return int(texts().size());
}

qint64 ItemPaintCache::stampBytes()
{
    return qint64(stamps().totalCost()) * 1024;
}

// Empties both stores but leaves the font table as it is.
void ItemPaintCache::clear()
{
    texts().clear();
    stamps().clear();
}

} // namespace dv
