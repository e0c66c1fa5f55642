#pragma once

#include <QtCore/QBuffer>
#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtGui/QImage>
#include <QtGui/QImageWriter>
#include <QtGui/QPainter>

namespace dv::test {

// Four quadrants: red top-left, green top-right, blue bottom-left, yellow bottom-right.
inline QImage quadrants(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, width / 2, height / 2, Qt::red);
    painter.fillRect(width / 2, 0, width - width / 2, height / 2, Qt::green);
    painter.fillRect(0, height / 2, width / 2, height - height / 2, Qt::blue);
    painter.fillRect(width / 2, height / 2, width - width / 2, height - height / 2, Qt::yellow);
    return image;
}

inline QByteArray encoded(const QImage &image, const char *format)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(95);
    writer.write(image);
    return buffer.data();
}

// A JPEG whose EXIF orientation says: turn a quarter clockwise to show it upright.
inline QByteArray jpegTurnedByExif(const QImage &stored)
{
    const QByteArray plain = encoded(stored, "jpeg");
    const unsigned char app1[] = {0xFF, 0xE1, 0x00, 34, 'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 0x2A, 0, 8, 0, 0, 0,
                                  1, 0, 0x12, 0x01, 3, 0, 1, 0, 0, 0, 6, 0, 0, 0, 0, 0, 0, 0};
    return plain.left(2) + QByteArray(reinterpret_cast<const char *>(app1), sizeof app1) + plain.mid(2);
}

// Which of the four pure colours a pixel is nearest to.
inline char colourOf(QRgb pixel)
{
    const int r = qRed(pixel), g = qGreen(pixel), b = qBlue(pixel);
    if (r > 200 && g > 200 && b < 80)
        return 'Y';
    if (r > 200 && g < 80 && b < 80)
        return 'R';
    if (g > 200 && r < 80 && b < 80)
        return 'G';
    if (b > 200 && r < 80 && g < 80)
        return 'B';
    return '?';
}

// The colours at the centres of the four quadrants, row by row.
inline QString quadrantColours(const QImage &image)
{
    const int w = image.width(), h = image.height();
    QString text;
    for (const QPoint p : {QPoint(w / 4, h / 4), QPoint(3 * w / 4, h / 4), QPoint(w / 4, 3 * h / 4),
                           QPoint(3 * w / 4, 3 * h / 4)})
        text.append(QLatin1Char(colourOf(image.pixel(p))));
    return text;
}

} // namespace dv::test
