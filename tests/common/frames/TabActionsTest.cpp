/*
 * Checks what back, close and minimise do to desktop tabs, by calling the shared functions with a
 * widget and then reading the tab controller and a fake navigator. The fixture provides the
 * controller on a window, and a tab opened through it gets a scope, a navigator and a page nested
 * below that window. For closing and minimising, the widget passed decides: a page inside a scope
 * acts on that scope's tab, one outside does nothing. A back result of true means the press is let
 * through, false that it was used up here.
 */
#include "common/desktop/AppGlobals.h"
#include "common/desktop/DesktopTabsController.h"
#include "common/routing/DependencyScope.h"
#include "common/routing/DesktopTabScope.h"
#include "common/routing/TabActions.h"

#include "FakeNavigator.h"
#include "QtPrinters.h"

#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

namespace {

using namespace dv;
using namespace Qt::StringLiterals;

// The shell in small: the tabs provided above a window with one scope and one
// navigator per tab.
class Tabs : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.resize(800, 600);
        DependencyScope::provide(&window, &tabs);
    }

    // The tab's path and the navigator's first entry get the same text, "/filter" for the route
    // "filter". The back tests depend on that match.
    DesktopTab *open(const QString &route, FakeNavigator **navigatorOut = nullptr, QWidget **pageOut = nullptr)
    {
        DesktopTab *tab = tabs.openRouteInNewTab(route, u"t"_s, u'/' + route, u"icon"_s, route);
        auto *scope = new DesktopTabScope(tab, &window);
        auto *navigator = new FakeNavigator(u'/' + route, scope);
        tab->setNavigator(navigator);
        auto *page = new QWidget(navigator);
        if (navigatorOut)
            *navigatorOut = navigator;
        if (pageOut)
            *pageOut = page;
        return tab;
    }

    QWidget window;
    DesktopTabsController tabs;
};

// Waits for the coroutine to end, so a test can check a plain bool.
bool back(QWidget *context)
{
    return QCoro::waitFor(handleBackButton(context));
}

TEST_F(Tabs, BackOnTheHomeTabIsLetThrough)
{
    EXPECT_TRUE(tabs.currentTab()->isDesktop());
    EXPECT_TRUE(back(&window));
}

TEST_F(Tabs, BackWithoutAnyTabIsLetThrough)
{
    AppGlobals::setCurrentDesktopTab(nullptr);
    EXPECT_TRUE(back(&window));
}

TEST_F(Tabs, BackInATabWithASecondPagePopsItAndKeepsTheTab)
{
    FakeNavigator *navigator = nullptr;
    DesktopTab *tab = open(u"filter"_s, &navigator);
    navigator->push(u"/filter/more"_s);
    EXPECT_FALSE(back(&window));
    EXPECT_EQ(navigator->stack, QStringList{u"/filter"_s});
    EXPECT_EQ(tabs.currentTab(), tab);
    EXPECT_EQ(tabs.tabs().size(), 2u);
}

TEST_F(Tabs, APageThatRefusesToGoKeepsTheTabToo)
{
    FakeNavigator *navigator = nullptr;
    open(u"file"_s, &navigator);
    navigator->push(u"/file/sheet"_s);
    navigator->refusesToPop = true;
    EXPECT_FALSE(back(&window));
    EXPECT_EQ(navigator->backRequests, 1);
    EXPECT_EQ(navigator->stack.size(), 2);
}

TEST_F(Tabs, BackOnATabsFirstPageClosesIt)
{
    open(u"filter"_s);
    EXPECT_FALSE(back(&window));
    EXPECT_EQ(tabs.tabs().size(), 1u);
    EXPECT_TRUE(tabs.currentTab()->isDesktop());
    EXPECT_TRUE(AppGlobals::currentDesktopTab()->isDesktop());
}

TEST_F(Tabs, BackOnAReplacedPageIsLetThrough)
{
    DesktopTab *tab = open(u"filter"_s);
    // The tab's path now differs from the navigator's first entry, "/filter", and back closes
    // nothing.
    tab->setCurrentPath(u"/elsewhere"_s);
    EXPECT_TRUE(back(&window));
    EXPECT_EQ(tabs.tabs().size(), 2u);
}

TEST_F(Tabs, MinimisingShrinksTowardTheTabsButton)
{
    // Targets start at 66 and step by 131, 22.5 above the bottom: position 3 gives 3 * 131 + 66 =
    // 459 and 600 - 22.5 = 577.5.
    EXPECT_EQ(minimizeTarget(0, 600), QPointF(66, 577.5));
    EXPECT_EQ(minimizeTarget(3, 600), QPointF(459, 577.5));

    open(u"a"_s);
    open(u"b"_s);
    QWidget *page = nullptr;
    DesktopTab *third = open(u"c"_s, nullptr, &page);
    minimizeCurrentTab(page);
    EXPECT_TRUE(third->isMinimized());
    ASSERT_TRUE(third->targetPoint());
    EXPECT_EQ(*third->targetPoint(), QPointF(2 * 131 + 66, window.height() - 22.5));
}

TEST_F(Tabs, TheHomeTabIsNeverMinimised)
{
    tabs.minimizeTab(u"desktop"_s, QPointF(1, 1));
    EXPECT_FALSE(tabs.currentTab()->isMinimized());
}

TEST_F(Tabs, ClosingFromAPageClosesItsOwnTab)
{
    QWidget *page = nullptr;
    DesktopTab *first = open(u"a"_s, nullptr, &page);
    open(u"b"_s);
    // The page lies in the first tab while the second is current, so its own scope must win. The
    // second keeps the id b_2 after the first has gone.
    closeCurrentTab(page);
    EXPECT_EQ(tabs.tab(first->id()), nullptr);
    EXPECT_EQ(tabs.currentId(), u"b_2"_s);
}

TEST_F(Tabs, OutsideATabCloseAndMinimiseDoNothing)
{
    open(u"a"_s);
    // Parented to the window itself, so no tab scope lies above it even though a tab is current.
    auto *dialogPage = new QWidget(&window);
    closeCurrentTab(dialogPage);
    minimizeCurrentTab(dialogPage);
    EXPECT_EQ(tabs.tabs().size(), 2u);
    EXPECT_FALSE(tabs.currentTab()->isMinimized());
}

TEST_F(Tabs, AScopeTellsItsDependantsOnlyOfAnotherTabObject)
{
    DesktopTab *a = open(u"a"_s);
    DesktopTab *b = open(u"b"_s);
    DesktopTabScope scope(a);
    auto *inside = new QWidget(&scope);
    EXPECT_EQ(DesktopTabScope::tabOf(inside), a);
    int changes = 0;
    QObject::connect(&scope, &DesktopTabScope::tabChanged, [&] { ++changes; });
    // A new path on the same tab, and setting that tab again, both leave the count at 0.
    a->setCurrentPath(u"/changed"_s);
    scope.setTab(a);
    EXPECT_EQ(changes, 0);
    scope.setTab(b);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(DesktopTabScope::tabOf(inside), b);
    // The lookup goes upward, and the scopes lie below the window.
    EXPECT_EQ(DesktopTabScope::maybeOf(&window), nullptr);
}

} // namespace
