/*
 * Drives the lock screen from three sides: alone over a plain window with a scripted fingerprint
 * service, against a faked fprintd on a private bus, and over the real home page in the
 * application's window. Two kinds of time run side by side: focus, error and closing delays move
 * only when the test clock is advanced, while code hashing and bus calls are awaited in real time
 * with qWaitFor. A test therefore types, waits for the check, then advances the clock before it
 * looks at the result. Screens are held in QPointers or looked up anew, because a passed lock
 * deletes itself.
 */
#include "FakeFprint.h"
#include "LockTestSupport.h"
#include "ShellFixture.h"

#include "common/assets/HomeWall.h"
#include "common/controls/TapArea.h"
#include "common/desktop/DesktopTab.h"
#include "common/dialogs/AppDialog.h"
#include "home/HomeScreen.h"
#include "home/HomeTopBar.h"
#include "home/MainPage.h"
#include "home/MainPageBloc.h"
#include "platform/FprintAuthentication.h"
#include "platform/LockCodeHash.h"
#include "repositories/AccessRights.h"
#include "settings/lock/AppLockScreen.h"
#include "settings/lock/AppLockSettingsPage.h"
#include "settings/lock/LockCodeDialog.h"
#include "shell/Navigation.h"
#include "shell/RouteNavigator.h"
#include "store/entities/Shelves.h"

#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace dv {
namespace {

using test::FakeAuthentication;
using test::focusedBox;
using test::type;

// Both extremes start at 0, so the two 90 percent checks fail unless the angle really swings to
// each side. The margin allows for samples 2 ms apart that miss the exact peak; 1e-9 absorbs
// rounding.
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
    // Leaves the lock shown with its first box focused. It installs a layout on the window, and a
    // widget takes only one, so a test that opens twice needs a new window in between. The
    // assertion at the end leaves only this helper, not the calling test.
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
        // A reader set by a derived fixture wins over the scripted service.
        options.authentication = reader ? reader : std::shared_ptr<LocalAuthentication>(service);
        // The context is a child inside the window, yet isOpen() asks about the window itself: the
        // lock covers the whole window, not just the widget it was asked from.
        dialog = AppLockScreen::present(std::move(options), window->layout()->itemAt(0)->widget());
        screen = AppLockScreen::of(dialog);
        ASSERT_NE(screen, nullptr);
        // The focus is set after a delay; without this step typed characters would have no box to
        // go to.
        clock.advance(AppLockScreen::kFirstFocusMs);
    }
    bool isOpen() const { return AppLockScreen::isShownOver(window.get()); }
    // Types a code and waits for its check on the worker.
    void enter(const QString &code)
    {
        type(screen->row(), code);
        // Hashing runs off the GUI thread. A right code may close and delete the screen during the
        // wait, hence the null check first. With fewer than four characters in the boxes no check
        // starts and the wait ends at once.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !screen || !screen->isChecking(); }, test::kHashWaitMs));
    }

    std::shared_ptr<FakeAuthentication> service = std::make_shared<FakeAuthentication>();
    // When set, the screen asks this layer instead of the scripted one.
    std::shared_ptr<LocalAuthentication> reader;
    QString hash;
    QPointer<AppDialog> dialog;
    QPointer<AppLockScreen> screen;
    // Counts the calls of onUnlock, so a code or finger that unlocked twice would be noticed.
    int unlocks = 0;
};

// Tries Escape, the back action and a click on the barrier in turn. The 400 ms afterwards give a
// wrongly started closing time to finish, so it would show in isOpen().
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
    // open() was called without fingerprint, so there is no button for it.
    EXPECT_EQ(screen->fingerprintButton(), nullptr);
}

TEST_F(AppLockScreenTest, ATapBesideTheBoxesLeavesTheKeyboardOnThem)
{
    open();
    // Two characters fill boxes 0 and 1, which makes box 2 the one that must keep the focus
    // through both clicks.
    type(screen->row(), u"13"_s);
    // On the barrier, then on the card's ground above the boxes.
    for (QWidget *target : {static_cast<QWidget *>(dialog.data()), dialog->card()}) {
        SCOPED_TRACE(target->metaObject()->className());
        QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_EQ(focusedBox(screen->row()), 2) << "the first empty box";
    }
    // Completes 1357 without touching the focus: if a click had moved it, these characters would
    // land in the wrong boxes.
    enter(u"57"_s);
    clock.advance(400);
    EXPECT_FALSE(isOpen());
    EXPECT_EQ(unlocks, 1);
}

// The phases follow each other on the test clock: marks and shaking last kErrorMs, then kRefocusMs
// passes before the first box is focused. Checking 16 ms before the end and again at the end pins
// the length of the error from both sides.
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
    // The boxes are already empty here, but the focus must not return while the error is still
    // shown.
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

// Boxes 1 to 3 get 3, 5 and 7 while box 0 is empty, so reaching the last box must not start a
// comparison. The 1 typed last completes 1357, which shows that the count of filled boxes decides
// and not the order.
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

// Each row scripts the service and says how many prompts are expected and whether the lock closes
// by itself. One is enough of device support or biometrics for a prompt; a service that fails
// counts none and leaves the lock open.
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
        // A fresh service starts its prompt count at zero, and the new window below gives open() a
        // widget without a layout.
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
        // Without a prompt there is no request to look at.
        if (c.prompts) {
            EXPECT_EQ(service->lastRequest.reason, AppLockScreen::kReason);
            EXPECT_EQ(service->lastRequest.promptTitle, AppLockScreen::kPromptTitle);
            EXPECT_EQ(service->lastRequest.cancelText, AppLockScreen::kPromptCancel);
            EXPECT_TRUE(service->lastRequest.biometricOnly);
            EXPECT_FALSE(service->lastRequest.sticky);
        }
        // Rows that leave the lock open go on to the button, which exists even where no service
        // answered. The script is changed so that the service prompts but recognises nobody; the
        // count must rise by one, for example from 1 to 2 in the cancelled row.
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
            // Only the typed code has unlocked; the refused prompts before it added nothing.
            EXPECT_EQ(unlocks, 1);
        }
    }
}

// Builds the options by hand instead of calling open(), because the other window has to become
// active between showing this one and presenting the lock, and the time before the first focus is
// checked too.
TEST_F(AppLockScreenTest, TheFirstBoxTakesTheKeyboardEvenWhenTheWindowIsNotActive)
{
    hash = LockCodeHash::hash(u"1357"_s);
    showWindow();
    // Another window has the keyboard when the lock comes up.
    QWidget other;
    other.resize(300, 200);
    other.show();
    QApplication::setActiveWindow(&other);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    ASSERT_FALSE(window->isActiveWindow());
    AppLockScreenOptions options;
    options.codeHash = hash;
    options.onUnlock = [this] { ++unlocks; };
    options.authentication = service;
    dialog = AppLockScreen::present(std::move(options), window.get());
    screen = AppLockScreen::of(dialog);
    ASSERT_NE(screen, nullptr);
    // Stops 16 ms short of the delay to show that the box is not focused early.
    clock.advance(AppLockScreen::kFirstFocusMs - 16);
    EXPECT_NE(QApplication::focusWidget(), screen->row()->box(0));
    clock.advance(16);
    // Activation is granted by the window system through events, so it is awaited in real time and
    // not on the test clock.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->isActiveWindow(); }, 5000)) << "the lock asks for the keyboard";
    EXPECT_EQ(focusedBox(screen->row()), 0);
    enter(u"1357"_s);
    clock.advance(400);
    EXPECT_FALSE(isOpen());
    EXPECT_EQ(unlocks, 1);
}

// The lock screen against fprintd's layer, fprintd faked on a private bus.
class FprintLockScreenTest : public AppLockScreenTest {
protected:
    void SetUp() override
    {
        // The bus must run before anything connects, and the fake is published before the reader's
        // layer is created. Setting reader makes open() use it in place of the scripted service. A
        // failed assertion here skips the test body, but TearDown still runs and copes with
        // pointers that were never set.
        AppLockScreenTest::SetUp();
        QString error;
        ASSERT_TRUE(bus.start(&error)) << error.toStdString();
        fprintd = std::make_unique<test::FakeFprint>(bus.connect());
        ASSERT_TRUE(fprintd->publish());
        reader = std::make_shared<FprintAuthentication>(bus.connect());
    }
    void TearDown() override
    {
        // Takes things down in reverse: the base fixture first, then the reader, the fake it talks
        // to, and last the bus that carries both connections.
        AppLockScreenTest::TearDown();
        reader.reset();
        fprintd.reset();
        bus.stop();
    }
    bool readerLetGo()
    {
        // The release travels over the bus and can arrive after the screen has gone, so the call
        // log is complete only after this wait.
        return QTest::qWaitFor([&] { return !fprintd->isClaimed(); }, 10000);
    }

    test::PrivateBus bus;
    std::unique_ptr<test::FakeFprint> fprintd;
};

TEST_F(FprintLockScreenTest, AFingerOnTheReaderOpensTheScreen)
{
    // The first scan does not match and must leave the lock open and listening; the second one
    // passes it.
    fprintd->scans = {{u"verify-no-match"_s, true}, {u"verify-match"_s, true}};
    open(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen || screen->isPassed(); }, 10000));
    clock.advance(400);
    EXPECT_FALSE(isOpen());
    EXPECT_EQ(unlocks, 1);
    ASSERT_TRUE(readerLetGo());
    EXPECT_EQ(fprintd->calls.constLast(), u"Release"_s);
}

// The finger request is still pending when the code is typed. Closing has to end it in the right
// order, first stopping the verification and then releasing the device, so that others can claim
// it.
TEST_F(FprintLockScreenTest, TheTypedCodeWinsTheRaceAndTheReaderIsLetGo)
{
    open(true);
    // Without this wait the code could win before the reader had started, and there would be no
    // VerifyStop to find in the log.
    ASSERT_TRUE(QTest::qWaitFor([&] { return fprintd->isVerifying(); }, 10000));
    EXPECT_TRUE(screen->isAskingFingerprint());
    // A tap while the reader listens asks it nothing more.
    QTest::mouseClick(screen->fingerprintButton(), Qt::LeftButton);
    test::settle();
    EXPECT_EQ(fprintd->count(u"Claim()"_s), 1);
    enter(u"1357"_s);
    clock.advance(400);
    EXPECT_FALSE(isOpen());
    EXPECT_EQ(unlocks, 1);
    ASSERT_TRUE(readerLetGo()) << fprintd->calls.join(u", ").toStdString();
    EXPECT_EQ(fprintd->calls.mid(fprintd->calls.size() - 2), (QStringList{u"VerifyStop"_s, u"Release"_s}));
    EXPECT_EQ(fprintd->count(u"VerifyStart(any)"_s), 1);
}

// The prompt starts with the screen, so the enrolled fingers are cleared before open(). The
// request must end by itself without claiming the device.
TEST_F(FprintLockScreenTest, WithoutAnEnrolledFingerNothingIsClaimedAndTheCodeStillWorks)
{
    fprintd->enrolled.clear();
    open(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->isAskingFingerprint(); }, 10000));
    EXPECT_EQ(fprintd->count(u"Claim()"_s), 0);
    EXPECT_TRUE(isOpen());
    enter(u"1357"_s);
    clock.advance(400);
    EXPECT_EQ(unlocks, 1);
}

// ---- over the home page, in the window of the whole application

class HomeLockTest : public test::ShellTest {
protected:
    void SetUp() override
    {
        // The home page's presenter, as the application installs it.
        setAppLockPresenter([this](const Settings *settings, const User *user, QWidget *context,
                                   std::function<void()> onPassed) {
            // Counted before the check for a lock already shown, so presented also reveals a
            // request that opened nothing.
            ++presented;
            if (AppLockScreen::isShownOver(context))
                return;
            AppLockScreen::present(AppLockScreen::optionsFor(settings, user, std::move(onPassed)), context);
        });
    }
    void TearDown() override
    {
        // The installed function captures this fixture, so it is removed before the fixture is
        // destroyed. The settings cache is dropped so that a lock code set here does not reach the
        // next test.
        setAppLockPresenter({});
        ShellTest::TearDown();
        SettingsStore::forgetCache();
    }
    void openHome(bool multiWindow, bool locked)
    {
        // The main route is then given the real page. Defaults are written before the lock code is
        // set, and both before navigating, because the page decides about the lock from the stored
        // settings.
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
        // The first wait ends when the page leaves its opening status, the second when it reaches
        // the lock; without a code the second ends at once. The final 400 ms let the running
        // transitions finish.
        clock.advanceUntil([&] { return page() && page()->bloc()->state().status != MainStatus::open; }, 4000);
        ASSERT_NE(page(), nullptr);
        clock.advanceUntil([&] { return page()->bloc()->state().status == MainStatus::lock || !locked; }, 4000);
        clock.advance(400);
    }
    RouteNavigator *router() const
    {
        // With several windows each tab has its own navigator and the home page lives in the
        // desktop tab; otherwise the application widget itself is the navigator.
        if (AppGlobals::multiWindowMode())
            return RouteNavigator::of(tabs->tab(u"desktop"_s)->navigator());
        return qobject_cast<RouteNavigator *>(root->application());
    }
    // Null until the page has been built, so polling code checks it first.
    MainPage *page() const
    {
        for (int i = 0; i < 1; ++i) {
            if (auto *main = root->findChild<MainPage *>())
                return main;
        }
        return nullptr;
    }
    // A lock that is already closing counts as gone, although its widget still exists until the
    // closing ends.
    AppLockScreen *screen() const
    {
        for (ModalRoute *route : ModalRoute::openRoutes(root.get())) {
            if (auto *shown = route->findChild<AppLockScreen *>(); shown && !route->isClosing())
                return shown;
        }
        return nullptr;
    }
    // Uses the same rule as screen() but counts, so a second lock stacked on the first would be
    // noticed.
    int lockScreens() const
    {
        int count = 0;
        for (ModalRoute *route : ModalRoute::openRoutes(root.get()))
            count += route->findChild<AppLockScreen *>() && !route->isClosing() ? 1 : 0;
        return count;
    }

    // Whether the home shows anything of the account: a wardrobe, a count, the old files.
    static bool showsTheAccount(HomeScreen *home)
    {
        for (const auto button : {HomeTopBar::Button::conversations, HomeTopBar::Button::rentDue,
                                  HomeTopBar::Button::reminders}) {
            // The count is an optional: a badge showing 0 has a value and already gives away
            // something of the account.
            if (home->topBar()->button(button)->count())
                return true;
        }
        return home->wall()->data().wardrobeCount > 0 || !home->wall()->items().isEmpty() || home->oldFilesNotice();
    }

    test::TestClock clock;
    int presented = 0;
};

// Samples every frame for four seconds, with and without the door, and notes when the lock, the
// loaded data and the end of the opening status first appear. The loop does not stop early, so
// late drawing or a late second lock is caught too.
TEST_F(HomeLockTest, NothingOfTheAccountIsShownBeforeTheLockCoversTheWindow)
{
    for (const bool openDoor : {false, true}) {
        SCOPED_TRACE(openDoor ? "with the opening door" : "without the door");
        build(true, {u"splash"_s, u"login"_s, u"profile"_s, u"shelves"_s});
        RoutePages::add(u"main", [](const RouteRequest &request, QWidget *parent) {
            return buildMainPage(request, parent, [](QWidget *) {});
        });
        User user = signIn(UserType::user);
        ServiceLocator::get<SettingsStore>(session->store())->writeDefaults();
        // One wardrobe belonging to the account, so that there is something the home could show
        // too early; the count of 1 after unlocking refers to it.
        Shelves shelf;
        shelf.title = u"کمد ونک"_s;
        shelf.type = 2;
        shelf.user.setTarget(user);
        ServiceLocator::get<UserRepository>(session->store())->box<Shelves>().put(shelf);
        ASSERT_TRUE(QCoro::waitFor(SettingsRepository(*session).setLockCode(u"2580"_s)));
        presented = 0;

        goToRoute(router()->currentPage(), u"main"_s,
                  openDoor ? RouteArguments{{u"openDoor"_s, u"true"_s}} : RouteArguments{});
        // Frame by frame through the load, the door and the holder's lock status.
        std::optional<qint64> coveredAt;
        std::optional<qint64> loadedAt;
        std::optional<qint64> doorAt;
        const qint64 start = clock.now();
        while (clock.now() - start < 4000) {
            clock.advance(test::TestClock::kFrameMs);
            MainPage *home = page();
            // Until the page and its home exist there is nothing to sample.
            if (!home || !home->home())
                continue;
            const qint64 at = clock.now() - start;
            if (!coveredAt && screen())
                coveredAt = at;
            if (!loadedAt && home->bloc()->state().wallEntries)
                loadedAt = at;
            // The door phase begins (without the door it ends in the same moment).
            if (!doorAt && home->bloc()->state().status != MainStatus::open)
                doorAt = at;
            ASSERT_FALSE(showsTheAccount(home->home())) << "the account is drawn at " << at << " ms";
        }
        // Keeps the frame checks meaningful: had the data never loaded, an empty home would prove
        // nothing.
        ASSERT_TRUE(loadedAt) << "the holder had the account's data meanwhile";
        ASSERT_TRUE(coveredAt.has_value());
        ASSERT_TRUE(doorAt.has_value());
        EXPECT_LT(*coveredAt, *doorAt) << "the lock comes with the page, not after the door";
        EXPECT_EQ(presented, 1) << "the holder's own lock status opens no second one";
        EXPECT_TRUE(page()->isLockHoldingTheHome());

        // The right code: the home takes the account.
        QApplication::setActiveWindow(root.get());
        screen()->row()->box(0)->setFocus();
        type(screen()->row(), u"2580"_s);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !screen() || screen()->isPassed(); }, test::kHashWaitMs));
        clock.advance(400);
        EXPECT_EQ(screen(), nullptr);
        EXPECT_FALSE(page()->isLockHoldingTheHome());
        // The data held back until now must reach the home without another load being asked for.
        EXPECT_EQ(page()->home()->wall()->data().wardrobeCount, 1);
        EXPECT_TRUE(page()->home()->topBar()->button(HomeTopBar::Button::reminders)->count().has_value());
        EXPECT_EQ(page()->bloc()->state().status, MainStatus::normal);

        // Each round builds the application anew. The base TearDown is called instead of this
        // fixture's own, because that would also remove the presenter the second round needs.
        root.reset();
        test::settle();
        ShellTest::TearDown();
        SettingsStore::forgetCache();
    }
}

// Covers the opposite order: the code is entered while the door is still opening, before the
// page's own status gets to the lock. That later status must neither show a lock nor ask for one.
TEST_F(HomeLockTest, ALockPassedDuringTheDoorStaysAwayWhenTheHolderReachesItsLock)
{
    build(true, {u"splash"_s, u"login"_s, u"profile"_s, u"shelves"_s});
    RoutePages::add(u"main", [](const RouteRequest &request, QWidget *parent) {
        return buildMainPage(request, parent, [](QWidget *) {});
    });
    signIn(UserType::user);
    ServiceLocator::get<SettingsStore>(session->store())->writeDefaults();
    ASSERT_TRUE(QCoro::waitFor(SettingsRepository(*session).setLockCode(u"2580"_s)));
    presented = 0;
    goToRoute(router()->currentPage(), u"main"_s, RouteArguments{{u"openDoor"_s, u"true"_s}});
    ASSERT_TRUE(clock.advanceUntil([&] { return screen() != nullptr; }, 1000));
    QApplication::setActiveWindow(root.get());
    screen()->row()->box(0)->setFocus();
    type(screen()->row(), u"2580"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen() || screen()->isPassed(); }, test::kHashWaitMs));
    clock.advance(400);
    // Proves that the code really was passed early; otherwise the rest would only repeat the
    // ordinary case.
    EXPECT_NE(page()->bloc()->state().status, MainStatus::lock);
    EXPECT_FALSE(page()->isLockHoldingTheHome());
    // The door opens on the home; then the holder's lock status comes and goes.
    ASSERT_TRUE(clock.advanceUntil([&] { return page()->bloc()->state().status == MainStatus::normal; }, 4000));
    clock.advance(400);
    EXPECT_EQ(screen(), nullptr);
    EXPECT_EQ(presented, 1);
}

// The counterpart without a lock code, and the one home test that runs in single-window mode.
TEST_F(HomeLockTest, AnUnlockedDeviceOpensTheHomePage)
{
    openHome(false, false);
    EXPECT_EQ(screen(), nullptr);
}

// The lock must be a direct child of the top window and fill it. The points near the upper and
// lower edge are then looked up with childAt, which returns the topmost child there, so bars
// raised above the lock would fail the test even though the geometry is right.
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
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown->isPassed(); }, test::kHashWaitMs));
    clock.advance(400);
    EXPECT_EQ(screen(), nullptr);
    EXPECT_EQ(page()->bloc()->state().status, MainStatus::normal);
    // The same reload after unlocking: the stored code is still set, so only the memory of having
    // passed keeps the lock away.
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
        // Pictures load separately from the layout; saving earlier could catch empty places.
        test::waitForAssetPictures();
        EXPECT_TRUE(test::saveScreen(root.get(), u"lock_screen_home"_s, dark));
        QApplication::setActiveWindow(root.get());
        screen()->row()->box(0)->setFocus();
        // Two of four characters show a half-filled row without starting a check.
        type(screen()->row(), u"25"_s);
        EXPECT_TRUE(test::saveScreen(root.get(), u"lock_screen_home_typing"_s, dark));
        root.reset();
        test::settle();
        ShellTest::TearDown();
        SettingsStore::forgetCache();
        // Back to the light appearance, so that the next round or test does not start dark.
        test::useAppearance(false);
    }
}

} // namespace
} // namespace dv
