#include "FakeAssets.h"

#include "StandInPictures.h"
#include "common/desktop/AppGlobals.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>

namespace dv::gallery {

namespace {

// The name may hold a subfolder, as in wallpaper/brick, and QImage does not create folders when
// saving, so the path is made first.
void save(const QString &root, const QString &name, const QImage &image)
{
    const QString path = root + u"/image/" + name + u".webp";
    QDir().mkpath(QFileInfo(path).absolutePath());
    image.save(path, "WEBP", 90);
}

QImage border(bool night)
{
    QImage image(200, 24, QImage::Format_ARGB32);
    QLinearGradient g(0, 0, 0, 24);
    g.setColorAt(0, night ? QColor(0x4E, 0x34, 0x2E) : QColor(0x8D, 0x6E, 0x63));
    g.setColorAt(1, night ? QColor(0x3E, 0x27, 0x23) : QColor(0x5D, 0x40, 0x37));
    QPainter p(&image);
    p.fillRect(image.rect(), g);
    p.setPen(QColor(0, 0, 0, 60));
    for (int x = 0; x < 200; x += 40)
        p.drawLine(x, 0, x, 24);
    return image;
}

QImage preview(QColor color)
{
    QImage image(40, 54, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so the corners outside the rounded shape must be
    // cleared.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(color);
    p.setPen(QPen(color.darker(140), 2));
    p.drawRoundedRect(QRectF(2, 2, 36, 50), 4, 4);
    return image;
}

} // namespace

QString useFakeAssets()
{
    // Static, so the folder lasts until the program ends; a local one would be deleted on return,
    // along with its pictures.
    static QTemporaryDir folder;
    static bool made = false;
    if (!made) {
        made = true;
        const QString root = folder.path();
        for (const bool night : {false, true}) {
            const QString suffix = night ? QStringLiteral("_night") : QString();
            save(root, u"wallpaper/brick" + suffix, standInBrick(night));
            save(root, u"wallpaper/dots" + suffix, standInDots(night));
            save(root, u"general/img_wall_border" + suffix, border(night));
            save(root, u"general/img_line" + suffix, border(night).scaled(40, 6));
            save(root, u"shelves/img_shelves04" + suffix, preview(QColor(0x8D, 0x6E, 0x63)));
            save(root, u"shelves/img_shelves00" + suffix, preview(QColor(0x3C, 0x64, 0xA7)));
            save(root, u"dravonel/img_dravonel_05" + suffix, preview(QColor(0x8E, 0x24, 0xAA)));
            save(root, u"dravonel/img_contact_t" + suffix, preview(QColor(0x43, 0xA0, 0x47)));
        }
        save(root, QStringLiteral("general/img_logo"), standInLogo());
        save(root, QStringLiteral("file/img_file_preview_1_day"), preview(QColor(0xEF, 0x9A, 0x9A)));
        save(root, QStringLiteral("file/img_file_preview_1_night"), preview(QColor(0x73, 0x3A, 0x3A)));
    }
    // Runs on every call, even when the pictures already exist.
    AppGlobals::setAssetsDirectory(folder.path());
    return folder.path();
}

} // namespace dv::gallery
