#pragma once

#include "common/theme/AppPalette.h"

#include <QtCore/QDir>
#include <QtGui/QImage>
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

// The same in the palette's current mode, as a test expectation.
inline void saveScreen(QWidget *widget, const QString &name)
{
    EXPECT_TRUE(saveScreen(widget, name, isDarkMode()));
}

} // namespace dv::test
