/*
 * Runs the settings pages inside a whole application: a session against the local server, a root
 * window with its router, and a table of routes that leads to real pages or probes. Set-up
 * installs the process-wide parts first (token protection, environment, address launcher, routes),
 * then starts the session and builds the root on it; tear-down takes them apart from the root
 * downwards and resets what is global. Tests sign a user in, open a route, act on the page and
 * read the outcome from the router, the toasts, the opened addresses or the store. Transitions end
 * only when the test clock is advanced, which open() does.
 */
#pragma once

#include "KitTestEnvironment.h"
#include "LocalServer.h"
#include "ScreenPictures.h"
#include "TestClock.h"

#include "common/desktop/AppGlobals.h"
#include "common/desktop/DesktopTabsController.h"
#include "common/dialogs/ModalRoute.h"
#include "common/messages/AppToast.h"
#include "common/routing/UiRefreshNotifier.h"
#include "common/theme/AppPalette.h"
#include "platform/EnvConfig.h"
#include "platform/TokenProtection.h"
#include "platform/TokenSealer.h"
#include "platform/UrlOpener.h"
#include "repositories/ServiceLocator.h"
#include "repositories/UserRepository.h"
#include "shell/AppRoot.h"
#include "shell/Navigation.h"
#include "shell/RouteNavigator.h"
#include "shell/RoutePages.h"
#include "shell/SessionManager.h"
#include "shell/SettingsRepository.h"
#include "shell/StartUp.h"
#include "shell/splash/SplashPage.h"
#include "shell/splash/StartupDownloads.h"
#include "store/entities/Settings.h"

#include <QtCore/QFile>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>

namespace dv::test {

// The addresses of the ".env" that the settings pages open, as the tests set them.
inline const QString kHelpUrl = QStringLiteral("https://help.example/start");
inline const QString kTermsUrl = QStringLiteral("https://site.example/terms");
inline const QString kDownloadUrl = QStringLiteral("https://site.example/download");
inline const QString kChatUrl = QStringLiteral("https://chat.example/support");
inline const QString kChannelUrl = QStringLiteral("https://chat.example/news");
inline const QString kSupportMail = QStringLiteral("help@site.example");

// The application as it runs, in single-window mode: the session against the local
// server, the root with its router (1000 x 760), the settings pages on their routes,
// probes on the routes they open and, when asked, the real splash.
class SettingsTest : public LocalServerTest {
protected:
    void SetUp() override
    {
        LocalServerTest::SetUp();
        // Installed before the session starts, so that tokens are sealed with a fixed test key
        // from the first use.
        TokenProtection::install(std::make_shared<TokenSealer>(QByteArray(TokenSealer::kKeySize, 'k')));
        EnvConfig &env = EnvConfig::instance();
        env.set(QStringLiteral("HELP_URL"), kHelpUrl);
        env.set(QStringLiteral("SITE_URL"), kTermsUrl);
        env.set(QStringLiteral("DOWNLOAD_URL"), kDownloadUrl);
        env.set(QStringLiteral("SUPPORT_CHAT_URL"), kChatUrl);
        env.set(QStringLiteral("NEWS_CHANNEL_URL"), kChannelUrl);
        env.set(QStringLiteral("SUPPORT_EMAIL"), kSupportMail);
        env.set(QString::fromUtf16(kEnvAssetArchivePassword), archivePassword());
        // Replaces the real opening of addresses: each one is noted in opened and reported as a
        // success, so no browser or mail program starts.
        UrlOpener::setLauncher([this](const QUrl &url) {
            opened.append(url.toString());
            return true;
        });
        AppGlobals::setMultiWindowMode(false);
        useAppearance(false);
        // The root finds its pages through this table, so the routes have to be there before it is
        // built.
        registerRoutes();

        SessionManager::Handlers handlers;
        handlers.onAfterReset = [] { restartAtSplashInLightTheme(navigationContext()); };
        // Mirrors a settings change into the global settings before the refresh is announced, so
        // that widgets redrawn by it already find the new values.
        handlers.onSettingsChanged = [](const std::shared_ptr<Settings> &settings) {
            AppGlobals::setAppSettings(settings);
            notifyUiRefresh();
        };
        session = std::make_unique<SessionManager>(std::move(handlers), server.baseUrl());
        QCoro::waitFor(session->start(DeviceRecord()));
        ASSERT_TRUE(session->store().isOpen());
        // The handler covers later changes; the settings the session starts with are handed over
        // here.
        AppGlobals::setAppSettings(SettingsRepository(*session).settings());
        tabs = std::make_unique<DesktopTabsController>();
        refresh = std::make_unique<UiRefreshNotifier>();
        root = std::make_unique<AppRoot>(session.get(), tabs.get(), refresh.get());
        root->resize(1000, 760);
        root->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(root.get()));
        clock.advance(400);
    }
    void TearDown() override
    {
        if (root) {
            // Dialogs still open at the end of a test are deleted while the root they stand on
            // exists.
            for (auto *route : ModalRoute::openRoutes(root.get()))
                delete route;
        }
        // The root was given plain pointers to the session, the tabs and the refresh notifier, so
        // it has to go before them. Settling next lets queued work finish while the session is
        // still there.
        root.reset();
        TestClock::settle();
        tabs.reset();
        refresh.reset();
        session.reset();
        AppGlobals::setAppSettings(nullptr);
        AppGlobals::setMultiWindowMode(true);
        RoutePages::clear();
        // The launcher captured this fixture and must not outlast it.
        UrlOpener::setLauncher({});
        useAppearance(false);
        TokenProtection::uninstall();
        LocalServerTest::TearDown();
    }

    // Reads one value from the set-up file. The result is empty when the file cannot be opened or
    // has no such line; trimming also drops a carriage return left at the line's end.
    static QString archivePassword()
    {
        QFile file(QStringLiteral(DV_STARTUP_SETUP_DIR "/archive.env"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        for (const QByteArray &line : file.readAll().split('\n')) {
            if (line.startsWith("ASSET_ARCHIVE_PASSWORD="))
                return QString::fromUtf8(line.mid(int(qstrlen("ASSET_ARCHIVE_PASSWORD="))).trimmed());
        }
        return {};
    }

    void registerRoutes();

    // A signed-in user: the account itself, or a member of an account with that role.
    User signIn(UserType type, AgentType agentType = AgentType::agent, bool synced = true);

    // Null when the root's application is not a RouteNavigator. currentPage() allows for that, but
    // open() does not, so it needs a router in place.
    RouteNavigator *router() const { return qobject_cast<RouteNavigator *>(root->application()); }
    QWidget *currentPage() const { return router() ? router()->currentPage() : nullptr; }
    QString currentRoute() const
    {
        QWidget *page = currentPage();
        return page ? page->objectName() : QString();
    }
    // Opens the route and lets its transition end.
    void open(const QString &route, const RouteArguments &arguments = {})
    {
        router()->push(routeLocationIn(router()->kind(), route, arguments));
        clock.advance(400);
    }
    // Gives null when the route led to a page of another type, so callers can assert the result
    // instead of casting it themselves.
    template <class Page>
    Page *openPage(const QString &route)
    {
        open(route);
        return qobject_cast<Page *>(currentPage());
    }
    QStringList toastTexts() const
    {
        QStringList texts;
        for (const auto *entry : root->findChildren<ToastEntry *>())
            texts.append(entry->toast().text);
        return texts;
    }
    UserRepository &users() { return *ServiceLocator::get<UserRepository>(session->store()); }

    TestClock clock;
    // The pages of the probed routes are named "probe:<route>"; with this set, the
    // splash is the real one, against the local server.
    bool realSplash = false;
    QStringList opened;
    std::unique_ptr<SessionManager> session;
    std::unique_ptr<DesktopTabsController> tabs;
    std::unique_ptr<UiRefreshNotifier> refresh;
    // Declared last, so it is destroyed first even when tear-down did not reset it; the clock,
    // declared first, outlasts them all.
    std::unique_ptr<AppRoot> root;
};

// A page that says which route and value it was built with.
class ProbePage : public QWidget {
public:
    // The name is built from the parameter, not from the member of the same name, and is just
    // "probe:" when the request carries no route. The kept request lets a test read the arguments
    // afterwards.
    ProbePage(const RouteRequest &request, QWidget *parent) : QWidget(parent), request(request)
    {
        setObjectName(QStringLiteral("probe:") + (request.route ? request.route->name.toString() : QString()));
    }
    RouteRequest request;
};

} // namespace dv::test
