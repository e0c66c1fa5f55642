#include "GalleryRegistry.h"
#include "KitTestEnvironment.h"

#include "common/media/NetworkImageLoader.h"
#include "common/theme/AppPalette.h"

#include <QtCore/QDir>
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

class Gallery : public ::testing::TestWithParam<std::string> {};

// Each page is drawn in both appearances; a page that fails to build or draw
// fails its test, and the pictures are saved for a person to look at.
TEST_P(Gallery, DrawsLightAndDark)
{
    const auto &page = pageNamed(QString::fromStdString(GetParam()));
    const QString folder = qEnvironmentVariable("DRAVONEL_SCREENS");
    for (const bool dark : {false, true}) {
        test::useAppearance(dark);
        std::unique_ptr<QWidget> widget(page.build());
        ASSERT_TRUE(widget);
        widget->setLayoutDirection(Qt::RightToLeft);
        // Pages that fill their own background (header-coloured bars) keep it.
        if (!widget->autoFillBackground()) {
            widget->setAutoFillBackground(true);
            QPalette palette = widget->palette();
            palette.setColor(QPalette::Window, AppPalette::background());
            widget->setPalette(palette);
        }
        widget->resize(page.size);
        widget->show();
        QApplication::processEvents();
        if (page.afterShow)
            page.afterShow(widget.get());
        QTest::qWait(page.settleMs);
        // Pictures are decoded on workers: let every decode asked for so far arrive.
        NetworkImageLoader::instance().waitForWorkers();
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        const QImage picture = widget->grab().toImage();
        EXPECT_FALSE(picture.isNull());
        if (!folder.isEmpty()) {
            QDir().mkpath(folder);
            const QString file = QDir(folder).filePath(page.name + (dark ? QStringLiteral("-dark.png") : QStringLiteral("-light.png")));
            EXPECT_TRUE(picture.save(file)) << file.toStdString();
        }
    }
    test::useAppearance(false);
}

INSTANTIATE_TEST_SUITE_P(Kit, Gallery, ::testing::ValuesIn(pageNames()),
                         [](const ::testing::TestParamInfo<std::string> &page) { return page.param; });

} // namespace

} // namespace dv::gallery
