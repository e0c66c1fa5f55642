/*
 * Takes pictures of the desktop shell at three moments of one session: tabs open, another taskbar
 * colour, exit question. The fixture's root is built anew for light and for dark, and time moves
 * only through the manual clock, so that a picture catches animations at a known point.
 */
#include "ShellFixture.h"

#include "common/desktop/DesktopTab.h"
#include "common/routing/RouteHelpers.h"
#include "shell/DesktopShell.h"
#include "shell/DesktopTaskbar.h"
#include "shell/MainWindow.h"
#include "shell/RouteNavigator.h"
#include "shell/WindowClose.h"

#include <QtCore/QDir>
#include <QtGui/QImage>

namespace dv {
namespace {

// Draws the desktop shell with three tabs, the taskbar in two colours and the close
// question, light and dark; with DRAVONEL_SCREENS=<folder> each picture is saved.
class ShellScreensTest : public test::ShellTest {
protected:
    void save(QWidget *widget, const QString &name) { test::saveScreen(widget, name); }
    test::ManualAnimationClock clock;
};

TEST_F(ShellScreensTest, ShellWithTabs)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        build(true, {});
        // build() switches back to light mode, so the mode has to be chosen after it and the
        // palette loaded again.
        setDarkMode(dark);
        loadPaletteColors();
        signIn(UserType::user);
        auto *shell = qobject_cast<DesktopShell *>(root->application());
        ASSERT_NE(shell, nullptr);
        QWidget *home = tabs->tab(QStringLiteral("desktop"))->navigator();
        openRouteInTab(home, QStringLiteral("فایل ملکی"), QStringLiteral("file"), QStringLiteral("icon"),
                       QStringLiteral("notePlus"), queryArguments({}));
        openRouteInTab(home, QStringLiteral("نتایج جستجو"), QStringLiteral("file_list"), QStringLiteral("icon"),
                       QStringLiteral("search"), queryArguments({}));
        openRouteInTab(home, QStringLiteral("نقشه"), QStringLiteral("map"), QStringLiteral("icon"),
                       QStringLiteral("map"), emptyQueryArguments());
        tabs->activate();
        // Nothing animates until the clock is moved; after 400 ms the taskbar must have arrived at
        // exactly 1.0.
        clock.advanceBy(400);
        EXPECT_EQ(shell->taskbarShown(), 1.0);
        // Three routes were opened beside the desktop tab, and three buttons are expected.
        EXPECT_EQ(shell->taskbar()->tabButtons().size(), 3);
        save(root.get(), QStringLiteral("shell_tabs"));

        AppGlobals::setTaskbarColor(7);
        tabs->activateTab(QStringLiteral("desktop"));
        clock.advanceBy(400);
        save(root.get(), QStringLiteral("shell_taskbar_color7"));

        exitConfirmDialog(root.get());
        clock.advanceBy(400);
        save(root.get(), QStringLiteral("shell_exit_confirm"));
        // Ends the round by hand so that the next build() starts from empty pointers. The test
        // framework calls it once more after the last round, where resetting the empty pointers
        // does nothing.
        TearDown();
    }
}

} // namespace
} // namespace dv
