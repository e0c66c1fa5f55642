#include "TestClock.h"
#include "shell/ShellFixture.h"

#include "account/Logout.h"
#include "shell/Navigation.h"
#include "shell/RouteNavigator.h"

namespace dv {
namespace {

// Logout over the application root with probe pages: who is signed in afterwards, and
// that the splash opens once the pause is over.
class LogoutTest : public test::ShellTest {
protected:
    User signedIn(const char *serverId, bool current)
    {
        User user;
        user.serverId = QString::fromUtf8(serverId);
        user.userType = UserType::user;
        user.loggedIn = true;
        user.current = current;
        users().save(user);
        return user;
    }
    UserRepository &users() { return *ServiceLocator::get<UserRepository>(session->store()); }
    User reread(const User &user) { return *users().getById<User>(ObjectId(user.id)); }
    QString shownRoute()
    {
        auto *navigator = RouteNavigator::of(navigationContext());
        auto *page = navigator ? navigator->currentPage() : nullptr;
        return page ? page->objectName() : QString();
    }
    test::TestClock clock;
};

TEST_F(LogoutTest, TheNextSignedInAccountBecomesCurrentAndTheSplashOpens)
{
    build(false);
    const User a = signedIn("a", true);
    const User b = signedIn("b", false);
    const User c = signedIn("c", false);
    goToRoute(navigationContext(), QStringLiteral("main"), {});
    clock.advance(400);
    ASSERT_EQ(shownRoute(), QStringLiteral("probe:main"));

    logoutAndRestart(navigationContext());
    EXPECT_FALSE(reread(a).loggedIn);
    EXPECT_FALSE(reread(a).current);
    EXPECT_TRUE(reread(b).current);
    EXPECT_FALSE(reread(c).current);
    EXPECT_TRUE(reread(c).loggedIn);
    EXPECT_EQ(session->store().currentUser()->serverId, QStringLiteral("b"));
    clock.advance(199);
    EXPECT_EQ(shownRoute(), QStringLiteral("probe:main"));
    clock.advance(400);
    EXPECT_EQ(shownRoute(), QStringLiteral("probe:splash"));
}

TEST_F(LogoutTest, TheLastAccountLeavesNobodyAndStillRestarts)
{
    build(false);
    const User a = signedIn("a", true);
    goToRoute(navigationContext(), QStringLiteral("main"), {});
    clock.advance(400);
    logoutAndRestart(navigationContext());
    EXPECT_FALSE(session->store().currentUser().has_value());
    EXPECT_FALSE(reread(a).loggedIn);
    clock.advance(600);
    EXPECT_EQ(shownRoute(), QStringLiteral("probe:splash"));
    // Without anybody signed in, a second logout only restarts.
    logoutAndRestart(navigationContext());
    clock.advance(600);
    EXPECT_EQ(shownRoute(), QStringLiteral("probe:splash"));
}

TEST_F(LogoutTest, APageClosedDuringThePauseRestartsNothing)
{
    build(false);
    signedIn("a", true);
    signedIn("b", false);
    goToRoute(navigationContext(), QStringLiteral("main"), {});
    clock.advance(400);
    auto *page = new QWidget(RouteNavigator::of(navigationContext())->currentPage());
    logoutAndRestart(page);
    delete page;
    clock.advance(600);
    EXPECT_EQ(shownRoute(), QStringLiteral("probe:main"));
    EXPECT_EQ(session->store().currentUser()->serverId, QStringLiteral("b"));
}

} // namespace
} // namespace dv
