// The demo's stand-ins for the downloaded animations and pictures, which the demo server's
// asset archive carries: each is a picture of what it stands for, and no two look alike.

#include "GalleryRegistry.h"

#include "StandInAnimations.h"
#include "StandInPictures.h"
#include "common/media/LottieView.h"
#include "common/theme/AppPalette.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtWidgets/QLabel>

#include <rlottie.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using namespace dv;

namespace {

// Renders one frame of a named animation on a transparent 200 × 200 image. A null image means that
// rlottie could not load the data, which the caller has to check before measuring pixels.
QImage frameOf(const QString &name, size_t frame)
{
    const QByteArray json = standInAnimation(name);
    // The name serves as rlottie's cache key, and the last argument turns its cache off, so each
    // call parses the data afresh.
    const auto animation = rlottie::Animation::loadFromData(json.toStdString(), name.toStdString(), "", false);
    if (!animation)
        return {};
    QImage image(200, 200, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels; without the fill, leftovers could count as drawn.
    image.fill(Qt::transparent);
    // The surface borrows the image's own memory and takes its line length in bytes, so the frame
    // lands in the image without a copy.
    rlottie::Surface surface(reinterpret_cast<uint32_t *>(image.bits()), 200, 200, size_t(image.bytesPerLine()));
    animation->renderSync(frame, surface);
    return image;
}

// Share of pixels that are not fully transparent, from 0 to 1. The image needs 32-bit pixels and
// at least one of them, as the count is divided by the area.
double shareDrawn(const QImage &image)
{
    qint64 drawn = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            drawn += qAlpha(line[x]) > 0 ? 1 : 0;
    }
    return double(drawn) / double(image.width() * image.height());
}

// Share of pixels whose raw 32-bit values differ at all. The loops follow the size of the first
// image, so the second must be at least as large and of the same format for the comparison to mean
// anything.
double shareDiffering(const QImage &a, const QImage &b)
{
    qint64 differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto *l = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *r = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            differing += l[x] != r[x] ? 1 : 0;
    }
    return double(differing) / double(a.width() * a.height());
}

// What the app plays: the animations the screens name, among them the first download's,
// the delete sheets', the empty lists' and the drawer's day and night control.
const char *const kPlayed[] = {"anim_after_rain", "anim_archive", "anim_bell", "anim_cloud", "anim_copy",
                               "anim_day_night", "anim_delete", "anim_delete_channel", "anim_delete_district",
                               "anim_delete_forever", "anim_delete_from_channel", "anim_delete_from_shelf",
                               "anim_delete_hashtag", "anim_delete_shelf", "anim_delete_user", "anim_empty_chat",
                               "anim_empty_recyclebin", "anim_excel", "anim_guitar", "anim_log_out", "anim_logo_roll",
                               "anim_logo_roll_down", "anim_night_day", "anim_reset", "anim_restore", "anim_unarchive"};

// Frame 0 is the reference for movement, and frame 30 is the picture kept for comparing the
// animations with each other.
TEST(StandInAnimations, EachPlaysAndLooksLikeNoOther)
{
    QStringList played;
    for (const char *name : kPlayed)
        played << QString::fromLatin1(name);
    EXPECT_EQ(standInAnimationNames(), played);
    std::map<QString, QImage> pictures;
    for (const QString &name : played) {
        SCOPED_TRACE(name.toStdString());
        const QImage first = frameOf(name, 0);
        ASSERT_FALSE(first.isNull()) << "the player reads it";
        const QImage middle = frameOf(name, 30);
        // Of 40,000 pixels, more than 2,000 must be drawn.
        EXPECT_GT(shareDrawn(middle), 0.05) << "something to see";
        pictures[name] = middle;
        // The largest of three differences counts, so an animation that is back at its first
        // picture in one of these frames still passes.
        double moved = 0;
        for (const size_t frame : {10, 20, 30})
            moved = std::max(moved, shareDiffering(first, frameOf(name, frame)));
        EXPECT_GT(moved, 0.0) << "it moves";
    }
    // Starting the inner loop after the outer one compares each pair once: 26 names give 325
    // pairs. The bound of 0.01 asks for more than 400 differing pixels.
    for (auto a = pictures.begin(); a != pictures.end(); ++a) {
        for (auto b = std::next(a); b != pictures.end(); ++b)
            EXPECT_GT(shareDiffering(a->second, b->second), 0.01) << a->first.toStdString() << " and " << b->first.toStdString();
    }
    EXPECT_TRUE(standInAnimation(QStringLiteral("anim_unknown")).isEmpty());
}

TEST(StandInPictures, TheEmptyListsDifferFromEachOther)
{
    const char *const names[] = {"bin_empty", "draft_empty", "dravonel_empty", "empty_search", "pin_empty", "search_empty"};
    // Pictures are compared within one appearance only; six names make 15 pairs for day and 15 for
    // night.
    for (const bool night : {false, true}) {
        for (std::size_t a = 0; a < std::size(names); ++a) {
            for (std::size_t b = a + 1; b < std::size(names); ++b) {
                const QImage one = standInEmptyOf(QString::fromLatin1(names[a]), night);
                const QImage other = standInEmptyOf(QString::fromLatin1(names[b]), night);
                EXPECT_GT(shareDiffering(one, other), 0.01) << names[a] << " and " << names[b];
            }
        }
    }
}

// The code is written across the ribbon's middle, 22 high: no shine may cross it there.
TEST(StandInPictures, TheRibbonsMiddleIsOneColourForTheCode)
{
    for (const bool night : {false, true}) {
        SCOPED_TRACE(night ? "night" : "day");
        const QImage ribbon = standInRibbon(QColor(0x15, 0x65, 0xC0), night);
        // The size is asserted first, because the pixel reads below rely on these bounds.
        ASSERT_EQ(ribbon.size(), QSize(150, 40));
        const QRgb middle = ribbon.pixel(75, 20);
        // Rows 9 to 31 are the 23 rows centred on row 20, and columns 12 to 137 leave 12 pixels
        // free at either end.
        for (int y = 9; y <= 31; ++y) {
            for (int x = 12; x < 138; ++x)
                ASSERT_EQ(ribbon.pixel(x, y), middle) << x << "," << y;
        }
    }
}

// Every stand-in, in the appearance it is drawn for: the animations at a still frame.
QWidget *buildStandIns()
{
    // Static, because the views are given paths rather than bytes: the folder and its files must
    // outlive this function. It is removed when the program ends.
    static QTemporaryDir folder;
    auto *sheet = new gallery::SampleSheet(7);
    for (const QString &name : standInAnimationNames()) {
        const QString path = folder.filePath(name + QStringLiteral(".json"));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(standInAnimation(name));
        // Closing flushes the data, so the view made next finds the complete file.
        file.close();
        auto *view = new LottieView(path);
        view->setFixedSize(110, 110);
        // Drops the five characters of "anim_": "anim_bell" is captioned "bell".
        sheet->add(name.mid(5), view);
    }
    const bool night = isDarkMode();
    // Scales to the given height and keeps the proportions; the 150 × 40 ribbon, asked for at 40,
    // keeps its own size. The reference captures are fine because the lambda is used only within
    // this function.
    const auto picture = [&](const QString &caption, const QImage &image, int height) {
        auto *label = new QLabel;
        label->setPixmap(QPixmap::fromImage(image.scaledToHeight(height, Qt::SmoothTransformation)));
        label->setAlignment(Qt::AlignCenter);
        sheet->add(caption, label);
    };
    picture(QStringLiteral("img_logo"), standInLogo(), 110);
    picture(QStringLiteral("img_contact_t"), standInPhoneBook(night), 110);
    picture(QStringLiteral("img_file_label_blue"), standInRibbon(QColor(0x15, 0x65, 0xC0), night), 40);
    for (const char *name : {"bin_empty", "draft_empty", "dravonel_empty", "empty_search", "pin_empty", "search_empty"})
        picture(QString::fromLatin1(name), standInEmptyOf(QString::fromLatin1(name), night), 110);
    return sheet;
}

// The pictures are chosen for the appearance they are built in.
const gallery::Registrar kStandIns(
    gallery::GalleryPage{QStringLiteral("demo_stand_ins"), QSize(1150, 1000), &buildStandIns, {}, 350, false});

} // namespace
