/*
 * Renders drawn binders and compares single pixels with expected colours and alpha, then lays out
 * a row of them on one wall in light and in dark mode and saves the result as a picture. The
 * second test switches the shared palette and sets it back to light when its loop is done.
 */
#include "ScreenPictures.h"

#include "binders/DrawnBinder.h"
#include "common/theme/ColorCodes.h"

#include <QtWidgets/QHBoxLayout>

#include <gtest/gtest.h>

using namespace dv;

namespace {

TEST(DrawnBinder, ARuledLabelAtTheTopAndARingWithAHoleNearTheBottom)
{
    const QImage image = drawnBinderImage(QColor(0x1565C0), QSize(100, 220));
    EXPECT_EQ(image.pixelColor(50, 2), QColor(0x1565C0)) << "the box in the binder's colour";
    EXPECT_EQ(image.pixelColor(50, 30), QColor(Qt::white)) << "the label";
    // Both samples lie on the middle column: y = 178 falls in the hole, and y = 167, eleven pixels
    // higher, on the rim.
    EXPECT_LT(image.pixelColor(50, 220 - 30 - 12).alpha(), 255) << "the ring's hole lets the wall through";
    EXPECT_EQ(image.pixelColor(50, 220 - 30 - 23).alpha(), 255) << "its rim does not";
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0) << "the corners are round";

    const QImage fixed = drawnBinderImage(QColor(0x2E7D32), QSize(200, 200), true);
    EXPECT_EQ(fixed.pixelColor(20, 150), QColor(Qt::white)) << "the fixed label is 150 high";
    EXPECT_EQ(fixed.pixelColor(20, 156), QColor(0x2E7D32));
}

TEST(DrawnBinder, PicturesOfAFewColours)
{
    for (const bool dark : {false, true}) {
        setDarkMode(dark);
        // The palette is loaded after the mode is set and before the swatches below are looked up.
        loadPaletteColors();
        QWidget wall;
        wall.setAutoFillBackground(true);
        auto *row = new QHBoxLayout(&wall);
        for (const int code : {1, 6, 10, 15, 20}) {
            auto *binder = new DrawnBinder(swatchForColorCode(code), &wall);
            binder->setFixedSize(100, 220);
            row->addWidget(binder);
        }
        row->addWidget(new DrawnBinder(swatchForColorCode(3), &wall, true));
        wall.resize(820, 240);
        test::saveScreen(&wall, QStringLiteral("drawn_binders"));
    }
    setDarkMode(false);
    loadPaletteColors();
}

} // namespace
