/*
 * Tests the helpers that open a page either by pushing it on a navigator or by opening a desktop
 * tab. A pushed page calls back once it is closed, with its result, while a tab calls back at once
 * without a value. The fixture puts the tabs controller on the window and a text field on a page
 * inside the navigator, so the helpers find both by going up from the page. Step hints are tested
 * at the end with a clock that the test moves by hand.
 */
#include "common/desktop/AppGlobals.h"
#include "common/desktop/DesktopTabsController.h"
#include "common/routing/DependencyScope.h"
#include "common/routing/RouteHelpers.h"
#include "common/routing/StatusBarStyle.h"

#include "FakeNavigator.h"
#include "QtPrinters.h"
#include "TestClock.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

namespace {

using namespace dv;
using namespace Qt::StringLiterals;

// A window with the desktop tabs provided above a navigator that holds a page with
// a text field.
class Routes : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Tabs are the default here; a test that wants openRoute to push turns the flag off
        // itself, and TearDown turns it on again.
        AppGlobals::setMultiWindowMode(true);
        SystemChrome::reset();
        DependencyScope::provide(&window, &tabs);
        auto *layout = new QVBoxLayout(&window);
        navigator = new FakeNavigator(u"/main"_s);
        layout->addWidget(navigator);
        // The page is a child of the navigator, which lies in the window, so a search upwards from
        // the page meets the navigator first and then the tabs.
        page = new QWidget(navigator);
        field = new QLineEdit(page);
        window.show();
        // A widget has keyboard focus only in the active window, so the window is activated before
        // the field asks for it.
        QApplication::setActiveWindow(&window);
        field->setFocus();
    }
    void TearDown() override { AppGlobals::setMultiWindowMode(true); }

    QWidget window;
    DesktopTabsController tabs;
    FakeNavigator *navigator = nullptr;
    QWidget *page = nullptr;
    QLineEdit *field = nullptr;
};

TEST_F(Routes, PushWaitsForThePageToCloseThenCallsBack)
{
    QList<QVariant> results;
    bool done = false;
    // The caller awaits the push; the lambda outlives its coroutine.
    const auto caller = [&]() -> QCoro::Task<> {
        co_await pushRoute(page, u"filter"_s, emptyQueryArguments(), [&](const QVariant &v) { results.append(v); });
        done = true;
    };
    // The caller runs up to the await inside the push and returns here, so the location is
    // recorded while the callback and the done flag are still untouched.
    caller();
    EXPECT_EQ(navigator->pushed, QStringList{u"/filter?query=%7B%7D"_s});
    EXPECT_TRUE(results.isEmpty());
    EXPECT_FALSE(done);
    navigator->goBack(u"picked"_s);
    // The coroutines may go on through queued events, so these are processed before the results
    // are checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(done);
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results[0].toString(), u"picked"_s);
}

TEST_F(Routes, APageClosedWithoutValueStillCallsBack)
{
    QList<QVariant> results;
    pushRoute(page, u"profile"_s, {}, [&](const QVariant &v) { results.append(v); });
    EXPECT_EQ(navigator->pushed, QStringList{u"/profile"_s});
    navigator->goBack();
    QCoreApplication::processEvents();
    ASSERT_EQ(results.size(), 1);
    // The callback comes even without a result, and then gets an invalid QVariant.
    EXPECT_FALSE(results[0].isValid());
}

TEST_F(Routes, TheFocusGoesBeforeTheNewPageShows)
{
    ASSERT_TRUE(field->hasFocus());
    pushRoute(page, u"filter"_s);
    EXPECT_FALSE(field->hasFocus());
    navigator->goBack();

    // The first part took the focus away, so it is given back before the tab variant is tried.
    field->setFocus();
    ASSERT_TRUE(field->hasFocus());
    openRouteInTab(page, u"tab"_s, u"filter"_s, u"icon"_s, u"filter"_s);
    EXPECT_FALSE(field->hasFocus());
}

TEST_F(Routes, ATabOpensAtOnceAndCallsBackAtOnce)
{
    int calls = 0;
    // Starts with a valid value, so an invalid one afterwards proves that the callback really
    // wrote it.
    QVariant value = u"unset"_s;
    openRouteInTab(page, u"tab title"_s, u"filter"_s, u"icon"_s, u"filter"_s, emptyQueryArguments(),
                   [&](const QVariant &v) {
                       ++calls;
                       value = v;
                   });
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(value.isValid());
    DesktopTab *tab = tabs.currentTab();
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->id(), u"filter_1"_s);
    EXPECT_EQ(tab->title(), u"tab title"_s);
    EXPECT_EQ(tab->initialLocation(), u"/filter?query=%7B%7D"_s);
    EXPECT_EQ(tab->iconKind(), u"icon"_s);
    EXPECT_EQ(tab->arguments().value(u"query"_s).toString(), u"{}"_s);
    EXPECT_EQ(AppGlobals::currentDesktopTab(), tab);
    // Opening a tab must leave the page navigator alone.
    EXPECT_TRUE(navigator->pushed.isEmpty());
}

TEST_F(Routes, TheMultiWindowFlagChoosesAtTheMomentOfTheAction)
{
    const RouteTab tab{u"tab"_s, u"icon"_s, u"filter"_s};
    AppGlobals::setMultiWindowMode(false);
    openRoute(page, u"filter"_s, tab, emptyQueryArguments());
    EXPECT_EQ(navigator->pushed.size(), 1);
    // The one tab is the desktop itself, so the push has opened none.
    EXPECT_EQ(tabs.tabs().size(), 1u);
    navigator->goBack();

    AppGlobals::setMultiWindowMode(true);
    openRoute(page, u"filter"_s, tab, emptyQueryArguments());
    // The count is still one from the first half, which shows that the second call took the tab
    // route although the arguments were the same.
    EXPECT_EQ(navigator->pushed.size(), 1);
    EXPECT_EQ(tabs.tabs().size(), 2u);
    EXPECT_EQ(tabs.currentId(), u"filter_1"_s);
}

TEST_F(Routes, TheStatusBarStyleComesBackAfterThePushedPage)
{
    // This is the style to be restored. The push has to remember it before the new page applies
    // its own, and put it back once that page is closed.
    SystemChrome::apply({QColor(0x0D47A1), false});
    pushRoute(page, u"settings"_s);
    SystemChrome::apply({QColor(Qt::white), true}); // the pushed page's own
    navigator->goBack();
    QCoreApplication::processEvents();
    EXPECT_EQ(SystemChrome::lastApplied(), (StatusBarStyle{QColor(0x0D47A1), false}));
}

TEST_F(Routes, TwoPushesInARowStackUp)
{
    int first = 0;
    int second = 0;
    // The two pages stand at depths 2 and 3. The first goBack closes depth 3, so only the second
    // callback runs and the first waits for the next one.
    pushRoute(page, u"a"_s, {}, [&](const QVariant &) { ++first; });
    pushRoute(page, u"b"_s, {}, [&](const QVariant &) { ++second; });
    EXPECT_EQ(navigator->stack, (QStringList{u"/main"_s, u"/a"_s, u"/b"_s}));
    navigator->goBack();
    QCoreApplication::processEvents();
    EXPECT_EQ(second, 1);
    EXPECT_EQ(first, 0);
    navigator->goBack();
    QCoreApplication::processEvents();
    EXPECT_EQ(first, 1);
}

TEST(StepHint, MovesByStepsWhileShown)
{
    test::TestClock clock;
    QWidget element;
    // The hint is a child of the element and is deleted with it, so it needs no delete here.
    auto *hint = new StepHintState(&element, std::chrono::milliseconds(800), std::chrono::milliseconds(1200));
    QList<int> steps;
    QObject::connect(hint, &StepHintState::stepChanged, [&](int s) { steps.append(s); });
    hint->runSteps();
    EXPECT_EQ(hint->step(), 0);
    // One millisecond before the first wait ends nothing may change. The steps come at 800 and,
    // after a further 1200, at 2000.
    clock.advance(799);
    EXPECT_EQ(hint->step(), 0);
    clock.advance(1);
    EXPECT_EQ(hint->step(), 1);
    // The second wait counts from the first step.
    clock.advance(1199);
    EXPECT_EQ(hint->step(), 1);
    clock.advance(1);
    EXPECT_EQ(hint->step(), 2);
    // Step 0 is where the hint starts and sends no signal, so only 1 and 2 are recorded.
    EXPECT_EQ(steps, (QList<int>{1, 2}));
}

TEST(StepHint, StaysAtZeroWhenTheElementIsGone)
{
    test::TestClock clock;
    auto *element = new QWidget;
    auto *hint = new StepHintState(element, std::chrono::milliseconds(20), std::chrono::milliseconds(20));
    int changes = 0;
    QObject::connect(hint, &StepHintState::stepChanged, [&](int) { ++changes; });
    hint->runSteps();
    delete element; // takes the state with it
    // The clock passes both waits of 20 ms, so a timer still alive after the deletion would show
    // up as a change.
    clock.advance(100);
    EXPECT_EQ(changes, 0);
}

} // namespace
