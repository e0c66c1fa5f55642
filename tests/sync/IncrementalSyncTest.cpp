#include "ServerTestSupport.h"
#include "TestHelpers.h"

#include "common/state/PageEventRegistry.h"
#include "platform/TokenProtection.h"
#include "platform/TokenSealer.h"
#include "repositories/AccountLocalSource.h"
#include "repositories/ContactRepository.h"
#include "repositories/DistrictRepository.h"
#include "repositories/FileNoteRepository.h"
#include "repositories/FileRepository.h"
#include "repositories/HashtagRepository.h"
#include "repositories/ServiceLocator.h"
#include "repositories/UserRepository.h"
#include "server/ApiSession.h"
#include "store/LocalStore.h"
#include "store/entities/Entities.h"
#include "sync/IncrementalSyncApplier.h"
#include "sync/SessionSync.h"
#include "sync/SocketEventHandlers.h"

#include <QCoro/QCoroTask>

#include <QtCore/QDateTime>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include <gtest/gtest.h>

#include <limits>

namespace json = boost::json;
using namespace dv;

namespace {

using dv::test::u8;

json::object syncFileRecord(const char *id, qint64 code, const char *extra = "")
{
    return json::parse(std::string(R"({"_id":")") + id + R"(","type":1,"trade_ref":1,"user_ref":"o1","code":{"auto":)" +
                       std::to_string(code) + R"(,"manual":null},"info":{"desc":"آپارتمان","floor_one":3},"meter":{"area":90,"crossing":2},
        "tenant":{"name":"مستاجر"},"visit_hour":{"days":1},"map":{"lat":35.7,"lng":51.4},"district":["d1"])" + extra + "}")
        .as_object();
}

// The signed-in owner "o1" (sync time 1000) with its agent "g1", the district d1, and the
// files f1 (code 120, unseen by u1 twice and by o1) and f3 (unseen by o9), both in d1,
// over the local server whose change control writes the data set that "initial/sync"
// answers from.
class IncrementalSyncTest : public dv::test::ApiServerTest {
protected:
    void SetUp() override
    {
        dv::test::ApiServerTest::SetUp();
        ASSERT_TRUE(server.seed(json::parse(R"({"accounts":[
            {"_id":"o1","mobile":"09120000000","access_token":"tok-1","refresh_token":"ref-1"}]})")));
        TokenProtection::install(std::make_shared<TokenSealer>(QByteArray(TokenSealer::kKeySize, 'k')));
        hub.open();
        session = std::make_unique<ApiSession>([] {}, [](const QString &) {}, [this] { ++refreshes; }, [] {},
                                               [](const TokenPair &, const QString &) {}, &channel);
        sync = std::make_unique<SessionSync>(*session, hub, applier);

        owner.serverId = u8("o1");
        owner.userType = UserType::user;
        owner.accessToken = u8("tok-1");
        owner.refreshToken = u8("ref-1");
        owner.current = owner.loggedIn = true;
        owner.updatedDate = 1000;
        users().save(owner);
        User agent;
        agent.serverId = u8("g1");
        agent.userType = UserType::agent;
        agent.parent.setTarget(owner);
        users().save(agent);
        hub.reloadCurrentUser();
        ServiceLocator::get<DistrictRepository>(hub)->saveDistrictFromJson(
            json::parse(R"({"_id":"d1","title":"ونک"})").as_object());
        files().upsertFileFromJson(syncFileRecord("f1", 120));
        files().upsertFileFromJson(syncFileRecord("f3", 130));
        files().upsertFileFromJson(syncFileRecord("f4", 140));
        setNotSeen("f1", {u8("u1"), u8("u1"), u8("o1")});
        setNotSeen("f3", {u8("o9")});
    }
    void TearDown() override
    {
        sync.reset();
        session.reset();
        TokenProtection::uninstall();
        dv::test::ApiServerTest::TearDown();
    }

    UserRepository &users() { return *ServiceLocator::get<UserRepository>(hub); }
    FileRepository &files() { return *ServiceLocator::get<FileRepository>(hub); }
    qint64 syncTime() { return users().getById<User>(ObjectId(owner.id))->updatedDate; }
    std::optional<File> file(const char *id) { return files().findByServerId(u8(id)); }
    template <class T>
    std::size_t count() { return users().box<T>().count(); }

    void setNotSeen(const char *id, const QStringList &list)
    {
        File stored = *file(id);
        stored.notSeen = list;
        files().put(stored);
    }

    // Another device's changes, written into the server's data set at the time given.
    void change(const char *changes, qint64 at = 2000)
    {
        const json::value body = json::object{{"changes", json::parse(changes)}, {"timestamp", at}};
        ASSERT_EQ(server.send("POST", QStringLiteral("/__control/change"), &body).status, 200) << server.output().toStdString();
    }

    LocalStore hub{makeRepositories};
    IncrementalSyncApplier applier{hub};
    std::unique_ptr<ApiSession> session;
    std::unique_ptr<SessionSync> sync;
    User owner;
    int refreshes = 0;
};

TEST_F(IncrementalSyncTest, AnAnswerIsAppliedKindByKind)
{
    change(R"([
        {"kind":"agent","record":{"agent_ref":{"_id":"g1","mobile":"0935"},"status":{"type":5}}},
        {"kind":"agent","record":{"agent_ref":{"_id":"g3","mobile":"0936"},"status":{"type":1},"access":4,"type":0}},
        {"kind":"contact","record":{"_id":"c1","name_family":"رضا","mobile_1":"0911","type":[1]}},
        {"kind":"district","die":"d1"},
        {"kind":"hashtag","record":{"_id":"h1","title":"فوری"}},
        {"kind":"dravonel","record":{"_id":"b1","name":"فروش","trade_ref":1,"property_ref":1,"color":3,"filter":[],"access":[]}},
        {"kind":"unseen","record":{"code":120,"user_ref":"u1"}},
        {"kind":"shelf","record":{"_id":"s1","type":1,"color":2,"name":"کمد","access":[],"dravonel":["b1"]}},
        {"kind":"note","record":{"_id":"n1","user_ref":"o1","title":"تماس","body":"","color":"#fff","date":{"alarm":null},"updated_at":7}},
        {"kind":"task","record":{"_id":"t1","title":"پیگیری","create":9,"assignedTo":["g3"]}},
        {"kind":"properties","die":"f4"},
        {"kind":"activity","record":{"_id":"a1","file_ref":"f-none","owner_ref":"o1","user_ref":"o1","message":"بی فایل","created_at":5,"type":1,"media_links":[]}},
        {"kind":"activity","record":{"_id":"a2","file_ref":"f3","owner_ref":"o1","user_ref":"o1","message":"سلام","created_at":6,"type":1,"media_links":[]}}
    ])");
    const json::object f3 = syncFileRecord("f3", 131, R"(,"seen":false)");
    const json::value f3Change = json::array{json::object{{"kind", "properties"}, {"record", f3}}};
    change(json::serialize(f3Change).c_str());
    const qint64 before = QDateTime::currentSecsSinceEpoch();

    QCoro::waitFor(sync->runIncrementalSync());

    EXPECT_GE(syncTime(), before) << "the answer's time";
    EXPECT_EQ(users().getById<User>(ObjectId(owner.id))->syncData, true);
    EXPECT_EQ(refreshes, 1);
    EXPECT_FALSE(users().findUser(u8("g1"), UserType::agent)) << "status 5: the agent left";
    ASSERT_TRUE(users().findUser(u8("g3"), UserType::agent));
    EXPECT_EQ(users().findUser(u8("g3"), UserType::agent)->access, 4);
    EXPECT_EQ(ServiceLocator::get<ContactRepository>(hub)->findByServerId(u8("c1"))->fullName, u8("رضا"));
    // The district left the files before its row went.
    EXPECT_FALSE(ServiceLocator::get<DistrictRepository>(hub)->findByServerId(u8("d1")));
    EXPECT_EQ(file("f1")->districts.value_or(QStringList()), QStringList{});
    EXPECT_EQ(file("f1")->districtNames.value_or(QString()), QString());
    EXPECT_EQ(file("f1")->notSeen, (QStringList{u8("u1"), u8("o1")})) << "one u1 mark removed";
    EXPECT_EQ(count<Shelves>(), 1u);
    EXPECT_EQ(users().getAll<Shelves>().at(0).dravonels.size(), 1u);
    EXPECT_EQ(count<Note>(), 1u);
    EXPECT_EQ(count<Task>(), 1u);
    // f3 was mapped again: its unseen list stays, its detail rows are fresh ones.
    EXPECT_EQ(file("f3")->autoCode, 131);
    EXPECT_EQ(file("f3")->notSeen, QStringList{u8("o9")});
    EXPECT_FALSE(file("f4"));
    EXPECT_EQ(count<File>(), 2u);
    // No detail row of the removed file or of f3's former mapping stays.
    EXPECT_EQ(count<FileMeter>(), 2u);
    EXPECT_EQ(count<FileInfo>(), 2u);
    EXPECT_EQ(count<Tenant>(), 2u);
    EXPECT_EQ(count<Visit>(), 2u);
    EXPECT_EQ(count<Location>(), 2u);
    EXPECT_EQ(count<FileNote>(), 2u);
    EXPECT_EQ(file("f3")->notes.size(), 1u);
    EXPECT_EQ(ServiceLocator::get<FileNoteRepository>(hub)->findByServerId(u8("a1"))->fileServerId, u8("f-none"));

    // The same answer again gives the same store.
    User account = *users().getById<User>(ObjectId(owner.id));
    account.updatedDate = 1000;
    users().save(account);
    QCoro::waitFor(sync->runIncrementalSync());
    EXPECT_EQ(count<File>(), 2u);
    EXPECT_EQ(count<FileMeter>(), 2u);
    EXPECT_EQ(count<Contact>(), 1u);
    EXPECT_EQ(count<FileNote>(), 2u);
    EXPECT_EQ(file("f3")->notes.size(), 1u);
}

TEST_F(IncrementalSyncTest, AnAnswerLackingAKindChangesNothing)
{
    struct Case {
        const char *name;
        const char *sync;
    };
    const Case cases[] = {
        {"no unseen marks", R"({"omit":["unseen"]})"},
        {"no file notes", R"({"omit":["activity"]})"},
        {"no agents", R"({"omit":["agent"]})"},
        {"an account record that does not read", R"({"account":{"_id":5}})"},
    };
    change(R"([{"kind":"agent","record":{"agent_ref":{"_id":"g1","mobile":"0935"},"status":{"type":5}}},
               {"kind":"district","die":"d1"}])");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(server.seed(json::parse(std::string(R"({"data":{"sync":)") + c.sync + "}}")));
        QCoro::waitFor(sync->runIncrementalSync());
        EXPECT_EQ(syncTime(), 1000);
        EXPECT_TRUE(users().findUser(u8("g1"), UserType::agent));
        EXPECT_TRUE(ServiceLocator::get<DistrictRepository>(hub)->findByServerId(u8("d1")));
        EXPECT_EQ(refreshes, 0);
        // Nor do the answers of other calls move the sync time past what it missed.
        AccountLocalSource(hub).saveLastSyncTime(5000);
        EXPECT_EQ(syncTime(), 1000);
    }
    ASSERT_TRUE(server.seed(json::parse(R"({"data":{"sync":{}}})")));
    QCoro::waitFor(sync->runIncrementalSync());
    EXPECT_FALSE(users().findUser(u8("g1"), UserType::agent));
    EXPECT_GT(syncTime(), 5000);
}

// A hashtag whose title would split the files' name copies is left as it was; the rest of
// the answer, and the sync time, go on.
TEST_F(IncrementalSyncTest, AHashtagTitleHoldingTheNameSeparatorIsSkipped)
{
    change(R"([{"kind":"hashtag","record":{"_id":"h1","title":"فوری"}},
               {"kind":"hashtag","record":{"_id":"h2","title":"a#,#,#,#b"}}])");
    QCoro::waitFor(sync->runIncrementalSync());
    const auto hashtags = ServiceLocator::get<HashtagRepository>(hub);
    EXPECT_EQ(hashtags->findByServerId(u8("h1"))->title, u8("فوری"));
    EXPECT_FALSE(hashtags->findByServerId(u8("h2")));
    EXPECT_GT(syncTime(), 1000);

    change(R"([{"kind":"hashtag","record":{"_id":"h1","title":"فوری#,"}},
               {"kind":"task","record":{"_id":"t1","title":"پیگیری","create":9,"assignedTo":[]}}])", 3000);
    User account = *users().getById<User>(ObjectId(owner.id));
    account.updatedDate = 2500;
    users().save(account);
    QCoro::waitFor(sync->runIncrementalSync());
    EXPECT_EQ(hashtags->findByServerId(u8("h1"))->title, u8("فوری"));
    EXPECT_EQ(count<Task>(), 1u);
    EXPECT_GT(syncTime(), 2500);
}

// The same for a district: a title holding the separator would split the names of every
// file in it, so that no later title ever reached them. It is skipped, and the next
// title renames the files as ever.
TEST_F(IncrementalSyncTest, ADistrictTitleHoldingTheNameSeparatorIsSkipped)
{
    change(R"([{"kind":"district","record":{"_id":"d1","title":"الف#,#,#,#ب"}},
               {"kind":"district","record":{"_id":"d2","title":"ب#,"}},
               {"kind":"district","record":{"_id":"d3","title":"پونک"}}])");
    QCoro::waitFor(sync->runIncrementalSync());
    const auto districts = ServiceLocator::get<DistrictRepository>(hub);
    EXPECT_EQ(districts->findByServerId(u8("d1"))->title, u8("ونک"));
    EXPECT_FALSE(districts->findByServerId(u8("d2")));
    EXPECT_EQ(districts->findByServerId(u8("d3"))->title, u8("پونک"));
    for (const char *id : {"f1", "f3", "f4"})
        EXPECT_EQ(file(id)->districtNames, u8("ونک#,#,#,#")) << id;
    EXPECT_GT(syncTime(), 1000);

    change(R"([{"kind":"district","record":{"_id":"d1","title":"ج"}}])", 3000);
    User account = *users().getById<User>(ObjectId(owner.id));
    account.updatedDate = 2500;
    users().save(account);
    QCoro::waitFor(sync->runIncrementalSync());
    for (const char *id : {"f1", "f3", "f4"})
        EXPECT_EQ(file(id)->districtNames, u8("ج#,#,#,#")) << id;
}

TEST_F(IncrementalSyncTest, ARecordThatFailsEndsTheSyncAtItsKind)
{
    change(R"([{"kind":"agent","record":{"agent_ref":{"_id":"g1","mobile":"0935"},"status":{"type":5}}},
               {"kind":"task","record":{"_id":"t1","title":"بی تاریخ","assignedTo":[]}}])");
    QCoro::waitFor(sync->runIncrementalSync());
    EXPECT_FALSE(users().findUser(u8("g1"), UserType::agent)) << "the kinds before it stay";
    EXPECT_EQ(count<Task>(), 0u);
    EXPECT_EQ(syncTime(), 1000);
    EXPECT_EQ(refreshes, 0);
}

// The sync time does not move past an event that failed, neither by later events nor by
// other answers, until a sync answered after it succeeds.
TEST_F(IncrementalSyncTest, AFailedEventHoldsTheSyncTimeUntilASyncBringsIt)
{
    PageEventRegistry bus;
    int syncsAsked = 0;
    SocketEventHandlers handlers(hub, bus, SocketEventHandlers::Callbacks{{}, {}, [&] { ++syncsAsked; }});
    const auto note = [&](const char *data, qint64 at) {
        return handlers.dispatch(QString::fromStdString(std::string(R"({"content":{"type":"create","data":)") + data +
                                                        R"(},"timestamp":)" + std::to_string(at) + "}"),
                                 SocketEvent::note);
    };
    const char *good = R"({"_id":"n1","user_ref":"o1","title":"تماس","body":"","color":"#fff","date":{"alarm":null},"updated_at":7})";

    EXPECT_TRUE(note(good, 1500));
    EXPECT_EQ(syncTime(), 1500);
    EXPECT_FALSE(note(R"({"_id":"n2","title":"بی تاریخ"})", 3000));
    EXPECT_EQ(syncsAsked, 1);
    EXPECT_TRUE(note(good, 3001)) << "a later event is applied";
    EXPECT_EQ(syncTime(), 1500) << "but its time is not stored";
    AccountLocalSource(hub).saveLastSyncTime(3002);
    EXPECT_EQ(syncTime(), 1500);
    EXPECT_TRUE(note(good, 2999)) << "a time before the failure may still be stored";
    EXPECT_EQ(syncTime(), 2999);
    EXPECT_FALSE(note(R"({"_id":"n3"})", 3100));
    EXPECT_EQ(syncsAsked, 1) << "one sync is asked for until it begins";

    QCoro::waitFor(sync->runIncrementalSync());
    const qint64 synced = syncTime();
    EXPECT_GT(synced, 3100) << "the sync answered after the failures released the hold";
    EXPECT_TRUE(note(good, synced + 1));
    EXPECT_EQ(syncTime(), synced + 1);
    EXPECT_FALSE(note(R"({"_id":"n4"})", synced + 2));
    EXPECT_EQ(syncsAsked, 2) << "a failure after the sync began asks again";
}

} // namespace

// Sync times are Unix seconds: one before 1970 or more than a day ahead of this device's
// clock cannot be real, and stored it would make the next sync skip every change made
// meanwhile. An event or a sync answer of such a time keeps the rest of its effect; the
// account's sync time stays as it was (and the hold of a failed event too).
TEST_F(IncrementalSyncTest, SyncTimesThatCannotBeRealAreNotStored)
{
    PageEventRegistry bus;
    SocketEventHandlers handlers(hub, bus, SocketEventHandlers::Callbacks{{}, {}, [] {}});
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const qint64 times[] = {99999999999999, -5, now + kLargestSyncTimeLead + 600};
    int round = 0;
    for (const qint64 time : times) {
        SCOPED_TRACE(time);
        ++round;
        const std::string id = std::to_string(round);
        const std::string note = R"({"content":{"type":"create","data":{"_id":"n)" + id +
                                 R"(","user_ref":"o1","title":"تماس","body":"","color":"#fff","date":{"alarm":null},"updated_at":7}},"timestamp":)" +
                                 std::to_string(time) + "}";
        EXPECT_TRUE(handlers.dispatch(QString::fromStdString(note), SocketEvent::note));
        EXPECT_EQ(count<Note>(), std::size_t(round)) << "the event is applied";
        EXPECT_EQ(syncTime(), 1000);

        json::object data;
        for (const char *kind : {"agent", "contact", "district", "hashtag", "dravonel", "unseen", "shelf", "note",
                                 "task", "properties", "activity"})
            data[kind] = json::array();
        data["task"] = json::array{json::parse(R"({"_id":"t)" + id + R"(","title":"پیگیری","create":9,"assignedTo":[]})")};
        ASSERT_TRUE(server.fail(json::object{
            {"path", "initial/sync"}, {"status", 200},
            {"body", json::object{{"statusCode", 200}, {"data", data}, {"timestamp", time}}}}));
        QCoro::waitFor(sync->runIncrementalSync());
        EXPECT_EQ(count<Task>(), std::size_t(round)) << "the answer is applied";
        EXPECT_EQ(syncTime(), 1000);
        EXPECT_TRUE(users().getById<User>(ObjectId(owner.id))->syncData);

        AccountLocalSource(hub).saveLastSyncTime(time);
        EXPECT_EQ(syncTime(), 1000);
    }

    // A failed event holds the sync time; an answer of a time that cannot be real does not
    // release the hold, as it may not have covered the change.
    EXPECT_FALSE(handlers.dispatch(QStringLiteral(R"({"content":{"type":"create","data":{"_id":"n9"}},"timestamp":1500})"),
                                   SocketEvent::note));
    users().saveSyncTimeOfSync(99999999999999);
    EXPECT_EQ(users().syncTimeHeldAt(), 1500);
    AccountLocalSource(hub).saveLastSyncTime(1600);
    EXPECT_EQ(syncTime(), 1000);

    // Every other time is the server's, a day ahead of this clock included.
    users().saveSyncTimeOfSync(1700);
    EXPECT_EQ(syncTime(), 1700);
    AccountLocalSource(hub).saveLastSyncTime(now + kLargestSyncTimeLead - 600);
    EXPECT_EQ(syncTime(), now + kLargestSyncTimeLead - 600);
    AccountLocalSource(hub).saveLastSyncTime(0);
    EXPECT_EQ(syncTime(), 0);
}

TEST(SyncTimes, ThoseBefore1970OrMoreThanADayAheadAreNotPossible)
{
    struct Case {
        qint64 time;
        bool possible;
    };
    const qint64 now = 1750000000;
    const Case cases[] = {
        {0, true},         {now, true},        {now + 86400, true},           {now + 86401, false},
        {-1, false},       {-5, false},        {99999999999999, false},       {std::numeric_limits<qint64>::max(), false},
        {std::numeric_limits<qint64>::min(), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.time);
        EXPECT_EQ(isPossibleSyncTime(c.time, now), c.possible);
    }
}
