#include "GalleryRegistry.h"
#include "KitTestEnvironment.h"
#include "TestClock.h"

#include "common/media/NetworkImageLoader.h"
#include "common/theme/AppPalette.h"
#include "common/theme/ThemeChange.h"

#include <QtCore/QDir>
#include <QtCore/QThreadPool>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

#include <algorithm>

namespace dv::gallery {

namespace {

std::vector<std::string> pageNames()
{
    std::vector<std::string> names;
    for (const auto &page : pages())
        names.push_back(page.name.toStdString());
    std::sort(names.begin(), names.end());
    return names;
}

const GalleryPage &pageNamed(const QString &name)
{
    return *std::find_if(pages().begin(), pages().end(), [&](const GalleryPage &p) { return p.name == name; });
}

// Pictures are decoded on workers (the loader's and the shared pool, where the
// image editor reads its picture): lets every decode asked for so far arrive.
void letPicturesArrive()
{
    NetworkImageLoader::instance().waitForWorkers();
    QThreadPool::globalInstance()->waitForDone();
    test::TestClock::settle();
}

// Builds the page in the current appearance, shows it and lets its animations
// run for the page's settling time.
std::unique_ptr<QWidget> showPage(const GalleryPage &page, test::TestClock &clock)
{
    std::unique_ptr<QWidget> widget(page.build());
    if (!widget)
        return widget;
    widget->setLayoutDirection(Qt::RightToLeft);
    // Pages that fill their own background (header-coloured bars) keep it.
    if (!widget->autoFillBackground())
        fillBackground(widget.get(), PaletteSlot::background);
    widget->resize(page.size);
    widget->show();
    test::TestClock::settle();
    if (page.afterShow)
        page.afterShow(widget.get());
    clock.advance(page.settleMs);
    letPicturesArrive();
    return widget;
}

void save(const QImage &picture, const QString &name)
{
    const QString folder = qEnvironmentVariable("DRAVONEL_SCREENS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    const QString file = QDir(folder).filePath(name);
    EXPECT_TRUE(picture.save(file)) << file.toStdString();
}

// The share of pixels that differ between two pictures of one size.
double differingShare(const QImage &a, const QImage &b)
{
    const QImage left = a.convertToFormat(QImage::Format_ARGB32);
    const QImage right = b.convertToFormat(QImage::Format_ARGB32);
    if (left.size() != right.size())
        return 1;
    qint64 differing = 0;
    for (int y = 0; y < left.height(); ++y) {
        const auto *l = reinterpret_cast<const QRgb *>(left.constScanLine(y));
        const auto *r = reinterpret_cast<const QRgb *>(right.constScanLine(y));
        for (int x = 0; x < left.width(); ++x)
            differing += l[x] != r[x] ? 1 : 0;
    }
    return double(differing) / double(std::max<qint64>(1, qint64(left.width()) * left.height()));
}

class Gallery : public ::testing::TestWithParam<std::string> {
protected:
    void TearDown() override { test::useAppearance(false); }
    test::TestClock clock;
};

// Each page is drawn in both appearances; a page that fails to build or draw
// fails its test, and the pictures are saved for a person to look at. Time is
// the test clock's, so every run draws the same frames.
TEST_P(Gallery, DrawsLightAndDark)
{
    const auto &page = pageNamed(QString::fromStdString(GetParam()));
    QImage darkPicture;
    for (const bool dark : {false, true}) {
        test::useAppearance(dark);
        const std::unique_ptr<QWidget> widget = showPage(page, clock);
        ASSERT_TRUE(widget);
        const QImage picture = widget->grab().toImage();
        EXPECT_FALSE(picture.isNull());
        save(picture, page.name + (dark ? QStringLiteral("-dark.png") : QStringLiteral("-light.png")));
        if (dark)
            darkPicture = picture;
    }

    if (!page.switchesLive)
        return;
    // Switched to dark while shown, the page draws as one built dark.
    test::useAppearance(false);
    const std::unique_ptr<QWidget> widget = showPage(page, clock);
    ASSERT_TRUE(widget);
    test::useAppearance(true);
    test::TestClock::settle();
    letPicturesArrive();
    const QImage switched = widget->grab().toImage();
    save(switched, page.name + QStringLiteral("-switched.png"));
    EXPECT_EQ(differingShare(switched, darkPicture), 0.0) << "pixels that did not follow the switch";
}

INSTANTIATE_TEST_SUITE_P(Kit, Gallery, ::testing::ValuesIn(pageNames()),
                         [](const ::testing::TestParamInfo<std::string> &page) { return page.param; });

} // namespace

} // namespace dv::gallery
