/*
 * Supplies the fixture's table of route pages and its signed-in user. The settings pages are
 * registered with their real builders, the routes they lead to with probes that record the
 * request, and the splash is chosen anew whenever it is built. Signing in saves the user records
 * and then makes the session read its current user again.
 */
#include "SettingsFixture.h"

#include "settings/appearance/AppearanceSettingsPage.h"
#include "settings/menu/SettingsPage.h"

namespace dv::test {

void SettingsTest::registerRoutes()
{
    for (const char *name : {"login", "main", "customize_form", "lock", "device_list"}) {
        RoutePages::add(QString::fromUtf8(name),
                        [](const RouteRequest &request, QWidget *parent) { return new ProbePage(request, parent); });
    }
    RoutePages::add(u"splash", [this](const RouteRequest &request, QWidget *parent) -> QWidget * {
        // Checked when the page is built, so a test may set realSplash after set-up; the session
        // does not exist yet when the routes are registered.
        if (!realSplash || !session)
            return new ProbePage(request, parent);
        VersionCheckBloc::Dependencies dependencies;
        dependencies.internetAvailable = []() -> QCoro::Task<bool> { co_return true; };
        return new SplashPage(*session, std::move(dependencies), parent);
    });
    RoutePages::add(u"settings", &buildSettingsPage);
    RoutePages::add(u"settings_design", &buildAppearanceSettingsPage);
}

User SettingsTest::signIn(UserType type, AgentType agentType, bool synced)
{
    User account;
    if (type == UserType::agent) {
        account.serverId = QStringLiteral("owner");
        account.userType = UserType::user;
        account.syncData = synced;
        // The account is saved before the member that names it as parent.
        users().save(account);
    }
    User user;
    user.serverId = QStringLiteral("me");
    user.userType = type;
    user.agentType = type == UserType::agent ? std::optional(agentType) : std::nullopt;
    if (type == UserType::agent)
        user.parent.setTarget(account);
    user.current = true;
    user.loggedIn = true;
    user.syncData = synced;
    user.accessToken = QStringLiteral("tok-1");
    user.refreshToken = QStringLiteral("ref-1");
    users().save(user);
    session->store().reloadCurrentUser();
    return user;
}

} // namespace dv::test
