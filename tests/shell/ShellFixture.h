/*
 * Builds a whole application root for shell tests and takes it apart again. build() first sets the
 * process-wide state (token sealer, window mode, palette), then the probe pages and the session,
 * and last the root, which gets raw pointers to the session, tabs and notifier that the fixture
 * owns. signIn() writes to the session's store, so it needs build() before it. TearDown() must run
 * between two builds.
 */
#pragma once

#include "ShellTestSupport.h"

#include "common/desktop/AppGlobals.h"
#include "common/desktop/DesktopTabsController.h"
#include "common/routing/UiRefreshNotifier.h"
#include "common/theme/AppPalette.h"
#include "platform/TokenProtection.h"
#include "repositories/ServiceLocator.h"
#include "repositories/UserRepository.h"
#include "shell/AppRoot.h"
#include "shell/SessionManager.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>

#include <memory>

namespace dv::test {

// The application root over a session with an open store and no server, in a window
// of 1200 x 800, in the mode the test chooses; probe pages for the given routes.
class ShellTest : public ::testing::Test {
protected:
    void build(bool multiWindow, const QStringList &routes = {QStringLiteral("splash"), QStringLiteral("main")})
    {
        TokenProtection::install(std::make_shared<TokenSealer>(QByteArray(TokenSealer::kKeySize, 'k')));
        AppGlobals::setMultiWindowMode(multiWindow);
        AppGlobals::setTaskbarColor(0);
        setDarkMode(false);
        loadPaletteColors();
        // Without TearDown() in between, the old ProbeRoutes would be destroyed after the new one
        // was made, and its destructor calls RoutePages::clear() once the new routes are already
        // added.
        probes = std::make_unique<ProbeRoutes>(routes);
        session = std::make_unique<SessionManager>(SessionManager::Handlers{}, QStringLiteral("http://127.0.0.1:9/"));
        QCoro::waitFor(session->start(DeviceRecord()));
        // Every build starts from an empty store, whatever an earlier case signed in.
        session->store().reset();
        tabs = std::make_unique<DesktopTabsController>();
        refresh = std::make_unique<UiRefreshNotifier>();
        root = std::make_unique<AppRoot>(session.get(), tabs.get(), refresh.get());
        root->resize(1200, 800);
        root->show();
        settle();
    }
    void TearDown() override
    {
        // The root goes first because it was given raw pointers to the next three; settle() runs
        // the deletions it queued while they still exist.
        root.reset();
        settle();
        tabs.reset();
        refresh.reset();
        session.reset();
        probes.reset();
        AppGlobals::setMultiWindowMode(true);
        TokenProtection::uninstall();
    }

    // An agent needs an account to belong to, so for that type a second user "owner" is saved
    // first and becomes the parent. For other types agentType is dropped.
    User signIn(UserType type, qint64 access = 0, AgentType agentType = AgentType::agent)
    {
        auto users = ServiceLocator::get<UserRepository>(session->store());
        User account;
        if (type == UserType::agent) {
            account.serverId = QStringLiteral("owner");
            account.userType = UserType::user;
            users->save(account);
        }
        User user;
        user.serverId = QStringLiteral("me");
        user.userType = type;
        user.agentType = type == UserType::agent ? std::optional(agentType) : std::nullopt;
        user.access = access;
        if (type == UserType::agent)
            user.parent.setTarget(account);
        user.current = true;
        user.loggedIn = true;
        users->save(user);
        return user;
    }

    std::unique_ptr<ProbeRoutes> probes;
    std::unique_ptr<SessionManager> session;
    std::unique_ptr<DesktopTabsController> tabs;
    std::unique_ptr<UiRefreshNotifier> refresh;
    std::unique_ptr<AppRoot> root;
};

} // namespace dv::test
