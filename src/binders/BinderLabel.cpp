#include "binders/BinderLabel.h"

#include "binders/BinderTexts.h"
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
    if (withCount && entity.color >= 1)
        texts.count = QString::number(entity.count);
    return texts;
}

QStringList elidedLines(const QString &text, const QFont &font, double width, int maxLines)
{
    QStringList lines;
    if (text.isEmpty() || width <= 0 || maxLines <= 0)
        return lines;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setTextDirection(Qt::RightToLeft);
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
        if (lines.size() == maxLines - 1 && start + length < text.size()) {
            // The last line takes the rest of the text and ends in an ellipsis.
            const QFontMetricsF metrics(font);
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
    QStringList lines;
    QFont font;
    QColor color;
    double gap = 0;
    bool flexible = false;

    double height() const
    {
        if (flexible)
            return 0;
        if (lines.isEmpty())
            return gap;
        return QFontMetricsF(font).lineSpacing() * lines.size();
    }
};

} // namespace

void paintBinderLabel(QPainter &painter, const QRectF &slot, const BinderLabelTexts &texts, const BinderLabelStyle &style)
{
    const QRectF column(slot.left() + style.inset, slot.top() + style.topGap, slot.width() - 2 * style.inset,
                        slot.height() - style.topGap - style.bottomGap);
    if (column.width() <= 0 || column.height() <= 0)
        return;
    const QFont font = appFont(style.size);
    auto text = [&](const QString &value, int maxLines, QColor color) {
        return Piece{elidedLines(value, font, column.width(), maxLines), font, color};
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
        pieces.push_back(Piece{.flexible = true});
        pieces.push_back(text(texts.name, 6, style.text));
    }
    pieces.push_back(Piece{.flexible = true});
    // The count keeps its line even when empty, as an empty text does.
    Piece count = text(texts.count, 2, style.count);
    if (count.lines.isEmpty())
        count.gap = QFontMetricsF(font).lineSpacing();
    pieces.push_back(count);

    double fixed = 0;
    int flexible = 0;
    for (const Piece &piece : pieces) {
        fixed += piece.height();
        flexible += piece.flexible ? 1 : 0;
    }
    const double spare = std::max(0.0, column.height() - fixed) / std::max(1, flexible);
    painter.save();
    painter.setClipRect(column);
    painter.setFont(font);
    double y = column.top();
    for (const Piece &piece : pieces) {
        if (piece.flexible) {
            y += spare;
            continue;
        }
        const double line = QFontMetricsF(piece.font).lineSpacing();
        painter.setPen(piece.color);
        for (const QString &value : piece.lines) {
            painter.drawText(QRectF(column.left(), y, column.width(), line), Qt::AlignCenter | Qt::TextSingleLine, value);
            y += line;
        }
        if (piece.lines.isEmpty())
            y += piece.gap;
    }
    painter.restore();
}

bool binderDrawnLook()
{
    const auto settings = AppGlobals::appSettings();
    return settings && settings->largeFileItems;
}

QPixmap binderStandInPicture(qint64 code, bool broken, QSize size, qreal pixelRatio)
{
    if (size.isEmpty())
        return {};
    const bool real = code >= 1 && code <= 48;
    QColor color = real ? swatchForColorCode(int((code - 1) % 20 + 1)) : QColor(0x78, 0x90, 0x9C);
    if (broken || (code == 0))
        color = QColor(0x9E, 0x9E, 0x9E);
    QImage image = drawnBinderImage(color, size, false, pixelRatio);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const double w = size.width();
    const double h = size.height();
    const QRectF label(4, 4, w - 8, std::min(0.75 * w, h - 8));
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
    painter.end();
    return QPixmap::fromImage(image);
}

} // namespace dv
