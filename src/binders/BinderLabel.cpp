#include "binders/BinderLabel.h"

#include "services/wardrobes/BinderTexts.h"
#include "binders/DrawnBinder.h"
#include "common/desktop/AppGlobals.h"
#include "common/icons/AppIcon.h"
#include "common/text/AppFont.h"
#include "common/theme/ColorCodes.h"
#include "services/wardrobes/BinderViewModel.h"
#include "store/entities/Settings.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QTextLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace dv {

// The texts are copied whether or not they will show; binderLabelLayout later picks the name or
// the trade, type and summary by hasName and hasFilters.
BinderLabelTexts binderLabelTexts(const BinderViewModel &binder, const QString &summary, bool withCount)
{
    const Dravonel &entity = binder.binder();
    BinderLabelTexts texts;
    texts.hasName = binderHasCustomName(entity);
    texts.name = entity.name.value_or(QString());
    texts.trade = binder.tradeTypeText();
    texts.type = binder.propertyTypeText();
    texts.hasFilters = binderHasFilters(entity);
    texts.summary = summary;
    // Codes below 1 keep an empty count even when withCount is set, and the layout then reserves a
    // blank line for it.
    if (withCount && entity.color >= 1)
        texts.count = QString::number(entity.count);
    return texts;
}

QStringList elidedLines(const QString &text, const QFont &font, double width, int maxLines)
{
    QStringList lines;
    if (text.isEmpty() || width <= 0 || maxLines <= 0)
        return lines;
    // QTextLayout finds the breaks one line at a time, so the loop can stop at maxLines without
    // laying out the rest.
    QTextLayout layout(text, font);
    QTextOption option;
    option.setTextDirection(Qt::RightToLeft);
    // Breaks fall between words where possible and inside a word only when it is wider than the
    // column, so a long unbroken name still wraps.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    while (lines.size() < maxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        const int start = line.textStart();
        const int length = line.textLength();
        // With maxLines 2 and a text of 30 characters, a second line covering 12 to 23 ends at 24,
        // short of 30, so it is replaced by everything from 12 on, cut to the width. If it reached
        // 30 it would be kept as it is.
        if (lines.size() == maxLines - 1 && start + length < text.size()) {
            // The last line takes the rest of the text and ends in an ellipsis.
            const QFontMetricsF metrics(font);
            // simplified() turns line breaks in the remaining text into spaces, so that it is
            // measured and cut as a single line.
            lines << metrics.elidedText(text.mid(start).simplified(), Qt::ElideRight, width);
            break;
        }
        lines << text.mid(start, length).trimmed();
    }
    layout.endLayout();
    return lines;
}

namespace {

// One piece of the label column: lines of text, a fixed gap or a flexible one.
struct Piece {
    QString text; // what the lines were cut from
    QStringList lines;
    QColor color;
    double gap = 0;
    bool flexible = false;
    // Exempts the piece from the shortening, the gap trimming and the leaving out that the other
    // pieces undergo.
    bool isCount = false;

    // Flexible pieces count as zero here because their share is known only once the fixed heights
    // are summed. A text piece with no lines falls back to its gap, 0 by default, so an empty
    // trade or type takes no room.
    double height(double lineSpacing) const
    {
        if (flexible)
            return 0;
        if (lines.isEmpty())
            return gap;
        return lineSpacing * lines.size();
    }
};

double heightOf(const std::vector<Piece> &pieces, double lineSpacing)
{
    double sum = 0;
    for (const Piece &piece : pieces)
        sum += piece.height(lineSpacing);
    return sum;
}

} // namespace

std::vector<BinderLabelLine> binderLabelLayout(const QRectF &slot, const BinderLabelTexts &texts,
                                               const BinderLabelStyle &style)
{
    // The insets and gaps are taken off first, so all later positions and widths refer to this
    // column and not to the slot. Gaps larger than the slot make it negative, which the next check
    // turns into an empty result.
    const QRectF column(slot.left() + style.inset, slot.top() + style.topGap, slot.width() - 2 * style.inset,
                        slot.height() - style.topGap - style.bottomGap);
    if (column.width() <= 0 || column.height() <= 0)
        return {};
    const QFont font = appFont(style.size);
    const double line = QFontMetricsF(font).lineSpacing();
    auto text = [&](const QString &value, int maxLines, QColor color) {
        return Piece{value, elidedLines(value, font, column.width(), maxLines), color};
    };
    std::vector<Piece> pieces;
    if (!texts.hasName) {
        pieces.push_back(text(texts.trade, 2, style.text));
        if (!texts.hasFilters)
            pieces.push_back(Piece{.gap = style.noFiltersGap});
        pieces.push_back(text(texts.type, 2, style.text));
        if (texts.hasFilters)
            pieces.push_back(text(texts.summary, 2, style.text));
    } else {
        // Together with the flexible piece pushed after both branches, this one centres the name:
        // 40 spare pixels become 20 above it and 20 below.
        pieces.push_back(Piece{.flexible = true});
        pieces.push_back(text(texts.name, 6, style.text));
    }
    pieces.push_back(Piece{.flexible = true});
    // The count keeps its line even when empty, as an empty text does.
    Piece count = text(texts.count, 2, style.count);
    count.isCount = true;
    if (count.lines.isEmpty())
        count.gap = line;
    pieces.push_back(count);

    // A slot too low for every line (a long name or criteria, the large look) keeps the count
    // in sight: the longest text gives up a line first, ending in an ellipsis, then the gap.
    while (heightOf(pieces, line) > column.height()) {
        // Each pass takes one line from one text, and on a tie the lower piece gives way. With
        // lines of 16 in a column of 60, two lines of trade, a gap of 10, two of type and one of
        // count need 90; the type drops to one line (74), then the trade (58), and the loop ends.
        // It also ends when no text has more than one line.
        Piece *longest = nullptr;
        for (Piece &piece : pieces) {
            if (!piece.isCount && piece.lines.size() > 1 && (!longest || piece.lines.size() >= longest->lines.size()))
                longest = &piece;
        }
        if (!longest)
            break;
        // The lines are cut again from the full text, not from the earlier lines, so the ellipsis
        // lands at the new last line.
        longest->lines = elidedLines(longest->text, font, column.width(), int(longest->lines.size()) - 1);
    }
    for (Piece &piece : pieces) {
        // The overflow is measured anew for each piece, so a gap already reduced is taken into
        // account. A gap of 10 with 4 pixels too many becomes 6, and it never goes below 0.
        const double over = heightOf(pieces, line) - column.height();
        if (over > 0 && piece.lines.isEmpty() && !piece.isCount && !piece.flexible)
            piece.gap = std::max(0.0, piece.gap - over);
    }

    int flexible = 0;
    for (const Piece &piece : pieces)
        flexible += piece.flexible ? 1 : 0;
    // What is left over is split evenly among the flexible pieces; when the column is overfull
    // this is 0, not negative.
    const double spare = std::max(0.0, column.height() - heightOf(pieces, line)) / std::max(1, flexible);
    // count is a copy of the piece in the list, but neither loop above changes that piece, so its
    // height still holds here.
    const double countTop = column.bottom() - count.height(line);
    std::vector<BinderLabelLine> lines;
    double y = column.top();
    for (const Piece &piece : pieces) {
        if (piece.flexible) {
            y += spare;
            continue;
        }
        for (const QString &value : piece.lines) {
            // What still does not fit above the count is left out rather than drawn over it.
            if (!piece.isCount && y + line > countTop + 0.5)
                break;
            lines.push_back({value, QRectF(column.left(), piece.isCount ? std::min(y, countTop) : y, column.width(), line),
                             piece.color, piece.isCount});
            y += line;
        }
        if (piece.lines.isEmpty())
            y += piece.gap;
    }
    return lines;
}

void paintBinderLabel(QPainter &painter, const QRectF &slot, const BinderLabelTexts &texts, const BinderLabelStyle &style)
{
    const std::vector<BinderLabelLine> lines = binderLabelLayout(slot, texts, style);
    if (lines.empty())
        return;
    painter.save();
    // Must be the same size the layout measured with, or the cut lines would no longer match their
    // rectangles.
    painter.setFont(appFont(style.size));
    for (const BinderLabelLine &line : lines) {
        painter.setPen(line.color);
        painter.drawText(line.rect, Qt::AlignCenter | Qt::TextSingleLine, line.text);
    }
    painter.restore();
}

bool binderDrawnLook()
{
    // The setting is read at each call, so a change shows at the next painting; without settings
    // the answer is false.
    const auto settings = AppGlobals::appSettings();
    return settings && settings->largeFileItems;
}

QPixmap binderStandInPicture(qint64 code, bool broken, QSize size, qreal pixelRatio)
{
    if (size.isEmpty())
        return {};
    const bool real = code >= 1 && code <= 48;
    // Colours repeat after 20 codes: 20 gives swatch 20, 21 gives swatch 1 again and 48 gives
    // swatch 8. Codes outside 1 to 48 get a blue-grey.
    QColor color = real ? swatchForColorCode(int((code - 1) % 20 + 1)) : QColor(0x78, 0x90, 0x9C);
    if (broken || (code == 0))
        color = QColor(0x9E, 0x9E, 0x9E);
    QImage image = drawnBinderImage(color, size, false, pixelRatio);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const double w = size.width();
    const double h = size.height();
    // The label area is three quarters of the width high, but stays within a 4 pixel margin on a
    // low picture: 100 by 150 gives 92 by 75, and 100 by 60 gives 92 by 52.
    const QRectF label(4, 4, w - 8, std::min(0.75 * w, h - 8));
    // The two icon codes are tested before broken, so a broken binder with such a code turns grey
    // but shows its icon, not the crack.
    if (code == -3000)
        AppIcon::mdi(u"plusCircle"_s).paint(painter, label, w * 0.45, QColor(0x15, 0x65, 0xC0));
    else if (code == -2000)
        AppIcon::mdi(u"contacts"_s).paint(painter, label, w * 0.45, QColor(0x37, 0x47, 0x4F));
    else if (broken) {
        // A crack down the label.
        QPainterPath crack;
        crack.moveTo(w * 0.55, label.top());
        crack.lineTo(w * 0.40, label.top() + label.height() * 0.35);
        crack.lineTo(w * 0.60, label.top() + label.height() * 0.55);
        crack.lineTo(w * 0.45, label.bottom());
        painter.setPen(QPen(QColor(0x42, 0x42, 0x42), 2));
        painter.drawPath(crack);
    }
    // Painting has to finish before the image is converted, since the painter is still active on
    // it until then.
    painter.end();
    return QPixmap::fromImage(image);
}

} // namespace dv
