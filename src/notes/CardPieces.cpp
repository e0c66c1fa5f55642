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
#include <QtGui/QImage>
#include <QtGui/QPixmap>

#include <cmath>
#include <map>
#include <optional>
#include <stdexcept>

namespace dv {

namespace {

constexpr double kPillPadding = 8;
constexpr double kPillIcon = 18;
constexpr double kPillTextSize = 15;
constexpr double kCardRadius = 5;
constexpr double kCardElevation = 2;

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
    // The shadow's strokes cost about a millisecond a card, too much for a page of them:
    // the surface is drawn once per colour into a small picture and stretched from its
    // nine pieces. Along a straight edge the shadow does not change, so the pieces meet
    // exactly; the corners keep their own size.
    constexpr int kOut = 4;   // the shadow's reach outside the shape, the offset included
    constexpr int kIn = 8;    // the corner's radius and the shadow's reach inside
    constexpr int kCorner = kOut + kIn;
    constexpr int kMiddle = 2;
    if (rect.width() < 2 * kIn + kMiddle || rect.height() < 2 * kIn + kMiddle) {
        paintSurface(painter, rect, CornerRadii::all(kCardRadius), fill, kCardElevation);
        return;
    }
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    struct Picture {
        QPixmap pixmap;
        // The middle square's one colour, when it has one: a card's face is mostly the
        // middle, and a plain fill of it costs a fraction of stretching the picture.
        std::optional<QColor> middle;
    };
    static std::map<std::pair<QRgb, int>, Picture> pictures;
    const auto key = std::make_pair(fill.rgba(), int(std::lround(ratio * 100)));
    auto found = pictures.find(key);
    if (found == pictures.end()) {
        if (pictures.size() > 64)
            pictures.clear();
        const int side = 2 * kCorner + kMiddle;
        QImage image(QSize(side, side) * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        QPainter draw(&image);
        paintSurface(draw, QRectF(kOut, kOut, side - 2 * kOut, side - 2 * kOut), CornerRadii::all(kCardRadius), fill,
                     kCardElevation);
        draw.end();
        // The middle and a pixel round it, which a smooth stretch blends in.
        const QRect middle = QRect(QPoint(kCorner - 1, kCorner - 1) * ratio, QSize(kMiddle + 2, kMiddle + 2) * ratio)
                                 .intersected(image.rect());
        std::optional<QColor> plain = image.pixelColor(middle.topLeft());
        for (int y = middle.top(); y <= middle.bottom() && plain; ++y)
            for (int x = middle.left(); x <= middle.right() && plain; ++x)
                if (image.pixel(x, y) != image.pixel(middle.topLeft()))
                    plain.reset();
        found = pictures.emplace(key, Picture{QPixmap::fromImage(std::move(image)), plain}).first;
    }
    const QPixmap &picture = found->second.pixmap;
    const QRectF outer = rect.adjusted(-kOut, -kOut, kOut, kOut);
    const double xs[] = {outer.left(), outer.left() + kCorner, outer.right() - kCorner, outer.right()};
    const double ys[] = {outer.top(), outer.top() + kCorner, outer.bottom() - kCorner, outer.bottom()};
    const double from[] = {0, double(kCorner), double(kCorner + kMiddle), double(2 * kCorner + kMiddle)};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            if (row == 1 && column == 1 && found->second.middle)
                painter.fillRect(QRectF(xs[1], ys[1], xs[2] - xs[1], ys[2] - ys[1]), *found->second.middle);
            else
                painter.drawPixmap(QRectF(xs[column], ys[row], xs[column + 1] - xs[column], ys[row + 1] - ys[row]), picture,
                               QRectF(from[column] * ratio, from[row] * ratio, (from[column + 1] - from[column]) * ratio,
                                      (from[row + 1] - from[row]) * ratio));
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
