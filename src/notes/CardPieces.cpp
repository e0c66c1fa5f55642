#include "notes/CardPieces.h"

#include "common/controls/Surface.h"
#include "common/desktop/AppGlobals.h"
#include "common/text/AppFont.h"
#include "common/text/NumberTexts.h"
#include "notes/NoteColors.h"
#include "notes/NotesTexts.h"

#include <QtCore/QFileInfo>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>

#include <stdexcept>

namespace dv {

namespace {

constexpr double kPillPadding = 8;
constexpr double kPillIcon = 18;
constexpr double kPillTextSize = 15;

} // namespace

CardColors CardColors::of(const std::optional<QString> &stored)
{
    const QString text = migrateNoteColor(stored);
    return {noteColorForTheme(text), noteColorForOtherTheme(text)};
}

double pillWidth(const QString &text, const AppIcon &icon)
{
    const double textWidth = text.isEmpty() ? 0 : QFontMetricsF(appFont(kPillTextSize)).horizontalAdvance(text);
    const double iconWidth = icon.isNull() ? 0 : kPillIcon + (text.isEmpty() ? 0 : 4);
    return std::max(kPillHeight, 2 * kPillPadding + iconWidth + textWidth);
}

void paintPill(QPainter &painter, const QRectF &box, const QString &text, const CardColors &colors, const AppIcon &icon)
{
    const double width = pillWidth(text, icon);
    const QRectF pill(box.left(), box.top(), width, kPillHeight);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colors.foreground);
    painter.drawRoundedRect(pill, 5, 5);
    // Left to right whatever the page's direction: a date reads so.
    double x = pill.left() + kPillPadding;
    if (!icon.isNull()) {
        icon.paint(painter, QRectF(x, pill.center().y() - kPillIcon / 2, kPillIcon, kPillIcon), kPillIcon,
                   colors.background);
        x += kPillIcon + 4;
    }
    if (!text.isEmpty()) {
        painter.setFont(appFont(kPillTextSize));
        painter.setPen(colors.background);
        painter.setLayoutDirection(Qt::LeftToRight);
        painter.drawText(QRectF(x, pill.top(), pill.right() - x, pill.height()),
                         Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter, text);
    }
    painter.restore();
}

QString cardDateText(std::optional<qint64> millis)
{
    try {
        return formatJalaliDate(millis, true);
    } catch (const std::out_of_range &) {
        return QString();  // a moment no calendar holds
    }
}

void paintCardSurface(QPainter &painter, const QRectF &rect, const QColor &fill)
{
    paintSurface(painter, rect, CornerRadii::all(5), fill, 2);
}

std::optional<QString> deleteAnimationFile()
{
    const QString folder = AppGlobals::assetsDirectory();
    if (folder.isEmpty())
        return std::nullopt;
    const QString path = folder + notes_texts::kDeleteAnimation.toString();
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    return path;
}

} // namespace dv
