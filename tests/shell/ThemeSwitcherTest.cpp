/*
 * Drives a ThemeSwitcher through both directions of the switch with a hand-moved clock, and checks
 * the circle it reveals by. A tap starts the switch, the mode flips once kCaptureDelayMs has
 * passed, and the animation then runs for kDurationMs.
 */
#include "ShellTestSupport.h"

#include "common/theme/AppPalette.h"
#include "platform/AppPreferences.h"
#include "shell/ThemeSwitcher.h"

#include <gtest/gtest.h>

namespace dv {
namespace {

class ThemeSwitcherTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setDarkMode(false);
        loadPaletteColors();
        switcher.resize(800, 600);
        auto *content = new QWidget;
        button = new QWidget(content);
        button->setGeometry(700, 20, 40, 40);
        switcher.setContent(content);
        switcher.setDayNightButton(button);
        switcher.show();
    }
    void TearDown() override
    {
        setDarkMode(false);
        loadPaletteColors();
    }

    // Declared before the switcher, so it is in place when the switcher is built and outlives it.
    test::ManualAnimationClock clock;
    ThemeSwitcher switcher;
    QWidget *button = nullptr;
};

TEST_F(ThemeSwitcherTest, LightToDarkGrowsTheNewLookAndASecondTapChangesNothing)
{
    switcher.toggleDarkMode();
    EXPECT_TRUE(switcher.isSwitching());
    EXPECT_TRUE(switcher.revealsDark());
    EXPECT_FALSE(isDarkMode()) << "the look changes only after the capture pause";
    // This tap falls in the capture pause and the next one in the animation. Had this one reversed
    // the switch, the look would not be dark when the pause ends.
    switcher.toggleDarkMode();
    clock.advanceBy(ThemeSwitcher::kCaptureDelayMs);
    EXPECT_TRUE(isDarkMode());
    EXPECT_TRUE(switcher.clipsNew());
    EXPECT_EQ(switcher.animation().duration(), 400);
    switcher.toggleDarkMode();
    clock.advanceBy(ThemeSwitcher::kDurationMs);
    EXPECT_FALSE(switcher.isSwitching());
    EXPECT_FALSE(switcher.revealsDark());
    EXPECT_FALSE(switcher.clipsNew());
    EXPECT_TRUE(isDarkMode()) << "the taps during the switch were ignored";
    EXPECT_EQ(AppPreferences().readBool(QStringLiteral("night_mode")), true);

    // Dark to light: the old dark picture shrinks into the button.
    switcher.toggleDarkMode();
    EXPECT_TRUE(switcher.hidesDark());
    clock.advanceBy(ThemeSwitcher::kCaptureDelayMs);
    EXPECT_FALSE(isDarkMode());
    EXPECT_TRUE(switcher.hidesDark());
    clock.advanceBy(ThemeSwitcher::kDurationMs);
    EXPECT_FALSE(isDarkMode());
    EXPECT_FALSE(switcher.hidesDark());
    EXPECT_EQ(AppPreferences().readBool(QStringLiteral("night_mode")), false);
}

TEST_F(ThemeSwitcherTest, TheCircleReachesTheFarthestBottomCorner)
{
    // The button at (700, 20) is 40 wide and high, so its centre is (720, 40). The bottom left
    // corner lies 720 across and 600 - 40 = 560 down, farther than the right one at 80 across.
    // With the button hidden the centre falls back to (0, 0), and the bottom right corner decides.
    EXPECT_EQ(switcher.circleCentre(), QPointF(720, 40));
    EXPECT_DOUBLE_EQ(switcher.largestRadius(), std::hypot(720.0, 560.0));
    button->hide();
    EXPECT_EQ(switcher.circleCentre(), QPointF(0, 0));
    EXPECT_DOUBLE_EQ(switcher.largestRadius(), std::hypot(800.0, 600.0));
}

} // namespace
} // namespace dv
