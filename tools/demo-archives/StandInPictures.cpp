/*
 * Paints small pictures in memory with QPainter, one function per picture, each on a fresh ARGB32
 * image of fixed size. The functions share no state, so they can be called in any order; the three
 * that write words take their font from wordFont. Coordinates are literal pixels of that one
 * image, so a new size means moving the shapes too. Where there is a night flag it changes colours
 * and opacity only, so the day and night pictures line up exactly.
 */
#include "StandInPictures.h"

#include <QtGui/QFont>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace dv {

QImage standInBrick(bool night)
{
    QImage image(120, 120, QImage::Format_ARGB32);
    image.fill(night ? QColor(0x3A, 0x2E, 0x2A) : QColor(0xC9, 0x8B, 0x6B));
    QPainter p(&image);
    p.setPen(QPen(night ? QColor(0x22, 0x1A, 0x18) : QColor(0xE8, 0xD6, 0xC8), 3));
    // Courses are 30 high and bricks 60 wide. Odd courses start their joints at 30 instead of 0,
    // which gives x = 0, 60, 120 and then 30, 90. Four courses fill the 120 pixels, so the bond
    // carries on when the image is tiled. Lines at both 0 and 120 let each edge bear its part of
    // the joint.
    for (int y = 0; y <= 120; y += 30) {
        p.drawLine(0, y, 120, y);
        for (int x = (y / 30) % 2 ? 30 : 0; x <= 120; x += 60)
            p.drawLine(x, y, x, y + 30);
    }
    return image;
}

QImage standInDots(bool night)
{
    // White on transparent ground, for wallpapers that take the chosen colour.
    QImage image(100, 100, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(night ? QColor(255, 255, 255, 120) : QColor(255, 255, 255, 230));
    p.drawEllipse(QPointF(25, 25), 12, 12);
    p.drawEllipse(QPointF(75, 75), 12, 12);
    // A thin white veil over the whole tile, dots included, so the ground ends at alpha 60 rather
    // than 0. The dots gain a little as well: at night 120 becomes about 152, by day 230 becomes
    // about 236.
    p.setBrush(QColor(255, 255, 255, 60));
    p.drawRect(0, 0, 100, 100);
    return image;
}

QImage standInChatWall(bool night)
{
    // Faint doodles on a plain ground, repeated behind a thread and tinted there.
    QImage image(160, 160, QImage::Format_ARGB32);
    image.fill(night ? QColor(0x1B, 0x1F, 0x24) : QColor(0xF4, 0xF1, 0xEA));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(night ? QColor(255, 255, 255, 34) : QColor(0x5D, 0x40, 0x37, 40), 2));
    p.setBrush(Qt::NoBrush);
    // Each doodle stays clear of the edges, so none is cut where the tile repeats.
    p.drawEllipse(QPointF(30, 30), 14, 14);
    p.drawRoundedRect(QRectF(95, 20, 40, 28), 6, 6);
    p.drawLine(QPointF(20, 110), QPointF(60, 90));
    p.drawLine(QPointF(60, 90), QPointF(70, 130));
    p.drawEllipse(QPointF(120, 115), 8, 8);
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock, so this is
    // the upper half of the ellipse.
    p.drawArc(QRectF(85, 70, 40, 30), 0, 180 * 16);
    return image;
}

namespace {

QFont wordFont(int pixelSize)
{
    QFont font(QStringLiteral("Vazirmatn"));
    // A size in pixels, not points, keeps words in proportion to their boxes whatever the image's
    // resolution.
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Bold);
    return font;
}

} // namespace

QImage standInLogo()
{
    QImage image(160, 160, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x15, 0x65, 0xC0));
    p.drawRoundedRect(QRectF(4, 4, 152, 152), 34, 34);
    // A wardrobe of two doors.
    p.setPen(QPen(Qt::white, 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(50, 22, 60, 72), 6, 6);
    p.drawLine(QPointF(80, 22), QPointF(80, 94));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(73, 60), 4, 4);
    p.drawEllipse(QPointF(87, 60), 4, 4);
    // Text is drawn with the pen, which the door knobs had switched off.
    p.setPen(Qt::white);
    p.setFont(wordFont(28));
    p.drawText(QRectF(4, 100, 152, 48), Qt::AlignCenter, QStringLiteral("دراونل"));
    return image;
}

QImage standInRibbon(const QColor &color, bool night)
{
    QImage image(150, 40, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // darker(170) divides the brightness by 1.7, and the border is taken from the result, so it
    // follows the night colour. A brightness of 255 gives about 150 for the fill and 107 for the
    // border.
    const QColor fill = night ? color.darker(170) : color;
    p.setPen(QPen(fill.darker(140), 2));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(2, 2, 146, 36), 8, 8);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, night ? 40 : 90));
    p.drawRoundedRect(QRectF(10, 4.5, 130, 3), 1.5, 1.5);
    return image;
}

QImage standInPhoneBook(bool night)
{
    QImage image(60, 200, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor spine = night ? QColor(0x00, 0x69, 0x5C) : QColor(0x00, 0x89, 0x7B);
    p.setPen(QPen(spine.darker(140), 2));
    p.setBrush(spine);
    p.drawRoundedRect(QRectF(2, 2, 56, 196), 8, 8);
    // A receiver in a white disc near the top.
    p.setPen(Qt::NoPen);
    p.setBrush(night ? QColor(0xE0, 0xE0, 0xE0) : Qt::white);
    p.drawEllipse(QPointF(30, 30), 20, 20);
    // The handle bends round the lower left; the ear and mouth pieces end it.
    p.save();
    // With the origin at the disc's centre, the receiver is drawn level and then turned 45 degrees
    // clockwise. The arc from 200 to 340 degrees is the bottom of a circle, which the turn moves
    // to the lower left.
    p.translate(30, 30);
    p.rotate(45);
    p.setPen(QPen(spine, 5, Qt::SolidLine, Qt::RoundCap));
    p.drawArc(QRectF(-10, -12, 20, 20), 200 * 16, 140 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(spine);
    p.drawRoundedRect(QRectF(-14, -5, 8, 9), 2.5, 2.5);
    p.drawRoundedRect(QRectF(6, -5, 8, 9), 2.5, 2.5);
    p.restore();
    // The title along the spine, read from the foot up.
    p.save();
    // The origin must be back at the corner here, hence the restore above. After the quarter turn
    // the box's 136 width runs up the image, from y = 192 to y = 56, just below the disc, which
    // ends at 50.
    p.translate(30, 124);
    p.rotate(-90);
    p.setPen(night ? QColor(0xE0, 0xE0, 0xE0) : Qt::white);
    p.setFont(wordFont(20));
    p.drawText(QRectF(-68, -18, 136, 36), Qt::AlignCenter, QStringLiteral("دفترچه تلفن"));
    p.restore();
    return image;
}

QImage standInEmptyOf(const QString &name, bool night)
{
    QImage image(200, 200, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor line = night ? QColor(0xB0, 0xBE, 0xC5) : QColor(0x60, 0x7D, 0x8B);
    const QColor inside = night ? QColor(0x37, 0x47, 0x4F) : QColor(0xEC, 0xEF, 0xF1);
    p.setPen(QPen(line, 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(inside);
    QString word;
    // Each sign stays above y = 146, where the word's box begins. A name not listed here gets the
    // magnifying glass and the last word.
    if (name == QStringLiteral("bin_empty")) {
        p.drawPolygon(QPolygonF({{68, 50}, {132, 50}, {124, 130}, {76, 130}}));
        p.drawLine(QPointF(58, 40), QPointF(142, 40));
        p.drawLine(QPointF(90, 30), QPointF(110, 30));
        word = QStringLiteral("سطل خالی است");
    } else if (name == QStringLiteral("draft_empty")) {
        p.drawRoundedRect(QRectF(56, 28, 72, 100), 8, 8);
        p.setPen(QPen(line, 10, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(104, 112), QPointF(148, 52));
        word = QStringLiteral("پیش‌نویسی نیست");
    } else if (name == QStringLiteral("dravonel_empty")) {
        p.drawRoundedRect(QRectF(76, 24, 48, 108), 8, 8);
        p.drawRoundedRect(QRectF(84, 36, 32, 24), 4, 4);
        word = QStringLiteral("فایلی نیست");
    } else if (name == QStringLiteral("pin_empty")) {
        p.drawEllipse(QPointF(100, 58), 26, 26);
        p.drawLine(QPointF(100, 84), QPointF(100, 132));
        word = QStringLiteral("سنجاقی نیست");
    } else {
        // The searches: a magnifying glass.
        p.drawEllipse(QPointF(92, 72), 34, 34);
        // The thicker handle starts just outside the ring, and its round cap overlaps the ring so
        // that no gap shows.
        p.setPen(QPen(line, 12, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(118, 98), QPointF(142, 124));
        word = name == QStringLiteral("empty_search") ? QStringLiteral("چیزی پیدا نشد") : QStringLiteral("نتیجه‌ای نیست");
    }
    p.setPen(line);
    p.setFont(wordFont(24));
    p.drawText(QRectF(0, 146, 200, 44), Qt::AlignCenter, word);
    return image;
}

} // namespace dv
