/*
 * Checks what SocketEventHandlers makes of server events: whether an event is taken, what it
 * writes, what it publishes on the bus and which callbacks it runs. The first fixture holds a
 * store with an owner and two agents; its tests call dispatch or handlePayload and get the verdict
 * at once. The second adds files and mostly uses receive, which queues, so those tests run the
 * event loop until the handlers are idle. Both watch the owner's stored sync time: a handled event
 * normally moves it, and a failed one leaves it so that the next sync brings the change.
 */
#include "TestHelpers.h"

#include "common/state/PageEventRegistry.h"
#include "platform/TokenProtection.h"
#include "platform/TokenSealer.h"
#include "repositories/FileRepository.h"
#include "repositories/ServiceLocator.h"
#include "repositories/UserRepository.h"
#include "store/LocalStore.h"
#include "store/entities/File.h"
#include "store/entities/FormToggle.h"
#include "sync/GzipInflate.h"
#include "sync/SocketEventHandlers.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QCryptographicHash>
#include <QtCore/QFile>
#include <QtCore/QThreadPool>
#include <QtCore/QTimer>
#include <QtCore/QVariantMap>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include <zlib.h>

#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <functional>

namespace json = boost::json;
using namespace dv;

namespace {

using dv::test::u8;

// Compresses the bytes into one complete gzip stream, the form in which handlePayload and receive
// take events.
QByteArray gzipped(const QByteArray &bytes)
{
    z_stream stream{};
    // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own;
    // inflateGzip refuses a bare zlib stream.
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // Asked after deflateInit2, so the bound covers the gzip wrapper too. The output then fits,
    // and one deflate call with Z_FINISH is enough.
    QByteArray out(int(deflateBound(&stream, uLong(bytes.size()))), '\0');
    // The cast is for zlib's non-const input pointer; deflate just reads from it.
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.constData()));
    stream.avail_in = uInt(bytes.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    // The buffer was sized for the worst case; the unused tail would otherwise follow the stream
    // as stray bytes.
    out.resize(int(stream.total_out));
    deflateEnd(&stream);
    return out;
}

// An agency in an open store: the owner "o1" with the agents "g1" and "g2", and a form
// toggle; the handlers publish on a bus of their own.
class SocketEventHandlersTest : public ::testing::Test {
public: // the case tables' checks reach the fixture

    void SetUp() override
    {
        TokenProtection::install(std::make_shared<TokenSealer>(QByteArray(TokenSealer::kKeySize, 'k')));
        hub.open();
        // The setting events below name this toggle by its key 7 and the parent key "room".
        FormToggle toggle;
        toggle.key = 7;
        toggle.parentKey = u8("room");
        users().put(toggle);
        // The owner is saved before the agents, because their parent link points to its stored
        // row.
        owner = person("o1", UserType::user, nullptr);
        agentOne = person("g1", UserType::agent, &owner);
        agentTwo = person("g2", UserType::agent, &owner);
        // By position: the kick, the login popup and the request for a sync.
        handlers = std::make_unique<SocketEventHandlers>(
            hub, bus, SocketEventHandlers::Callbacks{[this] { ++kicks; }, [this] { ++popups; }, [this] { ++syncsAsked; }});
        bus.subscribe(QStringLiteral("account_notify"),
                      makeEventCallback([this](const QVariant &value, const EventReply &) {
                          published.push_back(value.toMap());
                      }),
                      QStringLiteral("test"));
    }
    void TearDown() override
    {
        handlers.reset();
        TokenProtection::uninstall();
    }

    UserRepository &users() { return *ServiceLocator::get<UserRepository>(hub); }

    User person(const char *serverId, UserType type, const User *parent)
    {
        User user;
        user.serverId = u8(serverId);
        user.mobile = u8("0912");
        user.userType = type;
        if (type == UserType::agent)
            user.agentType = AgentType::agent;
        if (parent)
            user.parent.setTarget(*parent);
        users().save(user);
        return user;
    }

    // Makes this user the single current and logged-in one by rewriting both flags on every stored
    // user.
    void signIn(User &user)
    {
        for (User other : users().getAll<User>()) {
            other.current = other.loggedIn = other.id == user.id;
            users().save(other);
        }
        // Reads the row back so that the caller's copy matches the store. The user has to be
        // stored already, as the result is dereferenced directly.
        user = *users().getById<User>(ObjectId(user.id));
    }

    // An agent is looked up under the fixture's owner, other types without a parent, so an agent
    // that belongs to a different owner is not found.
    std::optional<User> find(const char *serverId, UserType type = UserType::agent)
    {
        return users().findUser(u8(serverId), type, type == UserType::agent ? std::optional(ObjectId(owner.id)) : std::nullopt);
    }
    // The time is kept on the owner's row, also while an agent is signed in.
    qint64 syncTime() { return users().getById<User>(ObjectId(owner.id))->updatedDate; }

    // The event as the server sends it, content given as JSON text.
    bool send(const char *content, SocketEvent event = SocketEvent::account, qint64 timestamp = 900)
    {
        // The content is pasted in as it stands, so it has to be valid JSON by itself, and the
        // timestamp is written as a plain integer.
        const std::string text = std::string(R"({"content":)") + content + R"(,"timestamp":)" +
                                 std::to_string(timestamp) + "}";
        return handlers->dispatch(QString::fromStdString(text), event);
    }

    LocalStore hub{makeRepositories};
    PageEventRegistry bus;
    // Declared after hub and bus, which it is built on, so it is destroyed before them.
    std::unique_ptr<SocketEventHandlers> handlers;
    User owner;
    User agentOne;
    User agentTwo;
    int kicks = 0;
    int popups = 0;
    int syncsAsked = 0;
    std::vector<QVariantMap> published;
};

// The cases share one store and build on each other, so their order matters: g3 is created first,
// g4 takes the place of g1, and g4 is suspended afterwards. The failed creation expects four
// users: the owner, g1, g2 and g3.
TEST_F(SocketEventHandlersTest, EveryAccountActionOfTheSignedInOwner)
{
    signIn(owner);
    // An empty id still means handled and published, with nothing to name; nullptr alone marks an
    // event that fails.
    struct Case {
        const char *name;
        const char *content;
        const char *id; // published id; nullptr: the event fails
        int kicks;
        int popups;
        std::function<void(SocketEventHandlersTest &)> check;
    };
    // For login and kick, both the platform and the account must match: platform 32 or user o9
    // leaves the kick count at 0. Access 1024 is merely stored for the agent g1, but kicks when it
    // arrives for the signed-in owner's own membership.
    const Case cases[] = {
        {"login on this platform", R"({"type":"login","data":{"platform":64,"user_id":"o1","agent_id":null}})", "", 1,
         0, {}},
        {"login elsewhere", R"({"type":"login","data":{"platform":32,"user_id":"o1","agent_id":null}})", "", 0, 0, {}},
        {"kick of another account", R"({"type":"kick","data":{"platform":64,"user_id":"o9","agent_id":null}})", "", 0,
         0, {}},
        {"kick without user_id", R"({"type":"kick","data":{"platform":64}})", nullptr, 0, 0, {}},
        {"agent created",
         R"({"type":"agent_create","data":{"agent_ref":{"_id":"g3","mobile":"0937"},"user_ref":"o1","access":0,
             "type":1,"status":{"type":1}}})",
         "g3", 0, 0,
         [](SocketEventHandlersTest &t) {
             const auto agent = t.find("g3");
             // Returns from this lambda only, which is enough to keep the empty optional from
             // being dereferenced below.
             ASSERT_TRUE(agent);
             EXPECT_EQ(agent->agentType, AgentType::secretary);
         }},
        {"agent created without its record", R"({"type":"agent_create","data":{"access":0}})", nullptr, 0, 0,
         [](SocketEventHandlersTest &t) { EXPECT_EQ(t.users().getAll<User>().size(), 4u); }},
        {"agent edited without access stores nothing",
         R"({"type":"agent_edit","data":{"agent_ref":{"_id":"g9","mobile":"0939"}}})", nullptr, 0, 0,
         [](SocketEventHandlersTest &t) { EXPECT_FALSE(t.find("g9")); }},
        {"device lock of an agent", R"({"type":"agent_edit","data":{"agent_ref":{"_id":"g1","mobile":"0935"},
             "access":1024,"type":0}})",
         "g1", 0, 0, [](SocketEventHandlersTest &t) { EXPECT_EQ(t.find("g1")->access, 1024); }},
        {"device lock of the signed-in owner's own membership",
         R"({"type":"agent_edit","data":{"agent_ref":{"_id":"o1","mobile":"0912"},"access":1024,"type":0}})", "o1",
         1, 0, {}},
        {"agent replaced",
         R"({"type":"agent_replace","data":{"remove":{"_id":"m1","agent_ref":{"_id":"g1"},"type":0},
             "append":{"agent_ref":{"_id":"g4","mobile":"0934"},"user_ref":{"_id":"o1"},"access":2,"type":0}}})",
         "m1", 0, 0,
         [](SocketEventHandlersTest &t) {
             // The published id, m1, is that of the removed membership, while the rows are found
             // by the account ids g1 and g4.
             EXPECT_FALSE(t.find("g1"));
             ASSERT_TRUE(t.find("g4"));
             EXPECT_EQ(t.find("g4")->access, 2);
         }},
        {"agent removed", R"({"type":"agent_remove","data":{"remove":{"_id":"m2","agent_ref":"g2"}}})", "m2", 0, 0,
         [](SocketEventHandlersTest &t) { EXPECT_FALSE(t.find("g2")); }},
        {"agent suspended", R"({"type":"agent_status","data":{"agent_ref":{"agent_ref":"g4","status":{"type":2}}}})",
         "", 0, 0, [](SocketEventHandlersTest &t) { EXPECT_EQ(t.find("g4")->status, 2); }},
        {"account edited", R"({"type":"edit","data":{"_id":"o1","mobile":"0999","name_family":"نیما"}})", "o1", 0, 0,
         [](SocketEventHandlersTest &t) {
             // Read through the hub and not from the table, so the check also covers that the
             // current user held there reflects the event.
             EXPECT_EQ(t.hub.currentUser()->fullName, u8("نیما"));
             EXPECT_EQ(t.hub.currentUser()->mobile, u8("0999"));
         }},
        {"picture removed", R"({"type":"account","data":{"_id":"o1","profile_image":null}})", "o1", 0, 0,
         [](SocketEventHandlersTest &t) { EXPECT_EQ(t.hub.currentUser()->image, std::nullopt); }},
        {"hidden toggles set",
         R"({"type":"setting","data":{"user_id":"o1","agent_id":null,"setting":{"form":"[{\"key\":7,\"parent_key\":\"room\"}]"}}})",
         "", 0, 0, [](SocketEventHandlersTest &t) { EXPECT_EQ(t.hub.currentUser()->invisibleToggles.size(), 1u); }},
        {"hidden toggles cleared", R"({"type":"setting","data":{"user_id":"o1","agent_id":null,"setting":{"form":"[]"}}})",
         "", 0, 0, [](SocketEventHandlersTest &t) { EXPECT_TRUE(t.hub.currentUser()->invisibleToggles.isEmpty()); }},
        {"setting of another account", R"({"type":"setting","data":{"user_id":"o9","agent_id":null,
             "setting":{"form":"[{\"key\":7,\"parent_key\":\"room\"}]"}}})",
         "", 0, 0, [](SocketEventHandlersTest &t) { EXPECT_TRUE(t.hub.currentUser()->invisibleToggles.isEmpty()); }},
        {"login popup", R"({"type":"login_popup"})", "", 0, 1, {}},
        {"an action not known here", R"({"type":"agent_promote","data":{}})", "", 0, 0, {}},
        {"no action key", R"({"data":{}})", nullptr, 0, 0, {}},
    };
    // Raised by one before each event, so the first carries 1001. A stored time can therefore come
    // only from the event just sent, not from an earlier one.
    qint64 timestamp = 1000;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        kicks = popups = 0;
        published.clear();
        const qint64 before = syncTime();
        const bool handled = send(c.content, SocketEvent::account, ++timestamp);
        EXPECT_EQ(handled, c.id != nullptr);
        if (c.id) {
            ASSERT_EQ(published.size(), 1u);
            // The published type has to repeat the one sent. The variable holds a string of its
            // own, since the parsed document is gone after this statement.
            const auto type = json::parse(c.content).as_object().at("type").as_string();
            EXPECT_EQ(published[0].value(QStringLiteral("type")).toString(), QString::fromUtf8(type.data(), int(type.size())));
            EXPECT_EQ(published[0].value(QStringLiteral("id")).toString(), u8(c.id));
            EXPECT_EQ(syncTime(), timestamp);
        } else {
            EXPECT_TRUE(published.empty());
            EXPECT_EQ(syncTime(), before);
            // The failure asked for the sync that brings the change; once it has run, the
            // later events store their times again.
            EXPECT_EQ(syncsAsked, 1);
            // No sync runs in this test, so these two calls play its start and its end, with the
            // failed event's timestamp as the time it stores.
            users().noteSyncStarted();
            users().saveSyncTimeOfSync(timestamp);
            // Cleared only after a failure. A handled event that wrongly asked for a sync would
            // therefore show up as a second request at the next failing case, and the last case is
            // a failing one.
            syncsAsked = 0;
        }
        EXPECT_EQ(kicks, c.kicks);
        EXPECT_EQ(popups, c.popups);
        // Cases without a check leave the function empty, and calling an empty std::function would
        // throw.
        if (c.check)
            c.check(*this);
    }
}

// A signed-in agent is kicked only through the membership in use: user o1 together with agent g1.
// The same agent under o9, or g1 addressed as an account of its own, leaves it signed in. Of the
// two status changes, type 2 kicks and type 1 does not.
TEST_F(SocketEventHandlersTest, TheKickRulesOfASignedInAgent)
{
    struct Case {
        const char *name;
        const char *content;
        int kicks;
    };
    const Case cases[] = {
        {"kick of this membership", R"({"type":"kick","data":{"platform":64,"user_id":"o1","agent_id":"g1"}})", 1},
        {"kick of the agent under another agency", R"({"type":"kick","data":{"platform":64,"user_id":"o9","agent_id":"g1"}})", 0},
        {"kick of the agent's own account", R"({"type":"login","data":{"platform":64,"user_id":"g1","agent_id":null}})", 0},
        {"suspended", R"({"type":"agent_status","data":{"agent_ref":{"agent_ref":"g1","status":{"type":2}}}})", 1},
        {"put on hold", R"({"type":"agent_status","data":{"agent_ref":{"agent_ref":"g1","status":{"type":1}}}})", 0},
        {"another agent removed", R"({"type":"agent_remove","data":{"remove":{"_id":"m","agent_ref":"g2"}}})", 0},
        {"replaced", R"({"type":"agent_replace","data":{"remove":{"_id":"m","agent_ref":{"_id":"g1"},"type":0},"append":null}})", 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Signing in again also refreshes agentOne from the row the previous case may have
        // changed. The replacement has to stay last, because it deletes g1 and signIn could no
        // longer read it back.
        signIn(agentOne);
        kicks = 0;
        published.clear();
        EXPECT_TRUE(send(c.content));
        EXPECT_EQ(kicks, c.kicks);
        EXPECT_EQ(published.size(), 1u);
    }
    // The suspension was stored before the kick; the replacement removed the row.
    EXPECT_FALSE(find("g1"));
    // Removed by the case about the other agent, which did not kick g1.
    EXPECT_FALSE(find("g2"));
}

TEST_F(SocketEventHandlersTest, TheKickComesAfterTheSyncTimeIsStored)
{
    signIn(owner);
    // A value the store does not hold here, so it also reveals a kick callback that did not run.
    qint64 seenAtKick = -1;
    // Replaces the fixture's handlers with ones whose kick callback reads the store itself. It
    // sees what is written at that moment, so a kick sent too early would record the old time and
    // not 4242.
    handlers = std::make_unique<SocketEventHandlers>(
        hub, bus, SocketEventHandlers::Callbacks{[&] { seenAtKick = syncTime(); }, {}});
    EXPECT_TRUE(send(R"({"type":"login","data":{"platform":64,"user_id":"o1","agent_id":null}})",
                     SocketEvent::account, 4242));
    EXPECT_EQ(seenAtKick, 4242);
}

// An event is taken only when the store is open and also not lent to the worker. Closed and lent
// fails, reopened but still lent fails, and handed back succeeds with the very same event.
TEST_F(SocketEventHandlersTest, WhileTheFirstDownloadHoldsTheStoreEventsWaitForTheSync)
{
    signIn(owner);
    const char *event = R"({"type":"login","data":{"platform":64,"user_id":"o1","agent_id":null}})";
    hub.setLentToWorker(true);
    hub.closeOrReopen(false);
    EXPECT_FALSE(send(event, SocketEvent::account, 4242));
    EXPECT_EQ(kicks, 0);
    hub.closeOrReopen(true);
    EXPECT_FALSE(send(event, SocketEvent::account, 4242)) << "reopened, the store is still the worker's until it is handed back";
    hub.setLentToWorker(false);
    EXPECT_EQ(syncTime(), 0) << "no sync time, so the incremental sync brings the change";
    EXPECT_TRUE(send(event, SocketEvent::account, 4242));
}

// The test does not call signIn, so no user is current. Kick, login and setting events fail
// without one, while the agent status and the login popup are still handled and published.
TEST_F(SocketEventHandlersTest, WithNobodySignedInOnlyTheAgentWritesRun)
{
    struct Case {
        const char *content;
        bool handled;
    };
    const Case cases[] = {
        {R"({"type":"kick","data":{"platform":64,"user_id":"o1","agent_id":null}})", false},
        {R"({"type":"login","data":{"platform":64,"user_id":"o1","agent_id":null}})", false},
        {R"({"type":"setting","data":{"user_id":"o1","agent_id":null,"setting":{"form":"[]"}}})", false},
        {R"({"type":"agent_status","data":{"agent_ref":{"agent_ref":"g1","status":{"type":2}}}})", true},
        {R"({"type":"login_popup"})", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.content);
        published.clear();
        EXPECT_EQ(send(c.content), c.handled);
        EXPECT_EQ(published.size(), c.handled ? 1u : 0u);
    }
    EXPECT_EQ(kicks, 0);
    // The status event above carries type 2 and counts as handled, yet the stored row of g1 keeps
    // status 1.
    EXPECT_EQ(users().getById<User>(ObjectId(agentOne.id))->status, 1);
}

// Handled and published are separate results: chat and channel events are acknowledged and move
// the sync time, but put nothing on account_notify.
TEST_F(SocketEventHandlersTest, DispatchRoutesByEventAndRefusesBrokenPayloads)
{
    signIn(owner);
    struct Case {
        const char *name;
        SocketEvent event;
        QByteArray text;
        bool handled;
        bool published;
    };
    // One text is sent as four different events, so a different result can come only from the kind
    // of event.
    const QByteArray account = R"({"content":{"type":"login_popup"},"timestamp":500})";
    const Case cases[] = {
        {"account", SocketEvent::account, account, true, true},
        {"upload is an account event", SocketEvent::upload, account, true, true},
        {"chat is acknowledged", SocketEvent::chat, R"({"content":{"type":"new"},"timestamp":500})", true, false},
        {"channel is acknowledged", SocketEvent::channel, R"({"content":{"type":"new","data":[1]},"timestamp":500})",
         true, false},
        {"kick_user is only received", SocketEvent::kickUser, account, false, false},
        {"refresh_event is only received", SocketEvent::refresh, account, false, false},
        {"not JSON", SocketEvent::account, "{\"content\":", false, false},
        {"not an object", SocketEvent::account, "[1,2]", false, false},
        {"no content", SocketEvent::account, R"({"timestamp":500})", false, false},
        {"content not an object", SocketEvent::account, R"({"content":"login_popup","timestamp":500})", false, false},
        {"Persian digits stay as sent", SocketEvent::account,
         R"({"content":{"type":"edit","data":{"_id":"o1","mobile":"۰۹۱۲"}},"timestamp":500})", true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the time back to 1 before each case. Afterwards 500 proves that this event stored
        // its time, and 1 that it did not.
        User stored = *users().getById<User>(ObjectId(owner.id));
        stored.updatedDate = 1;
        users().save(stored);
        published.clear();
        popups = 0;
        EXPECT_EQ(handlers->dispatch(QString::fromUtf8(c.text), c.event), c.handled);
        EXPECT_EQ(syncTime(), c.handled ? 500 : 1);
        EXPECT_EQ(published.size(), c.published ? 1u : 0u);
    }
    // The digits are stored exactly as they came, without being turned into ASCII digits.
    EXPECT_EQ(hub.currentUser()->mobile, u8("۰۹۱۲"));
}

TEST_F(SocketEventHandlersTest, AnEventWithoutAnIntegerTimestampChangesNothing)
{
    signIn(owner);
    // A hash of the whole data file notices a write anywhere in the store, not just in the fields
    // the test happens to look at.
    const auto storeHash = [] {
        QFile file(localStoreFolder() + QStringLiteral("/data.mdb"));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
    };
    struct Case {
        const char *name;
        SocketEvent event;
        const char *content;
    };
    const Case contents[] = {
        {"account edit", SocketEvent::account, R"({"type":"account","data":{"_id":"o1","profile_image":"x"}})"},
        {"agent create", SocketEvent::account, R"({"type":"agent_create","data":{"agent_ref":{"_id":"g5","mobile":"0935"},"access":0}})"},
        {"note", SocketEvent::note,
         R"({"type":"create","data":{"_id":"n1","user_ref":"o1","title":"t","body":"","color":"#fff","date":{"alarm":null},"updated_at":7}})"},
        {"chat", SocketEvent::chat, R"({"type":"new"})"},
    };
    // In order: no timestamp, a string, a fraction, an exponent, null and an array. The value
    // 1.8e9 is a whole number, but Boost.JSON reads a number with an exponent as a double, so it
    // is refused like 1.5.
    const char *stamps[] = {"", R"(,"timestamp":"1800000000")", R"(,"timestamp":1.5)", R"(,"timestamp":1.8e9)",
                            R"(,"timestamp":null)", R"(,"timestamp":[1800000000])"};
    for (const auto &c : contents) {
        for (const char *stamp : stamps) {
            SCOPED_TRACE(std::string(c.name) + stamp);
            const QByteArray before = storeHash();
            const qint64 syncBefore = syncTime();
            published.clear();
            syncsAsked = 0;
            // Put together by hand because send would add an integer timestamp of its own.
            const std::string text = std::string(R"({"content":)") + c.content + stamp + "}";
            EXPECT_FALSE(handlers->dispatch(QString::fromStdString(text), c.event));
            EXPECT_EQ(storeHash(), before);
            EXPECT_EQ(syncTime(), syncBefore);
            EXPECT_TRUE(published.empty());
            EXPECT_LE(syncsAsked, 1);   // the sync brings the change; asked once until it runs
        }
    }
    EXPECT_NE(hub.currentUser()->image, u8("x"));
    EXPECT_FALSE(find("g5"));

    // The same event with its time is taken.
    EXPECT_TRUE(send(contents[0].content, SocketEvent::account, 1800000000));
    EXPECT_EQ(hub.currentUser()->image, u8("x"));
    EXPECT_EQ(syncTime(), 0);   // held before the refused events until the sync brings them
    // The counterpart to the comparisons above: the same note with a proper time must change the
    // hash, which shows that a write does reach the file being hashed.
    const QByteArray beforeNote = storeHash();
    EXPECT_TRUE(send(contents[2].content, SocketEvent::note, 1800000001));
    EXPECT_NE(storeHash(), beforeNote);
}

// A throw out of dispatch would fail the test, so a plain false is the required answer. This holds
// for login_popup too, although its content changes no record.
TEST_F(SocketEventHandlersTest, WhileTheStoreIsClosedEventsFailWithoutThrowing)
{
    signIn(owner);
    hub.closeOrReopen(false);
    const char *events[] = {
        R"({"type":"login_popup"})",
        R"({"type":"edit","data":{"_id":"o1","mobile":"0999"}})",
        R"({"type":"agent_create","data":{"agent_ref":{"_id":"g5","mobile":"0935"},"access":0}})",
    };
    for (const char *content : events) {
        SCOPED_TRACE(content);
        EXPECT_FALSE(send(content));
    }
    // Reopened first, because both checks below read from the store.
    hub.closeOrReopen(true);
    EXPECT_EQ(syncTime(), 0);
    EXPECT_FALSE(find("g5"));
}

// The cap is inclusive: 1000 bytes pass with a cap of 1000 and throw GzipError with 999. A gzip
// stream of nothing is valid and gives an empty result, whereas a payload of no bytes at all
// throws.
TEST(GzipInflate, InflatesWholeStreamsUpToTheCap)
{
    const QByteArray text(1000, 'x');
    struct Case {
        const char *name;
        QByteArray payload;
        qint64 cap;
        bool inflates;
    };
    const Case cases[] = {
        {"below the cap", gzipped(text), 1001, true},
        {"at the cap", gzipped(text), 1000, true},
        {"one byte over the cap", gzipped(text), 999, false},
        {"empty stream", gzipped(QByteArray()), 10, true},
        {"not gzip", text, 5000, false},
        {"a bare zlib stream", QByteArray::fromHex("789c4b040000620062"), 5000, false},
        {"cut short", gzipped(text).left(12), 5000, false},
        {"nothing", QByteArray(), 5000, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.inflates) {
            // The empty stream is recognised by compressing nothing again, which yields the same
            // bytes; the other streams that inflate hold the 1000-byte text.
            EXPECT_EQ(inflateGzip(c.payload, c.cap).size(), c.payload == gzipped(QByteArray()) ? 0 : text.size());
        } else {
            EXPECT_THROW(inflateGzip(c.payload, c.cap), GzipError);
        }
    }
}

// The over-the-cap case differs from the accepted one just by trailing blanks, which JSON allows,
// so its length alone is the reason for the refusal.
TEST_F(SocketEventHandlersTest, PayloadsAreInflatedWithinTheirCap)
{
    signIn(owner);
    const QByteArray event = R"({"content":{"type":"login_popup"},"timestamp":700})";
    struct Case {
        const char *name;
        QByteArray payload;
        bool handled;
    };
    const Case cases[] = {
        {"gzip", gzipped(event), true},
        // Blanks after the object make it one byte longer than the cap.
        {"over the cap", gzipped(event + QByteArray(SocketEventHandlers::kMaxInflatedBytes - event.size() + 1, ' ')),
         false},
        {"not gzip", event, false},
        {"malformed UTF-8 becomes replacement characters",
         gzipped(R"({"content":{"type":"edit","data":{"_id":"o1","mobile":"09)" + QByteArray("\xff") +
                 R"("}},"timestamp":700})"),
         true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        popups = 0;
        EXPECT_EQ(handlers->handlePayload(c.payload, SocketEvent::account), c.handled);
    }
    // The byte 0xFF is not valid UTF-8. It turns into U+FFFD and the event is still applied, so
    // the stored number is "09" followed by that character.
    EXPECT_EQ(hub.currentUser()->mobile, QStringLiteral("09") + QChar(0xFFFD));
}

} // namespace

namespace {

// The agency's files f1 (code 101) and f2 (code 102), neither seen by the owner, and the
// file events as the bus carries them.
class LongFileListsTest : public SocketEventHandlersTest {
public:
    // Lists at the bound take seconds, but three minutes under the sanitizers on two
    // cores; there a tenth of the bound, still many slices long, runs the same lookups,
    // slices and writes.
#if defined(__SANITIZE_ADDRESS__)
    static constexpr std::size_t kLongList = SocketEventHandlers::kMaxListEntries / 10;
#else
    static constexpr std::size_t kLongList = SocketEventHandlers::kMaxListEntries;
#endif
    // The tests below need lookups that take many slices. Should the two constants come too close
    // to each other, the build fails here instead of the tests losing their meaning.
    static_assert(kLongList >= 10 * SocketEventHandlers::kSlicedFrom);
    // The wait only bounds a hang, it times nothing.
    static constexpr int kLongListPatience = 300000;

    void SetUp() override
    {
        // The owner and the open store come from the base fixture, and the files below link to
        // that owner.
        SocketEventHandlersTest::SetUp();
        signIn(owner);
        hub.reloadCurrentUser();
        // Seen events name a file by its code and pin events by its server id, so the files carry
        // both.
        for (const auto &[id, code] : {std::pair{"f1", 101}, std::pair{"f2", 102}}) {
            File file;
            file.serverId = u8(id);
            file.autoCode = code;
            file.tradeType = 1;
            file.user.setTargetId(owner.id);
            // The owner starts on the unseen list, so a seen event that was applied shows as an
            // empty list.
            file.notSeen = QStringList{u8("o1")};
            files().put(file);
        }
        for (const char *name : {"property_notify", "note_notify"}) {
            // A copy for the callback, which outlives this pass of the loop.
            const QString event = QString::fromUtf8(name);
            bus.subscribe(event,
                          makeEventCallback([this, event](const QVariant &value, const EventReply &) {
                              // Event name and type are joined into one entry and both events
                              // share one list, so the order between file and note events can be
                              // compared directly.
                              fileEvents.push_back(event + u' ' + value.toMap().value(QStringLiteral("type")).toString());
                          }),
                          QStringLiteral("test"));
        }
    }

    FileRepository &files() { return *ServiceLocator::get<FileRepository>(hub); }
    // The file has to exist. A list that is not set reads as empty.
    QStringList notSeen(const char *id) { return files().findByServerId(u8(id))->notSeen.value_or(QStringList()); }
    QByteArray storeHash()
    {
        QFile file(localStoreFolder() + QStringLiteral("/data.mdb"));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
    }

    // "seen" of count codes: 101 first, 102 last, codes no file has between.
    static std::string seenOf(std::size_t count)
    {
        // For a count of 3 the list is 101, 100002, 102; for a count of 1 just 101. With the real
        // codes at both ends, a lookup that stopped early would miss f2. The count has to be at
        // least 1.
        std::string codes = "101";
        for (std::size_t i = 2; i < count; ++i)
            codes += "," + std::to_string(100000 + i);
        codes += count > 1 ? ",102" : "";
        return R"({"type":"seen","data":{"code":[)" + codes + "]}}";
    }
    // A pin of count files: f1 first, f2 last, ids no file has between.
    static std::string pinsOf(std::size_t count)
    {
        // Laid out like seenOf: a count of 3 gives f1, x2 and f2.
        std::string updates = R"({"file_id":"f1","value":true})";
        for (std::size_t i = 2; i < count; ++i)
            updates += R"(,{"file_id":"x)" + std::to_string(i) + R"(","value":true})";
        updates += count > 1 ? R"(,{"file_id":"f2","value":true})" : "";
        return R"({"type":"action","data":{"key":"status.pin","action":[)" + updates + "]}}";
    }
    static QByteArray payload(const std::string &content, qint64 timestamp)
    {
        // Compressed as it would be on the socket, since receive takes the raw payload and
        // dispatch the text.
        return gzipped(QByteArray::fromStdString(R"({"content":)" + content + R"(,"timestamp":)" +
                                                 std::to_string(timestamp) + "}"));
    }
    static constexpr const char *kNote =
        R"({"type":"create","data":{"_id":"n1","user_ref":"o1","title":"t","body":"","color":"#fff","date":{"alarm":null},"updated_at":7}})";

    QStringList fileEvents;
};

} // namespace

// A list longer than any agency's files is refused before anything is looked up: the store
// stays as it was and the sync is asked for; a list within the bound is taken.
TEST_F(LongFileListsTest, AListOverTheBoundChangesNothing)
{
    // The true bound, not kLongList, which may be a tenth of it: the refusal has to come exactly
    // one entry above the limit.
    const std::size_t bound = SocketEventHandlers::kMaxListEntries;
    struct Case {
        const char *name;
        std::string content;
        bool handled;
    };
    const Case cases[] = {
        {"seen of one code more than the bound", seenOf(bound + 1), false},
        {"pins of one file more than the bound", pinsOf(bound + 1), false},
        {"a short seen beside them", seenOf(1), true},
    };
    // Nothing is held at the start, so the hold checked below must come from the refused lists.
    EXPECT_FALSE(users().syncTimeHeldAt());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray before = storeHash();
        fileEvents.clear();
        syncsAsked = 0;
        // dispatch gets the text uncompressed, so the cap on inflated payloads plays no part and
        // the length of the list decides.
        const std::string text = R"({"content":)" + c.content + R"(,"timestamp":1800000000})";
        EXPECT_EQ(handlers->dispatch(QString::fromStdString(text), SocketEvent::file), c.handled);
        if (c.handled) {
            // This list holds only code 101, so just f1 is checked.
            EXPECT_EQ(notSeen("f1"), QStringList());
            EXPECT_EQ(fileEvents, QStringList{u8("property_notify seen")});
        } else {
            EXPECT_EQ(storeHash(), before);
            EXPECT_TRUE(fileEvents.isEmpty());
            EXPECT_TRUE(users().syncTimeHeldAt()) << "the sync brings what it meant";
            EXPECT_LE(syncsAsked, 1);
        }
    }
}

// Lists at the bound, received from the socket: their files are looked up in slices with
// the event loop running between them, each event is one write and one notice, and the
// events apply in the order they came.
TEST_F(LongFileListsTest, ListsAtTheBoundAreLookedUpInSlicesAndApplyInOrder)
{
    int turnsWhileLookingUp = 0;
    QTimer ticker;
    // An interval of 0 fires on every pass of the event loop. A tick that finds a lookup under way
    // therefore proves that the loop was running between two slices.
    ticker.setInterval(0);
    // The bool adds 1 for a tick during a lookup and 0 otherwise.
    QObject::connect(&ticker, &QTimer::timeout, [&] { turnsWhileLookingUp += handlers->isLookingUp(); });
    ticker.start();
    // The short note is queued between two long lists. It needs no long lookup itself and would
    // overtake the first list if the queue did not keep the order.
    handlers->receive(payload(seenOf(kLongList), 1700000000), SocketEvent::file);
    handlers->receive(payload(kNote, 1700000001), SocketEvent::note);
    handlers->receive(payload(pinsOf(kLongList), 1700000002), SocketEvent::file);
    EXPECT_TRUE(handlers->isBusy());
    EXPECT_TRUE(fileEvents.isEmpty()) << "nothing is applied inside receive";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !handlers->isBusy(); }, kLongListPatience));
    ticker.stop();

    EXPECT_GE(turnsWhileLookingUp, 4) << "the event loop ran between the slices of both lists";
    EXPECT_GT(handlers->longestSliceMs(), 0);
    EXPECT_EQ(fileEvents, (QStringList{u8("property_notify seen"), u8("note_notify create"), u8("property_notify action")}));
    EXPECT_EQ(notSeen("f1"), QStringList());
    EXPECT_EQ(notSeen("f2"), QStringList());
    // The pin list names the user who pinned the file, here the signed-in owner.
    EXPECT_EQ(files().findByServerId(u8("f1"))->pin, QStringList{u8("o1")});
    EXPECT_EQ(files().findByServerId(u8("f2"))->pin, QStringList{u8("o1")});
    // The time of the last of the three events, which fits their being applied in order.
    EXPECT_EQ(syncTime(), 1700000002);
}

// A change the user makes while a list is looked up is kept: the write looks the files up
// again when anything was committed since the lookups began.
TEST_F(LongFileListsTest, AWriteBetweenTheSlicesIsKept)
{
    // Makes the timer write once, at the first tick that finds a lookup running. Further writes
    // would go on changing the store under the handlers.
    bool changed = false;
    QTimer ticker;
    ticker.setInterval(0);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (changed || !handlers->isLookingUp())
            return;
        // f2 is the last entry of the list. Its row is read fresh here, so the put changes nothing
        // but the description.
        File file = *files().findByServerId(u8("f2"));
        file.description = u8("نوشته شد");
        files().put(file);
        changed = true;
    });
    ticker.start();
    handlers->receive(payload(seenOf(kLongList), 1800000000), SocketEvent::file);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !handlers->isBusy(); }, kLongListPatience));
    ticker.stop();
    // Without this the test could pass although no write had fallen between the slices.
    ASSERT_TRUE(changed);
    // Both changes have to survive in one row: the user's description and the emptied unseen list.
    // Writing back a copy of f2 from before the edit would lose the text.
    EXPECT_EQ(files().findByServerId(u8("f2"))->description, u8("نوشته شد"));
    EXPECT_EQ(notSeen("f1"), QStringList());
    EXPECT_EQ(notSeen("f2"), QStringList());
}

// Events whose session ends while they wait, or whose handlers go, change nothing.
TEST_F(LongFileListsTest, EventsOfAnEndedSessionOrOfHandlersGoneChangeNothing)
{
    struct Case {
        const char *name;
        bool handlersGo;
    };
    // The case without handlers comes last, because nothing creates them again.
    for (const Case &c : {Case{"the session ended", false}, Case{"the handlers went", true}}) {
        SCOPED_TRACE(c.name);
        const QByteArray before = storeHash();
        fileEvents.clear();
        handlers->receive(payload(seenOf(kLongList), 1800000000), SocketEvent::file);
        handlers->receive(payload(kNote, 1800000001), SocketEvent::note);
        if (c.handlersGo) {
            handlers.reset();
        } else {
            // The queued events were received under the earlier generation, so they must be
            // dropped when their turn comes.
            hub.advanceSessionGeneration();
        }
        // Whatever the queue waits for ends: the worker's reading, then the slices' turns.
        QThreadPool::globalInstance()->waitForDone();
        // A fixed number of turns, because once the handlers are gone there is no isBusy to ask.
        for (int turn = 0; turn < 20; ++turn)
            QCoreApplication::processEvents();
        // With the handlers still there, the queue must also drain and not stay busy with events
        // it may no longer apply.
        if (handlers) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return !handlers->isBusy(); }, kLongListPatience));
        }
        EXPECT_EQ(storeHash(), before);
        EXPECT_TRUE(fileEvents.isEmpty());
        // The owner is still listed as not having seen f1, so the seen event had no effect.
        EXPECT_EQ(notSeen("f1"), QStringList{u8("o1")});
    }
}
