#include "LockTestSupport.h"
#include "ShellFixture.h"

#include "common/controls/TapArea.h"
#include "common/desktop/DesktopTab.h"
#include "common/dialogs/AppDialog.h"
#include "home/MainPage.h"
#include "home/MainPageBloc.h"
#include "platform/LockCodeHash.h"
#include "repositories/AccessRights.h"
#include "settings/lock/AppLockScreen.h"
#include "settings/lock/AppLockSettingsPage.h"
#include "settings/lock/LockCodeDialog.h"
#include "shell/Navigation.h"
#include "shell/RouteNavigator.h"

#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace dv {
namespace {

using test::FakeAuthentication;
using test::focusedBox;
using test::type;

TEST(ShakeHolder, RocksBothWaysWithinFiveDegreesAndComesToRest)
{
    double lowest = 0;
    double highest = 0;
    for (int ms = 0; ms <= ShakeHolder::kDurationMs; ms += 2) {
        const double angle = ShakeHolder::angleAt(ms);
        lowest = std::min(lowest, angle);
        highest = std::max(highest, angle);
        EXPECT_LE(std::abs(angle), ShakeHolder::kMaxAngle + 1e-9) << ms;
    }
    EXPECT_GT(highest, ShakeHolder::kMaxAngle * 0.9);
    EXPECT_LT(lowest, -ShakeHolder::kMaxAngle * 0.9);
    EXPECT_EQ(ShakeHolder::angleAt(0), 0);
    EXPECT_EQ(ShakeHolder::angleAt(ShakeHolder::kDurationMs), 0);
}

// The lock screen over a plain window, with a scriptable fingerprint service.
class AppLockScreenTest : public test::LockTest {
protected:
    void open(bool fingerprint = false, const QString &code = u"1357"_s)
    {
        hash = LockCodeHash::hash(code);
        auto *layout = new QVBoxLayout(window.get());
        layout->addWidget(new QWidget(window.get()));
        showWindow();
        AppLockScreenOptions options;
        options.fingerprint = fingerprint;
        options.codeHash = hash;
        options.onUnlock = [this] { ++unlocks; };
        options.authentication = service;
        dialog = AppLockScreen::present(std::move(options), window->layout()->itemAt(0)->widget());
        screen = AppLockScreen::of(dialog);
        ASSERT_NE(screen, nullptr);
        clock.advance(AppLockScreen::kFirstFocusMs);
    }
    bool isOpen() const { return AppLockScreen::isShownOver(window.get()); }
    // Types a code and waits for its check on the worker.
    void enter(const QString &code)
    {
        type(screen->row(), code);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !screen || !screen->isChecking(); }, 5000));
    }

    std::shared_ptr<FakeAuthentication> service = std::make_shared<FakeAuthentication>();
    QString hash;
    QPointer<AppDialog> dialog;
    QPointer<AppLockScreen> screen;
    int unlocks = 0;
};

TEST_F(AppLockScreenTest, NothingButTheCodeClosesIt)
{
    open();
    EXPECT_EQ(dialog->options().title, AppLockScreen::kTitle);
    EXPECT_EQ(dialog->closeControl(), nullptr);
    EXPECT_EQ(focusedBox(screen->row()), 0) << "the first box has the focus after 200 ms";
    QTest::keyClick(screen->row()->box(0), Qt::Key_Escape);
    dialog->back();
    QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5, 5));
    clock.advance(400);
    EXPECT_TRUE(isOpen());
    EXPECT_EQ(unlocks, 0);
    EXPECT_EQ(screen->fingerprintButton(), nullptr);
}

TEST_F(AppLockScreenTest, ATapBesideTheBoxesLeavesTheKeyboardOnThem)
{
    open();
    type(screen->row(), u"13"_s);
    // On the barrier, then on the card's ground above the boxes.
    for (QWidget *target : {static_cast<QWidget *>(dialog.data()), dialog->card()}) {
        SCOPED_TRACE(target->metaObject()->className());
        QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_EQ(focusedBox(screen->row()), 2) << "the first empty box";
    }
    enter(u"57"_s);
    clock.advance(400);
    EXPECT_FALSE(isOpen());
    EXPECT_EQ(unlocks, 1);
}

TEST_F(AppLockScreenTest, AWrongCodeEmptiesMarksAndShakesThenRefocusesTheFirstBox)
{
    open();
    enter(u"1358"_s);
    EXPECT_TRUE(isOpen());
    EXPECT_EQ(screen->input()->code(), QString());
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(screen->row()->box(i)->text(), QString()) << i;
        EXPECT_TRUE(screen->row()->box(i)->isErrorShown()) << i;
    }
    EXPECT_TRUE(screen->shaker()->isShaking());
    clock.advance(AppLockScreen::kErrorMs - 16);
    EXPECT_TRUE(screen->isErrorShown());
    EXPECT_NE(focusedBox(screen->row()), 0);
    clock.advance(16);
    EXPECT_FALSE(screen->isErrorShown());
    EXPECT_FALSE(screen->row()->box(0)->isErrorShown());
    EXPECT_FALSE(screen->shaker()->isShaking());
    clock.advance(AppLockScreen::kRefocusMs);
    EXPECT_EQ(focusedBox(screen->row()), 0);
    // Another try goes through.
    enter(u"1357"_s);
    clock.advance(400);
    EXPECT_FALSE(isOpen());
    EXPECT_EQ(unlocks, 1);
}

TEST_F(AppLockScreenTest, TheCodeIsComparedOnlyWhenAllFourBoxesHoldACharacter)
{
    open();
    // Three boxes, then the first filled last.
    screen->row()->box(1)->setFocus();
    type(screen->row(), u"357"_s);
    test::settle();
    EXPECT_FALSE(screen->isChecking());
    EXPECT_FALSE(screen->isErrorShown());
    screen->row()->box(0)->setFocus();
    enter(u"1"_s);
    clock.advance(400);
    EXPECT_FALSE(isOpen());
    EXPECT_EQ(unlocks, 1);
}

TEST_F(AppLockScreenTest, TheFingerprintPromptComesWithTheScreenAndASuccessCloses)
{
    const struct {
        const char *name;
        bool supported;
        bool biometrics;
        bool recognises;
        bool fails;
        int prompts;
        bool closes;
    } cases[] = {
        {"recognised", true, true, true, false, 1, true},
        {"recognised where only biometrics are checkable", false, true, true, false, 1, true},
        {"cancelled", true, true, false, false, 1, false},
        {"no service", false, false, true, false, 0, false},
        {"the service fails", true, true, true, true, 0, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        service = std::make_shared<FakeAuthentication>();
        service->supported = c.supported;
        service->biometrics = c.biometrics;
        service->recognises = c.recognises;
        service->fails = c.fails;
        unlocks = 0;
        window = std::make_unique<QWidget>();
        window->resize(1000, 700);
        open(true);
        test::settle();
        clock.advance(400);
        EXPECT_EQ(service->prompts, c.prompts);
        EXPECT_EQ(isOpen(), !c.closes);
        EXPECT_EQ(unlocks, c.closes ? 1 : 0);
        if (c.prompts) {
            EXPECT_EQ(service->lastRequest.reason, AppLockScreen::kReason);
            EXPECT_EQ(service->lastRequest.promptTitle, AppLockScreen::kPromptTitle);
            EXPECT_EQ(service->lastRequest.cancelText, AppLockScreen::kPromptCancel);
            EXPECT_TRUE(service->lastRequest.biometricOnly);
            EXPECT_FALSE(service->lastRequest.sticky);
        }
        if (!c.closes && screen) {
            // The button asks again; the code still works.
            ASSERT_NE(screen->fingerprintButton(), nullptr);
            service->recognises = false;
            service->fails = false;
            service->supported = true;
            EXPECT_EQ(focusedBox(screen->row()), 0);
            QTest::mouseClick(screen->fingerprintButton(), Qt::LeftButton);
            test::settle();
            EXPECT_EQ(service->prompts, c.prompts + 1);
            EXPECT_TRUE(isOpen());
            EXPECT_EQ(focusedBox(screen->row()), 0) << "the tap leaves the boxes ready";
            enter(u"1357"_s);
            clock.advance(400);
            EXPECT_FALSE(isOpen());
            EXPECT_EQ(unlocks, 1);
        }
    }
}

// ---- over the home page, in the window of the whole application

class HomeLockTest : public test::ShellTest {
protected:
    void SetUp() override
    {
        // The home page's presenter, as the application installs it.
        setAppLockPresenter([](const MainPageState &state, QWidget *context) {
            if (AppLockScreen::isShownOver(context))
                return;
            const QPointer<MainPage> page = qobject_cast<MainPage *>(context);
            const User *user = state.accessRights && state.accessRights->user() ? &*state.accessRights->user() : nullptr;
            AppLockScreen::present(AppLockScreen::optionsFor(state.lockSettings ? &*state.lockSettings : nullptr, user,
                                                             [page] {
                                                                 if (page && page->bloc())
                                                                     page->bloc()->add(ResetMainStatus{});
                                                             }),
                                   context);
        });
    }
    void TearDown() override
    {
        setAppLockPresenter({});
        ShellTest::TearDown();
        SettingsStore::forgetCache();
    }
    void openHome(bool multiWindow, bool locked)
    {
        build(multiWindow, {u"splash"_s, u"login"_s, u"profile"_s, u"shelves"_s});
        RoutePages::add(u"main", [](const RouteRequest &request, QWidget *parent) {
            return buildMainPage(request, parent, [](QWidget *) {});
        });
        signIn(UserType::user);
        ServiceLocator::get<SettingsStore>(session->store())->writeDefaults();
        if (locked) {
            ASSERT_TRUE(QCoro::waitFor(SettingsRepository(*session).setLockCode(u"2580"_s)));
        }
        goToRoute(router()->currentPage(), u"main"_s);
        clock.advanceUntil([&] { return page() && page()->bloc()->state().status != MainStatus::open; }, 4000);
        ASSERT_NE(page(), nullptr);
        clock.advanceUntil([&] { return page()->bloc()->state().status == MainStatus::lock || !locked; }, 4000);
        clock.advance(400);
    }
    RouteNavigator *router() const
    {
        if (AppGlobals::multiWindowMode())
            return RouteNavigator::of(tabs->tab(u"desktop"_s)->navigator());
        return qobject_cast<RouteNavigator *>(root->application());
    }
    MainPage *page() const
    {
        for (int i = 0; i < 1; ++i) {
            if (auto *main = root->findChild<MainPage *>())
                return main;
        }
        return nullptr;
    }
    AppLockScreen *screen() const
    {
        for (ModalRoute *route : ModalRoute::openRoutes(root.get())) {
            if (auto *shown = route->findChild<AppLockScreen *>(); shown && !route->isClosing())
                return shown;
        }
        return nullptr;
    }
    int lockScreens() const
    {
        int count = 0;
        for (ModalRoute *route : ModalRoute::openRoutes(root.get()))
            count += route->findChild<AppLockScreen *>() && !route->isClosing() ? 1 : 0;
        return count;
    }

    test::TestClock clock;
};

TEST_F(HomeLockTest, AnUnlockedDeviceOpensTheHomePage)
{
    openHome(false, false);
    EXPECT_EQ(screen(), nullptr);
}

TEST_F(HomeLockTest, TheLockCoversTheWholeWindowTabsIncludedUntilTheRightCode)
{
    openHome(true, true);
    AppLockScreen *shown = screen();
    ASSERT_NE(shown, nullptr);
    ModalRoute *route = ModalRoute::of(shown);
    ASSERT_NE(route, nullptr);
    EXPECT_EQ(route->parentWidget(), root.get());
    EXPECT_EQ(route->geometry(), root->rect()) << "the tab bar and the taskbar lie under it";
    EXPECT_EQ(root->childAt(QPoint(root->width() / 2, 10)) == route || route->isAncestorOf(root->childAt(QPoint(root->width() / 2, 10))), true);
    EXPECT_EQ(root->childAt(QPoint(root->width() / 2, root->height() - 5)) == route
                  || route->isAncestorOf(root->childAt(QPoint(root->width() / 2, root->height() - 5))),
              true);

    // A page reload while the lock is shown opens no second lock.
    page()->bloc()->add(ReloadMainPage{});
    clock.advance(400);
    EXPECT_EQ(lockScreens(), 1);

    QApplication::setActiveWindow(root.get());
    shown->row()->box(0)->setFocus();
    type(shown->row(), u"2580"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown->isPassed(); }, 5000));
    clock.advance(400);
    EXPECT_EQ(screen(), nullptr);
    EXPECT_EQ(page()->bloc()->state().status, MainStatus::normal);
    page()->bloc()->add(ReloadMainPage{});
    clock.advance(400);
    EXPECT_EQ(screen(), nullptr) << "passed once, it stays away for this run";
}

// The lock screen over the home page in the application's window, tabs and taskbar
// included, in both appearances (saved with DRAVONEL_SCREENS).
TEST_F(HomeLockTest, Screens)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        openHome(true, true);
        test::useAppearance(dark);
        clock.advance(400);
        ASSERT_NE(screen(), nullptr);
        test::waitForAssetPictures();
        EXPECT_TRUE(test::saveScreen(root.get(), u"lock_screen_home"_s, dark));
        QApplication::setActiveWindow(root.get());
        screen()->row()->box(0)->setFocus();
        type(screen()->row(), u"25"_s);
        EXPECT_TRUE(test::saveScreen(root.get(), u"lock_screen_home_typing"_s, dark));
        root.reset();
        test::settle();
        ShellTest::TearDown();
        SettingsStore::forgetCache();
        test::useAppearance(false);
    }
}

} // namespace
} // namespace dv
