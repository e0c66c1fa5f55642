/*
 * Drives the main page's bloc through loading, reloading, editing and closing, then checks its
 * state, the stored rows and the requests the server received. A test signs in, fills the store
 * and seeds the server before it calls create or open, because creating the bloc starts the load.
 * The actions handed to the bloc and its changed signal write into lists on the fixture, so a test
 * can look for a status that has already passed. Two kinds of time run side by side: the door's
 * waits move only when the test clock is advanced, while server answers arrive in real time
 * through the event loop.
 */
#include "LocalServer.h"
#include "TestClock.h"
#include "server/FakeRealtimeChannel.h"

#include "common/desktop/AppGlobals.h"
#include "common/routing/UiRefreshNotifier.h"
#include "common/state/PageEventRegistry.h"
#include "home/MainPageBloc.h"
#include "home/WallpaperService.h"
#include "platform/TokenProtection.h"
#include "repositories/CityRepository.h"
#include "repositories/FileRepository.h"
#include "repositories/ServiceLocator.h"
#include "repositories/ShelfRepository.h"
#include "repositories/UserRepository.h"
#include "repositories/WallpaperRepository.h"
#include "shell/SessionManager.h"
#include "shell/SettingsRepository.h"
#include "store/entities/City.h"
#include "store/entities/File.h"
#include "store/entities/Wallpapers.h"

#include <QtCore/QDateTime>
#include <QtTest/QTest>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include <gtest/gtest.h>

#include <algorithm>

using namespace dv;
namespace json = boost::json;

namespace {

QString text(const char *utf8) { return QString::fromUtf8(utf8); }

QStringList ids(std::initializer_list<const char *> list)
{
    QStringList out;
    for (const char *id : list)
        out << QString::fromUtf8(id);
    return out;
}

// A realtime notice as the handlers republish it.
QVariantMap notice(const char *id)
{
    return QVariantMap{{QStringLiteral("type"), QStringLiteral("edit")}, {QStringLiteral("id"), QString::fromUtf8(id)}};
}

// The main page's holder over a real store and the local server; the door's waits run
// on the test clock, the pages it opens are recorded.
class MainPageBlocTest : public test::LocalServerTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first, since the session below is built with the server's address.
        LocalServerTest::SetUp();
        TokenProtection::install(std::make_shared<TokenSealer>(QByteArray(TokenSealer::kKeySize, 'k')));
        // As in the app, saved settings refresh the open pages (when a test asks for it).
        SessionManager::Handlers handlers;
        // Off by default, so that a test which saves settings, as setLocked does, does not also
        // set off a reload and disturb its request counts.
        handlers.onSettingsChanged = [this](const std::shared_ptr<Settings> &) {
            if (refreshOnSettings)
                refresh.notify();
        };
        session = std::make_unique<SessionManager>(std::move(handlers), server.baseUrl());
        QCoro::waitFor(session->start(DeviceRecord()));
        session->store().reset();
        session->attachRealtime(&realtime);
        // The pending action is global to the process, so it is cleared here and again in TearDown
        // to keep one test's action out of the next.
        AppGlobals::setPendingLaunchAction(std::nullopt);
        // The conversation count of 4 is what later tests expect from a first load. The shelves
        // seeded here exist on the server only; a test puts its own into the local store with
        // addWardrobe.
        ASSERT_TRUE(server.seed(json::parse(R"({"accounts": [
            {"_id": "acc-owner", "mobile": "09120000001", "type": 100, "access_token": "tk-owner"},
            {"_id": "acc-agent", "mobile": "09120000002", "type": 200, "parent_ref": "acc-owner", "access_token": "tk-agent"}],
            "data": {"count": {"task": 2, "conversation": 4}, "announcement": [],
                     "shelf": [{"_id": "s-sale", "access": []}, {"_id": "s-rent", "access": ["acc-agent"]}]}})")));
    }
    void TearDown() override
    {
        // Torn down in the reverse order of building: the bloc works on the session, so it goes
        // first, and the sealer outlives both.
        bloc.reset();
        session.reset();
        TokenProtection::uninstall();
        AppGlobals::setPendingLaunchAction(std::nullopt);
        LocalServerTest::TearDown();
    }

    // The account holder (named, with a city unless told) and, for an agent, himself.
    void signIn(bool asAgent = false, bool complete = true)
    {
        auto users = ServiceLocator::get<UserRepository>(session->store());
        City city;
        city.title = text("تهران");
        // The city is stored first because the owner refers to it by id, which it gets from put.
        users->put(city);
        owner.serverId = QStringLiteral("acc-owner");
        owner.userType = UserType::user;
        owner.accessToken = QStringLiteral("tk-owner");
        if (complete) {
            owner.fullName = text("مهدی رحیمی");
            owner.city.setTargetId(city.id);
        }
        // Only one of the two accounts is current: for an agent, the owner is saved merely as his
        // parent.
        owner.current = !asAgent;
        owner.loggedIn = !asAgent;
        // The owner is saved before the agent points to him, and his id stays in the fixture's
        // owner for addOldFile to use.
        users->save(owner);
        if (asAgent) {
            User agent;
            agent.serverId = QStringLiteral("acc-agent");
            agent.userType = UserType::agent;
            agent.agentType = AgentType::agent;
            // With access 0 the agent may not add files, which the launch action test relies on.
            agent.access = 0;
            agent.accessToken = QStringLiteral("tk-agent");
            agent.parent.setTarget(owner);
            agent.current = true;
            agent.loggedIn = true;
            users->save(agent);
        }
        // The session's store takes up the new current user only here, so this has to follow the
        // saves.
        session->store().reloadCurrentUser();
    }
    void addWardrobe(const char *serverId, qint64 position, const char *access = "[]")
    {
        // The access text is pasted into the JSON as it stands, so it must itself be a JSON array,
        // such as ["acc-agent"].
        Shelves shelf = ServiceLocator::get<ShelfRepository>(session->store())
                            ->upsertFromJson(json::parse(std::string(R"({"_id":")") + serverId
                                                         + R"(","name":"کمد","type":1,"access":)" + access
                                                         + R"(,"dravonel":[]})")
                                                 .as_object());
        // The position is set on the stored row afterwards, as the JSON above carries none. The
        // wall is ordered by it, lowest first.
        shelf.position = position;
        ServiceLocator::get<ShelfRepository>(session->store())->put(shelf);
    }
    // A live file of the account holder's, two months older than the holder's "now".
    void addOldFile()
    {
        File file;
        file.tradeType = 1;
        // Needs signIn to have run, otherwise owner.id does not yet name a stored user.
        file.user.setTargetId(owner.id);
        // Measured from kNow, the same fixed time the bloc is given as its present, so the file's
        // age does not depend on the day the tests run.
        file.date = kNow - 2 * kFileMonthMillis;
        ServiceLocator::get<FileRepository>(session->store())->putWithRelations(file);
    }
    void seedAnnouncements(const char *list)
    {
        // The list is the text of a JSON array; the two closing braces end the data object and the
        // outer one.
        ASSERT_TRUE(server.seed(json::parse(std::string(R"({"data":{"announcement":)") + list + "}}")));
    }
    void setLocked(bool locked)
    {
        // The settings are copied and the copy is changed and saved, so the shared object others
        // may hold is not altered behind their backs.
        auto settings = std::make_shared<Settings>(*SettingsRepository(*session).settings());
        settings->locked = locked;
        SettingsRepository(*session).saveSettings(settings);
    }

    void create(bool openDoor = false)
    {
        MainPageActions actions;
        actions.hasContext = [] { return true; };
        // Finishes at once, as if the user closed the page immediately, so whatever the bloc does
        // after a page returns follows without a wait. A route without a query leaves a trailing
        // space, as in "profile ".
        actions.pushPage = [this](QString route, RouteArguments arguments) -> QCoro::Task<> {
            pushed << route + u' ' + arguments.value(QStringLiteral("query")).toString();
            co_return;
        };
        // Records the rights along with the action, so a test can tell whether the bloc passed
        // real ones.
        actions.runLaunchAction = [this](const AccessRights &rights, const QString &action) {
            launched << action + (rights.canAddFiles() ? u" allowed" : u" denied");
        };
        actions.showError = [this](const QString &message) { errors << message; };
        actions.now = [] { return kNow; };
        bloc = std::make_unique<MainPageBloc>(*session, openDoor, &refresh, std::move(actions));
        // Connected after construction. Each change appends the status of that moment, so the same
        // status can appear several times in a row.
        QObject::connect(bloc.get(), &BlocBase::changed, [this] { statuses.push_back(bloc->state().status); });
    }
    // Created and past the door: the realtime subscriptions are made.
    void open(MainStatus expected = MainStatus::loadingData)
    {
        create();
        // The first published state means the load has come through. Only then is the clock moved,
        // so that the door's wait is already running when its time passes.
        ASSERT_TRUE(waitFor([&] { return !statuses.empty(); })) << server.output().toStdString();
        clock.advance(MainPageBloc::kDoorDelayMs);
        // Passed through, not still held: without wardrobes the first-use reload may
        // already have moved on to the next status on a busy machine.
        ASSERT_TRUE(waitFor([&] { return std::find(statuses.begin(), statuses.end(), expected) != statuses.end(); }))
            << "now " << int(state().status);
    }
    // Runs the event loop while it waits, which lets network answers and coroutines proceed. It
    // returns as soon as the condition holds, so the 30 seconds are spent only on a failure.
    bool waitFor(const std::function<bool()> &condition) { return QTest::qWaitFor(condition, 30000); }
    const MainPageState &state() const { return bloc->state(); }
    // The wall as the ids of its wardrobes and announcements, in order.
    QStringList wall() const
    {
        QStringList out;
        // A wall not loaded yet gives the same empty list as a wall without entries; tests that
        // must tell them apart look at wallEntries itself.
        for (const ShelfViewModel &entry : state().wallEntries.value_or(std::vector<ShelfViewModel>())) {
            out << (entry.isAnnouncementEntry() ? entry.announcement->id.value_or(QStringLiteral("?"))
                                                : entry.shelf.serverId.value_or(QString()));
        }
        return out;
    }
    qsizetype requestCount(const char *path, const char *method = nullptr) const
    {
        // Counts over everything the server has recorded, so tests take a count beforehand and
        // compare with it. Without a method, any method matches.
        qsizetype n = 0;
        for (const auto &request : server.requests()) {
            const auto &r = request.as_object();
            if (r.at("path").as_string() == path && (!method || r.at("method").as_string() == method))
                ++n;
        }
        return n;
    }
    json::object lastRequest(const char *path) const
    {
        // The last match wins. With no match the object is empty, and reading a key with at then
        // throws.
        json::object found;
        for (const auto &request : server.requests()) {
            if (request.as_object().at("path").as_string() == path)
                found = request.as_object();
        }
        return found;
    }
    std::optional<Shelves> storedWardrobe(const char *serverId) const
    {
        return ServiceLocator::get<ShelfRepository>(session->store())->findByServerId(QString::fromLatin1(serverId));
    }

    static constexpr qint64 kNow = 1773129600000;  // 2026-03-10 08:00 UTC

    test::TestClock clock;
    // Declared before the session, which holds a pointer to it once attached, and so destroyed
    // after it.
    test::FakeRealtimeChannel realtime;
    std::unique_ptr<SessionManager> session;
    UiRefreshNotifier refresh;
    // Set by a test once its page is open, to have saved settings reload the page.
    bool refreshOnSettings = false;
    std::unique_ptr<MainPageBloc> bloc;
    // Kept between calls, so signing in again within one test saves the same row instead of adding
    // a second owner.
    User owner;
    std::vector<MainStatus> statuses;
    QStringList pushed;
    QStringList launched;
    QStringList errors;
};

} // namespace

TEST_F(MainPageBlocTest, TheWallPutsTheLastAnnouncementFirstAndLeavesOutThoseWithoutAnAddress)
{
    signIn();
    addWardrobe("s-sale", 0);
    addWardrobe("s-rent", 1);
    // X has no address and is left out. Of the other two, the later comes first, so A, X, B shows
    // as B, A, ahead of the wardrobes.
    seedAnnouncements(R"([{"_id": "A", "url": "https://example.invalid/a", "type": 2},
                          {"_id": "X", "image": "https://example.invalid/x.png"},
                          {"_id": "B", "url": "https://example.invalid/b.zip", "type": 1, "sha256": "ab"}])");
    create();
    ASSERT_TRUE(waitFor([&] { return state().wallEntries.has_value(); })) << server.output().toStdString();

    EXPECT_EQ(wall(), ids({"B", "A", "s-sale", "s-rent"}));
    EXPECT_EQ(state().status, MainStatus::open);
    EXPECT_TRUE(state().entryAt(0)->announcement->isUpdateArchive());
    // An announcement's entry carries a blank shelf, so an id of 0 here means there is no wardrobe
    // behind it.
    EXPECT_EQ(state().entryAt(0)->shelf.id, 0);
    EXPECT_TRUE(state().entryAt(2)->binders.size() == 2) << "a manager's wardrobe ends with phone book and add";
    EXPECT_EQ(state().conversationCount, 4);
    ASSERT_TRUE(state().accessRights.has_value());
    EXPECT_TRUE(state().accessRights->isManager());

    // This is a copy of the request, so the checks further down still see the one sent by the
    // load.
    const json::object request = lastRequest("announcement/latest");
    EXPECT_EQ(request.at("method").as_string(), "GET");

    // Reordered on this device: the wall takes the stored order at once, its
    // announcements stay in front and nothing is asked of the server.
    for (const auto &[serverId, position] : {std::pair{"s-sale", qint64(1)}, std::pair{"s-rent", qint64(0)}}) {
        auto shelf = storedWardrobe(serverId);
        ASSERT_TRUE(shelf);
        shelf->position = position;
        ServiceLocator::get<ShelfRepository>(session->store())->put(*shelf);
    }
    // Taken before the event, so that equality afterwards proves the new order came from the store
    // alone.
    const qsizetype asked = requestCount("announcement/latest");
    bloc->add(ReloadWallOrder{});
    EXPECT_TRUE(waitFor([&] { return wall() == ids({"B", "A", "s-rent", "s-sale"}); })) << wall().join(u' ').toStdString();
    EXPECT_EQ(requestCount("announcement/latest"), asked);
    EXPECT_EQ(request.at("query").as_object().at("version").as_string(), "224");
    EXPECT_EQ(request.at("query").as_object().at("platform").as_string(), "64");
    EXPECT_EQ(request.at("headers").as_object().at("authorization").as_string(), "Bearer tk-owner");
    EXPECT_EQ(lastRequest("common/count").at("method").as_string(), "GET");
}

TEST_F(MainPageBlocTest, ABrokenAnnouncementListOrAFailedCountShowsNoneAndZero)
{
    signIn();
    addWardrobe("s-sale", 0);
    // The second element has numbers where text belongs, and that drops the whole list, the sound
    // first element included.
    seedAnnouncements(R"([{"_id": "A", "url": "https://example.invalid/a"}, {"_id": 7, "url": 5}])");
    // The server is seeded with 4 conversations, so a 0 below can only come from the failed
    // request. The wall still loads.
    ASSERT_TRUE(server.fail(json::parse(R"({"path": "common/count", "status": 500})")));
    create();
    ASSERT_TRUE(waitFor([&] { return state().wallEntries.has_value(); })) << server.output().toStdString();

    EXPECT_EQ(wall(), ids({"s-sale"}));
    EXPECT_EQ(state().conversationCount, 0);
}

TEST_F(MainPageBlocTest, TheDoorOpensAfter500msAndTheShownStepFollowsAfter2200msMoreWithTheOpeningDoor)
{
    struct Case {
        bool openDoor;
        int shownAfterMs;
    };
    // The shown step comes 500 ms after the load without the opening door, and at 500 + 2200 =
    // 2700 ms with it.
    for (const Case c : {Case{false, 500}, Case{true, 2700}}) {
        SCOPED_TRACE(c.openDoor);
        // The old bloc goes before the list is cleared, so nothing it publishes can land among the
        // next case's statuses.
        bloc.reset();
        statuses.clear();
        signIn();
        create(c.openDoor);
        ASSERT_TRUE(waitFor([&] { return !statuses.empty(); }));
        ASSERT_EQ(state().status, MainStatus::open);
        // One millisecond short of the delay, at 499, nothing may have moved; the single step
        // after it crosses the limit.
        clock.advance(MainPageBloc::kDoorDelayMs - 1);
        EXPECT_EQ(state().status, MainStatus::open);
        // The shown step publishes loadingData; the first-use reload may already have moved
        // on from it on a busy machine, so it is looked for among the published statuses.
        const auto published = [&](MainStatus status) {
            return std::find(statuses.begin(), statuses.end(), status) != statuses.end();
        };
        clock.advance(1);
        if (c.openDoor) {
            EXPECT_EQ(state().status, MainStatus::door);
            // 2700 - 500 - 1 = 2199 ms more, again one short of the limit, so the door must still
            // be showing.
            clock.advance(c.shownAfterMs - MainPageBloc::kDoorDelayMs - 1);
            EXPECT_EQ(state().status, MainStatus::door);
            EXPECT_FALSE(published(MainStatus::loadingData));
            clock.advance(1);
        }
        EXPECT_TRUE(published(MainStatus::loadingData));
        EXPECT_EQ(statuses.front(), MainStatus::open);
        // The door status is published in both cases. Without the opening door it is passed within
        // the same clock step, so it can be found only in the list.
        EXPECT_NE(std::find(statuses.begin(), statuses.end(), MainStatus::door), statuses.end());
    }
}

TEST_F(MainPageBlocTest, WithTheAppLockOnTheStatusAfterTheDoorIsLockWithItsSettings)
{
    for (const bool locked : {false, true}) {
        SCOPED_TRACE(locked);
        bloc.reset();
        statuses.clear();
        signIn();
        // Saved before the page is created, so that the lock is already in the settings when the
        // door has opened.
        setLocked(locked);
        open(locked ? MainStatus::lock : MainStatus::loadingData);
        // The lock settings are present exactly when the lock is on, not merely filled with locked
        // set to false.
        ASSERT_EQ(state().lockSettings.has_value(), locked);
        if (locked) {
            EXPECT_TRUE(state().lockSettings->locked);
        }
    }
}

TEST_F(MainPageBlocTest, AccountNoticesReloadOnlyForTheSignedInUser)
{
    signIn();
    // A wardrobe, so that no first-use reload runs beside the calls counted here.
    addWardrobe("s-sale", 0);
    // The page rests at loadingData after this, so a later normal status is the sign of a finished
    // reload.
    open();
    const qsizetype before = requestCount("announcement/latest");
    PageEventRegistry &bus = session->pageEvents();
    bus.publish(QStringLiteral("account_notify"), notice("acc-agent"));
    EXPECT_EQ(requestCount("announcement/latest"), before);
    bus.publish(QStringLiteral("account_notify"), notice("acc-owner"));
    ASSERT_TRUE(waitFor([&] { return state().status == MainStatus::normal; }));
    // Exactly one more than before: had the agent's notice also started a reload, even a late one,
    // it would show up in this count.
    EXPECT_EQ(requestCount("announcement/latest"), before + 1);
}

TEST_F(MainPageBlocTest, TaskNoticesReloadTheCountersAndWardrobeNoticesTheWall)
{
    signIn();
    addWardrobe("s-sale", 0);
    open();
    // Changes the server's count from 4 to 9, so the new number can only come from a fresh
    // request.
    ASSERT_TRUE(server.seed(json::parse(R"({"data": {"count": {"task": 1, "conversation": 9}}})")));
    session->pageEvents().publish(QStringLiteral("task_notify"), notice("t1"));
    ASSERT_TRUE(waitFor([&] { return state().conversationCount == 9; }));
    EXPECT_EQ(state().status, MainStatus::loadingData) << "the counters leave the status";

    // Added to the store alone; the notice's reload reads the wall from there, so the new wardrobe
    // appears without the notice naming it.
    addWardrobe("s-rent", 1);
    session->pageEvents().publish(QStringLiteral("dravonel_notify"), notice("b1"));
    ASSERT_TRUE(waitFor([&] { return state().status == MainStatus::normal; }));
    EXPECT_EQ(wall(), ids({"s-sale", "s-rent"}));
}

TEST_F(MainPageBlocTest, AReloadKeepsTheConversationAndOldFileCountsOfTheLoad)
{
    signIn();
    addWardrobe("s-sale", 0);
    addOldFile();
    open();
    ASSERT_EQ(state().oldFilesCount, 1);
    // From here a fresh count would give 2 old files and 9 conversations. The reload has to show
    // the new wardrobe and still keep the 1 and the 4 from the load.
    addOldFile();
    const qsizetype counts = requestCount("common/count");
    ASSERT_TRUE(server.seed(json::parse(R"({"data": {"count": {"task": 1, "conversation": 9}}})")));
    addWardrobe("s-rent", 1);
    refresh.notify();
    ASSERT_TRUE(waitFor([&] { return state().status == MainStatus::normal; }));

    EXPECT_EQ(wall(), ids({"s-sale", "s-rent"}));
    EXPECT_EQ(state().conversationCount, 4);
    EXPECT_EQ(state().oldFilesCount, 1);
    EXPECT_EQ(requestCount("common/count"), counts);
}

TEST_F(MainPageBlocTest, AChosenWallpaperStaysOnTheWallThroughTheReloadItSetsOff)
{
    signIn();
    addWardrobe("s-sale", 0);
    auto wallpapers = ServiceLocator::get<WallpaperRepository>(session->store());
    Wallpapers brick{.name = QStringLiteral("img_wallpaper_01"), .active = true};
    Wallpapers dots{.name = QStringLiteral("img_wallpaper_02"), .type = 2};
    // Both rows are stored before the page opens, and their ids are used below, so put has to come
    // before either id is read.
    wallpapers->put(brick);
    wallpapers->put(dots);
    open();
    ASSERT_EQ(state().wallpaperId, brick.id);

    // Saving the choice refreshes the pages, as in the app: the wall reloads beside the choice.
    refreshOnSettings = true;
    // Both marks are taken before the choice, since the reload it sets off may begin while the
    // event is still being handled.
    const size_t published = statuses.size();
    const qsizetype announcements = requestCount("announcement/latest");
    bloc->add(SelectWallpaper{dots.id});
    // Waits for the reload's request and for two more published states, one for the choice and one
    // for the reload. Checking after the first alone would miss a reload that put the old
    // wallpaper back.
    ASSERT_TRUE(waitFor([&] { return requestCount("announcement/latest") > announcements && statuses.size() >= published + 2; }));

    EXPECT_EQ(state().wallpaperId, dots.id) << "the reload does not bring the old wallpaper back";
    // The choice is kept in two places, the active flag of the row and the settings, and both must
    // agree.
    EXPECT_EQ(WallpaperService(session->store()).activeWallpaperId(), dots.id);
    EXPECT_EQ(SettingsRepository(*session).settings()->wallpaper, dots.id);
}

TEST_F(MainPageBlocTest, AReplaceWithAnotherWardrobeThanTheOneAtTheIndexChangesNothing)
{
    signIn();
    addWardrobe("s-sale", 0);
    addWardrobe("s-rent", 1);
    open();
    // A changed copy of the second wardrobe. Its id matches the entry at index 1 and not the one
    // at index 0, and that match decides whether a replacement is accepted.
    ShelfViewModel other = *state().entryAt(1);
    other.shelf.title = text("دیگر");
    const auto published = statuses.size();
    bloc->add(ReplaceWallEntry{other, 0});
    // Not even an unchanged state is published for a refused replacement.
    EXPECT_EQ(statuses.size(), published);
    EXPECT_EQ(state().entryAt(0)->shelf.title, text("کمد"));

    bloc->add(ReplaceWallEntry{other, 1});
    EXPECT_EQ(state().entryAt(1)->shelf.title, text("دیگر"));
    EXPECT_EQ(state().status, MainStatus::normal);
}

TEST_F(MainPageBlocTest, ARefusedDeletionKeepsTheWardrobeAndAnAnnouncementLeavesWithoutAServerCall)
{
    signIn();
    addWardrobe("s-sale", 0);
    addWardrobe("s-rent", 1);
    seedAnnouncements(R"([{"_id": "A", "url": "https://example.invalid/a"}])");
    open();
    ASSERT_EQ(wall(), ids({"A", "s-sale", "s-rent"}));

    // The failure applies to a single request: the same deletion, sent again below, succeeds
    // without any change to the server.
    ASSERT_TRUE(server.fail(json::parse(R"({"path": "shelf/s-sale", "method": "DELETE", "status": 500})")));
    // The announcement takes index 0, so index 1 is s-sale.
    bloc->add(RemoveWallEntry{1});
    ASSERT_TRUE(waitFor([&] { return !errors.isEmpty(); }));
    EXPECT_EQ(errors, QStringList{MainPageBloc::kErrorText.toString()});
    // The server is asked first, so a refusal leaves both the wall and the stored row untouched.
    EXPECT_EQ(wall(), ids({"A", "s-sale", "s-rent"}));
    EXPECT_TRUE(storedWardrobe("s-sale"));

    bloc->add(RemoveWallEntry{1});
    ASSERT_TRUE(waitFor([&] { return wall().size() == 2; }));
    EXPECT_EQ(wall(), ids({"A", "s-rent"}));
    EXPECT_FALSE(storedWardrobe("s-sale"));
    // Both attempts reached the server, the refused one and the accepted one.
    EXPECT_EQ(requestCount("shelf/s-sale", "DELETE"), 2);

    const qsizetype requests = server.requests().size();
    // An announcement is taken off the wall at once, with no wait, because it exists only in the
    // state and no server call is needed.
    bloc->add(RemoveWallEntry{0});
    EXPECT_EQ(wall(), ids({"s-rent"}));
    EXPECT_EQ(qsizetype(server.requests().size()), requests);
}

TEST_F(MainPageBlocTest, AnAccessChangeGoesToTheServerThenToTheStoreAndTheWall)
{
    signIn();
    addWardrobe("s-rent", 0, R"(["acc-agent"])");
    open();
    bloc->add(OpenWardrobeAccess{0});
    ASSERT_EQ(state().status, MainStatus::shelvesAccess);
    ASSERT_EQ(state().accessEntryIndex, 0);

    ASSERT_TRUE(server.fail(json::parse(R"({"path": "shelf/s-rent/access", "status": 500})")));
    // The two lists are the agents to remove and the agents to add. This one would leave the
    // wardrobe with no agents, but it fails, so store and wall both keep acc-agent.
    bloc->add(WardrobeAccessChanged{QStringLiteral("s-rent"), {QStringLiteral("acc-agent")}, {}});
    ASSERT_TRUE(waitFor([&] { return !errors.isEmpty(); }));
    EXPECT_EQ(storedWardrobe("s-rent")->access, ids({"acc-agent"}));
    EXPECT_EQ(state().entryAt(0)->shelf.access, ids({"acc-agent"}));

    // The agent is both removed and added again. The stored list becomes u-new, acc-agent in the
    // order of the added ones, with no duplicate.
    bloc->add(WardrobeAccessChanged{QStringLiteral("s-rent"), {QStringLiteral("acc-agent")},
                                    {QStringLiteral("u-new"), QStringLiteral("acc-agent")}});
    ASSERT_TRUE(waitFor([&] { return state().status == MainStatus::normal; }));
    const QStringList expected = ids({"u-new", "acc-agent"});
    EXPECT_EQ(storedWardrobe("s-rent")->access, expected);
    EXPECT_EQ(state().entryAt(0)->shelf.access, expected);
    const json::object request = lastRequest("shelf/s-rent/access");
    EXPECT_EQ(request.at("method").as_string(), "PUT");
    EXPECT_EQ(json::serialize(request.at("body")),
              R"({"agent_remove":["acc-agent"],"agent_add":["u-new","acc-agent"]})");
}

TEST_F(MainPageBlocTest, FirstUseSendsAnIncompleteAccountHolderToTheProfileThenToHisFirstWardrobe)
{
    struct Case {
        const char *name;
        bool asAgent;
        bool complete;
        bool hasWardrobe;
        QStringList pages;
    };
    const QString first = QStringLiteral("shelves {\"first_shelves\":true}");
    // The profile opens for an incomplete owner whether or not he has a wardrobe, and the first
    // wardrobe's editor opens only when there is none. When both are due, the profile comes first.
    // An agent is sent to neither, even without a wardrobe.
    const Case cases[] = {
        {"incomplete, no wardrobe", false, false, false, {QStringLiteral("profile "), first}},
        {"complete, no wardrobe", false, true, false, {first}},
        {"incomplete, a wardrobe", false, false, true, {QStringLiteral("profile ")}},
        {"complete, a wardrobe", false, true, true, {}},
        {"an agent", true, false, false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        bloc.reset();
        statuses.clear();
        pushed.clear();
        session->store().reset();
        // The store was just emptied, so the owner starts afresh too; his old id would name a row
        // that is gone.
        owner = User();
        signIn(c.asAgent, c.complete);
        if (c.hasWardrobe)
            addWardrobe("s-sale", 0);
        // The server's record of requests runs on through all the cases, so each case counts from
        // its own start.
        const qsizetype reloadsBefore = requestCount("announcement/latest");
        open();
        EXPECT_EQ(pushed, c.pages);
        // Each page opened is followed by one reload of the wall.
        const qsizetype reloads = c.pages.isEmpty() ? 0 : 1;
        // The 1 is the request of the load itself. The target is one above the start when no page
        // was opened and two above it otherwise.
        ASSERT_TRUE(waitFor([&] { return requestCount("announcement/latest") == reloadsBefore + 1 + reloads; }));
    }
}

TEST_F(MainPageBlocTest, APendingLaunchActionRunsOnceWithTheRightsOfTheStoreNeverUnchecked)
{
    signIn(true);
    // Set before the page is created, so that it is waiting when the page opens.
    AppGlobals::setPendingLaunchAction(QStringLiteral("start_new_file"));
    open();
    // The action still reaches the handler, but with the agent's own rights, which do not allow
    // adding files.
    EXPECT_EQ(launched, ids({"start_new_file denied"}));
    // The action is taken out when it runs, so a page opened later does not run it again.
    EXPECT_FALSE(AppGlobals::pendingLaunchAction());
}

TEST_F(MainPageBlocTest, ClosingDropsTheSubscriptionsAndTheRefreshListener)
{
    signIn();
    // A wardrobe, so that no first-use reload runs beside the calls counted here.
    addWardrobe("s-sale", 0);
    open();
    // The key is copied while the bloc is open, to ask the registry about it after closing. This
    // local name hides the fixture's owner in this test.
    const QString owner = bloc->ownerKey();
    ASSERT_TRUE(owner.startsWith(u"main_page"));
    // Confirms the subscription exists first; otherwise its absence after closing would prove
    // nothing.
    ASSERT_TRUE(session->pageEvents().hasOwner(owner));
    QCoro::waitFor(bloc->close());
    EXPECT_FALSE(session->pageEvents().hasOwner(owner));
    const qsizetype before = requestCount("announcement/latest");
    // Both ways to a reload are tried, the refresh listener and a realtime notice, and neither may
    // lead to a request.
    refresh.notify();
    session->pageEvents().publish(QStringLiteral("shelf_notify"), notice("x"));
    EXPECT_EQ(requestCount("announcement/latest"), before);
}

TEST_F(MainPageBlocTest, TheLoadKeepsTheAgentsChannelInTheSessionAndAFailureKeepsWhatItHad)
{
    signIn();
    addWardrobe("s-sale", 0);
    // The channel is filed under the account's id on the server, so it has to match the signed-in
    // owner.
    ASSERT_TRUE(server.seed(json::parse(R"({"data": {"channel": {"acc-owner": {"user_ref": "acc-owner", "_id": "ch-1",
        "title": "کانال", "image": "", "link": "kanal", "description": "", "permission": 0}}}})")));
    open();
    // Waited for on its own, because the status reached by open does not say whether the channel
    // has arrived.
    ASSERT_TRUE(waitFor([&] { return session->agentChannel().has_value(); }));
    EXPECT_EQ(session->agentChannel()->at("_id").as_string(), "ch-1");
    EXPECT_EQ(lastRequest("channel/").at("method").as_string(), "GET");

    ASSERT_TRUE(server.fail(json::parse(R"({"path": "channel/", "status": 500})")));
    const qsizetype before = requestCount("channel/");
    bloc->add(ReloadMainPage{});
    // Needs both signs: the request shows that the failing call was made, and the normal status
    // that the reload finished in spite of it.
    ASSERT_TRUE(waitFor([&] { return requestCount("channel/") == before + 1 && state().status == MainStatus::normal; }));
    ASSERT_TRUE(session->agentChannel().has_value());
    EXPECT_EQ(session->agentChannel()->at("_id").as_string(), "ch-1");
}
