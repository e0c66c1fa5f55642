/*
 * Tests the splash screen as a plain view: a test fills a VersionCheckState by hand, passes it to
 * render() and looks at the widgets, with no session or server behind them. The progress bar is
 * also tested alone, for its rounding and text colour. The last test draws pictures of the
 * progress, the error and the logo in light and dark.
 */
#include "ShellTestSupport.h"
#include "TestClock.h"

#include "common/desktop/AppGlobals.h"
#include "common/theme/AppPalette.h"
#include "common/controls/Buttons.h"
#include "common/text/AppText.h"
#include "shell/splash/SplashScreen.h"

#include <QtWidgets/QWidget>

#include <QtCore/QDir>
#include <QtGui/QImage>

#include <gtest/gtest.h>

using namespace dv;

namespace {

// The panel is always asked for here; fields not set, such as showLogo, keep their defaults.
VersionCheckState panelState(SplashStatus status, qint64 total, qint64 current)
{
    VersionCheckState state;
    state.status = status;
    state.showPanel = true;
    state.progressTotal = total;
    state.progressCurrent = current;
    return state;
}

TEST(SplashProgressBar, PercentRoundsHalvesUpAndTurnsWhitePastTheMiddle)
{
    struct Case {
        qint64 total;
        qint64 current;
        const char *text;
        bool white;
    };
    // 1 of 40 is 2.5 and becomes 3, 1 of 200 is 0.5 and becomes 1. Exactly 50 % is not yet white.
    // A total of zero gives 0 % instead of a division by zero. One bar serves all cases, so the
    // last one also shows that white is taken back after 100 %.
    const Case cases[] = {
        {3, 1, "33 %", false}, {3, 2, "67 %", true}, {2, 1, "50 %", false},
        {40, 1, "3 %", false}, {200, 1, "1 %", false}, {4, 4, "100 %", true}, {0, 5, "0 %", false},
    };
    SplashProgressBar bar;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        bar.setProgress(c.total, c.current);
        EXPECT_EQ(bar.text(), QString::fromUtf8(c.text));
        EXPECT_EQ(bar.textIsWhite(), c.white);
    }
}

class SplashScreenTest : public ::testing::Test {
protected:
    void save(QWidget *widget, const QString &name) { test::saveScreen(widget, name); }
    test::TestClock clock;
};

TEST_F(SplashScreenTest, ThePanelSitsAboveTheBottomWithMarginsByWidth)
{
    // Inside a window, as the router holds it, so that a resize is laid out at once.
    QWidget window;
    window.resize(1300, 700);
    window.show();
    SplashScreen screen(&window);
    screen.show();
    screen.render(panelState(SplashStatus::open, 3, 1));
    struct Case {
        int width;
        int margin;
    };
    // Both wide cases leave a panel of 700: 900 - 2 * 100 and 1200 - 2 * 250. The narrow ones keep
    // 10 at each side. The widths go down and up again, so the margins must be worked out anew at
    // each resize.
    for (const Case c : {Case{900, 100}, Case{600, 10}, Case{700, 10}, Case{1200, 250}}) {
        SCOPED_TRACE(c.width);
        screen.resize(c.width, 600);
        const QRect panel = screen.panel()->geometry();
        EXPECT_EQ(panel.left(), c.margin);
        // QRect::right() is the last column inside the rectangle, hence the 1: at width 900 it is
        // 799, and 900 - 799 - 1 = 100. bottom() works the same way.
        EXPECT_EQ(c.width - panel.right() - 1, c.margin);
        EXPECT_EQ(600 - panel.bottom() - 1, SplashPanel::kBottomGap);
        EXPECT_GE(panel.height(), SplashPanel::kHeight);
    }
}

TEST_F(SplashScreenTest, ThePanelShowsTheBarOnlyWithProgressAndTheRetryOnlyOnError)
{
    SplashScreen screen;
    screen.resize(900, 600);
    screen.show();
    struct Case {
        const char *name;
        VersionCheckState state;
        bool bar;
        bool retry;
        QString text;
    };
    // The bar depends on progress above zero, whatever the status: 2 of 3 keeps it after a
    // failure, 0 of 1 does not show it. The retry button and the text follow the status.
    const Case cases[] = {
        {"no progress", panelState(SplashStatus::open, 7, 0), false, false, SplashPanel::busyText()},
        {"downloading", panelState(SplashStatus::open, 3, 1), true, false, SplashPanel::busyText()},
        {"failed", panelState(SplashStatus::error, 3, 2), true, true, SplashPanel::errorText()},
        {"failed before progress", panelState(SplashStatus::error, 1, 0), false, true, SplashPanel::errorText()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        screen.render(c.state);
        EXPECT_TRUE(screen.panel()->isVisible());
        EXPECT_EQ(screen.panel()->bar()->isVisible(), c.bar);
        EXPECT_EQ(screen.panel()->retryButton()->isVisible(), c.retry);
        EXPECT_EQ(screen.panel()->message()->text(), c.text);
    }
    // showPanel is left at its default here, so the panel of the case before has to disappear:
    // render() shows the new state and keeps nothing of the old one.
    VersionCheckState logo;
    logo.showLogo = true;
    screen.render(logo);
    EXPECT_FALSE(screen.panel()->isVisible());
    EXPECT_TRUE(screen.showsLogo());
}

TEST_F(SplashScreenTest, PicturesOfTheProgressAndTheError)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        setDarkMode(dark);
        loadPaletteColors();
        SplashScreen screen;
        screen.resize(1000, 640);
        screen.show();
        screen.render(panelState(SplashStatus::open, 3, 2));
        save(&screen, QStringLiteral("splash_progress"));
        screen.render(panelState(SplashStatus::error, 3, 1));
        save(&screen, QStringLiteral("splash_error"));
        VersionCheckState logo;
        logo.showLogo = true;
        screen.render(logo);
        save(&screen, QStringLiteral("splash_logo"));
    }
    // Mode and palette are shared by the whole process; later tests expect light.
    setDarkMode(false);
    loadPaletteColors();
}

} // namespace
