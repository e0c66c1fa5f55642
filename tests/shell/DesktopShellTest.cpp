/*
 * Exercises the desktop shell as a user would: tabs with their own page stacks, the back button,
 * the sliding taskbar, its quick actions and its search field. Routes are opened through the
 * routing helpers or by clicks on the taskbar, and the result is read back from the tab list and
 * from the navigator inside a tab. Pages are recognised by object names such as "probe:splash".
 * Navigation needs test::settle() before its outcome is read, and the taskbar's slide is moved to
 * its end by hand before the bar is used.
 */
#include "ShellFixture.h"

#include "common/controls/TapArea.h"
#include "common/desktop/DesktopTab.h"
#include "common/desktop/DesktopTabBar.h"
#include "common/desktop/DesktopTabButton.h"
#include "common/desktop/DesktopTabView.h"
#include "common/messages/AppToast.h"
#include "common/routing/RouteArguments.h"
#include "common/routing/RouteHelpers.h"
#include "common/routing/TabActions.h"
#include "common/text/AppText.h"
#include "platform/AppPreferences.h"
#include "repositories/AccessRights.h"
#include "shell/DesktopShell.h"
#include "shell/DesktopTaskbar.h"
#include "shell/Navigation.h"
#include "shell/RouteNavigator.h"

#include <boost/json/parse.hpp>

#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>

namespace dv {
namespace {

class DesktopShellTest : public test::ShellTest {
protected:
    DesktopShell *shell() { return qobject_cast<DesktopShell *>(root->application()); }
    // Null for an id that has no tab, so it must not be dereferenced for a tab that may have
    // closed.
    RouteNavigator *routerOf(const QString &id)
    {
        DesktopTab *tab = tabs->tab(id);
        return tab ? RouteNavigator::of(tab->navigator()) : nullptr;
    }
    // The object name of the page on top in the current tab; an empty string when there is no tab,
    // navigator or page, so a comparison fails instead of crashing.
    QString currentProbe()
    {
        RouteNavigator *router = routerOf(tabs->currentId());
        return router && router->currentPage() ? router->currentPage()->objectName() : QString();
    }
    DesktopTaskbar *taskbar() { return shell()->taskbar(); }
    // Activating the tabs only starts the slide. Setting its time to the full duration puts the
    // bar in its final place at once, so that clicks land on it.
    void showTaskbar()
    {
        tabs->activate();
        shell()->slide().setCurrentTime(shell()->slide().duration());
        test::settle();
    }
};

TEST_F(DesktopShellTest, TheHomeTabStartsAtTheSplashAndTabsOpenAtTheirTabPath)
{
    build(true, {QStringLiteral("splash"), QStringLiteral("file_list"), QStringLiteral("file_details")});
    ASSERT_NE(shell(), nullptr);
    EXPECT_EQ(routerOf(QStringLiteral("desktop"))->path(), u"/");
    EXPECT_EQ(currentProbe(), u"probe:splash");

    // The home tab's page serves as the context from which the new tab is opened.
    QWidget *context = routerOf(QStringLiteral("desktop"))->currentPage();
    bool called = false;
    openRouteInTab(context, QStringLiteral("فایل ها"), QStringLiteral("file_list"), QStringLiteral("icon"),
                   QStringLiteral("search"), queryArguments({}), [&](const QVariant &value) {
                       called = true;
                       EXPECT_FALSE(value.isValid());
                   });
    test::settle();
    // The callback has already run while the new tab is still open, and with an invalid QVariant:
    // it does not wait for a result from the tab's page.
    EXPECT_TRUE(called);
    // A tab's id is its route name and a running number, so the first one opened is "file_list_1".
    EXPECT_EQ(tabs->currentId(), u"file_list_1");
    EXPECT_EQ(routerOf(QStringLiteral("file_list_1"))->path(), u"/file_list");
    EXPECT_EQ(currentProbe(), u"probe:file_list");
    EXPECT_TRUE(tabs->tab(QStringLiteral("file_list_1"))->isOnInitialPage());

    // A page pushed inside a tab stays in that tab, at the tab table's path.
    pushRoute(routerOf(QStringLiteral("file_list_1"))->currentPage(), QStringLiteral("file_details"),
              paramsArguments({}));
    test::settle();
    EXPECT_EQ(routerOf(QStringLiteral("file_list_1"))->path(), u"/file_details");
    EXPECT_EQ(tabs->tab(QStringLiteral("file_list_1"))->currentPath(), u"/file_details");
    EXPECT_FALSE(tabs->tab(QStringLiteral("file_list_1"))->isOnInitialPage());
    // The push went to the navigator that holds the context page, so the home tab's stack still
    // has its single page.
    EXPECT_EQ(routerOf(QStringLiteral("desktop"))->depth(), 1);
}

TEST_F(DesktopShellTest, HiddenTabsKeepTheirPagesAndBackClosesATabOnItsFirstPage)
{
    build(true, {QStringLiteral("splash"), QStringLiteral("file_list"), QStringLiteral("file_details"),
                 QStringLiteral("map")});
    QWidget *home = routerOf(QStringLiteral("desktop"))->currentPage();
    openRouteInTab(home, QStringLiteral("فایل ها"), QStringLiteral("file_list"), QStringLiteral("icon"),
                   QStringLiteral("search"), queryArguments({}));
    pushRoute(routerOf(QStringLiteral("file_list_1"))->currentPage(), QStringLiteral("file_details"));
    // The pointer is kept to show later that coming back finds the very same widget and not a page
    // built anew.
    QWidget *details = routerOf(QStringLiteral("file_list_1"))->currentPage();
    openRouteInTab(home, QStringLiteral("نقشه"), QStringLiteral("map"), QStringLiteral("icon"), QStringLiteral("map"));
    test::settle();
    // The number is shared by all routes: the map is the second tab opened, hence "map_2" and not
    // "map_1".
    EXPECT_EQ(tabs->currentId(), u"map_2");
    EXPECT_FALSE(shell()->tabBar()->viewOf(QStringLiteral("file_list_1"))->isVisible());

    tabs->activateTab(QStringLiteral("file_list_1"));
    test::settle();
    EXPECT_EQ(routerOf(QStringLiteral("file_list_1"))->currentPage(), details);
    EXPECT_TRUE(shell()->tabBar()->viewOf(QStringLiteral("file_list_1"))->isVisible());

    // Back: the tab goes back a page, then on its first page it closes.
    EXPECT_FALSE(QCoro::waitFor(handleBackButton(shell())));
    test::settle();
    // The first back took the details page off, from depth 2 to 1. False means that the shell
    // dealt with the press itself; the second press closes the tab, and the third, on the home
    // tab's first page, returns true because nothing is left to go back to.
    EXPECT_EQ(routerOf(QStringLiteral("file_list_1"))->depth(), 1);
    EXPECT_FALSE(QCoro::waitFor(handleBackButton(shell())));
    test::settle();
    EXPECT_EQ(tabs->tab(QStringLiteral("file_list_1")), nullptr);
    EXPECT_EQ(tabs->currentId(), u"desktop");
    EXPECT_TRUE(QCoro::waitFor(handleBackButton(shell())));
}

TEST_F(DesktopShellTest, TheTaskbarShowsOnlyWhileActivatedAndRestartHidesIt)
{
    build(true, {QStringLiteral("splash"), QStringLiteral("main"), QStringLiteral("map")});
    EXPECT_FALSE(tabs->isActivated());
    EXPECT_FALSE(taskbar()->isVisible());
    // Activation has to come before the slide is moved, since it sets the state that the slide
    // runs towards.
    tabs->activate();
    EXPECT_EQ(shell()->slide().duration(), 300);
    // The slide is moved to its end by hand: no test waits on the clock.
    shell()->slide().setCurrentTime(shell()->slide().duration());
    EXPECT_EQ(shell()->taskbarShown(), 1.0);
    EXPECT_TRUE(taskbar()->isVisible());
    // QRect::bottom() is top + height - 1, so a bar flush with the lower edge ends at the shell's
    // height less one.
    EXPECT_EQ(taskbar()->geometry().bottom(), shell()->height() - 1);

    goToRoute(routerOf(QStringLiteral("desktop"))->currentPage(), QStringLiteral("main"));
    openRouteInTab(routerOf(QStringLiteral("desktop"))->currentPage(), QStringLiteral("نقشه"), QStringLiteral("map"),
                   QStringLiteral("icon"), QStringLiteral("map"));
    test::settle();
    // Two tabs are open but there is one button: the home tab gets none. After the restart one tab
    // and no button are left.
    EXPECT_EQ(taskbar()->tabButtons().size(), 1);
    // The restart is asked for from a page in the map tab, which is itself closed by it, so that
    // page must not be used afterwards.
    restartAtSplash(routerOf(QStringLiteral("map_1"))->currentPage());
    test::settle();
    EXPECT_FALSE(tabs->isActivated());
    EXPECT_EQ(tabs->tabs().size(), 1u);
    EXPECT_EQ(taskbar()->tabButtons().size(), 0);
    EXPECT_EQ(routerOf(QStringLiteral("desktop"))->path(), u"/");
    EXPECT_EQ(currentProbe(), u"probe:splash");
    // The same jump to the end now gives 0.0, because the slide's target has become the hidden
    // state. isActivated() was already false before the slide had finished.
    shell()->slide().setCurrentTime(shell()->slide().duration());
    EXPECT_EQ(shell()->taskbarShown(), 0.0);
    // The numbering of new tabs goes on.
    EXPECT_EQ(tabs->runningNumber(), 2);
}

TEST_F(DesktopShellTest, QuickActionsFollowTheRights)
{
    struct Case {
        const char *who;
        UserType type;
        AgentType agentType;
        qint64 access;
        QStringList actions;
    };
    const QStringList all{QStringLiteral("notePlus"), QStringLiteral("accountPlus"), QStringLiteral("wardrobe"),
                          QStringLiteral("filter"), QStringLiteral("map")};
    // With no access bits an account holder and a vice-manager get all five actions, a plain agent
    // three. The value 2048 adds "filter" for the agent and leaves "wardrobe" out. The order of
    // the names counts too, as whole lists are compared.
    const Case cases[] = {
        {"account holder", UserType::user, AgentType::agent, 0, all},
        {"vice-manager", UserType::agent, AgentType::viceManager, 0, all},
        {"agent", UserType::agent, AgentType::agent, 0,
         {QStringLiteral("notePlus"), QStringLiteral("accountPlus"), QStringLiteral("map")}},
        {"agent with advanced search", UserType::agent, AgentType::agent, 2048,
         {QStringLiteral("notePlus"), QStringLiteral("accountPlus"), QStringLiteral("filter"), QStringLiteral("map")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.who);
        // Every case gets a shell of its own, so no rights or tabs carry over. TearDown() is
        // called by hand at the end of the round and once more by the test framework after the
        // last one, so it has to bear being run twice in a row.
        build(true);
        signIn(c.type, c.access, c.agentType);
        showTaskbar();
        EXPECT_EQ(taskbar()->quickActionNames(), c.actions);
        TearDown();
    }
}

TEST_F(DesktopShellTest, QuickActionsOpenTabsOrSayWhyNot)
{
    build(true);
    signIn(UserType::agent, 0);
    showTaskbar();
    // An agent without the right to add: the refusal, no tab.
    QTest::mouseClick(taskbar()->quickActionButton(QStringLiteral("notePlus")), Qt::LeftButton);
    test::settle();
    EXPECT_EQ(tabs->tabs().size(), 1u);
    QStringList toasts;
    // Toasts are widgets under the window. Their texts are gathered and searched, so another toast
    // on show at the same time does not upset the check.
    for (auto *entry : root->window()->findChildren<ToastEntry *>())
        toasts << entry->toast().text;
    EXPECT_TRUE(toasts.contains(kAccessRestrictedText.toString()));

    // The same agent, still without any access bits, may open the map: this action is not tied to
    // the right that was refused above.
    QTest::mouseClick(taskbar()->quickActionButton(QStringLiteral("map")), Qt::LeftButton);
    test::settle();
    ASSERT_EQ(tabs->tabs().size(), 2u);
    const DesktopTab *map = tabs->tabs().back();
    EXPECT_EQ(map->title(), u"نقشه");
    EXPECT_EQ(map->iconKey(), u"map");
    // The arguments travel in the path as percent-encoded JSON; %7B%7D is the empty object {}.
    EXPECT_EQ(map->initialLocation(), u"/map?query=%7B%7D");
}

TEST_F(DesktopShellTest, ARightClickCyclesTheColourAndKeepsIt)
{
    build(true);
    showTaskbar();
    // Starting from 20 shows the wrap: the first click goes to 0 and the second to 1, so 20 is the
    // last index of the cycle.
    AppGlobals::setTaskbarColor(20);
    QTest::mouseClick(taskbar(), Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_EQ(AppGlobals::taskbarColor(), 0);
    QTest::mouseClick(taskbar(), Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_EQ(AppGlobals::taskbarColor(), 1);
    // Read through a new AppPreferences object, which shows that the choice was stored and not
    // just held in AppGlobals.
    EXPECT_EQ(AppPreferences().readIntOrNull(QStringLiteral("taskbarColor")), 1);
    // The tolerance is there because QColor keeps its channels as integers, so 0.4 does not come
    // back exactly.
    EXPECT_NEAR(taskbar()->backgroundColor().alphaF(), 0.4, 0.01);
}

TEST_F(DesktopShellTest, TheSearchModesAndTheirSearches)
{
    build(true, {QStringLiteral("splash"), QStringLiteral("file_list")});
    signIn(UserType::user);
    showTaskbar();
    QLineEdit *field = taskbar()->searchField();
    EXPECT_EQ(taskbar()->searchMode(), u"همه");

    // Mode "کد": only digits can be typed; back in "همه" any text again.
    taskbar()->setSearchMode(QStringLiteral("کد"));
    field->setFocus();
    // The letter is dropped while typing and the digits around it stay: "1a2" becomes "12".
    QTest::keyClicks(field, QStringLiteral("1a2"));
    EXPECT_EQ(field->text(), u"12");
    QTest::keyClick(field, Qt::Key_Return);
    test::settle();
    // No file has the code 12, so the search ends in a toast and opens no tab.
    EXPECT_EQ(tabs->tabs().size(), 1u);
    QStringList toasts;
    for (auto *entry : root->window()->findChildren<ToastEntry *>())
        toasts << entry->toast().text;
    EXPECT_TRUE(toasts.contains(QStringLiteral("فایلی با این کد پیدا نشد!")));

    taskbar()->setSearchMode(QStringLiteral("همه"));
    field->clear();
    field->insert(QStringLiteral("ونک")); // typed as one input: QTest only types ASCII keys
    EXPECT_EQ(field->text(), u"ونک");
    QTest::keyClick(field, Qt::Key_Return);
    QTest::keyClick(field, Qt::Key_Return);
    test::settle();
    // Each Return opens a tab of its own even for the same text: home plus two makes three. The
    // failed search by code used up no number, so the ids begin at file_list_1.
    ASSERT_EQ(tabs->tabs().size(), 3u);
    EXPECT_EQ(tabs->tabs()[1]->title(), u"نتایج جستجو");
    EXPECT_EQ(tabs->tabs()[2]->title(), u"نتایج جستجو");
    EXPECT_EQ(tabs->tabs()[1]->id(), u"file_list_1");
    EXPECT_EQ(tabs->tabs()[2]->id(), u"file_list_2");
    // The file list's arguments, keys in their fixed order.
    const auto query = routeArgument(tabs->tabs()[1]->initialLocation(), QStringLiteral("query"));
    ASSERT_TRUE(query);
    const boost::json::object args = boost::json::parse(query->toStdString()).as_object();
    // A boost::json::object is walked in insertion order, so this list shows the order in which
    // the keys were written; comparing two objects would not notice a change of order.
    QStringList keys;
    for (const auto &entry : args)
        keys << QString::fromUtf8(entry.key().data(), qsizetype(entry.key().size()));
    EXPECT_EQ(keys, (QStringList{QStringLiteral("filters"), QStringLiteral("channel_page"), QStringLiteral("page_title"),
                                 QStringLiteral("remove_when_delete"), QStringLiteral("is_search"),
                                 QStringLiteral("is_filtered"), QStringLiteral("lottie_animation"),
                                 QStringLiteral("can_set_archive_date")}));
    // The searched text is put in quotes after the fixed title, while the tab's own title goes
    // without it.
    EXPECT_EQ(args.at("page_title"), boost::json::value("نتایج جستجو \"ونک\""));
    EXPECT_EQ(args.at("remove_when_delete"), boost::json::value(true));
    EXPECT_EQ(args.at("filters").as_array().size(), 2u);

    // Nothing for an empty text.
    field->clear();
    // The count stays at the three tabs from before, so the empty search added none.
    QTest::keyClick(field, Qt::Key_Return);
    test::settle();
    EXPECT_EQ(tabs->tabs().size(), 3u);
}

} // namespace
} // namespace dv
