#pragma once

#include "common/assets/AssetImage.h"
#include "common/theme/AppPalette.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtGui/QImage>
#include <QtTest/QTest>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

namespace dv::test {

// Draws the widget; with DRAVONEL_SCREENS=<folder> also saves it there as
// <name>_light.png or <name>_dark.png. False when nothing could be drawn.
inline bool saveScreen(QWidget *widget, const QString &name, bool dark)
{
    const QImage picture = widget->grab().toImage();
    const QString folder = qEnvironmentVariable("DRAVONEL_SCREENS");
    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
        picture.save(QDir(folder).filePath(name + (dark ? QStringLiteral("_dark.png") : QStringLiteral("_light.png"))));
    }
    return !picture.isNull();
}

// Waits until every asset picture the widgets asked for has reached them (they decode off
// the interface thread), also those that a pending paint or layout, or a picture that has
// just arrived, asks for. False when they do not come.
inline bool waitForAssetPictures()
{
    for (int round = 0; round < 20; ++round) {
        // What is already posted (a first paint, a layout) may ask for pictures of its own.
        QCoreApplication::processEvents();
        if (assetImagesLoading() == 0)
            return true;
        if (!QTest::qWaitFor([] { return assetImagesLoading() == 0; }, 20000))
            return false;
    }
    return false;
}

// The same in the palette's current mode, as a test expectation.
inline void saveScreen(QWidget *widget, const QString &name)
{
    EXPECT_TRUE(saveScreen(widget, name, isDarkMode()));
}

} // namespace dv::test
