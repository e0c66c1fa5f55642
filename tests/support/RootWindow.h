#pragma once
// The window a page test shows its pages in, standing in for the application's root window.

#include "common/desktop/AppGlobals.h"
#include "common/dialogs/ModalRoute.h"

#include <QtTest/QTest>
#include <QtWidgets/QWidget>

namespace dv::test {

// Right to left, shown and exposed, and the root navigator in single-window mode, so that
// toasts and dialogs stand in it. False when the window was never exposed.
[[nodiscard]] inline bool showAsRootWindow(QWidget &window, int width, int height)
{
    window.setLayoutDirection(Qt::RightToLeft);
    window.resize(width, height);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return false;
    AppGlobals::setMultiWindowMode(false);
    AppGlobals::setRootNavigator(&window);
    return true;
}

// Undoes showAsRootWindow: the dialogs still open are closed (then, when asked, the pages
// left in the window), the root navigator is cleared and multi-window mode is back on.
inline void releaseRootWindow(QWidget &window, bool deletePages = false)
{
    for (auto *route : ModalRoute::openRoutes(&window))
        delete route;
    if (deletePages)
        qDeleteAll(window.findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
    AppGlobals::setRootNavigator(nullptr);
    AppGlobals::setMultiWindowMode(true);
}

} // namespace dv::test
