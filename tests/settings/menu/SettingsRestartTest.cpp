/*
 * Drives the restart entry of the settings page from its dialog to the splash, against a local
 * server with one account and a little data. Between the confirmed action and the restart lies a
 * pause; confirm() stops inside it, so a test can first check what the action did to the store and
 * the preferences, then move the clock on and check what the restart did. Pauses and animations
 * follow the test clock, which moves only when a test advances it, while server answers take real
 * time. The last two tests cover a store that cannot open during a reset and a page closed before
 * its pause ends.
 */
#include "SettingsFixture.h"

#include "common/dialogs/Sheets.h"
#include "platform/AppPreferences.h"
#include "platform/KnownFolders.h"
#include "repositories/CityRepository.h"
#include "repositories/ContactRepository.h"
#include "settings/menu/SettingsPage.h"
#include "store/SettingsStore.h"
#include "store/entities/Contact.h"
#include "store/entities/FileItemTemplate.h"

#include <QtCore/QDir>

#include <boost/json/parse.hpp>

namespace dv {
namespace {

// The restart's two actions through their sheet, then the splash of the application.
class SettingsRestartTest : public test::SettingsTest {
protected:
    void SetUp() override
    {
        SettingsTest::SetUp();
        // Fails the set-up, and with it the test, if the server refuses the seed. In the list, c1
        // names p1 in province_ref and p1 names none, so one list holds a province and an entry
        // that belongs to it.
        ASSERT_TRUE(server.seed(boost::json::parse(R"({
            "accounts":[{"_id":"me","mobile":"09120000000","access_token":"tok-1","refresh_token":"ref-1"}],
            "data":{"provinces":[{"_id":"p1","name":"تهران"},{"_id":"c1","name":"تهران","province_ref":"p1"}]}})")));
    }
    // Confirms the restart dialog's entry at that position on the settings page, and moves
    // the clock until the action has changed the data (the restart's pause then runs).
    SettingsPage *confirm(int position, const std::function<bool()> &changed)
    {
        // A page that could not be opened comes back as null, so callers assert on the result
        // before they trust the checks that follow.
        auto *page = openPage<SettingsPage>(QStringLiteral("settings"));
        if (!page)
            return nullptr;
        page->onMenuItem(4);
        clock.advance(400);
        // The 400 ms before this let the dialog come in, so its rows can take a click. Position 0
        // is the refresh and 1 the reset; another position has no row to click.
        for (ModalRoute *route : ModalRoute::openRoutes(root.get())) {
            if (auto *dialog = qobject_cast<AppDialog *>(route))
                QTest::mouseClick(dialog->findChildren<ListDialogRow *>()[position], Qt::LeftButton);
        }
        clock.advance(400);
        // The row's click has led to the confirming sheet by now. Its first button is the one that
        // agrees to the action.
        for (ModalRoute *route : ModalRoute::openRoutes(root.get())) {
            if (auto *sheet = qobject_cast<MessageSheetRoute *>(route))
                QTest::mouseClick(sheet->buttons()[0], Qt::LeftButton);
        }
        // The action runs once the sheet has gone; the pause starts there.
        EXPECT_TRUE(clock.advanceUntil([&] { return ModalRoute::openRoutes(root.get()).isEmpty() && changed(); }, 3000));
        return page;
    }
    // Asks the session for its store on each call and keeps no reference, so counts taken before
    // and after a reset each read the store as it is then.
    qint64 count(const std::function<qint64(ObjectStore &)> &of) { return of(session->store().store()); }
    qint64 settingsRows() { return count([](ObjectStore &s) { return qint64(s.box<Settings>().count()); }); }
    qint64 contacts() { return count([](ObjectStore &s) { return qint64(s.box<Contact>().count()); }); }
    void addContact()
    {
        Contact contact;
        contact.serverId = QStringLiteral("c-1");
        contact.fullName = QStringLiteral("مینا رضایی");
        session->store().store().box<Contact>().put(contact);
    }
    // Lets the real splash run against the server until the route leaves it, moving the
    // test clock for its pauses while the network answers come in real time.
    bool splashLeadsTo(const QString &page)
    {
        // Needs both kinds of time: qWaitFor handles events between its polls, which lets answers
        // arrive, and each poll moves the test clock 100 ms, which lets the splash's pauses end.
        // The 60000 is a limit in real milliseconds.
        return QTest::qWaitFor(
            [&] {
                clock.advance(100);
                return currentRoute() == page;
            },
            60000);
    }
    // Null while another page is in front, which is what the tests poll on to see the restart
    // happen.
    SplashPage *splash() const { return qobject_cast<SplashPage *>(currentPage()); }
};

TEST_F(SettingsRestartTest, AResetEmptiesTheStoreAndTheSplashWritesTheFirstRunSettingsThenTheLogin)
{
    realSplash = true;
    signIn(UserType::user);
    addContact();
    AppPreferences preferences;
    // Each value stored here differs from what the reset leaves, -1 for the versions and false for
    // night_mode, so the checks below cannot pass on values nobody touched.
    preferences.writeAssetsVersion(7);
    preferences.writeFormVersion(4);
    preferences.setWallpapersVersion(2);
    preferences.writeBool(QStringLiteral("night_mode"), true);
    test::useAppearance(true);

    // The reset removes the account with the rest of the data, so a missing current user is the
    // sign that it has run.
    SettingsPage *page = confirm(1, [this] { return !session->store().currentUser(); });
    ASSERT_NE(page, nullptr);
    // The reset has run; the restart waits for the pause.
    EXPECT_EQ(preferences.assetsVersion(), -1);
    EXPECT_EQ(preferences.readIntOrNull(QStringLiteral("form_version")), -1);
    EXPECT_EQ(preferences.wallpapersVersion(), -1);
    EXPECT_EQ(preferences.readBool(QStringLiteral("night_mode")), false);
    EXPECT_TRUE(session->store().isOpen());
    EXPECT_FALSE(session->store().currentUser());
    EXPECT_EQ(contacts(), 0);
    EXPECT_EQ(settingsRows(), 0) << "the reset itself writes no settings";
    EXPECT_EQ(currentRoute(), u"settingsPage");

    // The 400 ms on top of the pause leave room for the change of route.
    ASSERT_TRUE(clock.advanceUntil([this] { return splash() != nullptr; }, SettingsPage::kRestartPause.count() + 400));
    EXPECT_FALSE(isDarkMode());
    ASSERT_TRUE(splashLeadsTo(QStringLiteral("probe:login"))) << server.output().toStdString();
    // The count was 0 after the reset, so this one row was written on the way from the splash to
    // the login.
    EXPECT_EQ(settingsRows(), 1);
    const auto settings = SettingsStore(session->store()).cachedOrFirst();
    ASSERT_TRUE(settings);
    const auto look = settings->fileItemTemplate.target();
    ASSERT_TRUE(look);
    EXPECT_EQ(look->shade50, u"#e3f2fd");
    EXPECT_EQ(look->shade900, u"#0d47a1");
    EXPECT_FALSE(settings->locked);
    EXPECT_FALSE(settings->lockPassword);
    EXPECT_EQ(router()->depth(), 1) << "the settings page went with the restart";
}

// The refresh only sets the account's syncData to false; account, tokens, contacts and settings
// stay, and the splash then heads for the cloud instead of the login.
TEST_F(SettingsRestartTest, ARefreshAsksForTheFirstDownloadAndDeletesNothing)
{
    realSplash = true;
    const User me = signIn(UserType::user);
    addContact();
    AppPreferences preferences;
    preferences.writeBool(QStringLiteral("night_mode"), true);
    test::useAppearance(true);
    // Taken before the action and compared afterwards, so the test does not depend on how many
    // rows signing in leaves.
    const qint64 rows = settingsRows();

    ASSERT_NE(confirm(0, [this] { return users().findCurrentUser()->syncData == false; }), nullptr);
    const auto account = users().findCurrentUser();
    ASSERT_TRUE(account);
    EXPECT_EQ(account->id, me.id);
    EXPECT_EQ(account->syncData, false);
    EXPECT_EQ(account->accessToken, me.accessToken);
    EXPECT_EQ(contacts(), 1);
    EXPECT_EQ(settingsRows(), rows);
    EXPECT_TRUE(isDarkMode()) << "nothing changes before the pause";

    ASSERT_TRUE(clock.advanceUntil([this] { return splash() != nullptr; }, SettingsPage::kRestartPause.count() + 400));
    // The running appearance and the stored choice are two things: the restart turns the first
    // back to light and leaves the second alone.
    EXPECT_FALSE(isDarkMode());
    // The stored choice stays for the next start.
    EXPECT_EQ(preferences.readBool(QStringLiteral("night_mode")), true);
    SplashPage *page = splash();
    ASSERT_NE(page, nullptr);
    // Watches the status of the splash's bloc, not the route, so the wait ends as soon as the
    // splash has decided where to go.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            clock.advance(100);
            return page->bloc().state().status == SplashStatus::navigateToCloud;
        },
        60000))
        << int(page->bloc().state().status) << server.output().toStdString();
}

TEST_F(SettingsRestartTest, AResetWhoseStoreCannotOpenAtOnceStillEndsOnAnOpenStoreAtTheSplash)
{
    const User me = signIn(UserType::user);
    // Kept so that the override can be put back once the failure has been seen.
    const QString support = KnownFolders::applicationSupport();
    // For a moment the support folder cannot be used: a plain file stands in its way.
    const QString blocked = QDir(support).filePath(QStringLiteral("blocked"));
    {
        // No folder can be made below a plain file, so "blocked/inner" cannot serve as the support
        // folder. The inner block closes the file before the override points at it.
        QFile file(blocked);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    auto *page = openPage<SettingsPage>(QStringLiteral("settings"));
    ASSERT_NE(page, nullptr);
    KnownFolders::setOverride(KnownFolders::Kind::applicationSupport, blocked + QStringLiteral("/inner"));
    // Called directly, without dialog and sheet, so the pause starts here and the test can advance
    // by exactly its length.
    SettingsPage::resetToDefaults(page);
    EXPECT_FALSE(session->store().isOpen());
    // Waits in real time and leaves the test clock alone, so the toast is seen while the restart
    // is still pending.
    EXPECT_TRUE(QTest::qWaitFor([this] { return !toastTexts().isEmpty(); }, 5000));
    EXPECT_EQ(toastTexts(), QStringList{SessionManager::kResetFailedText.toString()});
    EXPECT_EQ(currentRoute(), u"settingsPage");

    // Has to come before the clock moves: the restart opens the store again and needs a usable
    // folder by then.
    KnownFolders::setOverride(KnownFolders::Kind::applicationSupport, support);
    clock.advance(SettingsPage::kRestartPause.count());
    EXPECT_TRUE(session->store().isOpen());
    EXPECT_EQ(currentRoute(), u"probe:splash");
    EXPECT_EQ(router()->depth(), 2);
    // The store that could not be emptied is as it was; its reads work.
    ASSERT_TRUE(session->store().currentUser());
    EXPECT_EQ(session->store().currentUser()->id, me.id);
    EXPECT_TRUE(SettingsRepository(*session).settings());
}

TEST_F(SettingsRestartTest, ARestartWhosePageClosedDuringThePauseKeepsTheChangeAndStays)
{
    signIn(UserType::user);
    ASSERT_NE(confirm(0, [this] { return users().findCurrentUser()->syncData == false; }), nullptr);
    // Leaves the settings page right after the action changed the data, with the restart still
    // ahead.
    router()->popToFirst();
    clock.advance(400);
    // The first route is already "probe:splash", so its name alone cannot show that no restart
    // came. The depth, taken once the page has gone, must also stay the same.
    const int depth = router()->depth();
    clock.advance(200);
    EXPECT_EQ(users().findCurrentUser()->syncData, false);
    EXPECT_EQ(router()->depth(), depth);
    EXPECT_EQ(currentRoute(), u"probe:splash");
}

} // namespace
} // namespace dv
