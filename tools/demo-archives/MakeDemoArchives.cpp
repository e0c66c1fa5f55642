// Builds the two start-up archives the local agency server publishes: the structure
// archive (db_structure/database.json) and the asset archive (an inner archive of
// stand-in pictures and animations), each under the demo password of the server's
// set-up. Run by the build; the password is read from that file, never given on the
// command line, so that it shows in no process list or build log. The stand-ins' words are
// drawn in the font file given.
//
//     dv_make_demo_archives <database.json> <archive.env> <output folder> <font file>

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTextStream>
#include <QtGui/QFontDatabase>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include "StandInAnimations.h"
#include "StandInPictures.h"
#include "ZipWriter.h"

#include <cstdio>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

using Entries = dv::ZipEntries;

QByteArray readPassword(const QString &envPath)
{
    QFile file(envPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (trimmed.startsWith("ASSET_ARCHIVE_PASSWORD="))
            return trimmed.mid(int(qstrlen("ASSET_ARCHIVE_PASSWORD=")));
    }
    return {};
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return !bytes.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray webp(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "WEBP", 80);
    return bytes;
}

// A plain stand-in: a rounded tile in the colour, with a lighter band, dimmed at night.
// A wardrobe's door: the frame around its opening, which stays clear so that the
// binders inside show through.
QImage doorFrame(QSize size, QColor color)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath frame;
    frame.addRoundedRect(QRectF(1, 1, size.width() - 2, size.height() - 2), 8, 8);
    QPainterPath opening;
    opening.addRoundedRect(QRectF(size.width() * 0.12, size.height() * 0.04, size.width() * 0.76, size.height() * 0.89), 6, 6);
    p.fillPath(frame.subtracted(opening), color);
    p.setPen(QPen(color.darker(150), 2));
    p.drawPath(opening);
    return image;
}

QImage tile(QSize size, QColor color, bool night)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor fill = night ? color.darker(170) : color;
    p.setPen(QPen(fill.darker(140), 2));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(2, 2, size.width() - 4, size.height() - 4), 8, 8);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, night ? 40 : 90));
    p.drawRect(QRectF(8, size.height() * 0.35, size.width() - 16, size.height() * 0.12));
    return image;
}

QImage line(bool night)
{
    // Thin diagonal strokes, repeated over the splash.
    QImage image(40, 40, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(night ? QColor(255, 255, 255, 28) : QColor(0x0D, 0x47, 0xA1, 28), 2));
    p.drawLine(0, 40, 40, 0);
    return image;
}

Entries assetEntries()
{
    Entries folders{{u"image/"_s, {}}, {u"lottie/"_s, {}}};
    Entries files;
    const auto picture = [&](const QString &name, const QImage &day, const QImage &night) {
        files.emplace_back(u"image/"_s + name + u".webp"_s, webp(day));
        if (!night.isNull())
            files.emplace_back(u"image/"_s + name + u"_night.webp"_s, webp(night));
    };
    const auto both = [&](const QString &name, QSize size, QColor color) {
        picture(name, tile(size, color, false), tile(size, color, true));
    };
    for (const char *folder : {"general", "placeholder", "wallpaper", "shelves", "shelves_back", "shelf", "sign", "dravonel", "file", "label"})
        folders.emplace_back(u"image/"_s + QString::fromLatin1(folder) + u'/', QByteArray());

    picture(u"general/img_logo"_s, dv::standInLogo(), {});
    picture(u"general/img_line"_s, line(false), line(true));
    picture(u"general/img_wall_brick"_s, dv::standInBrick(false), dv::standInBrick(true));
    both(u"general/img_wall_border"_s, {200, 24}, QColor(0x8D, 0x6E, 0x63));
    picture(u"wallpaper/brick"_s, dv::standInBrick(false), dv::standInBrick(true));
    picture(u"wallpaper/dots"_s, dv::standInDots(false), dv::standInDots(true));
    picture(u"wallpaper/img_wall_19"_s, dv::standInChatWall(false), dv::standInChatWall(true));
    for (const char *name : {"bin_empty", "draft_empty", "dravonel_empty", "empty_search", "pin_empty", "search_empty"}) {
        const QString empty = QString::fromLatin1(name);
        picture(u"placeholder/"_s + empty, dv::standInEmptyOf(empty, false), dv::standInEmptyOf(empty, true));
    }
    for (int i = 0; i <= 6; ++i) {
        const QString base = u"shelves/img_shelves"_s + QString::number(i).rightJustified(2, u'0');
        const QColor wood = QColor::fromHsv(20 + i * 8, 120, 150);
        both(base, {160, 220}, wood);
        for (const char *door : {"_door", "_door2"})
            picture(base + QString::fromLatin1(door), doorFrame({160, 220}, wood.lighter(115)), {});
        for (const char *door : {"_door_preview", "_door2_preview"})
            both(base + QString::fromLatin1(door), {160, 220}, wood.lighter(115));
    }
    // The backgrounds inside a wardrobe, one per group of wardrobe types.
    for (int i = 1; i <= 7; ++i)
        both(u"shelves_back/img_back0"_s + QString::number(i), {120, 120}, QColor::fromHsv(15 + i * 10, 90, 120));
    for (int i = 1; i <= 7; ++i)
        both(u"shelf/img_shelf_"_s + QString::number(i).rightJustified(2, u'0'), {300, 40}, QColor(0x6D, 0x4C, 0x41));
    // The wardrobes' signs, one per sign colour (00 for a wardrobe without one).
    const QColor signs[] = {QColor(0xC6, 0x28, 0x28), QColor(0xC6, 0x28, 0x28), QColor(0x6A, 0x1B, 0x9A), QColor(0x15, 0x65, 0xC0),
                            QColor(0x00, 0x89, 0x7B), QColor(0x7C, 0xB3, 0x42), QColor(0xFF, 0xB3, 0x00), QColor(0x54, 0x6E, 0x7A)};
    for (int i = 0; i <= 7; ++i)
        picture(u"sign/img_sign_"_s + QString::number(i).rightJustified(2, u'0'), tile({300, 60}, signs[i], false), {});
    // Each binder look in the colour its code gives the binder's list header (shade 600 of
    // the code's swatch, 20 black, the others blue), so the list opens in its binder's colour.
    // The blue looks past 20 differ a little in lightness to be told apart in the picker.
    const QRgb swatches[] = {0xE53935, 0xD81B60, 0x8E24AA, 0x5E35B1, 0x3949AB, 0x1E88E5, 0x039BE5, 0x00ACC1, 0x00897B, 0x43A047,
                             0x7CB342, 0xC0CA33, 0xFDD835, 0xFFB300, 0xFB8C00, 0xF4511E, 0x6D4C41, 0x757575, 0x546E7A, 0x000000};
    for (int i = 1; i <= 48; ++i) {
        const QColor look = i <= 20 ? QColor(swatches[i - 1]) : QColor(0x1E88E5).lighter(90 + (i - 21) % 7 * 5);
        both(u"dravonel/img_dravonel_"_s + QString::number(i).rightJustified(2, u'0'), {60, 200}, look);
    }
    for (const char *name : {"img_dravonel_add", "img_dravonel_broken"})
        both(u"dravonel/"_s + QString::fromLatin1(name), {60, 200}, QColor(0x78, 0x90, 0x9C));
    picture(u"dravonel/img_contact_t"_s, dv::standInPhoneBook(false), dv::standInPhoneBook(true));
    for (int i = 1; i <= 6; ++i) {
        const QColor color = QColor::fromHsv(i * 55, 110, 230);
        files.emplace_back(u"image/file/img_file_preview_"_s + QString::number(i) + u"_day.webp"_s, webp(tile({40, 54}, color, false)));
        files.emplace_back(u"image/file/img_file_preview_"_s + QString::number(i) + u"_night.webp"_s, webp(tile({40, 54}, color, true)));
    }
    files.emplace_back(u"image/file/img_file_label_red_day.webp"_s, webp(tile({24, 24}, QColor(0xE5, 0x39, 0x35), false)));
    files.emplace_back(u"image/file/img_file_label_red_night.webp"_s, webp(tile({24, 24}, QColor(0xE5, 0x39, 0x35), true)));
    both(u"general/profile"_s, {120, 120}, QColor(0x90, 0xA4, 0xAE));
    // The ribbons that carry a file card's code, one per colour label, in the label's own
    // colour (the dots of the menus and the form): "_day" in the light appearance, the
    // picture loader's own "_night" in the dark one.
    const std::pair<const char *, QColor> ribbons[] = {{"red", QColor(0xAD, 0x14, 0x57)},    {"purple", QColor(0x6A, 0x1B, 0x9A)},
                                                       {"blue", QColor(0x15, 0x65, 0xC0)},   {"green", QColor(0x2E, 0x7D, 0x32)},
                                                       {"yellow", QColor(0xF9, 0xA8, 0x25)}, {"orange", QColor(0xEF, 0x6C, 0x00)}};
    for (const auto &[colour, fill] : ribbons) {
        const QString name = u"image/label/img_file_label_"_s + QString::fromLatin1(colour);
        files.emplace_back(name + u"_day.webp"_s, webp(dv::standInRibbon(fill, false)));
        files.emplace_back(name + u"_night.webp"_s, webp(dv::standInRibbon(fill, true)));
    }
    {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        tile({80, 80}, QColor(0x0D, 0x47, 0xA1), false).save(&buffer, "PNG");
        files.emplace_back(u"image/general/img_channel.png"_s, png);
    }

    for (const QString &name : dv::standInAnimationNames())
        files.emplace_back(u"lottie/"_s + name + u".json"_s, dv::standInAnimation(name));

    Entries all = std::move(folders);
    all.insert(all.end(), files.begin(), files.end());
    return all;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s <database.json> <archive.env> <output folder> <font file>\n", argv[0]);
        return 2;
    }
    if (QFontDatabase::addApplicationFont(QString::fromLocal8Bit(argv[4])) < 0) {
        std::fprintf(stderr, "cannot read the font %s\n", argv[4]);
        return 1;
    }
    const QString structurePath = QString::fromLocal8Bit(argv[1]);
    const QByteArray password = readPassword(QString::fromLocal8Bit(argv[2]));
    const QString out = QString::fromLocal8Bit(argv[3]);
    if (password.isEmpty()) {
        std::fprintf(stderr, "no ASSET_ARCHIVE_PASSWORD in %s\n", argv[2]);
        return 1;
    }
    QFile structure(structurePath);
    if (!structure.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    QDir().mkpath(out);
    const Entries structureEntries{{u"db_structure/"_s, {}}, {u"db_structure/database.json"_s, structure.readAll()}};
    if (!writeFile(out + u"/structure.zip"_s, dv::writeZip(structureEntries, password)))
        return 1;
    const QByteArray inner = dv::writeZip(assetEntries());
    if (inner.isEmpty() || !writeFile(out + u"/assets.zip"_s, dv::writeZip({{u"assets_inner.zip"_s, inner}}, password)))
        return 1;
    return 0;
}
