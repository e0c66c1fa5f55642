/*
 * Exercises parts of the desktop shell, namely the quick action bar, the night mode toggle, the
 * top bar and the tab bar, with clicks, keys and a clock moved by hand. The first two are stepped
 * through their animations and checked halfway. The two bars are given a DesktopTabsController,
 * and opening, activating or closing a tab there is what makes buttons and views come and go. The
 * current tab is also kept in AppGlobals, outside any one test.
 */
#include "KitTestEnvironment.h"
#include "TestClock.h"

#include "common/controls/Buttons.h"
#include "common/controls/NightModeToggle.h"
#include "common/controls/QuickActionBar.h"
#include "common/desktop/AppGlobals.h"
#include "common/desktop/DesktopTabBar.h"
#include "common/desktop/DesktopTabButton.h"
#include "common/desktop/DesktopTabView.h"
#include "common/desktop/DesktopTabsController.h"
#include "common/desktop/DesktopTopBar.h"

#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>

#include <gtest/gtest.h>

namespace dv {
namespace {

class ShellPiecesTest : public ::testing::Test {
protected:
    // Runs after the test's own controller is gone, so that none of its tabs stays registered for
    // the next test.
    void TearDown() override { AppGlobals::setCurrentDesktopTab(nullptr); }

    test::TestClock clock;
};

TEST_F(ShellPiecesTest, QuickActionBarOpensFromThePlusButtonAndCloses)
{
    QStringList submitted;
    QList<int> triggered;
    QuickActionBar bar({{QStringLiteral("ملک"), AppIcon::mdi(QStringLiteral("notePlus"))},
                        {QStringLiteral("نقشه"), AppIcon::mdi(QStringLiteral("map"))}});
    QObject::connect(&bar, &QuickActionBar::submitted, [&](const QString &text) { submitted.append(text); });
    QObject::connect(&bar, &QuickActionBar::actionTriggered, [&](int index) { triggered.append(index); });
    bar.resize(400, 120);
    bar.show();
    EXPECT_EQ(bar.animationDuration(), 300);
    EXPECT_FALSE(bar.isExpanded());
    EXPECT_TRUE(bar.button()->isVisible());
    EXPECT_FALSE(bar.panel()->isVisible());

    QTest::mouseClick(bar.button(), Qt::LeftButton);
    EXPECT_TRUE(bar.isExpanded());
    // isExpanded() turns true with the click, while openness climbs from 0 to 1 over the 300 ms.
    EXPECT_LT(bar.openness(), 1.0);
    clock.advance(150);
    EXPECT_GT(bar.openness(), 0.0);
    EXPECT_LT(bar.openness(), 1.0);
    clock.advance(150);
    EXPECT_EQ(bar.openness(), 1.0);
    EXPECT_TRUE(bar.panel()->isVisible());
    bar.panel()->searchField()->setText(QStringLiteral("کد 12"));
    QTest::keyClick(bar.panel()->searchField(), Qt::Key_Return);
    EXPECT_EQ(submitted, QStringList{QStringLiteral("کد 12")});
    // Each cell reports its own place in the list.
    const QList<TapArea *> cells = bar.panel()->findChildren<TapArea *>();
    // The clicks below index both cells, so a wrong count has to end the test here.
    ASSERT_EQ(cells.size(), 2);
    // Clicked in reverse order, so that numbers merely counted up per click would give 0, 1 and
    // fail.
    QTest::mouseClick(cells.at(1), Qt::LeftButton);
    QTest::mouseClick(cells.at(0), Qt::LeftButton);
    EXPECT_EQ(triggered, (QList<int>{1, 0}));

    bar.collapse();
    EXPECT_FALSE(bar.isExpanded());
    // Closing also takes 300 ms: the state flips at once, but the button is looked for only after
    // the run.
    clock.advance(300);
    EXPECT_TRUE(bar.button()->isVisible());
    EXPECT_EQ(bar.openness(), 0.0);
}

TEST_F(ShellPiecesTest, NightModeToggleKeepsANewValueAndStopsItsSlide)
{
    int toggles = 0;
    NightModeToggle toggle(false);
    QObject::connect(&toggle, &TapArea::tapped, [&] {
        // The slide has started by the time the owner hears the tap.
        EXPECT_TRUE(toggle.isSliding());
        ++toggles;
    });
    toggle.show();
    EXPECT_EQ(toggle.knobPosition(), 0.0);
    QTest::mouseClick(&toggle, Qt::LeftButton);
    EXPECT_EQ(toggles, 1);
    EXPECT_TRUE(toggle.isSliding());
    // Halfway, so that a slide stopped here can be told from one that has not begun (0) or has
    // finished (1).
    clock.advance(NightModeToggle::kSlideMs / 2);
    // The appearance switched: the owner hands the new value over mid-slide.
    toggle.setNightMode(true);
    EXPECT_TRUE(toggle.nightMode());
    EXPECT_FALSE(toggle.isSliding());
    // The knob stays where the new value met it and does not jump to the end.
    const double stoppedAt = toggle.knobPosition();
    EXPECT_GT(stoppedAt, 0.0);
    EXPECT_LT(stoppedAt, 1.0);
    // Time for a whole slide: an animation still running would move the knob now.
    clock.advance(NightModeToggle::kSlideMs);
    EXPECT_EQ(toggle.knobPosition(), stoppedAt);
    // The same value again changes nothing.
    toggle.setNightMode(true);
    EXPECT_EQ(toggle.knobPosition(), stoppedAt);
    // Still the one click: setting the value from outside does not count as a tap.
    EXPECT_EQ(toggles, 1);
}

TEST_F(ShellPiecesTest, TopBarStartsOnAllAndOffersThreeSearchKinds)
{
    // Declared before the bar that is given a pointer to it, so the controller is destroyed after
    // the bar.
    DesktopTabsController tabs;
    QList<QPair<QString, QString>> searched;
    DesktopTopBar bar(&tabs);
    QObject::connect(&bar, &DesktopTopBar::searched,
                     [&](const QString &kind, const QString &text) { searched.append({kind, text}); });
    bar.resize(900, bar.height());
    bar.show();
    EXPECT_EQ(DesktopTopBar::searchKinds(),
              (QStringList{QStringLiteral("همه"), QStringLiteral("کد"), QStringLiteral("شناسه")}));
    EXPECT_EQ(bar.searchKind(), QStringLiteral("همه"));
    EXPECT_TRUE(bar.searchField()->text().isEmpty());
    // A click moves on to the next kind and wraps round: with three kinds, the third click is back
    // at the first.
    QTest::mouseClick(bar.searchKindButton(), Qt::LeftButton);
    EXPECT_EQ(bar.searchKind(), QStringLiteral("کد"));
    QTest::mouseClick(bar.searchKindButton(), Qt::LeftButton);
    QTest::mouseClick(bar.searchKindButton(), Qt::LeftButton);
    EXPECT_EQ(bar.searchKind(), QStringLiteral("همه"));
    // Not one of the three kinds, so the bar stays on the first.
    bar.setSearchKind(QStringLiteral("نام"));
    EXPECT_EQ(bar.searchKind(), QStringLiteral("همه"));

    bar.setSearchKind(QStringLiteral("شناسه"));
    QTest::keyClicks(bar.searchField(), QStringLiteral("1024"));
    // Return reports the chosen kind together with the typed text.
    QTest::keyClick(bar.searchField(), Qt::Key_Return);
    ASSERT_EQ(searched.size(), 1);
    EXPECT_EQ(searched.front().first, QStringLiteral("شناسه"));
    EXPECT_EQ(searched.front().second, QStringLiteral("1024"));
}

TEST_F(ShellPiecesTest, TopBarHasAButtonPerOpenedTab)
{
    DesktopTabsController tabs;
    DesktopTopBar bar(&tabs);
    // A new controller already has the tab "desktop", as the tab bar test shows, yet that tab gets
    // no button.
    EXPECT_TRUE(bar.tabButtons().isEmpty());
    tabs.openRouteInNewTab(QStringLiteral("filter"), QStringLiteral("فیلتر"), QStringLiteral("/filter"),
                           QStringLiteral("icon"), QStringLiteral("filter"));
    DesktopTab *map = tabs.openRouteInNewTab(QStringLiteral("map"), QStringLiteral("نقشه"), QStringLiteral("/map"),
                                             QStringLiteral("icon"), QStringLiteral("map"));
    ASSERT_EQ(bar.tabButtons().size(), 2);
    // Buttons follow the order in which the tabs were opened, so the second belongs to the map.
    EXPECT_EQ(bar.tabButtons().at(1)->tab(), map);
    tabs.closeTab(map->id());
    EXPECT_EQ(bar.tabButtons().size(), 1);
}

TEST_F(ShellPiecesTest, TabBarKeepsAViewPerTabAndShowsTheCurrentOne)
{
    DesktopTabsController tabs;
    // Counts the calls of the builder, which shows whether a view was made anew or kept.
    int built = 0;
    QWidget *builtUnder = nullptr;
    DesktopTabBar bar(&tabs, [&](DesktopTab *, QWidget *parent) {
        ++built;
        builtUnder = parent;
        return new QWidget;
    });
    bar.resize(600, 400);
    bar.show();
    // Before anything is opened there is already one view, that of the "desktop" tab.
    EXPECT_EQ(bar.viewCount(), 1);
    DesktopTab *filter = tabs.openRouteInNewTab(QStringLiteral("filter"), QStringLiteral("فیلتر"),
                                                QStringLiteral("/filter"), QStringLiteral("icon"),
                                                QStringLiteral("filter"));
    EXPECT_EQ(bar.viewCount(), 2);
    EXPECT_EQ(built, 2);
    // Built inside the tree, so that its first page finds the session above it.
    EXPECT_EQ(builtUnder, &bar);
    ASSERT_NE(bar.currentView(), nullptr);
    // Opening a tab also makes it the current one, without a call to activateTab.
    EXPECT_EQ(bar.currentView()->tab(), filter);
    EXPECT_TRUE(bar.currentView()->isVisible());
    // The other view is hidden, not removed, which lets the switches below reuse it.
    EXPECT_FALSE(bar.viewOf(QStringLiteral("desktop"))->isVisible());
    EXPECT_EQ(AppGlobals::currentDesktopTab(), filter);

    // Switching back and forth keeps the views: nothing is built again.
    tabs.activateTab(QStringLiteral("desktop"));
    EXPECT_TRUE(bar.viewOf(QStringLiteral("desktop"))->isVisible());
    tabs.activateTab(filter->id());
    // Still one for "desktop" and one for the filter.
    EXPECT_EQ(built, 2);

    // Closing the current tab drops its view and makes "desktop" current again.
    tabs.closeTab(filter->id());
    EXPECT_EQ(bar.viewCount(), 1);
    EXPECT_EQ(bar.currentView()->tab()->id(), QStringLiteral("desktop"));
}

} // namespace
} // namespace dv
