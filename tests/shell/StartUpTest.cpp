/*
 * Runs the real bootstrap on a MainWindow and checks what it leaves in ShellObjects: the session,
 * the tabs, the root and the page on show. Each test first prepares what start-up will read, such
 * as preferences, a damaged store or a held lock file, and only then calls start(). The checks
 * reach the page through a tab's navigator or the root's own router, then look up dependencies
 * from that page.
 */
#include "DamagedStore.h"
#include "ShellTestSupport.h"

#include "common/desktop/AppGlobals.h"
#include "common/desktop/DesktopTab.h"
#include "common/desktop/DesktopTabsController.h"
#include "common/messages/AppToast.h"
#include "common/routing/DependencyScope.h"
#include "common/routing/UiRefreshNotifier.h"
#include "common/theme/AppPalette.h"
#include "platform/AppPreferences.h"
#include "platform/TokenProtection.h"
#include "shell/AppRoot.h"
#include "shell/MainWindow.h"
#include "shell/RouteNavigator.h"
#include "shell/SessionManager.h"
#include "shell/StartUp.h"
#include "shell/splash/SplashPage.h"
#include "shell/splash/SplashScreen.h"
#include "common/controls/Buttons.h"
#include "common/text/AppText.h"
#include "platform/KnownFolders.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>

namespace dv {
namespace {

// The whole start-up over the preferences a previous run left, against an address
// where nobody answers: it must still end on the splash route with the session
// provided to it.
class StartUpTest : public ::testing::Test {
protected:
    // The window goes first and the queued work is settled before the shell objects are dropped,
    // so no widget outlives the session or tabs it was given. If start() never ran, window is
    // still null and deleting it does nothing.
    void TearDown() override
    {
        delete window;
        test::settle();
        objects = {};
        // Window mode, taskbar colour and look are process-wide and outlive the fixture. Without
        // these resets, the single-window test would leave its mode on for whichever test runs
        // next.
        AppGlobals::setMultiWindowMode(true);
        AppGlobals::setTaskbarColor(0);
        setDarkMode(false);
        loadPaletteColors();
        TokenProtection::uninstall();
    }
    void start()
    {
        window = new MainWindow;
        window->resize(1200, 800);
        window->show();
        // bootstrap is a coroutine, so waitFor spins an event loop until it finishes; settle()
        // then lets the work it queued run before anything is checked.
        QCoro::waitFor(bootstrap(*window, objects, QStringLiteral("http://127.0.0.1:9/")));
        test::settle();
    }
    // Follows the tab named "desktop" to its navigator and from there to the router. A missing tab
    // or router gives null, so callers assert the result before using it. It needs start() to have
    // filled objects.tabs.
    QWidget *currentPage()
    {
        DesktopTab *home = objects.tabs->tab(QStringLiteral("desktop"));
        if (!home)
            return nullptr;
        RouteNavigator *router = RouteNavigator::of(home->navigator());
        return router ? router->currentPage() : nullptr;
    }

    // Stands a probe page in for the splash route, recognised by the object name "probe:splash".
    // Declared first, so it is destroyed after objects.
    test::ProbeRoutes routes{{QStringLiteral("splash")}};
    ShellObjects objects;
    MainWindow *window = nullptr;
};

TEST_F(StartUpTest, StartsOnTheSplashWithTheStoredLookAndTheSessionAboveIt)
{
    {
        // The inner block ends the life of this object before start(), leaving bootstrap to read
        // the values for itself.
        AppPreferences previous;
        previous.writeInt(QStringLiteral("taskbarColor"), 7);
        previous.writeBool(QStringLiteral("night_mode"), true);
    }
    start();
    ASSERT_TRUE(objects.session && objects.tabs && objects.refresh);
    EXPECT_EQ(window->centralWidget(), objects.root);
    EXPECT_TRUE(objects.session->store().isOpen());
    // 7 and dark differ from the 0 and light that TearDown leaves, so neither check can pass on
    // leftovers.
    EXPECT_EQ(AppGlobals::taskbarColor(), 7);
    EXPECT_TRUE(isDarkMode());
    EXPECT_TRUE(AppGlobals::appSettings());

    QWidget *page = currentPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->objectName(), u"probe:splash");
    // The search starts at the page and must end at the very objects held by the fixture, which
    // shows that they are provided above it.
    EXPECT_EQ(DependencyScope::find<SessionManager>(page), objects.session.get());
    EXPECT_EQ(DependencyScope::find<DesktopTabsController>(page), objects.tabs.get());
    // A sound store is not talked about.
    EXPECT_TRUE(window->findChildren<ToastEntry *>().isEmpty());
}

TEST_F(StartUpTest, ADamagedStoreStartsAsAfterAResetAndTheUserIsTold)
{
    // Dark mode is stored before the damage, so the light look expected below shows that the old
    // preference did not survive the recovery.
    AppPreferences().writeBool(QStringLiteral("night_mode"), true);
    test::leaveDamagedStore();
    start();
    SessionManager &session = *objects.session;
    EXPECT_TRUE(session.store().isOpen());
    ASSERT_TRUE(session.store().recovery());
    // Nobody is signed in any more: the splash leads to the sign-in and the first download.
    EXPECT_FALSE(session.store().currentUser());
    EXPECT_FALSE(isDarkMode());
    QWidget *page = currentPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->objectName(), u"probe:splash");

    const QList<ToastEntry *> toasts = window->findChildren<ToastEntry *>();
    ASSERT_EQ(toasts.size(), 1);
    EXPECT_EQ(toasts[0]->toast().text, SessionManager::kStoreRecoveredText);
    EXPECT_EQ(toasts[0]->toast().kind, ToastStatus::error);
}

// A second program on the same support folder says why it cannot go on, offers no retry
// that cannot succeed, and leaves the first one's store as it was.
TEST_F(StartUpTest, ASecondProgramOnTheSameFolderSaysTheStoreIsInUse)
{
    {
        // Opening the store once creates its data file, and the object is gone before the file is
        // hashed and the lock is taken by hand.
        LocalStore first;
        first.open();
    }
    const QString data = localStoreFolder() + QStringLiteral("/data.mdb");
    const auto hashOf = [](const QString &path) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
    };
    const QByteArray before = hashOf(data);
    // The running program's lock, as it holds it.
    const QByteArray lockPath = QFile::encodeName(KnownFolders::applicationSupport() + QStringLiteral("/obx.lock"));
    // flock ties a lock to the open file description, so a second open conflicts even within one
    // process and no real second program is needed. LOCK_NB makes a lock that is already taken
    // fail the test rather than hang it.
    const int lock = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);

    start();
    SessionManager &session = *objects.session;
    EXPECT_TRUE(session.storeHeldElsewhere());
    EXPECT_FALSE(session.store().isOpen());

    VersionCheckBloc::Dependencies dependencies;
    // Declared before the splash, because the lambda handed to it counts through a reference.
    int checks = 0;
    dependencies.internetAvailable = [&checks]() -> QCoro::Task<bool> {
        ++checks;
        co_return true;
    };
    SplashPage splash(session, std::move(dependencies));
    splash.resize(1000, 700);
    splash.show();
    test::settle();
    EXPECT_EQ(splash.bloc().state().status, SplashStatus::error);
    SplashPanel *panel = splash.screen()->panel();
    EXPECT_EQ(panel->message()->text(), storeInUseMessage());
    EXPECT_FALSE(panel->retryButton()->isVisible());
    // The message wraps within the panel, none of it cut off.
    const QRect message(panel->message()->mapTo(panel, QPoint(0, 0)), panel->message()->size());
    EXPECT_TRUE(panel->rect().contains(message));
    EXPECT_GE(panel->message()->height(), panel->message()->heightForWidth(panel->message()->width()));
    // The retry goes straight to the bloc because the button is hidden; even so, the state must
    // stay and no connection check may run.
    splash.bloc().add(RetrySplash{});
    test::settle();
    EXPECT_EQ(checks, 0) << "nothing is tried";
    EXPECT_EQ(panel->message()->text(), storeInUseMessage());

    ::close(lock);
    EXPECT_EQ(hashOf(data), before);
}

TEST_F(StartUpTest, SingleWindowModeStartsOnTheSplashOfTheMainRouter)
{
    AppPreferences().writeBool(QStringLiteral("multiWindowMode"), false);
    start();
    EXPECT_FALSE(AppGlobals::multiWindowMode());
    // Here the router is the root's application widget itself, not one inside a tab. The cast
    // gives null for any other widget type, and the assertion then stops the test.
    auto *router = qobject_cast<RouteNavigator *>(objects.root->application());
    ASSERT_NE(router, nullptr);
    EXPECT_EQ(router->path(), u"/");
    ASSERT_NE(router->currentPage(), nullptr);
    EXPECT_EQ(router->currentPage()->objectName(), u"probe:splash");
    EXPECT_EQ(DependencyScope::find<SessionManager>(router->currentPage()), objects.session.get());
}

} // namespace
} // namespace dv
