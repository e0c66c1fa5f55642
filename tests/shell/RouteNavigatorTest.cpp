/*
 * Drives a RouteNavigator directly, without a window or a session, and checks its page stack, its
 * locations and the results it hands back. Pages come from the RoutePages registry, which the
 * tests share, so each test fills or clears it before building a navigator. Pushes and
 * replacements show at once, but a coroutine waiting for a page's result goes on only from the
 * event loop, hence the settle() calls before results are read.
 */
#include "ShellTestSupport.h"

#include "common/routing/RouteArguments.h"
#include "common/text/AppText.h"
#include "shell/RouteNavigator.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>

namespace dv {
namespace {

using test::ProbePage;
using test::ProbeRoutes;
using test::settle;

// Null when the current page is of another type, such as the placeholder, so callers assert on it
// before reading the request.
ProbePage *probe(RouteNavigator &navigator)
{
    return dynamic_cast<ProbePage *>(navigator.currentPage());
}

TEST(RouteNavigator, BuildsTheRegisteredPageWithItsDecodedParameter)
{
    // The pages have to be registered before the navigator is constructed, because it builds the
    // page for its first location, here splash, right away.
    ProbeRoutes routes({QStringLiteral("splash"), QStringLiteral("login"), QStringLiteral("dravonel")});
    RouteNavigator navigator(RouterKind::main, QStringLiteral("/"));
    ASSERT_NE(probe(navigator), nullptr);
    EXPECT_EQ(probe(navigator)->request.route->name, u"splash");

    navigator.push(routeLocationIn(RouterKind::main, QStringLiteral("login"), {{QStringLiteral("add_account"), QStringLiteral("false")}}));
    ASSERT_NE(probe(navigator), nullptr);
    EXPECT_EQ(navigator.path(), u"/login");
    // True although the location says add_account=false: for this route the mere presence of the
    // parameter counts. The path checked above comes back without the query.
    EXPECT_TRUE(routeFlag(probe(navigator)->request.value));

    navigator.push(QStringLiteral("/main/dravonel?shelves_id=12"));
    EXPECT_EQ(routeInteger(probe(navigator)->request.value), 12);
    EXPECT_EQ(navigator.depth(), 3);
}

TEST(RouteNavigator, ARouteWithoutItsScreenOpensThePlaceholder)
{
    // Drops registrations left by other tests, so that "map" is a known route with no page to
    // build.
    RoutePages::clear();
    RouteNavigator navigator(RouterKind::tab, QStringLiteral("/map?query=%7B%7D"));
    QWidget *page = navigator.currentPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->objectName(), u"notAvailablePage");
    QStringList texts;
    for (const auto *text : page->findChildren<AppText *>())
        texts << text->text();
    EXPECT_TRUE(texts.contains(kNotAvailableText.toString()));
    EXPECT_TRUE(texts.contains(QStringLiteral("map")));
}

TEST(RouteNavigator, PushCompletesWithTheValueThePageClosedWith)
{
    ProbeRoutes routes({QStringLiteral("splash"), QStringLiteral("map")});
    RouteNavigator navigator(RouterKind::main, QStringLiteral("/"));
    std::optional<QVariant> result;
    // The lambda is kept in a named variable because the suspended coroutine still reaches result
    // and navigator through its captures. It runs up to the co_await when called and resumes after
    // the page closes.
    auto opener = [&]() -> QCoro::Task<> { result = co_await navigator.push(QStringLiteral("/main/map")); };
    opener();
    EXPECT_FALSE(result);
    navigator.goBack(QStringLiteral("picked"));
    EXPECT_FALSE(result) << "the opener goes on from the event loop";
    settle();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->toString(), u"picked");
    EXPECT_EQ(navigator.depth(), 1);
    // The first page is never popped.
    EXPECT_FALSE(navigator.canGoBack());
    // Going back on the last remaining page is a harmless no-op, so the depth stays 1.
    navigator.goBack();
    EXPECT_EQ(navigator.depth(), 1);
}

TEST(RouteNavigator, GoReplacesTheStackAndClosesThePagesItReplaced)
{
    ProbeRoutes routes({QStringLiteral("splash"), QStringLiteral("main"), QStringLiteral("login")});
    RouteNavigator navigator(RouterKind::main, QStringLiteral("/"));
    QStringList seen;
    QObject::connect(&navigator, &RouteNavigator::locationChanged, [&](const QString &l) { seen << l; });
    std::optional<QVariant> result;
    auto opener = [&]() -> QCoro::Task<> { result = co_await navigator.push(QStringLiteral("/login")); };
    opener();
    // The navigator is found from the page widget handed in. Both "/" and "/login" give way to the
    // single new location.
    EXPECT_TRUE(goToRoute(navigator.currentPage(), QStringLiteral("main"), {{QStringLiteral("openDoor"), QStringLiteral("true")}}));
    EXPECT_EQ(navigator.locations(), QStringList{QStringLiteral("/main?openDoor=true")});
    EXPECT_TRUE(routeFlag(probe(navigator)->request.value));
    settle();
    ASSERT_TRUE(result);
    // The replaced page still completes its opener, with an invalid QVariant, so nobody waits
    // forever on a page that was never closed by hand.
    EXPECT_FALSE(result->isValid());
    // The starting "/" is missing because the connection was made after construction.
    EXPECT_EQ(seen, (QStringList{QStringLiteral("/login"), QStringLiteral("/main?openDoor=true")}));
    EXPECT_FALSE(goToRoute(navigator.currentPage(), QStringLiteral("nowhere")));
}

// A form that keeps its page until it is allowed to go.
class GuardedPage : public QWidget, public PageWillPop {
public:
    using QWidget::QWidget;
    // Read each time the page is asked, so a test can refuse one attempt and permit the next.
    bool allow = false;
    QCoro::Task<bool> willPop() override { co_return allow; }
};

TEST(RouteNavigator, BackAsksThePageFirst)
{
    RoutePages::clear();
    GuardedPage *guarded = nullptr;
    RoutePages::add(u"file", [&](const RouteRequest &, QWidget *parent) { return guarded = new GuardedPage(parent); });
    RouteNavigator navigator(RouterKind::main, QStringLiteral("/"));
    navigator.push(QStringLiteral("/main/file?query=%7B%7D"));
    ASSERT_NE(guarded, nullptr);
    // Starts as true so that the false checked below can only come from the refused attempt.
    bool went = true;
    auto back = [&]() -> QCoro::Task<> { went = co_await navigator.maybeGoBack(); };
    back();
    settle();
    EXPECT_FALSE(went);
    EXPECT_EQ(navigator.depth(), 2);
    guarded->allow = true;
    back();
    settle();
    EXPECT_TRUE(went);
    EXPECT_EQ(navigator.depth(), 1);
    // The registered builder refers to the local guarded, so it must not stay in the registry
    // after this test returns.
    RoutePages::clear();
}

} // namespace
} // namespace dv
