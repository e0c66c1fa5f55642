/*
 * Checks the app lock from the bottom up: the hashing of the code, the body of the code dialog,
 * the bloc against the stored settings, and at last the settings page with its lock screen. The
 * upper groups build on the lower ones, so a broken hash also shows up in the bloc and page tests.
 * Two kinds of time run side by side: clock.advance() moves the delays of the interface, while
 * hashing and bus calls take real time and are polled with QTest::qWaitFor. What a test puts in
 * the store has to be there before the bloc or page is made, because the settings are loaded then.
 */
#include "FakeFprint.h"
#include "LockTestSupport.h"

#include "common/controls/CheckControls.h"
#include "common/dialogs/AppDialog.h"
#include "common/text/AppText.h"
#include "platform/FprintAuthentication.h"
#include "platform/LockCodeHash.h"
#include "settings/lock/AppLockBloc.h"
#include "settings/lock/AppLockScreen.h"
#include "settings/lock/AppLockSettingsPage.h"
#include "settings/lock/LockCodeDialog.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtTest/QTest>
#include <QtWidgets/QVBoxLayout>

#include <sys/resource.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace dv {
namespace {

using test::FakeAuthentication;
using test::focusedBox;
using test::type;

TEST(LockCodeHash, IsSaltedOneWayAndVerifiesOnlyItsCode)
{
    // Two hashes of one code differ, so a stored value can't be checked by hashing the entry again
    // and comparing strings; matches() has to do it.
    const QString first = LockCodeHash::hash(u"1234"_s);
    const QString second = LockCodeHash::hash(u"1234"_s);
    EXPECT_NE(first, u"1234"_s);
    EXPECT_NE(first, second) << "each hash has a salt of its own";
    EXPECT_TRUE(LockCodeHash::matches(u"1234"_s, first));
    EXPECT_TRUE(LockCodeHash::matches(u"1234"_s, second));
    // One digit changed, a prefix, a longer code, nothing, and the same four digits written in
    // Persian numerals. The last one shows that matches() compares the characters as given and
    // does not turn numerals into one another.
    for (const QString &other : {u"1235"_s, u"123"_s, u"12345"_s, QString(), u"۱۲۳۴"_s})
        EXPECT_FALSE(LockCodeHash::matches(other, first)) << other.toStdString();
}

TEST(LockCodeHash, WhatIsNoHashMatchesNothing)
{
    const QString good = LockCodeHash::hash(u"1234"_s);
    // The bare SHA-256 hex digest of the right code. It has no salt, so it must be refused
    // although the code behind it is correct.
    const QString unsalted = QString::fromLatin1(QCryptographicHash::hash("1234", QCryptographicHash::Sha256).toHex());
    // The entry is the right code each time and the stored value is what's broken: empty, the
    // plain code, unsalted, four characters short, one character too long, or long filler. All
    // must give false rather than a match on the part that is intact.
    for (const QString &stored : {QString(), u"1234"_s, unsalted, good.left(good.size() - 4), QString(good + u"x"_s),
                                  QString(200, u'a')})
        EXPECT_FALSE(LockCodeHash::matches(u"1234"_s, stored)) << stored.toStdString();
}

// The nice values of this process's threads, from the kernel's table of them.
QList<int> threadNiceValues()
{
    QList<int> values;
    for (const QString &task : QDir(u"/proc/self/task"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(u"/proc/self/task/%1/stat"_s.arg(task));
        // A thread may end between the listing and the opening of its file; it is then left out
        // instead of failing the test.
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // After the name in brackets (which may hold spaces): the state is field 3, nice 19.
        const QByteArray line = stat.readAll();
        // The name may itself hold a bracket, so the last one is taken as its end. Skipping ") "
        // makes field 3 the item at index 0, which puts field 19 at index 16.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 16)
            values.append(fields.at(16).toInt());
    }
    return values;
}

TEST(LockCodeHash, InTheBackgroundItGivesWayToTheInterfaceThread)
{
    // Linux keeps a nice value per thread, so the thread id is asked for rather than the process
    // id.
    const auto niceHere = [] { return getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())); };
    const int interfaceNice = niceHere();
    // Awaited as the interface awaits it: the work stays on the hash's thread.
    QFuture<QString> hashing = LockCodeHash::hashInBackground(u"2580"_s);
    // qWaitFor keeps the event loop turning and doesn't block on the future, so result() below
    // finds the work already done.
    ASSERT_TRUE(QTest::qWaitFor([&] { return hashing.isFinished(); }, 10000));
    const QString stored = hashing.result();
    // With the caller at nice 0 some thread must stand at 10. The table is read after the work has
    // finished, so the hash's thread has to outlive its task to be found. Linux stops at 19, so
    // the check needs a run that itself starts at 9 or lower.
    EXPECT_TRUE(threadNiceValues().contains(interfaceNice + 10)) << "the hash's thread runs below the caller";
    // Both checks are started before either is awaited, so the two requests are pending together
    // and each must still get its own answer.
    QFuture<bool> right = LockCodeHash::matchesInBackground(u"2580"_s, stored);
    QFuture<bool> wrong = LockCodeHash::matchesInBackground(u"2581"_s, stored);
    ASSERT_TRUE(QTest::qWaitFor([&] { return right.isFinished() && wrong.isFinished(); }, 10000));
    EXPECT_TRUE(right.result());
    EXPECT_FALSE(wrong.result());
    // A blocking wait may run the work on the waiting thread: that one keeps its priority.
    EXPECT_FALSE(LockCodeHash::matchesInBackground(u"2580"_s, u"damaged"_s).result());
    EXPECT_TRUE(LockCodeHash::matchesInBackground(u"2580"_s, stored).result());
    // This has to come after the blocking waits above, since those are the calls that could have
    // lowered this thread.
    EXPECT_EQ(niceHere(), interfaceNice) << "the calling thread keeps its priority";
}

// ---- the code dialog's body, on its own

class LockCodeBodyTest : public test::LockTest {
protected:
    void SetUp() override
    {
        LockTest::SetUp();
        // The callback just collects the codes, so the list shows whether the dialog completed,
        // how often, and with what.
        body = new LockCodeBody([this](const QString &code) { codes.append(code); }, window.get());
        auto *layout = new QVBoxLayout(window.get());
        layout->addWidget(body);
        showWindow();
        body->row()->box(0)->setFocus();
    }
    bool errorShown() const { return body->error()->isVisible(); }

    LockCodeBody *body = nullptr;
    QStringList codes;
};

TEST_F(LockCodeBodyTest, TheFirstEntryLeadsToTheRepeatWithEmptyBoxes)
{
    EXPECT_EQ(body->heading()->text(), LockCodeBody::kNewHeading);
    EXPECT_EQ(body->message()->text(), LockCodeBody::kNewMessage);
    type(body->row(), u"1234"_s);
    EXPECT_TRUE(body->isRepeatStep());
    EXPECT_EQ(body->heading()->text(), LockCodeBody::kRepeatHeading);
    EXPECT_EQ(body->message()->text(), LockCodeBody::kRepeatMessage);
    // Filling the last box ends the first entry: the boxes are emptied and the focus returns to
    // box 0, so the next type() starts at the front without any help from the test.
    EXPECT_EQ(body->input()->code(), QString());
    EXPECT_EQ(focusedBox(body->row()), 0);
    type(body->row(), u"1234"_s);
    // One code in the list, not two: the first entry alone must not complete the dialog.
    EXPECT_EQ(codes, QStringList{u"1234"_s});
}

TEST_F(LockCodeBodyTest, AShortFirstEntryOrAMismatchShowsItsErrorForTwoAndAHalfSeconds)
{
    // In the first case "56" goes into boxes 2 and 3. Filling the last box ends the entry even
    // with boxes 0 and 1 empty, so the step changes with a code of two characters, and the error
    // appears after the repeat. The mismatch case must stay last, because the code after the loop
    // goes on with its boxes.
    const struct {
        const char *name;
        int firstBox; // where the first entry starts
        QString first;
        QString repeat;
        QStringView error;
    } cases[] = {
        {"two characters in the last two boxes", 2, u"56"_s, u"5656"_s, LockCodeBody::kTooShortError},
        {"the last character differs", 0, u"1234"_s, u"1235"_s, LockCodeBody::kMismatchError},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a body at its first step, so the old one is deleted, which also takes it
        // out of the window's layout.
        delete body;
        codes.clear();
        body = new LockCodeBody([this](const QString &code) { codes.append(code); }, window.get());
        window->layout()->addWidget(body);
        // The window is already on screen, and a layout shows a newly added child later, through
        // the event loop. Showing it here lets the focus and the visibility checks work at once.
        body->show();
        body->row()->box(c.firstBox)->setFocus();
        type(body->row(), c.first);
        ASSERT_TRUE(body->isRepeatStep());
        type(body->row(), c.repeat);
        EXPECT_TRUE(errorShown());
        EXPECT_EQ(body->error()->text(), c.error);
        EXPECT_EQ(body->input()->code(), c.repeat) << "the boxes keep what was typed";
        // Stops 16 ms before the end and then lands exactly on it: the error must still be there
        // at kErrorMs - 16 and be gone at kErrorMs.
        clock.advance(LockCodeBody::kErrorMs - 16);
        EXPECT_TRUE(errorShown());
        clock.advance(16);
        EXPECT_FALSE(errorShown());
        EXPECT_TRUE(codes.isEmpty());
    }
    // The mismatch is mended in the last box: the dialog completes with the code.
    body->row()->box(3)->setFocus();
    // The boxes still hold 1235 from the last case. Selecting the 5 lets the typed 4 replace it,
    // which makes 1234 and equals the first entry, so no new first entry is needed.
    body->row()->box(3)->selectAll();
    QTest::keyClicks(body->row()->box(3), u"4"_s);
    EXPECT_EQ(codes, QStringList{u"1234"_s});
}

// The length that counts is that of the first entry. It stays "56", so a full repeat of four
// characters can't complete the dialog, however often it is typed.
TEST_F(LockCodeBodyTest, AShortFirstEntryStaysAnErrorAtEveryCompletion)
{
    body->row()->box(2)->setFocus();
    type(body->row(), u"56"_s);
    for (int i = 0; i < 2; ++i) {
        body->row()->box(0)->setFocus();
        // In the second round box 0 still holds the 5 of the first; with it selected, the new
        // character takes its place.
        body->row()->box(0)->selectAll();
        type(body->row(), u"5656"_s);
        EXPECT_EQ(body->error()->text(), LockCodeBody::kTooShortError);
    }
    EXPECT_TRUE(codes.isEmpty());
}

// ---- the holder against the store

class AppLockBlocTest : public test::LockTest {
protected:
    std::unique_ptr<AppLockBloc> makeBloc(std::shared_ptr<LocalAuthentication> layer)
    {
        // Whatever the bloc reports to the user lands in errors. The layer may be null for tests
        // that don't touch the fingerprint switch.
        auto bloc = std::make_unique<AppLockBloc>(*session, std::move(layer),
                                                  [this](const QString &text) { errors.append(text); });
        // The load is requested and settled here, so callers get a bloc whose state already
        // mirrors the store.
        bloc->add(AppLockLoadRequested{});
        test::settle();
        return bloc;
    }
    QStringList errors;
};

TEST_F(AppLockBlocTest, LoadShowsTheLockScreenFirstOnlyWhileLocked)
{
    EXPECT_EQ(makeBloc(nullptr)->state(), (AppLockSettingsState{LockStatus::normal, false, false}));
    storeLock(u"1234"_s, true);
    auto bloc = makeBloc(nullptr);
    EXPECT_EQ(bloc->state(), (AppLockSettingsState{LockStatus::lock, true, true}));
    bloc->add(LockScreenPassed{});
    test::settle();
    EXPECT_EQ(bloc->state(), (AppLockSettingsState{LockStatus::normal, true, true}));
    // Passing the lock screen changes the status of this bloc but not the store, so a bloc made
    // later would begin at the lock screen again.
    EXPECT_TRUE(stored()->locked);
}

TEST_F(AppLockBlocTest, ASetCodeIsStoredHashedAndSwitchingOffKeepsTheHash)
{
    auto bloc = makeBloc(nullptr);
    bloc->add(LockCodeSet{u"1234"_s});
    // The new state comes after the hashing, which takes real time, so it is polled for. Switching
    // off below hashes nothing and settles at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bloc->state().locked; }, test::kHashWaitMs));
    // A copy of the settings as they are now; the later steps compare their hash with this one.
    const auto first = stored();
    ASSERT_TRUE(first->lockPassword.has_value());
    EXPECT_TRUE(first->locked);
    EXPECT_NE(*first->lockPassword, u"1234"_s);
    EXPECT_TRUE(LockCodeHash::matches(u"1234"_s, *first->lockPassword));

    bloc->add(LockDisabled{});
    test::settle();
    EXPECT_FALSE(bloc->state().locked);
    EXPECT_FALSE(stored()->locked);
    // The hash outlives the switching off, so a stored hash doesn't mean that the lock is on; the
    // locked flag alone says that.
    EXPECT_EQ(stored()->lockPassword, first->lockPassword);

    // The same code again is a new hash.
    bloc->add(LockCodeSet{u"1234"_s});
    ASSERT_TRUE(QTest::qWaitFor([&] { return bloc->state().locked; }, test::kHashWaitMs));
    EXPECT_NE(stored()->lockPassword, first->lockPassword);
    EXPECT_TRUE(LockCodeHash::matches(u"1234"_s, stored()->lockPassword.value_or(QString())));
}

TEST_F(AppLockBlocTest, TheFingerprintSwitchNeedsStrongBiometrics)
{
    const auto fake = [](bool supported, bool biometrics, QList<BiometricKind> kinds, bool fails = false) {
        auto layer = std::make_shared<FakeAuthentication>();
        layer->supported = supported;
        layer->biometrics = biometrics;
        layer->kinds = std::move(kinds);
        layer->fails = fails;
        return layer;
    };
    // The change is taken when the device is supported or biometrics can be checked, a strong kind
    // is listed, and the service doesn't fail. The second row passes with supported false because
    // biometrics is true; the fourth has both false and is refused despite its strong kind.
    const struct {
        const char *name;
        std::shared_ptr<LocalAuthentication> layer;
        bool taken;
    } cases[] = {
        {"strong biometrics", fake(true, true, {BiometricKind::strong}), true},
        {"only biometrics checkable, strong", fake(false, true, {BiometricKind::strong}), true},
        {"supported but weak only", fake(true, true, {BiometricKind::weak, BiometricKind::face}), false},
        {"strong listed on an unsupported device", fake(false, false, {BiometricKind::strong}), false},
        {"the service fails", fake(true, true, {BiometricKind::strong}, true), false},
    };
    for (const auto &c : cases) {
        // Switching off goes through the same check as switching on. With weak biometrics and a
        // start value of true, the request for false is refused, the setting stays true, and one
        // error is reported.
        for (const bool start : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (start ? ", switching off" : ", switching on"));
            // Written before makeBloc(), which loads it; the errors are cleared too, since the
            // list is shared by all the rounds.
            SettingsRepository(*session).setFingerprintUnlock(start);
            errors.clear();
            auto bloc = makeBloc(c.layer);
            bloc->add(FingerprintUnlockChanged{!start});
            test::settle();
            EXPECT_EQ(stored()->canUnlockUsingFingerprint, c.taken ? !start : start);
            EXPECT_EQ(bloc->state().fingerprintUnlock, c.taken ? !start : start);
            EXPECT_EQ(errors, c.taken ? QStringList() : QStringList{AppLockBloc::kUnsupportedText.toString()});
        }
    }
}

TEST_F(AppLockBlocTest, TheFingerprintSwitchFollowsTheDesktopsReader)
{
    test::PrivateBus bus;
    QString error;
    ASSERT_TRUE(bus.start(&error)) << error.toStdString();
    const struct {
        const char *name;
        bool service;
        bool reader;
        QStringList enrolled;
        bool taken;
    } cases[] = {
        {"no service", false, true, {u"right-index-finger"_s}, false},
        {"no reader", true, false, {u"right-index-finger"_s}, false},
        {"no enrolled finger", true, true, {}, false},
        {"a reader with a finger", true, true, {u"right-index-finger"_s}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        test::FakeFprint fprintd(bus.connect());
        fprintd.hasReader = c.reader;
        fprintd.enrolled = c.enrolled;
        // For "no service" the fake is filled in but not published, so its reader and finger can't
        // be reached over the bus.
        if (c.service) {
            ASSERT_TRUE(fprintd.publish());
        }
        SettingsRepository(*session).setFingerprintUnlock(false);
        errors.clear();
        auto bloc = makeBloc(std::make_shared<FprintAuthentication>(bus.connect()));
        bloc->add(FingerprintUnlockChanged{true});
        // Waits for either outcome, the error or the switch, as the answer travels over the bus
        // and a refusal leaves the state unchanged.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !errors.isEmpty() || bloc->state().fingerprintUnlock; }, 10000));
        EXPECT_EQ(stored()->canUnlockUsingFingerprint, c.taken);
        EXPECT_EQ(errors, c.taken ? QStringList() : QStringList{AppLockBloc::kUnsupportedText.toString()});
        EXPECT_EQ(fprintd.count(u"Claim()"_s), 0) << "asking claims nothing";
        fprintd.vanish();
    }
}

// ---- the page

class AppLockPageTest : public test::LockTest {
protected:
    void open()
    {
        // The page loads the settings on its own, so a test that wants the lock on calls
        // storeLock() before open(). The settle() at the end lets the loaded state reach the
        // widgets.
        page = new AppLockSettingsPage(*session, window.get());
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(page);
        showWindow();
        test::settle();
    }
    AppLockScreen *lockScreen() const
    {
        for (ModalRoute *route : ModalRoute::openRoutes(window.get())) {
            // A route on its way out is skipped, so a lock screen that has been passed no longer
            // counts while it is still leaving.
            if (auto *screen = route->findChild<AppLockScreen *>(); screen && !route->isClosing())
                return screen;
        }
        return nullptr;
    }
    // Looked up afresh at each call, so it follows the dialog that is open now. Tests check it for
    // null before they type into it.
    LockCodeBody *codeBody() const { return LockCodeDialog::bodyOf(page->codeDialog()); }
    // Waits for a code dialog to finish leaving.
    void settleDialogs() { clock.advance(400); }

    AppLockSettingsPage *page = nullptr;
};

TEST_F(AppLockPageTest, OffShowsTheSettingsAtOnceWithoutTheFingerprintCard)
{
    open();
    EXPECT_EQ(lockScreen(), nullptr);
    EXPECT_TRUE(page->content()->isVisible());
    EXPECT_FALSE(page->lockRow()->value());
    EXPECT_FALSE(page->fingerprintCard()->isVisible());
    // The column keeps to 700 in the middle of a wider page.
    EXPECT_EQ(page->content()->width(), AppLockSettingsPage::kMaxWidth);
    // "تغییر رمز عبور" does nothing while the lock is off.
    QTest::mouseClick(page->changeRow(), Qt::LeftButton);
    EXPECT_EQ(page->codeDialog(), nullptr);
}

TEST_F(AppLockPageTest, SwitchingOnAndClosingTheDialogLeavesTheLockOff)
{
    open();
    QTest::mouseClick(page->lockRow(), Qt::LeftButton);
    ASSERT_NE(codeBody(), nullptr);
    EXPECT_EQ(page->codeDialog()->options().title, AppLockSettingsPage::kEnableTitle);
    EXPECT_FALSE(page->lockRow()->toggle()->value()) << "the switch waits for the code";
    // Gives the opening dialog the time after which box 0 has the focus; typed text needs that.
    clock.advance(250);
    EXPECT_EQ(focusedBox(codeBody()->row()), 0);
    // Half an entry, then the dialog is closed: neither the flag nor a hash may reach the store.
    type(codeBody()->row(), u"12"_s);
    page->codeDialog()->close();
    settleDialogs();
    EXPECT_FALSE(page->lockRow()->value());
    EXPECT_FALSE(stored()->locked);
    EXPECT_FALSE(stored()->lockPassword.has_value());
}

TEST_F(AppLockPageTest, AMatchingRepeatTurnsTheLockOnAndChangeCodeAsksAgain)
{
    open();
    // A tap on the switch itself, not only on the row.
    QTest::mouseClick(page->lockRow()->toggle(), Qt::LeftButton);
    ASSERT_NE(codeBody(), nullptr);
    EXPECT_EQ(ModalRoute::openRoutes(window.get()).size(), 1) << "one tap, one dialog";
    clock.advance(250);
    type(codeBody()->row(), u"4321"_s);
    type(codeBody()->row(), u"4321"_s);
    // The lock is on once the hash is stored, which is real time; after that the dialog needs
    // clock time to leave, and codeDialog() is checked for null only then.
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->bloc().state().locked; }, test::kHashWaitMs));
    settleDialogs();
    EXPECT_EQ(page->codeDialog(), nullptr);
    EXPECT_TRUE(page->lockRow()->value());
    EXPECT_TRUE(page->fingerprintCard()->isVisible());
    EXPECT_TRUE(LockCodeHash::matches(u"4321"_s, stored()->lockPassword.value_or(QString())));

    // The row that did nothing while the lock was off now opens a dialog, told apart from the
    // enabling one by its title.
    QTest::mouseClick(page->changeRow(), Qt::LeftButton);
    ASSERT_NE(page->codeDialog(), nullptr);
    EXPECT_EQ(page->codeDialog()->options().title, AppLockSettingsPage::kChangeRow);
}

TEST_F(AppLockPageTest, OpenedWhileLockedAsksForTheCodeFirst)
{
    storeLock(u"2468"_s);
    open();
    AppLockScreen *screen = lockScreen();
    ASSERT_NE(screen, nullptr);
    EXPECT_FALSE(page->content()->isVisible()) << "nothing of the settings behind the lock";
    // The lock screen takes the focus after this delay, so the code is typed only once it has
    // passed.
    clock.advance(AppLockScreen::kFirstFocusMs);
    type(screen->row(), u"2468"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->bloc().state().status == LockStatus::normal; }, test::kHashWaitMs));
    // The status is back to normal, but the lock screen still needs clock time to leave.
    clock.advance(400);
    EXPECT_EQ(lockScreen(), nullptr);
    EXPECT_TRUE(page->content()->isVisible());
    EXPECT_TRUE(page->lockRow()->value());
    EXPECT_TRUE(page->fingerprintCard()->isVisible());
}

TEST_F(AppLockPageTest, TheFingerprintRowFollowsTheDesktopsReader)
{
    // The desktop's own layer, over a bus where fprintd has a reader but no finger yet.
    test::PrivateBus bus;
    QString error;
    ASSERT_TRUE(bus.start(&error)) << error.toStdString();
    test::FakeFprint fprintd(bus.connect());
    fprintd.enrolled.clear();
    ASSERT_TRUE(fprintd.publish());
    // The page's constructor is given no layer, so the one to use is installed before open().
    LocalAuthentication::install(std::make_shared<FprintAuthentication>(bus.connect()));
    storeLock(u"2468"_s);
    open();
    clock.advance(AppLockScreen::kFirstFocusMs);
    type(lockScreen()->row(), u"2468"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->bloc().state().status == LockStatus::normal; }, test::kHashWaitMs));
    clock.advance(400);
    QTest::mouseClick(page->fingerprintRow(), Qt::LeftButton);
    // Supported, else checkable, then the kinds: three questions, each answered "no finger".
    ASSERT_TRUE(QTest::qWaitFor([&] { return fprintd.count(u"ListEnrolledFingers()"_s) == 3; }, 10000));
    // A refusal changes no state that could be awaited, so the count of calls marks the end of the
    // asking. The third answer may still be on its way back to the page, hence the settle().
    test::settle();
    EXPECT_FALSE(page->fingerprintRow()->value());
    EXPECT_FALSE(page->fingerprintRow()->toggle()->value());
    EXPECT_FALSE(stored()->canUnlockUsingFingerprint);

    // A finger enrolled: the switch takes.
    fprintd.enrolled = {u"left-index-finger"_s};
    // The same page and layer are asked again, so the earlier "no finger" must not have been
    // remembered.
    QTest::mouseClick(page->fingerprintRow(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->fingerprintRow()->value(); }, 10000));
    EXPECT_TRUE(stored()->canUnlockUsingFingerprint);
}

} // namespace
} // namespace dv

namespace dv {
namespace {

// The lock page off and on, and the code dialog with its error, in both appearances; with
// DRAVONEL_SCREENS set they are saved there.
TEST_F(AppLockPageTest, Screens)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        test::useAppearance(dark);
        // Each appearance gets a window of its own. Replacing the old one deletes the page inside
        // it, and open() then sets the page pointer anew.
        window = std::make_unique<QWidget>();
        window->setLayoutDirection(Qt::RightToLeft);
        window->resize(1000, 700);
        // The light round ends with the lock on in the same session, so without this the dark
        // round would open at the lock screen.
        SettingsRepository(*session).setLocked(false);
        open();
        clock.advance(400);
        EXPECT_TRUE(test::saveScreen(window.get(), u"lock_page_off"_s, dark));

        QTest::mouseClick(page->lockRow(), Qt::LeftButton);
        clock.advance(250);
        type(codeBody()->row(), u"1234"_s);
        type(codeBody()->row(), u"1235"_s);
        clock.advance(400);
        EXPECT_TRUE(codeBody()->error()->isVisible());
        EXPECT_TRUE(test::saveScreen(window.get(), u"lock_code_dialog_error"_s, dark));
        // Mends 1235 to 1234 in the last box, which completes the dialog and turns the lock on for
        // the last picture.
        codeBody()->row()->box(3)->setFocus();
        codeBody()->row()->box(3)->selectAll();
        QTest::keyClicks(codeBody()->row()->box(3), u"4"_s);
        ASSERT_TRUE(QTest::qWaitFor([&] { return page->bloc().state().locked; }, test::kHashWaitMs));
        clock.advance(400);
        EXPECT_TRUE(test::saveScreen(window.get(), u"lock_page_on"_s, dark));
    }
    // Back to the light appearance, so the dark one doesn't carry over into tests that run later.
    test::useAppearance(false);
}

} // namespace
} // namespace dv
