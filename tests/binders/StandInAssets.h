/*
 * Paints simple pictures, writes them as WebP files into a temporary folder and points the
 * application's assets directory at that folder while a StandInAssets object lives. The
 * constructor does all the writing before it sets the directory, so code that loads a picture must
 * run after the object exists and before it goes.
 */
#pragma once

#include "common/desktop/AppGlobals.h"
#include "StandInPictures.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace dv::test {

using namespace Qt::Literals::StringLiterals;

inline QImage standInBlock(QSize size, QColor color)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color.darker(140), 2));
    p.setBrush(color);
    // The pen is 2 wide and centred on the edge, so with an inset of 2 the outline starts 1 pixel
    // inside the image and is not cut off.
    p.drawRoundedRect(QRectF(2, 2, size.width() - 4, size.height() - 4), 6, 6);
    return image;
}

inline QImage standInDoor(QSize size, QColor color)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    QPainterPath frame;
    frame.addRect(QRectF(0, 0, size.width(), size.height()));
    QPainterPath opening;
    // At 160 x 220 this leaves posts of 22.4 on both sides, 11 at the top and 17.6 at the bottom;
    // the opening itself stays transparent.
    opening.addRect(QRectF(size.width() * 0.14, size.height() * 0.05, size.width() * 0.72, size.height() * 0.87));
    p.fillPath(frame.subtracted(opening), color);
    return image;
}

// The pictures a wardrobe of the wall loads, drawn plainly.
class StandInAssets {
public:
    StandInAssets()
    {
        const auto save = [this](const QString &name, const QImage &image, bool night = true) {
            // The empty suffix gives the plain name; with night set, the same picture is written a
            // second time under "_night".
            for (const QString &suffix : night ? QStringList{QString(), u"_night"_s} : QStringList{QString()}) {
                const QString path = m_folder.path() + u"/image/"_s + name + suffix + u".webp"_s;
                // Names carry a subfolder such as "shelves/", which has to exist because saving an
                // image creates no folders.
                QDir().mkpath(QFileInfo(path).absolutePath());
                image.save(path, "WEBP", 90);
            }
        };
        for (int i = 0; i <= 6; ++i) {
            const QColor wood = QColor::fromHsv(20 + i * 8, 120, 150);
            const QString base = u"shelves/img_shelves0"_s + QString::number(i);
            save(base, standInBlock({160, 220}, wood));
            save(base + u"_door"_s, standInDoor({160, 220}, wood.lighter(115)), false);
            save(base + u"_door2"_s, standInDoor({160, 220}, wood.darker(115)), false);
        }
        for (int i = 0; i <= 7; ++i)
            save(u"sign/img_sign_0"_s + QString::number(i), standInBlock({300, 60}, QColor::fromHsv(i * 45, 170, 170)), false);
        for (int i = 1; i <= 7; ++i)
            save(u"shelf/img_shelf_0"_s + QString::number(i), standInBlock({100, 220}, QColor(0x6D, 0x4C, 0x41)).scaled(100, 220));
        // Numbers are padded to two digits, so 1 is saved as "01". The hue wraps at 360: number 10
        // gives 370, which becomes 10.
        for (int i = 1; i <= 48; ++i)
            save(u"dravonel/img_dravonel_"_s + QString::number(i).rightJustified(2, u'0'),
                 standInBlock({60, 200}, QColor::fromHsv((i * 37) % 360, 160, 200)));
        for (const char *name : {"img_dravonel_add", "img_dravonel_broken", "img_contact_t"})
            save(u"dravonel/"_s + QString::fromLatin1(name), standInBlock({60, 200}, QColor(0x78, 0x90, 0x9C)));
        save(u"general/img_wall_brick"_s, test_standInBrick(false));
        save(u"wallpaper/brick"_s, test_standInBrick(false));
        save(u"wallpaper/dots"_s, standInDots(false));
        AppGlobals::setAssetsDirectory(m_folder.path());
    }
    // The body runs before the members are destroyed, so the setting is cleared while the folder
    // still exists.
    ~StandInAssets() { AppGlobals::setAssetsDirectory({}); }

private:
    static QImage test_standInBrick(bool night) { return standInBrick(night); }
    QTemporaryDir m_folder;
};

} // namespace dv::test
