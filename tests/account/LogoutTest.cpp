#include "TestClock.h"
#include "shell/ShellFixture.h"

#include "account/Logout.h"
#include "common/dialogs/Sheets.h"
#include "home/HomeMenus.h"
#include "home/MainPage.h"
#include "shell/Navigation.h"
#include "shell/RouteNavigator.h"
#include "shell/RoutePages.h"

#include <QtWidgets/QAbstractButton>

using namespace Qt::StringLiterals;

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

// The whole road of the drawer's logout on the real main page: the confirmation, the
// sign-out, the splash above the page, then the next account's main page replacing
// both. Every page that closes on the way must let go of what waited for it exactly
// once (a sanitizer build reports the write into freed memory otherwise).
TEST_F(LogoutTest, TheDrawersLogoutLeadsToTheNextAccountsMainPageAndTheOldPageGoes)
{
    build(false, {QStringLiteral("splash"), QStringLiteral("profile"), QStringLiteral("shelves")});
    RoutePages::add(u"main", [](const RouteRequest &request, QWidget *parent) {
        return buildMainPage(request, parent, [](QWidget *context) { logoutAndRestart(context); });
    });
    const User a = signedIn("a", true);
    signedIn("b", false);
    auto *navigator = RouteNavigator::of(navigationContext());
    goToRoute(navigationContext(), QStringLiteral("main"), {});
    // The door, then the first-use pages the holder opens for a new account holder.
    for (int i = 0; i < 5; ++i) {
        clock.advance(1000);
        if (navigator->depth() > 1)
            navigator->goBack();
    }
    clock.advance(400);
    QPointer<MainPage> page = qobject_cast<MainPage *>(navigator->currentPage());
    ASSERT_NE(page, nullptr);

    page->home()->openDrawer();
    page->home()->onDrawerMenu(kDrawerLogout);
    clock.advance(600);
    auto sheets = page->window()->findChildren<MessageSheetRoute *>();
    ASSERT_EQ(sheets.size(), 1);
    sheets[0]->buttons().at(0)->click();
    clock.advance(600);
    EXPECT_FALSE(reread(a).loggedIn);
    EXPECT_EQ(session->store().currentUser()->serverId, QStringLiteral("b"));
    EXPECT_EQ(shownRoute(), QStringLiteral("probe:splash"));

    // The splash leads to the next account: its main page replaces the splash and the old page.
    goToRoute(navigationContext(), QStringLiteral("main"), {});
    clock.advance(1000);
    EXPECT_TRUE(page.isNull());
    EXPECT_TRUE(navigator->locations().value(0).startsWith(u"/main"_s)) << navigator->locations().join(u' ').toStdString();
}

} // namespace
} // namespace dv
