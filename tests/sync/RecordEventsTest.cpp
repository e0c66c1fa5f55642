/*
 * Plays changes from another device through a local server and checks what they do to the local
 * store, the event bus and the sync time. The fixture signs in one owner, seeds a small store and
 * joins the realtime channel before a test body runs. A test is a table of rows that runCases
 * sends one after the other through play, which returns once a marker event sent behind the change
 * has arrived. The rows of a table share one store, so a later row may need what an earlier one
 * left, and their order matters. Bus publications are recorded as text, so an expected payload is
 * a plain string in the table.
 */
#include "LocalServer.h"
#include "TestHelpers.h"

#include "common/state/PageEventRegistry.h"
#include "platform/TokenProtection.h"
#include "platform/TokenSealer.h"
#include "repositories/BinderRepository.h"
#include "repositories/ContactRepository.h"
#include "repositories/DistrictRepository.h"
#include "repositories/FileNoteRepository.h"
#include "repositories/FileRepository.h"
#include "repositories/HashtagRepository.h"
#include "repositories/ShelfRepository.h"
#include "repositories/ServiceLocator.h"
#include "repositories/UserRepository.h"
#include "store/LocalStore.h"
#include "store/entities/Entities.h"
#include "sync/RealtimeService.h"

#include <QtTest/QTest>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include <gtest/gtest.h>

#include <functional>

namespace json = boost::json;
using namespace dv;

namespace {

using dv::test::kPatience;
using dv::test::u8;

// SetUp subscribes to these names only. A publication under another name is not recorded, so a row
// would see it as nothing published; a new kind of event needs its name here before a table can
// check it.
const char *const kBusEvents[] = {"property_notify", "activity_notify", "media_link_notify", "dravonel_notify",
                                  "shelf_notify",    "district_notify", "hashtag_notify",    "note_notify",
                                  "task_notify",     "contact_notify"};

// The bus value as compact JSON text with sorted keys, for comparing with the case tables.
std::string describe(const QVariant &value)
{
    // Calls itself for the elements of lists and maps. The text has no spaces, and strings go
    // through the JSON serializer for quoting and escaping, so a map with id f3 and type create
    // becomes {"id":"f3","type":"create"}.
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        // An invalid QVariant reads as null, which is how an absent id or key shows up in the
        // expected payloads.
        return "null";
    case QMetaType::Bool:
        return value.toBool() ? "true" : "false";
    case QMetaType::QString:
        return json::serialize(json::value(value.toString().toStdString()));
    case QMetaType::QStringList:
    // A QStringList converts to a list of string variants, so both list types share this branch
    // and give the same text.
    case QMetaType::QVariantList: {
        std::string out = "[";
        // A length above 1 means that something already follows the opening bracket, so the comma
        // goes between elements and not before the first; an empty list gives [].
        for (const QVariant &element : value.toList())
            out += (out.size() > 1 ? "," : "") + describe(element);
        return out + "]";
    }
    case QMetaType::QVariantMap: {
        std::string out = "{";
        const QVariantMap map = value.toMap();
        // QVariantMap iterates in key order. This makes the text independent of the order in which
        // the publisher filled the map.
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            out += (out.size() > 1 ? "," : "") + json::serialize(json::value(it.key().toStdString())) + ":" +
                   describe(it.value());
        return out + "}";
    }
    default:
        // Numbers end here and stay unquoted, so the number 2 gives 2 while the string "2" gives
        // "2" with its quotes.
        return value.toString().toStdString();
    }
}

// Builds a file record in the server's JSON shape, with the given id, code.auto and trade_ref and
// the same details in the other fields. The extra text is pasted in just before the closing brace,
// so it has to start with a comma, as in ,"seen":true. Text that is not valid JSON makes the parse
// throw.
json::object eventFileRecord(const char *id, qint64 code, qint64 trade = 1, const char *extra = "")
{
    const std::string text = std::string(R"({"_id":")") + id + R"(","type":1,"trade_ref":)" + std::to_string(trade) +
                             R"(,"user_ref":"o1","code":{"auto":)" + std::to_string(code) +
                             R"(,"manual":null},"status":{"delete":false,"is_private":false,"ad":0},
        "info":{"desc":"آپارتمان","address":"ونک","floor_one":3},"meter":{"area":90,"crossing":2},"tenant":{"count":2},
        "visit_hour":{"days":3},"map":{"lat":35.7,"lng":51.4},"district":["d1"],"hashtag":["h1"])" +
                             extra + "}";
    return json::parse(text).as_object();
}

// A signed-in agency ("o1", tokens tok-1) joined to the local server's realtime channel;
// another device is played by the server's change control. The sync the socket asks
// for is only counted here: the incremental sync has tests of its own.
class RecordEventsTest : public dv::test::LocalServerTest {
public:
    using LocalServerTest::server;
    // Goes from server to store to socket: the account is seeded first, then the local users and
    // rows are written, and the realtime service starts last, when the bus subscriptions are
    // already in place. The tokens saved locally are the ones seeded on the server for o1.
    void SetUp() override
    {
        LocalServerTest::SetUp();
        ASSERT_TRUE(server.seed(json::parse(R"({"accounts":[
            {"_id":"o1","mobile":"0912","access_token":"tok-1","refresh_token":"ref-1"}]})")));
        // Installed through a static call, so it is not tied to this fixture's lifetime and
        // TearDown has to uninstall it. It comes before the hub opens and before the owner's
        // tokens are saved.
        TokenProtection::install(std::make_shared<TokenSealer>(QByteArray(TokenSealer::kKeySize, 'k')));
        hub.open();
        owner.serverId = u8("o1");
        owner.userType = UserType::user;
        owner.accessToken = u8("tok-1");
        owner.refreshToken = u8("ref-1");
        owner.current = owner.loggedIn = true;
        owner.syncData = true;
        // The starting sync time. It lies below the timestamps runCases gives its events, which
        // begin at 5001, so an applied event visibly moves it.
        owner.updatedDate = 1000;
        // The saved owner needs its id from here on: the agent points to it as its parent, and
        // syncTime() looks the row up by owner.id.
        users().save(owner);
        User agent;
        agent.serverId = u8("g1");
        agent.userType = UserType::agent;
        agent.parent.setTarget(owner);
        users().save(agent);
        // Comes after the users are saved, because play() waits on hub.currentUser() to see its
        // marker.
        hub.reloadCurrentUser();
        for (const char *name : kBusEvents) {
            // The name is copied into a QString that the callback captures by value, since the
            // callback runs long after this loop has ended.
            const QString event = QString::fromUtf8(name);
            bus.subscribe(event,
                          makeEventCallback([this, event](const QVariant &value, const EventReply &) {
                              published.push_back(event.toStdString() + " " + describe(value));
                          }),
                          QStringLiteral("test"));
        }
        // The store is filled before the socket starts, so no event can meet a half-seeded store.
        seedStore();
        device.deviceId = u8("dev-1");
        // Of the callbacks only the first one matters to the tests: it counts the requests for a
        // sync without running one. The next two do nothing and the last is a coroutine that
        // answers false.
        realtime.start(QUrl(server.baseUrl()), hub, device,
                       RealtimeSocketService::Callbacks{[this] { ++syncsAsked; }, [] {}, [] {},
                                                        []() -> QCoro::Task<bool> { co_return false; }});
        ASSERT_TRUE(QTest::qWaitFor([&] { return realtime.isJoined(); }, kPatience)) << server.output().toStdString();
        // Requests made while joining are not part of a test, so counting starts again from zero.
        syncsAsked = 0;
    }
    // Closes the socket while the server and the fixture's members still exist, then removes the
    // token protection, and lets the base class clean up last.
    void TearDown() override
    {
        // GoogleTest calls TearDown even when an assertion ended SetUp early, so the socket may
        // not have been created yet.
        if (RealtimeSocketService *socket = realtime.socketService())
            socket->closeSocket();
        TokenProtection::uninstall();
        LocalServerTest::TearDown();
    }

    UserRepository &users() { return *ServiceLocator::get<UserRepository>(hub); }
    FileRepository &files() { return *ServiceLocator::get<FileRepository>(hub); }
    // Reads the row from the store again. The fixture's own owner object keeps the 1000 it was
    // given in SetUp and would not show a change.
    qint64 syncTime() { return users().getById<User>(ObjectId(owner.id))->updatedDate; }
    std::optional<File> file(const char *id) { return files().findByServerId(u8(id)); }

    // Districts d1 and d2, the hashtag h1, a wardrobe s1 and the files f1 (code 101) and
    // f2 (code 102), each with its detail rows.
    void seedStore()
    {
        // Districts and hashtags go in before the files. The file records carry only the ids d1
        // and h1, while later rows expect the matching titles in districtNames and hashtagNames.
        for (const char *record : {R"({"_id":"d1","title":"ونک"})", R"({"_id":"d2","title":"پونک"})"})
            ServiceLocator::get<DistrictRepository>(hub)->saveDistrictFromJson(json::parse(record).as_object());
        ServiceLocator::get<HashtagRepository>(hub)->upsertFromJson(json::parse(R"({"_id":"h1","title":"فوری"})").as_object());
        ServiceLocator::get<ShelfRepository>(hub)->upsertFromJson(
            json::parse(R"({"_id":"s1","type":1,"color":2,"name":"کمد","access":[],"dravonel":[]})").as_object());
        files().upsertFileFromJson(eventFileRecord("f1", 101));
        files().upsertFileFromJson(eventFileRecord("f2", 102));
    }

    // Plays another device's change and waits until this device has handled it: the
    // marker after it, an account event that is written even while the sync time is held,
    // comes through the same socket in order.
    bool play(const char *event, const char *content, qint64 timestamp)
    {
        // An event is an envelope of name, content and timestamp. The content is parsed here, so
        // malformed text in a table throws instead of reaching the server.
        const json::value body = json::object{
            {"event", event}, {"content", json::parse(content)}, {"timestamp", timestamp}};
        if (server.send("POST", QStringLiteral("/__control/change"), &body).status != 200)
            return false;
        // The number grows with each call, so the image left by an earlier marker, say mark-1,
        // cannot satisfy the wait for mark-2.
        const std::string marker = "mark-" + std::to_string(++m_marker);
        // The marker has the same timestamp as the change, so it does not push the sync time
        // beyond the value runCases expects.
        const json::value mark = json::object{
            {"event", "account_notify"},
            {"content", {{"type", "account"}, {"data", {{"_id", "o1"}, {"profile_image", marker}}}}},
            {"timestamp", timestamp}};
        if (server.send("POST", QStringLiteral("/__control/change"), &mark).status != 200)
            return false;
        // qWaitFor keeps the Qt event loop running, which lets the socket and the bus callbacks
        // work during the wait. It gives false when the marker has not come within kPatience, and
        // play() returns that.
        const bool arrived = QTest::qWaitFor(
            [&] { return hub.currentUser() && hub.currentUser()->image == QString::fromStdString(marker); }, kPatience);
        std::erase_if(published, [](const std::string &entry) { return entry.starts_with("account_notify"); });
        return arrived;
    }

    // The user repository only serves as a way into the store here; box<T>() reaches the rows of
    // whichever entity type is asked for.
    template <class T>
    std::size_t count() { return users().box<T>().count(); }

    // Members are destroyed in reverse order. The realtime service refers to the bus and is
    // started with the hub, so it is declared after both and goes away before them.
    LocalStore hub{makeRepositories};
    PageEventRegistry bus;
    RealtimeService realtime{bus};
    DeviceRecord device;
    User owner;
    int syncsAsked = 0;
    // One entry per publication in order of arrival, written as the event name, a space and the
    // payload from describe().
    std::vector<std::string> published;

private:
    int m_marker = 0;
};

using Check = std::function<void(RecordEventsTest &)>;
// One row of a table. The text pointers are borrowed, so strings built at run time must be locals
// of the test that outlive its runCases call. An empty check is skipped.
struct EventCase {
    const char *name;
    const char *event;
    const char *content;
    const char *publication; // "name {payload}"; "" for none; nullptr: the event fails
    Check check;
};

// Runs the rows in order against one store, and holds each to one of three outcomes: applied and
// published, applied in silence, or failed. A failed event must publish nothing, leave the sync
// time alone and ask for exactly one sync.
void runCases(RecordEventsTest &t, const std::vector<EventCase> &cases)
{
    // Raised before each row, so the first event has 5001 and the tenth 5010. Distinct values let
    // the sync time show which event was applied last.
    qint64 timestamp = 5000;
    for (const EventCase &c : cases) {
        SCOPED_TRACE(c.name);
        t.published.clear();
        t.syncsAsked = 0;
        const qint64 before = t.syncTime();
        // A change that does not arrive ends this function, since the later rows build on the
        // earlier ones.
        ASSERT_TRUE(t.play(c.event, c.content, ++timestamp)) << t.server.output().toStdString();
        if (c.publication) {
            // Holds for silent events too: an empty publication still means that the event was
            // handled and the sync time moved to its timestamp.
            EXPECT_EQ(t.syncTime(), timestamp);
            if (*c.publication)
                EXPECT_EQ(t.published, std::vector<std::string>{c.publication});
            else
                EXPECT_TRUE(t.published.empty());
            EXPECT_EQ(t.syncsAsked, 0);
        } else {
            EXPECT_TRUE(t.published.empty());
            // In the file table the tenth row fails with 5010, and the time must still be the 5009
            // of the row before, although a marker with 5010 was handled after it.
            EXPECT_EQ(t.syncTime(), before) << "the sync brings the change again";
            EXPECT_EQ(t.syncsAsked, 1);
            // The marker after it was held too; the sync asked for releases the hold.
            t.users().noteSyncStarted();
            // Stands for a finished sync up to this timestamp. With the hold still in place, the
            // next successful row would fail its check that the sync time equals its own
            // timestamp.
            t.users().saveSyncTimeOfSync(timestamp);
        }
        if (c.check)
            c.check(t);
    }
}

// Takes files through creation, sending, replacement, labels, hashtags and seen marks, then
// through records that fail. The rows are chained: f3 with code 103 is created unseen and later
// marked seen by that code, and f6 arrives in one change and is replaced by f7 in the next.
TEST_F(RecordEventsTest, FileEventsChangeTheStoreAndTellTheScreens)
{
    const std::string created = json::serialize(eventFileRecord("f3", 103));
    // Differs from the other new files in its trade 9 and its seen flag, which is why its row
    // expects an empty notSeen list where f3 expects o1.
    const std::string archived = json::serialize(eventFileRecord("f4", 104, 9, R"(,"seen":true)"));
    const std::string sentMine = json::serialize(eventFileRecord("f5", 105));
    const std::string replacement = json::serialize(eventFileRecord("f6", 106));
    const std::string replacing = json::serialize(eventFileRecord("f7", 107));
    const std::string create = R"({"type":"create","data":{"register_id":"g1","file":)" + created + "}}";
    const std::string createArchived = R"({"type":"create","data":{"register_id":"g1","file":)" + archived + "}}";
    const std::string sendMine = R"({"type":"send","data":{"register_id":"o1","file":)" + sentMine + "}}";
    const std::string change = R"({"type":"change","data":{"file":)" + replacement + "}}";
    const std::string changeOld = R"({"type":"change","data":{"old":{"file_id":"f6"},"file":)" + replacing + "}}";
    // Treats a null list as empty, so a row need not tell the two apart. The file itself must be
    // stored, as the result of the lookup is dereferenced directly.
    const auto notSeen = [](RecordEventsTest &t, const char *id) { return t.file(id)->notSeen.value_or(QStringList()); };
    const std::vector<EventCase> cases = {
        {"another agent's new file arrives unseen", "property_notify", create.c_str(),
         R"(property_notify {"action":null,"id":"f3","key":null,"type":"create"})",
         [&](RecordEventsTest &t) { EXPECT_EQ(notSeen(t, "f3"), QStringList{u8("o1")}); }},
        {"an archived file keeps the record's seen state", "property_notify", createArchived.c_str(),
         R"(property_notify {"action":null,"id":"f4","key":null,"type":"create"})",
         [&](RecordEventsTest &t) { EXPECT_TRUE(notSeen(t, "f4").isEmpty()); }},
        {"a file I registered and sent is still news", "property_notify", sendMine.c_str(),
         R"(property_notify {"action":null,"id":"f5","key":null,"type":"send"})",
         [&](RecordEventsTest &t) { EXPECT_EQ(notSeen(t, "f5"), QStringList{u8("o1")}); }},
        {"a change without old removes nothing", "property_notify", change.c_str(),
         R"(property_notify {"action":null,"id":null,"key":null,"type":"change"})",
         [](RecordEventsTest &t) {
             // The event names no old file, so an untouched file and the new one must both be
             // there.
             EXPECT_TRUE(t.file("f1"));
             EXPECT_TRUE(t.file("f6"));
         }},
        {"a change replaces the old file", "property_notify", changeOld.c_str(),
         R"(property_notify {"action":null,"id":null,"key":null,"type":"change"})",
         [](RecordEventsTest &t) {
             EXPECT_FALSE(t.file("f6"));
             EXPECT_TRUE(t.file("f7"));
         }},
        {"a label update", "property_notify", R"({"type":"action","data":{"key":"label","action":[{"file_id":"f2","value":2}]}})",
         R"(property_notify {"action":[{"file_id":"f2","value":2}],"id":null,"key":"label","type":"action"})",
         [](RecordEventsTest &t) { EXPECT_EQ(t.file("f2")->label, 2); }},
        {"hashtags added and removed", "property_notify",
         R"({"type":"hashtag","data":{"file_id":"f2","success_remove":["h1"]}})",
         R"(property_notify {"action":null,"id":null,"key":null,"type":"hashtag"})",
         [](RecordEventsTest &t) { EXPECT_FALSE(t.file("f2")->hashtags.value_or(QStringList()).contains(u8("h1"))); }},
        {"files seen", "property_notify", R"({"type":"seen","data":{"code":[103]}})",
         R"(property_notify {"action":null,"id":null,"key":null,"type":"seen"})",
         [&](RecordEventsTest &t) { EXPECT_TRUE(notSeen(t, "f3").isEmpty()); }},
        {"an action not known here", "property_notify", R"({"type":"shuffle","data":{}})",
         R"(property_notify {"action":null,"id":null,"key":null,"type":"shuffle"})", {}},
        {"a created file without its record", "property_notify", R"({"type":"create","data":{"register_id":"g1"}})",
         nullptr, {}},
        {"a record that fails half-way stores nothing", "property_notify",
         R"({"type":"create","data":{"file":{"_id":"f9","type":1,"trade_ref":"one"}}})", nullptr,
         [](RecordEventsTest &t) { EXPECT_FALSE(t.file("f9")); }},
        {"a bad update leaves the whole batch", "property_notify",
         R"({"type":"action","data":{"key":"label","action":[{"file_id":"f1","value":1},{"file_id":"f2","value":"x"}]}})",
         nullptr, [](RecordEventsTest &t) { EXPECT_EQ(t.file("f1")->label, 3); }},
    };
    // The last row puts a valid update for f1 ahead of an invalid one for f2. f1 must keep the
    // label 3 it had from seeding, which shows that the first update was not kept on its own.
    runCases(*this, cases);
}

// Starts from two files, lets f1 die, moves f2 to the recycle bin and empties it. The file count
// goes from 2 to 1 to 0, and the detail tables have to follow.
TEST_F(RecordEventsTest, DeletedFilesTakeTheirDetailRowsAlong)
{
    // Every file of the store holds one row of each kind, and f2 one note.
    const std::string note = R"({"type":"create","data":{"_id":"a1","file_ref":"f2","owner_ref":"o1","user_ref":"o1",
        "message":"سلام","created_at":5,"type":1,"media_links":[]}})";
    // Sets the deleted status on f2, which is what the later clean event acts on; without this row
    // f2 would not be in the bin.
    const std::string trash = R"({"type":"action","data":{"key":"status.delete","action":[{"file_id":"f2","value":true}]}})";
    // Compares each detail table with the number of files. A detail row left behind by a deleted
    // file makes its table larger than the file count, as in 2 meters for 1 file.
    const auto rowsPerFile = [](RecordEventsTest &t) {
        const std::size_t files = t.count<File>();
        EXPECT_EQ(t.count<FileMeter>(), files);
        EXPECT_EQ(t.count<FileInfo>(), files);
        EXPECT_EQ(t.count<Tenant>(), files);
        EXPECT_EQ(t.count<Visit>(), files);
        EXPECT_EQ(t.count<Location>(), files);
    };
    const std::vector<EventCase> cases = {
        {"a note on f2", "activity_notify", note.c_str(),
         R"(activity_notify {"fileId":"f2","id":"a1","ids":[],"type":"create"})",
         [](RecordEventsTest &t) {
             // Checks the note both through the file's relation and by counting the table, so an
             // unlinked note row would show.
             EXPECT_EQ(t.file("f2")->notes.size(), 1u);
             EXPECT_EQ(t.count<FileNote>(), 1u);
         }},
        {"die", "property_notify", R"({"type":"action","data":{"key":"die","action":[{"file_id":"f1"}]}})",
         R"(property_notify {"action":[{"file_id":"f1"}],"id":null,"key":"die","type":"action"})",
         [&](RecordEventsTest &t) {
             EXPECT_FALSE(t.file("f1"));
             EXPECT_EQ(t.count<File>(), 1u);
             rowsPerFile(t);
         }},
        {"into the recycle bin", "property_notify", trash.c_str(),
         R"(property_notify {"action":[{"file_id":"f2","value":true}],"id":null,"key":"status.delete","type":"action"})",
         {}},
        {"the bin emptied", "property_notify", R"({"type":"clean","data":{"trade_id":0,"property_id":0,"filter":null}})",
         R"(property_notify {"action":null,"id":null,"key":null,"type":"clean"})",
         [&](RecordEventsTest &t) {
             EXPECT_EQ(t.count<File>(), 0u);
             rowsPerFile(t);
             // The note hung on f2 and has to disappear with it, although no event names the note.
             EXPECT_EQ(t.count<FileNote>(), 0u);
         }},
    };
    runCases(*this, cases);
}

// Follows one note that starts with the links m1 and m2. Media link events are applied without a
// publication, and the removal that names no link counts as handled, not failed. The delete event
// publishes the ids it was sent, including b, which was never stored.
TEST_F(RecordEventsTest, FileNoteAndMediaLinkEvents)
{
    const std::string note = R"({"type":"create","data":{"_id":"a1","file_ref":"f2","owner_ref":"o1","user_ref":"o1",
        "message":"سلام","created_at":5,"type":1,"media_links":["m1","m2"]}})";
    const std::vector<EventCase> cases = {
        {"a note created", "activity_notify", note.c_str(),
         R"(activity_notify {"fileId":"f2","id":"a1","ids":[],"type":"create"})", {}},
        {"a media link removed from the note", "media_link_notify",
         R"({"type":"remove","data":{"media_link":"m1","activity":{"activity_id":"a1"}}})", "",
         [](RecordEventsTest &t) {
             // The note is found through the activity_id of the event. Only m1 goes, so exactly m2
             // is left.
             EXPECT_EQ(ServiceLocator::get<FileNoteRepository>(t.hub)->findByServerId(u8("a1"))->documents,
                       QStringList{u8("m2")});
         }},
        {"a removal without a link", "media_link_notify", R"({"type":"remove","data":{"activity":{"activity_id":"a1"}}})",
         "", {}},
        {"notes deleted", "activity_notify", R"({"type":"delete","data":[{"_id":"a1","file_ref":"f2"},{"_id":"b"}]})",
         R"(activity_notify {"fileId":"","id":null,"ids":["a1","b"],"type":"delete"})",
         [](RecordEventsTest &t) { EXPECT_EQ(t.count<FileNote>(), 0u); }},
        {"a note without its id", "activity_notify", R"({"type":"create","data":{"file_ref":"f2"}})", nullptr, {}},
    };
    runCases(*this, cases);
}

// One long chain over binder b1, wardrobe s1, districts d1 and d2 and hashtag h1. File f1 serves
// as the witness: it holds ids as well as copied titles, and both have to follow renames, merges
// and removals.
TEST_F(RecordEventsTest, BinderWardrobeDistrictAndHashtagEvents)
{
    const auto binder = [](RecordEventsTest &t) {
        return ServiceLocator::get<BinderRepository>(t.hub)->findByServerId(u8("b1"));
    };
    // Returns a copy of the stored wardrobe and needs s1 to exist, so it cannot be used after the
    // row that removes the wardrobe.
    const auto shelf = [](RecordEventsTest &t) { return *ServiceLocator::get<ShelfRepository>(t.hub)->findByServerId(u8("s1")); };
    const std::vector<EventCase> cases = {
        {"a binder created on a wardrobe", "dravonel_notify",
         R"({"type":"create","data":{"shelf_id":"s1","result":{"_id":"b1","name":"فروش","trade_ref":1,"property_ref":1,
             "color":3,"filter":[],"access":[]}}})",
         R"(dravonel_notify {"id":null,"type":"create"})",
         [&](RecordEventsTest &t) {
             // The assertion leaves only this check, not the whole table. The published id is null
             // here because the binder's record lies under result, while the edit and delete
             // events carry _id directly in data.
             ASSERT_TRUE(binder(t));
             EXPECT_EQ(shelf(t).dravonels.size(), 1u);
         }},
        {"an edit without name and colour", "dravonel_notify", R"({"type":"edit","data":{"_id":"b1"}})",
         R"(dravonel_notify {"id":"b1","type":"edit"})",
         [&](RecordEventsTest &t) {
             // Fields missing from an edit keep their stored values, here the name and the colour
             // 3 from the create.
             EXPECT_EQ(binder(t)->name, u8("فروش"));
             EXPECT_EQ(binder(t)->color, 3);
         }},
        {"a binder renamed", "dravonel_notify", R"({"type":"edit","data":{"_id":"b1","name":"اجاره","color":9}})",
         R"(dravonel_notify {"id":"b1","type":"edit"})",
         [&](RecordEventsTest &t) { EXPECT_EQ(binder(t)->name, u8("اجاره")); }},
        {"an added binder without its id is skipped", "shelf_notify",
         R"({"type":"shelf_dravonel","data":{"shelf_id":"s1","dravonel_remove":["b1"],"dravonel_add":[{"x":1}],"dravonels":[]}})",
         R"(shelf_notify {"id":"s1","type":"shelf_dravonel"})",
         [&](RecordEventsTest &t) { EXPECT_EQ(shelf(t).dravonels.size(), 0u); }},
        {"a removal of a binder not stored", "shelf_notify",
         R"({"type":"dravonel_remove","data":{"dravonel_id":"b9","shelf_id":"s1"}})",
         R"(shelf_notify {"id":"s1","type":"dravonel_remove"})", {}},
        {"a binder deleted", "dravonel_notify", R"({"type":"delete","data":{"_id":"b1"}})",
         R"(dravonel_notify {"id":"b1","type":"delete"})", [&](RecordEventsTest &t) { EXPECT_FALSE(binder(t)); }},
        {"a merge into a district not stored", "district_notify", R"({"type":"merge","data":{"id_1":"d1","id_2":"d9"}})",
         R"(district_notify {"id":"d1","type":"merge"})",
         [](RecordEventsTest &t) { EXPECT_EQ(t.file("f1")->districts, QStringList{u8("d1")}); }},
        {"a district title holding the name separator is refused", "district_notify",
         R"({"type":"edit","data":{"_id":"d1","title":"الف#,#,#,#ب"}})", nullptr,
         [](RecordEventsTest &t) {
             // Each title in districtNames is followed by the separator #,#,#,#, so a title must
             // not blur where it starts. A title a#, would be stored as a#,#,#,#,# and the first
             // separator found would begin right after the a, cutting the title short and leaving
             // ,# over. The refusal has to leave both the file's copy and the district row
             // unchanged.
             EXPECT_EQ(t.file("f1")->districtNames, u8("ونک#,#,#,#"));
             EXPECT_EQ(ServiceLocator::get<DistrictRepository>(t.hub)->findByServerId(u8("d1"))->title, u8("ونک"));
         }},
        {"a new district whose title ends where the separator begins is refused", "district_notify",
         R"({"type":"create","data":{"_id":"d7","title":"ونک#,"}})", nullptr,
         [](RecordEventsTest &t) { EXPECT_FALSE(ServiceLocator::get<DistrictRepository>(t.hub)->findByServerId(u8("d7"))); }},
        {"the next title renames the files", "district_notify", R"({"type":"edit","data":{"_id":"d1","title":"ج"}})",
         R"(district_notify {"id":"d1","type":"edit"})",
         [](RecordEventsTest &t) { EXPECT_EQ(t.file("f1")->districtNames, u8("ج#,#,#,#")); }},
        {"a merge", "district_notify", R"({"type":"merge","data":{"id_1":"d1","id_2":"d2"}})",
         R"(district_notify {"id":"d1","type":"merge"})",
         [](RecordEventsTest &t) {
             // id_1 is merged into id_2: the file swaps d1 for d2 in its ids and its names, and
             // the row of d1 goes. The earlier merge into the unknown d9 had to leave f1 on d1.
             EXPECT_EQ(t.file("f1")->districts, QStringList{u8("d2")});
             EXPECT_EQ(t.file("f1")->districtNames, u8("پونک#,#,#,#"));
             EXPECT_FALSE(ServiceLocator::get<DistrictRepository>(t.hub)->findByServerId(u8("d1")));
         }},
        {"a district removed", "district_notify", R"({"type":"remove","data":{"district_id":"d2"}})",
         R"(district_notify {"id":"d2","type":"remove"})",
         [](RecordEventsTest &t) {
             // d2 was the file's only district since the merge, so the list ends up empty.
             EXPECT_EQ(t.file("f1")->districts, QStringList{});
             EXPECT_FALSE(ServiceLocator::get<DistrictRepository>(t.hub)->findByServerId(u8("d2")));
         }},
        {"a hashtag renamed", "hashtag_notify", R"({"type":"edit","data":{"_id":"h1","title":"داغ"}})",
         R"(hashtag_notify {"id":"h1","type":"edit"})",
         [](RecordEventsTest &t) { EXPECT_EQ(t.file("f1")->hashtagNames, u8("داغ#,#,#,#")); }},
        {"a title holding the name separator is refused", "hashtag_notify",
         R"({"type":"edit","data":{"_id":"h1","title":"a#,#,#,#b"}})", nullptr,
         [](RecordEventsTest &t) {
             // Hashtags follow the same separator rule as districts, and the title from the rename
             // just before must survive the refused edit.
             EXPECT_EQ(t.file("f1")->hashtagNames, u8("داغ#,#,#,#"));
             EXPECT_EQ(ServiceLocator::get<HashtagRepository>(t.hub)->findByServerId(u8("h1"))->title, u8("داغ"));
         }},
        {"a title ending where the separator begins is refused", "hashtag_notify",
         R"({"type":"edit","data":{"_id":"h1","title":"داغ#,"}})", nullptr,
         [](RecordEventsTest &t) { EXPECT_EQ(t.file("f1")->hashtagNames, u8("داغ#,#,#,#")); }},
        {"a hashtag removed", "hashtag_notify", R"({"type":"remove","data":{"_id":"h1"}})",
         R"(hashtag_notify {"id":"h1","type":"remove"})",
         [](RecordEventsTest &t) {
             // The file must hold an empty list: hashtags is optional, and a null value would not
             // compare equal to it.
             EXPECT_EQ(t.file("f1")->hashtags, QStringList{});
             EXPECT_FALSE(ServiceLocator::get<HashtagRepository>(t.hub)->findByServerId(u8("h1")));
         }},
        {"a wardrobe removed", "shelf_notify", R"({"type":"remove","data":{"_id":"s1"}})",
         R"(shelf_notify {"id":"s1","type":"remove"})",
         [](RecordEventsTest &t) { EXPECT_EQ(t.count<Shelves>(), 0u); }},
        {"a binder event without its record", "dravonel_notify", R"({"type":"create","data":{"shelf_id":"s1"}})",
         nullptr, {}},
    };
    runCases(*this, cases);
}

// Covers the smaller record kinds. For contacts the die flag decides and not the event type: a
// delete with die false stores c1, and an edit with die true removes it. Contact events are
// applied without a publication, and so is one whose type is unknown.
TEST_F(RecordEventsTest, NoteTaskAndContactEvents)
{
    // Looks the contact up afresh on each call and gives an empty result once it is deleted, which
    // the die row relies on.
    const auto contact = [](RecordEventsTest &t) { return ServiceLocator::get<ContactRepository>(t.hub)->findByServerId(u8("c1")); };
    const std::vector<EventCase> cases = {
        {"a note created", "note_notify",
         R"({"type":"create","data":{"_id":"n1","user_ref":"o1","title":"تماس","body":"","color":"#fff",
             "date":{"alarm":null},"updated_at":7}})",
         R"(note_notify {"id":"n1","type":"create"})", [](RecordEventsTest &t) { EXPECT_EQ(t.count<Note>(), 1u); }},
        {"a note without its id", "note_notify", R"({"type":"remove","data":{}})", nullptr,
         [](RecordEventsTest &t) { EXPECT_EQ(t.count<Note>(), 1u); }},
        {"a note removed", "note_notify", R"({"type":"remove","data":{"_id":"n1"}})",
         R"(note_notify {"id":"n1","type":"remove"})", [](RecordEventsTest &t) { EXPECT_EQ(t.count<Note>(), 0u); }},
        {"a task done", "task_notify",
         R"({"type":"done","data":{"_id":"t1","title":"پیگیری","create":9,"doneBy":"g1","assignedTo":["g1"]}})",
         R"(task_notify {"id":"t1","type":"done"})",
         [](RecordEventsTest &t) { EXPECT_TRUE(t.users().getAll<Task>().at(0).isDone); }},
        {"a task without create", "task_notify", R"({"type":"edit","data":{"_id":"t1","assignedTo":[]}})", nullptr, {}},
        {"a contact deleted with die false and roles is stored", "contact_notify",
         R"({"type":"delete","data":{"_id":"c1","die":false,"type":[1],"name_family":"رضا"}})", "",
         [&](RecordEventsTest &t) { EXPECT_EQ(contact(t)->fullName, u8("رضا")); }},
        {"an edit with die true deletes", "contact_notify", R"({"type":"edit","data":{"_id":"c1","die":true,"type":[1]}})",
         "", [&](RecordEventsTest &t) { EXPECT_FALSE(contact(t)); }},
        {"an action the contacts do not know", "contact_notify", R"({"type":"merge","data":{}})", "", {}},
    };
    // The failing rows sit between successful ones on purpose of order: the note removal without
    // an id must leave n1 in place, because the next row removes that same note and expects the
    // count to drop from 1 to 0.
    runCases(*this, cases);
}

} // namespace
