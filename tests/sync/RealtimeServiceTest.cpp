/*
 * Runs the realtime service against a local server process and checks joining, token renewal,
 * restarts, drops and incoming events. The fixture wires one store, one API session and its sync
 * object to the service, and counts each callback as it fires. Tests save a current user, call
 * start and then wait on the service's state, the published online value or the server's request
 * log. Because the work is asynchronous, a test that expects something not to happen first sends a
 * marker message through the socket and checks its counters once that has been handled.
 */
#include "LocalServer.h"
#include "TestHelpers.h"

#include "common/state/PageEventRegistry.h"
#include "platform/TokenProtection.h"
#include "platform/TokenSealer.h"
#include "repositories/ServiceLocator.h"
#include "repositories/UserRepository.h"
#include "server/ApiSession.h"
#include "store/LocalStore.h"
#include "sync/RealtimeService.h"
#include "sync/SessionSync.h"
#include "sync/SyncRecordApplier.h"

#include <QtTest/QTest>

#include <boost/json/parse.hpp>

#include <gtest/gtest.h>

namespace json = boost::json;
using namespace dv;

namespace {

using dv::test::kPatience;
using dv::test::u8;

// Stands in for the real applier so that a sync can run to its end without changing records. The
// co_return makes apply a coroutine that finishes without suspending, and applied tells the tests
// that a sync response got this far.
class CountingApplier : public SyncRecordApplier {
public:
    QCoro::Task<> apply(const Envelope &) override
    {
        ++applied;
        co_return;
    }
    int applied = 0;
};

// The realtime service of a session against the local server, which knows the owner
// "o1" (tokens tok-1, ref-1) and its agent "g1" (tok-g, ref-g). The session's real
// renewal and incremental sync are its callbacks; renewed pairs are stored on the
// current user, as the session object does.
class RealtimeServiceTest : public dv::test::LocalServerTest {
protected:
    void SetUp() override
    {
        LocalServerTest::SetUp();
        ASSERT_TRUE(server.seed(json::parse(R"({"accounts":[
            {"_id":"o1","mobile":"0912","access_token":"tok-1","refresh_token":"ref-1"},
            {"_id":"g1","mobile":"0935","parent_ref":"o1","access_token":"tok-g","refresh_token":"ref-g"}]})")));
        // The sealer is installed before the store opens and before the first user with tokens is
        // saved; TearDown uninstalls it again because the installation is static and would outlast
        // the fixture.
        TokenProtection::install(std::make_shared<TokenSealer>(QByteArray(TokenSealer::kKeySize, 'k')));
        hub.open();
        session = std::make_unique<ApiSession>(
            [] {}, [](const QString &) {}, [] {}, [] {},
            [this](const TokenPair &renewed, const QString &) {
                // Works on a copy of the current user and saves it, so the renewed pair reaches
                // the store. The join that follows a renewal is expected to carry this new access
                // token.
                User user = *hub.currentUser();
                user.accessToken = renewed.accessToken;
                user.refreshToken = renewed.refreshToken;
                users().save(user);
            },
            &realtime, ApiSession::TimestampCallback{}, server.baseUrl());
        sessionSync = std::make_unique<SessionSync>(*session, hub, applier);
        device.app = u8("Dravonel Windows 7.2.3");
        device.model = u8("test-pc");
        device.os = u8("Windows 11");
        device.deviceId = u8("dev-1");
    }
    void TearDown() override
    {
        // The sync object was built with a reference to the session, so it has to go first.
        sessionSync.reset();
        session.reset();
        TokenProtection::uninstall();
        LocalServerTest::TearDown();
    }

    UserRepository &users() { return *ServiceLocator::get<UserRepository>(hub); }

    // The refresh token is derived from the access token by swapping tok for ref: tok-1 gives
    // ref-1, and tok-g gives ref-g, which matches the pairs seeded on the server. The current flag
    // sets loggedIn as well.
    User saveUser(const char *serverId, UserType type, const char *token, bool current, bool synced,
                  const User *parent = nullptr)
    {
        User user;
        user.serverId = u8(serverId);
        user.userType = type;
        user.accessToken = u8(token);
        user.refreshToken = u8(token).replace(u8("tok"), u8("ref"));
        user.current = user.loggedIn = current;
        user.syncData = synced;
        if (parent)
            user.parent.setTarget(*parent);
        users().save(user);
        return user;
    }

    // Can be called again within a test, which the tests with several rounds do; the counters
    // aren't reset here, so such a test must clear those it checks.
    void start()
    {
        realtime.start(QUrl(server.baseUrl()), hub, device,
                       RealtimeSocketService::Callbacks{
                           [this] {
                               ++syncs;
                               // A QCoro task starts running when it is called, so the sync goes
                               // on although nobody awaits it. The callback returns at once, and
                               // tests must wait for the effects of the sync.
                               QCoro::Task<> task = sessionSync->runIncrementalSync();
                               Q_UNUSED(task);
                           },
                           [this] { ++popups; }, [this] { ++kicks; },
                           [this]() -> QCoro::Task<bool> {
                               ++renewals;
                               return sessionSync->renewTokensFromSession();
                           }});
    }

    // What the server saw on a path, in order.
    std::vector<json::object> seen(const char *path) const
    {
        std::vector<json::object> out;
        for (const json::value &entry : server.requests()) {
            if (entry.as_object().at("path") == path)
                out.push_back(entry.as_object());
        }
        return out;
    }
    // Keeps socket traffic only. HTTP calls such as auth/refresh are logged by the same server but
    // left out, so the order of connect, join and leave can be compared exactly.
    std::vector<std::string> socketLog() const
    {
        std::vector<std::string> out;
        for (const json::value &entry : server.requests()) {
            if (entry.as_object().at("method") == "SOCKET")
                out.emplace_back(entry.as_object().at("path").as_string());
        }
        return out;
    }
    bool waitFor(const std::function<bool()> &condition) { return QTest::qWaitFor(condition, kPatience); }
    // Waits for at least count joins since the log was last cleared. It can't show that no further
    // join follows, so tests that need an exact number compare the log's size afterwards.
    bool waitForJoins(std::size_t count)
    {
        return waitFor([&] { return seen("join").size() >= count; });
    }
    // Has three states: no value until something is published, then true or false. Waiting for
    // online() == false therefore needs a real offline event, because an empty optional doesn't
    // equal false.
    std::optional<bool> online() const
    {
        const EventNotifier *notifier = bus.notifier(QString::fromUtf16(kOnlineChangedEvent));
        if (!notifier || !notifier->value().isValid())
            return std::nullopt;
        return notifier->value().toBool();
    }
    qint64 syncTimeOf(const User &account) { return users().getById<User>(ObjectId(account.id))->updatedDate; }

    // Every message the server sent before this one has been handled once this returns:
    // the socket delivers in order and the marker's timestamp becomes the sync time.
    bool roundTrip(const User &account)
    {
        // Markers start at 100001 and rise by one, well above the timestamps 55, 77 and 78 used in
        // the tests, so a match can only come from this very message.
        const qint64 marker = ++m_marker;
        if (!server.emit(json::object{{"event", "message_notify"}, {"content", {{"type", "marker"}}}, {"timestamp", marker}}))
            return false;
        return waitFor([&] { return syncTimeOf(account) == marker; });
    }

    LocalStore hub{makeRepositories};
    PageEventRegistry bus;
    // Declared after the bus it refers to, since members are built in order of declaration and
    // destroyed in reverse.
    RealtimeService realtime{bus};
    CountingApplier applier;
    std::unique_ptr<ApiSession> session;
    std::unique_ptr<SessionSync> sessionSync;
    DeviceRecord device;
    int syncs = 0;
    int popups = 0;
    int kicks = 0;
    int renewals = 0;

private:
    qint64 m_marker = 100000;
};

TEST_F(RealtimeServiceTest, JoinsWithTheTokenAndTheDeviceAndOpensTheGate)
{
    saveUser("o1", UserType::user, "tok-1", true, true);
    EXPECT_FALSE(realtime.isJoined());
    start();
    ASSERT_TRUE(waitFor([&] { return realtime.isJoined(); })) << server.output().toStdString();
    EXPECT_EQ(online(), true);

    const auto connects = seen("connect");
    ASSERT_EQ(connects.size(), 1u);
    EXPECT_EQ(connects[0].at("version"), 1);
    const auto joins = seen("join");
    ASSERT_EQ(joins.size(), 1u);
    EXPECT_EQ(joins[0].at("body"), (json::object{{"token", "tok-1"}, {"device", device.toJson()}}));

    // The join started the incremental sync, whose gated call the client let through.
    ASSERT_TRUE(waitFor([&] { return applier.applied == 1; }));
    EXPECT_EQ(syncs, 1);
    const auto syncCalls = seen("initial/sync");
    ASSERT_EQ(syncCalls.size(), 1u);
    EXPECT_EQ(syncCalls[0].at("method"), "GET");
}

TEST_F(RealtimeServiceTest, TheSyncFollowsTheAccountsFirstDownload)
{
    struct Case {
        const char *name;
        bool asAgent;
        bool ownerSynced;
        bool agentSynced;
        int syncs;
    };
    // The flag is read from the owner even when the agent is the current user: in the last row the
    // agent's own flag is true, the owner's is false, and no sync is expected.
    const Case cases[] = {
        {"an owner whose download is done", false, true, false, 1},
        {"an owner whose download is not done", false, false, false, 0},
        {"an agent takes its owner's flag", true, true, false, 1},
        {"an agent's own flag does not count", true, false, true, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each start takes a new client and the store's current user.
        users().box<User>().removeAll();
        ASSERT_TRUE(server.clearRequests());
        syncs = 0;
        const User owner = saveUser("o1", UserType::user, "tok-1", !c.asAgent, c.ownerSynced);
        saveUser("g1", UserType::agent, "tok-g", c.asAgent, c.agentSynced, &owner);
        // The users were replaced directly in the store, so the current user has to be loaded anew
        // before start reads it.
        hub.reloadCurrentUser();
        start();
        ASSERT_TRUE(waitFor([&] { return realtime.isJoined(); }));
        // The marker's time is awaited on the owner in the agent rounds too, as the sync time is
        // kept there. Its arrival gives the rounds that expect no sync a definite point at which
        // to check for 0.
        ASSERT_TRUE(roundTrip(owner));
        EXPECT_EQ(syncs, c.syncs);
        EXPECT_EQ(seen("initial/sync").size(), std::size_t(c.syncs));
    }
}

TEST_F(RealtimeServiceTest, ARefusedJoinRenewsTheTokensAndJoinsAgain)
{
    // A missing code and the text "0" count as refusals just as the number 2 does, so an answer
    // that can't be read as a success leads to a renewal.
    const char *refusals[] = {R"({"code":2})", R"({})", R"({"code":"0"})"};
    int round = 0;
    for (const char *refusal : refusals) {
        SCOPED_TRACE(refusal);
        // A pair of its own each round: the client remembers a refresh token it spent.
        const std::string access = "tok-r" + std::to_string(++round);
        const std::string refresh = "ref-r" + std::to_string(round);
        users().box<User>().removeAll();
        ASSERT_TRUE(server.clearRequests());
        // Only the first join of the round is refused; the second must succeed for isJoined to
        // become true.
        ASSERT_TRUE(server.seed(json::parse(std::string(R"({"data":{"realtime":{"refuseJoins":1,"refusal":)") +
                                            refusal + "}}}")));
        // Makes this round's access and refresh tokens valid for o1, without which the renewal
        // itself would be turned down.
        ASSERT_TRUE(server.seed(json::object{{"tokens", {{access, "o1"}}}, {"refreshTokens", {{refresh, "o1"}}}}));
        renewals = 0;
        saveUser("o1", UserType::user, access.c_str(), true, false);
        hub.reloadCurrentUser();
        start();
        ASSERT_TRUE(waitFor([&] { return realtime.isJoined(); })) << server.output().toStdString();
        EXPECT_EQ(renewals, 1);
        EXPECT_EQ(seen("auth/refresh").size(), 1u);
        // The second join is sent on the same connection, after a leave; there is no second
        // connect.
        EXPECT_EQ(socketLog(), (std::vector<std::string>{"connect", "join", "leave", "join"}));
        const auto joins = seen("join");
        ASSERT_EQ(joins.size(), 2u);
        EXPECT_EQ(joins[0].at("body").at("token"), json::value(access));
        const QString renewed = *hub.currentUser()->accessToken;
        EXPECT_NE(renewed, QString::fromStdString(access));
        EXPECT_EQ(joins[1].at("body").at("token"), json::value(renewed.toStdString()));
    }
}

TEST_F(RealtimeServiceTest, AJoinRefusedForEverRenewsOncePerConnection)
{
    // With -1 the refusals never run out, so neither the renewal nor the restart below can lead to
    // a join.
    ASSERT_TRUE(server.seed(json::parse(R"({"data":{"realtime":{"refuseJoins":-1}}})")));
    const User owner = saveUser("o1", UserType::user, "tok-1", true, true);
    start();
    ASSERT_TRUE(waitForJoins(2));
    // The marker is handled after the second refusal has had its turn, so a third join or a second
    // renewal set off by it would show in the counts. It also shows that events still arrive while
    // the service isn't joined.
    ASSERT_TRUE(roundTrip(owner));
    EXPECT_EQ(renewals, 1);
    EXPECT_EQ(seen("join").size(), 2u);
    EXPECT_FALSE(realtime.isJoined());
    EXPECT_EQ(syncs, 0);

    // A restart is a new chance: one more renewal, then it stays connected and not joined.
    realtime.reconnect();
    // The log isn't cleared, so the count is a total: two joins from the first start and two from
    // the restart.
    ASSERT_TRUE(waitForJoins(4));
    ASSERT_TRUE(roundTrip(owner));
    EXPECT_EQ(renewals, 2);
    EXPECT_EQ(seen("join").size(), 4u);
    EXPECT_TRUE(realtime.isConnected());
    EXPECT_FALSE(realtime.isJoined());
}

TEST_F(RealtimeServiceTest, ARestartLeavesAndJoinsAgainOrStaysAwayWhenNobodyIsSignedIn)
{
    User owner = saveUser("o1", UserType::user, "tok-1", true, false);
    start();
    ASSERT_TRUE(waitFor([&] { return realtime.isJoined(); }));
    realtime.reconnect();
    // The joined state must fall within the call itself. If it lingered, the wait for isJoined
    // below could pass on the old join.
    EXPECT_FALSE(realtime.isJoined());
    ASSERT_TRUE(waitForJoins(2));
    ASSERT_TRUE(waitFor([&] { return realtime.isJoined(); }));
    EXPECT_EQ(socketLog(), (std::vector<std::string>{"connect", "join", "leave", "join"}));
    EXPECT_EQ(seen("leave")[0].at("body"), json::object());

    // Signed out: the leave's answer closes the socket instead of joining.
    users().logoutCurrentAccount();
    realtime.reconnect();
    ASSERT_TRUE(waitFor([&] { return !realtime.isConnected(); }));
    EXPECT_EQ(online(), false);
    EXPECT_EQ(seen("join").size(), 2u);
    EXPECT_EQ(seen("leave").size(), 2u);

    // Signed in again, a restart connects.
    owner = *users().getById<User>(ObjectId(owner.id));
    owner.current = owner.loggedIn = true;
    users().save(owner);
    realtime.reconnect();
    ASSERT_TRUE(waitFor([&] { return realtime.isJoined(); }));
    // The first restart reused the open socket, so the second connect belongs to this sign-in
    // alone.
    EXPECT_EQ(seen("connect").size(), 2u);
}

TEST_F(RealtimeServiceTest, ADropPublishesOfflineAndClosesTheGate)
{
    saveUser("o1", UserType::user, "tok-1", true, false);
    start();
    ASSERT_TRUE(waitFor([&] { return realtime.isJoined(); }));
    ASSERT_TRUE(server.send("POST", QStringLiteral("__control/disconnect")).status == 200);
    ASSERT_TRUE(waitFor([&] { return online() == false; }));
    EXPECT_FALSE(realtime.isJoined());
    EXPECT_FALSE(realtime.isConnected());
}

TEST_F(RealtimeServiceTest, EventsAreDecodedHandledAndBoundedBySize)
{
    const User owner = saveUser("o1", UserType::user, "tok-1", true, false);
    start();
    ASSERT_TRUE(waitFor([&] { return realtime.isJoined(); }));

    ASSERT_TRUE(server.emit(json::parse(R"({"event":"account_notify","content":{"type":"login_popup"},"timestamp":55})")));
    ASSERT_TRUE(waitFor([&] { return syncTimeOf(owner) == 55; }));
    EXPECT_EQ(popups, 1);
    // Not gzip, not an object, no content: dropped, the sync time stays.
    ASSERT_TRUE(server.emit(json::parse(R"({"event":"account_notify","random":64})")));
    ASSERT_TRUE(server.emit(json::parse(R"({"event":"upload_notify","text":"[1]"})")));
    ASSERT_TRUE(server.emit(json::parse(R"({"event":"account_notify","text":"{\"timestamp\":77}"})")));
    // A login_popup inside a kick_user event raises neither counter: the content type has to fit
    // the event that carries it.
    ASSERT_TRUE(server.emit(json::parse(R"({"event":"kick_user","content":{"type":"login_popup"},"timestamp":78})")));
    // The socket keeps order, so once the marker is through, the four messages before it have been
    // dealt with and the counters are final.
    ASSERT_TRUE(roundTrip(owner));
    EXPECT_EQ(popups, 1);
    EXPECT_EQ(kicks, 0);

    // A message above the client's cap ends the connection; the client comes back and
    // joins again.
    const qint64 overCap = RealtimeSocketService::kMaxPayloadBytes + 1;
    ASSERT_TRUE(server.emit(json::object{{"event", "account_notify"}, {"random", overCap}}));
    // Going offline is awaited first, because the service is still joined from the first
    // connection and the later wait for isJoined could otherwise pass too early.
    ASSERT_TRUE(waitFor([&] { return online() == false; }));
    ASSERT_TRUE(waitForJoins(2));
    ASSERT_TRUE(waitFor([&] { return realtime.isJoined(); }));
    EXPECT_EQ(seen("connect").size(), 2u);
}

} // namespace
