#include "StandInPictures.h"

#include <QtGui/QPainter>

namespace dv {

QImage standInBrick(bool night)
{
    QImage image(120, 120, QImage::Format_ARGB32);
    image.fill(night ? QColor(0x3A, 0x2E, 0x2A) : QColor(0xC9, 0x8B, 0x6B));
    QPainter p(&image);
    p.setPen(QPen(night ? QColor(0x22, 0x1A, 0x18) : QColor(0xE8, 0xD6, 0xC8), 3));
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
    p.drawEllipse(QPointF(30, 30), 14, 14);
    p.drawRoundedRect(QRectF(95, 20, 40, 28), 6, 6);
    p.drawLine(QPointF(20, 110), QPointF(60, 90));
    p.drawLine(QPointF(60, 90), QPointF(70, 130));
    p.drawEllipse(QPointF(120, 115), 8, 8);
    p.drawArc(QRectF(85, 70, 40, 30), 0, 180 * 16);
    return image;
}

QImage standInLogo()
{
    QImage image(140, 140, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0x0D, 0x47, 0xA1));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(10, 10, 120, 120), 30, 30);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(45, 35, 50, 70));
    return image;
}

QImage standInEmpty(bool night)
{
    QImage image(160, 160, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor line = night ? QColor(0xB0, 0xBE, 0xC5) : QColor(0x78, 0x90, 0x9C);
    const QColor inside = night ? QColor(0x37, 0x47, 0x4F) : QColor(0xEC, 0xEF, 0xF1);
    p.setPen(QPen(line, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The box's open top, its front and its two flaps folded outwards.
    p.setBrush(inside);
    p.drawPolygon(QPolygonF({{30, 70}, {80, 55}, {130, 70}, {80, 85}}));
    p.drawPolygon(QPolygonF({{30, 70}, {80, 85}, {80, 135}, {30, 118}}));
    p.drawPolygon(QPolygonF({{130, 70}, {80, 85}, {80, 135}, {130, 118}}));
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(30, 70), QPointF(14, 88));
    p.drawLine(QPointF(130, 70), QPointF(146, 88));
    // Three short strokes above: nothing inside.
    p.drawLine(QPointF(80, 22), QPointF(80, 38));
    p.drawLine(QPointF(52, 30), QPointF(60, 43));
    p.drawLine(QPointF(108, 30), QPointF(100, 43));
    return image;
}

} // namespace dv
