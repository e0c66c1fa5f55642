/*
 * Runs the splash's start-up logic against a local server, from the version check through
 * downloads and unpacking to the choice of the next screen. SetUp() opens a session on a fresh
 * installation, start() creates a VersionCheckBloc and opens the splash, and the tests watch its
 * states, the server's request log, the stored preferences and the files. Two kinds of time are in
 * play: waitFor() lets real time pass for the network, while the splash's own waits end only when
 * a test advances the clock. A second start() in a test acts as the next launch of the same
 * installation, since store and preferences stay.
 */
#include "LocalServer.h"
#include "TestClock.h"

#include "common/desktop/AppGlobals.h"
#include "common/dialogs/Sheets.h"
#include "common/media/MediaCache.h"
#include "platform/AppPreferences.h"
#include "platform/EnvConfig.h"
#include "platform/TokenProtection.h"
#include "repositories/AccountRepository.h"
#include "repositories/CityRepository.h"
#include "repositories/ServiceLocator.h"
#include "repositories/UserRepository.h"
#include "repositories/WallpaperRepository.h"
#include "shell/SessionManager.h"
#include "shell/StartUp.h"
#include "shell/splash/StartupDownloads.h"
#include "shell/splash/VersionCheckBloc.h"
#include "store/entities/Wallpapers.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtNetwork/QNetworkReply>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <boost/json/parse.hpp>

#include <gtest/gtest.h>

using namespace dv;
namespace json = boost::json;

namespace {

// Returns the rest of the first line that starts with the key, without surrounding white space
// such as a carriage return. A file that can't be opened or has no such line gives an empty
// password.
QByteArray demoPassword()
{
    QFile file(QStringLiteral(DV_STARTUP_SETUP_DIR "/archive.env"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith("ASSET_ARCHIVE_PASSWORD="))
            return line.mid(int(qstrlen("ASSET_ARCHIVE_PASSWORD="))).trimmed();
    }
    return {};
}

// The splash's holder against the local server with the demo archives, on a fresh
// installation; the network is real, the splash's waits run on the test clock.
class SplashCheckTest : public test::LocalServerTest {
protected:
    // The sealer has to be in place before the session starts, and the session needs the address
    // of a server that already runs, so the base class goes first.
    void SetUp() override
    {
        LocalServerTest::SetUp();
        TokenProtection::install(std::make_shared<TokenSealer>(QByteArray(TokenSealer::kKeySize, 'k')));
        EnvConfig::instance().set(QString::fromUtf16(kEnvAssetArchivePassword), QString::fromUtf8(demoPassword()));
        session = std::make_unique<SessionManager>(SessionManager::Handlers{}, server.baseUrl());
        QCoro::waitFor(session->start(DeviceRecord()));
        ASSERT_TRUE(session->store().isOpen());
        // The list is flat: an entry without province_ref is a province, the others point to
        // theirs. This makes one province and two cities.
        ASSERT_TRUE(server.seed(json::parse(R"({"data":{"provinces":[{"_id":"p1","name":"تهران"},
            {"_id":"c1","name":"تهران","province_ref":"p1"},{"_id":"c2","name":"ری","province_ref":"p1"}]}})")));
    }
    // The bloc goes first, as it was given a reference to the session and a callback that reads
    // host.
    void TearDown() override
    {
        bloc.reset();
        host.reset();
        session.reset();
        TokenProtection::uninstall();
        LocalServerTest::TearDown();
    }
    // May be called again within a test; the new bloc then replaces the old one. The states of
    // earlier starts stay in the list unless the test clears it.
    void start(bool online = true)
    {
        VersionCheckBloc::Dependencies dependencies;
        // Only the answer to the question whether there is internet is replaced. The local server
        // stays reachable even when this says offline.
        dependencies.internetAvailable = [online]() -> QCoro::Task<bool> { co_return online; };
        host = std::make_unique<QWidget>();
        host->resize(800, 600);
        host->show();
        dependencies.sheetContext = [this] { return host.get(); };
        bloc = std::make_unique<VersionCheckBloc>(*session, std::move(dependencies));
        // Keeps a copy at each change, because states such as the animation are over by the time a
        // test looks at the bloc.
        QObject::connect(bloc.get(), &BlocBase::changed, [this] { states.push_back(bloc->state()); });
        bloc->add(SplashOpened{});
    }
    // Runs the event loop for up to 60 seconds of real time and gives false when the condition
    // never came true. It does not move the test clock.
    bool waitFor(const std::function<bool()> &condition) { return QTest::qWaitFor(condition, 60000); }
    SplashStatus status() const { return bloc->state().status; }
    bool citiesStored() { return !AccountRepository(session->apiSession(), session->store()).citiesMissing(); }
    // The path must match exactly as the server logs it: API calls stand without a leading slash
    // ("version/check"), media files with one ("/media/structure.zip"). The result holds copies,
    // so it outlives a clearing of the log.
    json::array requestsOn(const char *path)
    {
        json::array found;
        for (const auto &request : server.requests()) {
            if (request.as_object().at("path").as_string() == path)
                found.push_back(request);
        }
        return found;
    }
    // The synced flag decides where the splash leads: true goes to the home screen, false to the
    // cloud screen for the first download.
    void signIn(bool synced)
    {
        User user;
        user.serverId = QStringLiteral("me");
        user.userType = UserType::user;
        user.current = true;
        user.loggedIn = true;
        user.syncData = synced;
        ServiceLocator::get<UserRepository>(session->store())->save(user);
    }
    QString assetFile(const QString &relative) const { return AppGlobals::assetsDirectory() + u'/' + relative; }

    test::TestClock clock;
    std::unique_ptr<SessionManager> session;
    std::unique_ptr<QWidget> host;
    std::unique_ptr<VersionCheckBloc> bloc;
    std::vector<VersionCheckState> states;
    AppPreferences preferences;
};

TEST_F(SplashCheckTest, AFreshInstallDownloadsEverythingAndChoosesTheLogin)
{
    start();
    ASSERT_TRUE(waitFor([&] { return citiesStored(); })) << server.output().toStdString();
    // This wait runs on the test clock, so it would not end by itself; the extra 100 ms put the
    // clock clearly past it.
    clock.advance(int(VersionCheckBloc::kReloadWait.count()) + 100);
    ASSERT_TRUE(waitFor([&] { return status() != SplashStatus::open; }));
    EXPECT_EQ(status(), SplashStatus::navigateToLogin);

    const auto checks = requestsOn("version/check");
    ASSERT_EQ(checks.size(), 1u);
    const auto &body = checks[0].as_object().at("body").as_object();
    // Compared as text, so the order of the keys and any additional key matter too. The three
    // versions are -1 because nothing has been installed yet.
    EXPECT_EQ(json::serialize(body), R"({"application_version":224,"assets_version":-1,"structure_version":-1,"wallpapers_version":-1,"platform":64})");
    // Nobody is signed in at this point, so the check has to go out without a token.
    EXPECT_FALSE(checks[0].as_object().at("headers").as_object().contains("authorization"));

    for (const char *file : {"db_structure/database.json", "lottie/anim_logo_roll.json", "lottie/anim_logo_roll_down.json",
                             "image/general/img_logo.webp", "image/placeholder/search_empty.webp"}) {
        SCOPED_TRACE(file);
        EXPECT_TRUE(QFile::exists(assetFile(QString::fromUtf8(file))));
    }
    // The inner archive and the cached downloads are only steps on the way and must not take up
    // space afterwards.
    EXPECT_FALSE(QFile::exists(assetFile(QStringLiteral("assets_inner.zip"))));
    EXPECT_TRUE(QDir(MediaCache::defaultFolder()).entryList(QDir::Files).isEmpty());
    // The versions the server offered are recorded now, in place of the -1 sent in the check; the
    // next start compares against them.
    EXPECT_EQ(readFormVersion(preferences), 4);
    EXPECT_EQ(preferences.assetsVersion(), 7);
    EXPECT_EQ(preferences.wallpapersVersion(), 2);
    EXPECT_EQ(preferences.appBuild(), 224);
    const auto walls = ServiceLocator::get<WallpaperRepository>(session->store())->getAll<Wallpapers>();
    ASSERT_EQ(walls.size(), 2u);
    EXPECT_EQ(walls[0].name, QStringLiteral("brick"));
    // Three entries were seeded, but the province itself does not count as a city.
    EXPECT_EQ(ServiceLocator::get<CityRepository>(session->store())->getAll<City>().size(), 2u);

    // Progress went over bytes and entries with the panel shown, then the animation
    // played while the structure and provinces loaded.
    const auto unpacked = std::find_if(states.begin(), states.end(), [](const VersionCheckState &s) {
        // Finds the final report of an unpacking. Totals between 101 and 999 are taken as counts
        // of entries; a download counted in bytes is far larger.
        return s.showPanel && s.progressTotal > 100 && s.progressCurrent == s.progressTotal && s.progressTotal < 1000;
    });
    EXPECT_NE(unpacked, states.end());
    EXPECT_TRUE(std::any_of(states.begin(), states.end(), [](const auto &s) { return s.showAnimation && s.animate; }));
    EXPECT_FALSE(bloc->state().showAnimation);
    EXPECT_TRUE(bloc->state().showLogo);
}

TEST_F(SplashCheckTest, ANextStartWithNothingNewWaitsThreeSecondsAndOpensTheAccountsScreen)
{
    // The first run installs everything, so that the cases below find nothing new to download.
    start();
    ASSERT_TRUE(waitFor([&] { return citiesStored(); }));
    clock.advance(int(VersionCheckBloc::kReloadWait.count()) + 100);
    ASSERT_TRUE(waitFor([&] { return status() != SplashStatus::open; }));

    struct Case {
        const char *name;
        std::optional<bool> synced;
        SplashStatus expected;
    };
    const Case cases[] = {
        {"synced account", true, SplashStatus::navigateToHome},
        {"first download pending", false, SplashStatus::navigateToCloud},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the account of the case before, and the reload makes the session notice that
        // nobody is signed in.
        ServiceLocator::get<UserRepository>(session->store())->box<User>().removeAll();
        session->store().reloadCurrentUser();
        signIn(*c.synced);
        server.clearRequests();
        // Cleared so that the check for the animation does not see the first run, which did play
        // it.
        states.clear();
        start();
        ASSERT_TRUE(waitFor([&] { return bloc->state().showLogo; }));
        ASSERT_TRUE(waitFor([&] { return !requestsOn("version/check").empty(); }));
        // The answer is in once the route's wait is armed; then time may move.
        ASSERT_TRUE(waitFor([&] { return clock.hasTimerDueAt(clock.now() + VersionCheckBloc::kRouteWait.count()); }));
        EXPECT_FALSE(std::any_of(states.begin(), states.end(), [](const auto &s) { return s.showAnimation; }));
        // The two steps enclose the wait: 100 ms before its end the splash must still be open, 100
        // ms after it the route must be chosen.
        clock.advance(int(VersionCheckBloc::kRouteWait.count()) - 100);
        EXPECT_EQ(status(), SplashStatus::open);
        clock.advance(200);
        EXPECT_EQ(status(), c.expected);
        // The provinces are in the store since the first run and are not asked for again.
        EXPECT_TRUE(requestsOn("province").empty());
    }
}

TEST_F(SplashCheckTest, AStalledVersionPingDoesNotHoldTheSplash)
{
    // The start-up ping is answered with half an envelope and then silence.
    ASSERT_TRUE(server.fail(json::parse(R"({"path":"version/check","stream":"stall"})")));
    // A QPointer turns null when the reply is deleted, so the check at the end also tells whether
    // the ping still exists.
    const QPointer<QNetworkReply> ping = postVersionPing(server.baseUrl());
    // The ping has to reach the server before the splash starts, so that the stalled answer goes
    // to the ping and not to the splash's own check.
    ASSERT_TRUE(waitFor([&] { return requestsOn("version/check").size() == 1u; }));
    start();
    ASSERT_TRUE(waitFor([&] { return citiesStored(); }));
    clock.advance(int(VersionCheckBloc::kReloadWait.count()) + 100);
    ASSERT_TRUE(waitFor([&] { return status() != SplashStatus::open; }));
    EXPECT_EQ(status(), SplashStatus::navigateToLogin);
    EXPECT_EQ(requestsOn("version/check").size(), 2u) << "the splash's own check";
    ASSERT_TRUE(ping);
    EXPECT_TRUE(ping->isRunning()) << "the ping waits on by itself, within its own time-out";
}

TEST_F(SplashCheckTest, ThreeFailedDownloadsShowTheErrorAndKeepTheVersions)
{
    // Only the structure file fails, with status 500; the version check still offers it, so the
    // failure comes in the download step.
    ASSERT_TRUE(server.seed(json::parse(R"({"data":{"media":{"files":{"structure.zip":{"getStatus":500}}}}})")));
    start();
    ASSERT_TRUE(waitFor([&] { return status() == SplashStatus::error; }));
    EXPECT_TRUE(bloc->state().showPanel);
    size_t gets = 0;
    for (const auto &request : server.requests()) {
        const auto &object = request.as_object();
        // The method is compared as well, so that other requests for the same file do not count as
        // download attempts.
        if (object.at("path").as_string() == "/media/structure.zip" && object.at("method").as_string() == "GET")
            ++gets;
    }
    EXPECT_EQ(gets, 3u);
    // Nothing may be recorded after a failure. With a new version noted here, the next start would
    // take the missing files for installed.
    EXPECT_EQ(readFormVersion(preferences), -1);
    EXPECT_EQ(preferences.assetsVersion(), -1);
    EXPECT_EQ(preferences.appBuild(), -1);
    EXPECT_TRUE(requestsOn("province").empty());
}

TEST_F(SplashCheckTest, AWrongPasswordFailsAndKeepsNoCachedDownload)
{
    // Replaces the password that SetUp() stored; the next test's SetUp() puts the right one back.
    EnvConfig::instance().set(QString::fromUtf16(kEnvAssetArchivePassword), QStringLiteral("ZZ000000zz"));
    start();
    ASSERT_TRUE(waitFor([&] { return status() == SplashStatus::error; }));
    EXPECT_EQ(readFormVersion(preferences), -1);
    EXPECT_FALSE(QFile::exists(assetFile(QStringLiteral("db_structure/database.json"))));
    // The download itself succeeded, but its file may not stay in the cache, where a retry could
    // pick it up again.
    EXPECT_TRUE(QDir(MediaCache::defaultFolder()).entryList(QDir::Files).isEmpty());
}

TEST_F(SplashCheckTest, ARequiredUpdateStopsAtTheSheet)
{
    ASSERT_TRUE(server.seed(json::parse(R"({"data":{"version":{"app":{"update":true,"url":"https://example.invalid/new"}}}})")));
    start();
    // Looks through all widgets of the application because the sheet is created by the bloc and
    // not handed out. The cast in the last return is needed: a lambda's return type is deduced,
    // and both returns must have the same type.
    const auto sheet = [] {
        for (QWidget *widget : QApplication::allWidgets()) {
            if (auto *route = qobject_cast<MessageSheetRoute *>(widget))
                return route;
        }
        return static_cast<MessageSheetRoute *>(nullptr);
    };
    ASSERT_TRUE(waitFor([&] { return sheet() != nullptr; }));
    EXPECT_EQ(sheet()->sheet().title, QStringLiteral("دراونل 7.0.0 منتشر شد!"));
    // The sheet can't be dismissed and offers no second button, so there is no way past it.
    EXPECT_FALSE(sheet()->sheet().dismissible);
    EXPECT_FALSE(sheet()->sheet().showSecond);
    // Ten seconds on the test clock must change nothing: an update that is required holds the
    // splash for as long as the sheet is open.
    clock.advance(10000);
    test::TestClock::settle();
    EXPECT_EQ(status(), SplashStatus::open);
    EXPECT_FALSE(bloc->state().showLogo);
    EXPECT_EQ(preferences.appBuild(), -1);
    EXPECT_TRUE(requestsOn("province").empty());
}

TEST_F(SplashCheckTest, OfflineGoesOnLocallyOnlyWithAssetsInstalled)
{
    // On a fresh installation there is nothing to go on with, so being offline ends in the error,
    // without even trying the version check.
    start(false);
    ASSERT_TRUE(waitFor([&] { return status() == SplashStatus::error; }));
    EXPECT_TRUE(requestsOn("version/check").empty());

    // Installed before: the structure in the asset folder and its versions recorded.
    QDir().mkpath(assetFile(QStringLiteral("db_structure")));
    QFile structure(assetFile(QStringLiteral("db_structure/database.json")));
    ASSERT_TRUE(structure.open(QIODevice::WriteOnly));
    // A single form with empty lists is enough of a structure for the splash to load.
    structure.write(R"([{"trade_type":1,"property_type":50,"title":"t","single_select":1,"inputs":[],"toggles":[]}])");
    structure.close();
    // Both versions are needed besides the file, since -1 would mean that nothing is installed.
    // The values themselves are not compared with a server here.
    preferences.writeAssetsVersion(5);
    preferences.writeFormVersion(3);
    signIn(true);
    states.clear();
    start(false);
    // The cities are still missing after the first attempt, so this start has to load them before
    // it can go on.
    ASSERT_TRUE(waitFor([&] { return citiesStored(); }));
    clock.advance(int(VersionCheckBloc::kReloadWait.count()) + 100);
    ASSERT_TRUE(waitFor([&] { return status() != SplashStatus::open; }));
    EXPECT_EQ(status(), SplashStatus::navigateToHome);
    EXPECT_TRUE(requestsOn("version/check").empty());
    // The build number is not recorded on the offline path, unlike after a full check.
    EXPECT_EQ(preferences.appBuild(), -1);
}

TEST_F(SplashCheckTest, NoProvinceListIsADeadEndWithARetry)
{
    ASSERT_TRUE(server.fail(json::parse(R"({"path":"province","status":500})")));
    start();
    // Time is moved only after the failing request has been logged; the cities can't serve as the
    // signal here, because they never arrive.
    ASSERT_TRUE(waitFor([&] { return !requestsOn("province").empty(); }));
    clock.advance(int(VersionCheckBloc::kReloadWait.count()) + 100);
    ASSERT_TRUE(waitFor([&] { return status() == SplashStatus::error; }));
    EXPECT_FALSE(citiesStored());

    // The retry goes to the same bloc, without a new start(). The server answers the second
    // request normally, so the splash now gets through to the login.
    bloc->add(RetrySplash{});
    ASSERT_TRUE(waitFor([&] { return citiesStored(); }));
    clock.advance(int(VersionCheckBloc::kReloadWait.count()) + 100);
    ASSERT_TRUE(waitFor([&] { return status() != SplashStatus::open; }));
    EXPECT_EQ(status(), SplashStatus::navigateToLogin);
}

TEST_F(SplashCheckTest, BuildMigrationAsksOldInstallationsForAFullDownload)
{
    struct Case {
        qint64 stored;
        bool downloadAgain;
    };
    // The limit lies between 209 and 210: installations before build 210 have to download again. A
    // stored -1 means that no build was recorded and is not treated as an old one, although it is
    // smaller than 210.
    const Case cases[] = {{-1, false}, {224, false}, {223, false}, {210, false}, {209, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored);
        ServiceLocator::get<UserRepository>(session->store())->box<User>().removeAll();
        // Signed in as synced, so a flag that is false afterwards can only come from the
        // migration.
        signIn(true);
        preferences.writeInt(QStringLiteral("app_build"), c.stored);
        AccountRepository accounts(session->apiSession(), session->store());
        migrateBuild(accounts);
        // The present build is recorded in every case, also where no download is asked for, so the
        // migration does not repeat at the next start.
        EXPECT_EQ(preferences.appBuild(), 224);
        const auto account = accounts.accessRights().accountOwner();
        ASSERT_TRUE(account);
        // Clearing syncData is how the full download is requested: the splash then leads to the
        // cloud screen instead of home.
        EXPECT_EQ(account->syncData, !c.downloadAgain);
    }
}

} // namespace
