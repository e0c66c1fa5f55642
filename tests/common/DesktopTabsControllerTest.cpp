/*
 * Checks the bookkeeping of DesktopTabsController without any widgets: how tabs are numbered,
 * which one is current, and what closing, minimising and activating do to them. The home tab
 * exists from the start and can be neither closed nor minimised, so there is a tab to fall back
 * on. The current tab is also published through AppGlobals, which has to follow the controller.
 * Most steps refer to tabs by ids such as map_1, so the order in which a test opens them decides
 * the ids it must use.
 */
#include "common/desktop/AppGlobals.h"
#include "common/desktop/DesktopTabsController.h"

#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

namespace dv {
namespace {

TEST(DesktopTabsController, StartsWithTheHomeTabCurrent)
{
    DesktopTabsController tabs;
    ASSERT_EQ(tabs.tabs().size(), 1u);
    EXPECT_EQ(tabs.currentId(), u"desktop");
    EXPECT_EQ(AppGlobals::currentDesktopTab(), tabs.tab(QStringLiteral("desktop")));
    EXPECT_EQ(tabs.tabs().front()->initialLocation(), u"/main");
    // Home has no place among the numbered tabs and answers -1; the first opened tab therefore has
    // index 0.
    EXPECT_EQ(tabs.indexOfTab(QStringLiteral("desktop")), -1);
}

TEST(DesktopTabsController, OpensNumberedTabsAndAnswersAtOnce)
{
    DesktopTabsController tabs;
    QSignalSpy changed(&tabs, &DesktopTabsController::changed);
    int answered = 0;
    // Starts as a valid value, so that an invalid QVariant afterwards proves the callback wrote to
    // it.
    QVariant answer = 1;
    auto *filter = tabs.openRouteInNewTab(QStringLiteral("filter"), QStringLiteral("فیلتر"),
                                          QStringLiteral("/filter?query=%7B%7D"), QStringLiteral("icon"),
                                          QStringLiteral("filter"), {}, [&](const QVariant &value) {
                                              ++answered;
                                              answer = value;
                                          });
    auto *map = tabs.openRouteInNewTab(QStringLiteral("map"), QStringLiteral("نقشه"), QStringLiteral("/map"),
                                       QStringLiteral("icon"), QStringLiteral("map"));
    // One counter serves all routes: the first map tab is map_2 because filter took 1. The path
    // also drops its query, so /filter?query=... is kept as /filter.
    EXPECT_EQ(filter->id(), u"filter_1");
    EXPECT_EQ(map->id(), u"map_2");
    EXPECT_EQ(filter->currentPath(), u"/filter");
    EXPECT_TRUE(filter->isOnInitialPage());
    // The callback has already run, once and with an empty answer, although the tab is still open:
    // it does not wait for the tab to close.
    EXPECT_EQ(answered, 1);
    EXPECT_FALSE(answer.isValid());
    EXPECT_EQ(tabs.currentId(), u"map_2");
    EXPECT_EQ(AppGlobals::currentDesktopTab(), map);
    EXPECT_EQ(tabs.indexOfTab(QStringLiteral("filter_1")), 0);
    EXPECT_EQ(tabs.indexOfTab(QStringLiteral("map_2")), 1);
    EXPECT_EQ(changed.count(), 2);
}

TEST(DesktopTabsController, ClosingTheCurrentTabShowsHome)
{
    DesktopTabsController tabs;
    tabs.openRouteInNewTab(QStringLiteral("notes"), QStringLiteral("یادداشت و وظایف"), QStringLiteral("/notes"),
                           QStringLiteral("icon"), QStringLiteral("notes"));
    tabs.openRouteInNewTab(QStringLiteral("map"), QStringLiteral("نقشه"), QStringLiteral("/map"), QStringLiteral("icon"),
                           QStringLiteral("map"));
    // Closing a tab in the background leaves the current one alone; only closing the current tab
    // leads home.
    tabs.closeTab(QStringLiteral("notes_1"));
    EXPECT_EQ(tabs.currentId(), u"map_2");
    tabs.closeTab(QStringLiteral("map_2"));
    EXPECT_EQ(tabs.currentId(), u"desktop");
    EXPECT_EQ(AppGlobals::currentDesktopTab(), tabs.tab(QStringLiteral("desktop")));
    // The spy is made after the real closes, so it counts only the two refused ones: the home tab
    // and an unknown id change nothing and send no signal.
    QSignalSpy changed(&tabs, &DesktopTabsController::changed);
    tabs.closeTab(QStringLiteral("desktop"));
    tabs.closeTab(QStringLiteral("missing"));
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(tabs.tabs().size(), 1u);
}

TEST(DesktopTabsController, MinimiseAndActivate)
{
    DesktopTabsController tabs;
    auto *map = tabs.openRouteInNewTab(QStringLiteral("map"), QStringLiteral("نقشه"), QStringLiteral("/map"),
                                       QStringLiteral("icon"), QStringLiteral("map"));
    tabs.minimizeTab(QStringLiteral("desktop"), QPointF(1, 1));
    EXPECT_FALSE(tabs.tab(QStringLiteral("desktop"))->isMinimized());
    tabs.minimizeTab(QStringLiteral("map_1"), QPointF(66, 577.5));
    EXPECT_TRUE(map->isMinimized());
    EXPECT_EQ(map->targetPoint(), QPointF(66, 577.5));
    // A minimised tab ignores its router; restored, it follows it again.
    map->setCurrentPath(QStringLiteral("/main/file_list/file_details"));
    EXPECT_EQ(map->currentPath(), u"/map");
    tabs.activateTab(QStringLiteral("map_1"));
    EXPECT_FALSE(map->isMinimized());
    EXPECT_EQ(tabs.currentId(), u"map_1");
    map->setCurrentPath(QStringLiteral("/main/file_list/file_details"));
    EXPECT_EQ(map->currentPath(), u"/main/file_list/file_details");
    EXPECT_FALSE(map->isOnInitialPage());
    tabs.resetToDesktopTab();
    EXPECT_EQ(tabs.tabs().size(), 1u);
    EXPECT_EQ(tabs.currentId(), u"desktop");
}

} // namespace
} // namespace dv
