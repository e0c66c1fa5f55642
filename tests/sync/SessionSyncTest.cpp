/*
 * Runs SessionSync against a local test server and checks its incremental sync and its token
 * renewal. The fixture opens a store, seeds the server and gives ApiSession callbacks that just
 * count or record. A test saves users first, because the current user in the store decides which
 * tokens and timestamp are sent. It may then seed or fail a server answer, and it waits for the
 * coroutine to end. The outcome is read from the counters, from the requests the server received
 * and from the answers that reached RecordingApplier.
 */
#include "ServerTestSupport.h"
#include "TestHelpers.h"

#include "platform/TokenProtection.h"
#include "platform/TokenSealer.h"
#include "server/ApiSession.h"
#include "store/LocalRepository.h"
#include "store/LocalStore.h"
#include "sync/SessionSync.h"
#include "sync/SyncRecordApplier.h"

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

namespace json = boost::json;
using namespace dv;

namespace {

using dv::test::u8;

// Takes the place of the code that writes a sync answer to the store: it keeps the answer and
// fails on demand.
class RecordingApplier : public SyncRecordApplier {
public:
    QCoro::Task<> apply(const Envelope &answer) override
    {
        // Recorded before the throw, so a test can tell an apply that failed from one that was not
        // called.
        applied.push_back(answer);
        if (fail)
            throw std::runtime_error("the store refused");
        // This makes apply a coroutine, so the exception above is kept in the task and surfaces
        // where the task is awaited, not at the call.
        co_return;
    }
    std::vector<Envelope> applied;
    bool fail = false;
};

// A session over the local server and an open store; the server knows the owner "o1"
// (tokens tok-1, ref-1) and its agent "g1" (tokens tok-g, ref-g).
class SessionSyncTest : public dv::test::ApiServerTest {
protected:
    void SetUp() override
    {
        dv::test::ApiServerTest::SetUp();
        ASSERT_TRUE(server.seed(json::parse(R"({"accounts":[
            {"_id":"o1","mobile":"09120000000","access_token":"tok-1","refresh_token":"ref-1"},
            {"_id":"g1","mobile":"09130000000","access_token":"tok-g","refresh_token":"ref-g"}]})")));
        TokenProtection::install(std::make_shared<TokenSealer>(QByteArray(TokenSealer::kKeySize, 'k')));
        hub.open();
        // The callbacks are told apart by position: login prompt, failed renewal, finished sync,
        // reset, then the renewed pair together with the refresh token that was spent on it.
        session = std::make_unique<ApiSession>(
            [this] { ++loginPrompts; }, [this](const QString &) { ++renewalFailures; }, [this] { ++syncs; },
            [this] { ++resets; },
            [this](const TokenPair &pair, const QString &spentToken) {
                renewed.emplace_back(pair.accessToken, pair.refreshToken);
                spent.append(spentToken);
            },
            &channel);
        session->onMessage = [this](const QString &text) { messages.append(text); };
        sync = std::make_unique<SessionSync>(*session, hub, applier);
    }
    void TearDown() override
    {
        // Reverse of the order in SetUp: sync is built on the session, so it goes first, and the
        // sealer is uninstalled after both.
        sync.reset();
        session.reset();
        TokenProtection::uninstall();
        dv::test::ApiServerTest::TearDown();
    }

    // Saves one user and returns it, so that an owner can be passed on as the parent of an agent.
    // A null token pointer leaves that token unset.
    User saveUser(const char *serverId, UserType type, qint64 updatedDate, bool current, const char *access,
                  const char *refresh, const User *parent = nullptr)
    {
        User user;
        user.serverId = u8(serverId);
        user.userType = type;
        user.updatedDate = updatedDate;
        user.current = current;
        if (access)
            user.accessToken = u8(access);
        if (refresh)
            user.refreshToken = u8(refresh);
        if (parent)
            user.parent.setTarget(*parent);
        LocalRepository(hub).save(user);
        return user;
    }

    // Sets the data.sync document that the server's next sync answers are built from. The ASSERT
    // leaves just this helper when it fails; the calling test carries on.
    void seedSync(const char *sync) { ASSERT_TRUE(server.seed(json::object{{"data", json::object{{"sync", json::parse(sync)}}}})); }

    // Declared before session and sync, so the store and the applier outlive both of them.
    LocalStore hub;
    RecordingApplier applier;
    std::unique_ptr<ApiSession> session;
    std::unique_ptr<SessionSync> sync;
    int loginPrompts = 0;
    int renewalFailures = 0;
    int syncs = 0;
    int resets = 0;
    // The access token is first and the refresh token second; spent grows in step with it.
    std::vector<std::pair<QString, QString>> renewed;
    QStringList spent;
};

} // namespace

// The sync time belongs to the owner, while the bearer token belongs to whoever is signed in. With
// owner time 500 and agent time 7, a signed-in agent sends timestamp 500 with its own tok-g.
TEST_F(SessionSyncTest, SyncAsksSinceTheAccountsLastSyncTime)
{
    struct Case {
        const char *name;
        qint64 ownerTime;
        qint64 agentTime;
        bool agentSignedIn;
        const char *timestamp;
        const char *bearer;
    };
    const Case cases[] = {
        {"an agent uses its owner's time", 500, 7, true, "500", "Bearer tok-g"},
        {"an owner uses its own time", 500, 7, false, "500", "Bearer tok-1"},
        {"a first sync asks for everything", 0, 0, true, "0", "Bearer tok-g"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases save the same two server ids again, so the earlier rows go first, and the
        // current user is reloaded because its row has just been deleted.
        LocalRepository(hub).box<User>().removeAll();
        hub.reloadCurrentUser();
        ASSERT_TRUE(server.clearRequests());
        applier.applied.clear();
        // Exactly one of the two rows is current: the agent when agentSignedIn is true, otherwise
        // the owner.
        const User owner = saveUser("o1", UserType::user, c.ownerTime, !c.agentSignedIn, "tok-1", "ref-1");
        saveUser("g1", UserType::agent, c.agentTime, c.agentSignedIn, "tok-g", "ref-g", &owner);

        QCoro::waitFor(sync->runIncrementalSync());
        const auto seen = received(QStringLiteral("initial/sync"));
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].at("method"), "GET");
        EXPECT_EQ(seen[0].at("query"), (json::object{{"timestamp", c.timestamp}}));
        EXPECT_EQ(header(seen[0], "authorization"), u8(c.bearer));
        EXPECT_EQ(applier.applied.size(), 1u);
    }
    // Not reset inside the loop, so this is one finished sync for each of the three cases.
    EXPECT_EQ(syncs, 3);
}

TEST_F(SessionSyncTest, SyncWithNobodySignedInAsksFromZeroWithoutTokens)
{
    QCoro::waitFor(sync->runIncrementalSync());
    const auto seen = received(QStringLiteral("initial/sync"));
    // At least one request: just the first is examined, and whether the refused call is sent again
    // is left open.
    ASSERT_GE(seen.size(), 1u);
    EXPECT_EQ(seen[0].at("query"), (json::object{{"timestamp", "0"}}));
    // Trimmed so that a blank left after the scheme by the empty token does not matter.
    EXPECT_EQ(header(seen[0], "authorization").trimmed(), QStringLiteral("Bearer"));
    EXPECT_TRUE(applier.applied.empty()); // the server refuses the empty token
    EXPECT_EQ(renewalFailures, 1);
}

// A reset replaces applying, while the login prompt is independent of both. With login_popup and
// reset both true there is one prompt and one reset, the applier is not called and no finished
// sync is reported.
TEST_F(SessionSyncTest, AnswerDecidesBetweenApplyingPromptingAndResetting)
{
    saveUser("o1", UserType::user, 10, true, "tok-1", "ref-1");
    struct Case {
        const char *sync;
        int prompts;
        bool applied;
        int resets;
    };
    const Case cases[] = {
        {R"({"changes":{"note":[{"_id":"n1","updated_at":20}]}})", 0, true, 0},
        {R"({"account":{"login_popup":true},"reset":false})", 1, true, 0},
        {R"({"account":{"login_popup":false},"reset":true})", 0, false, 1},
        {R"({"account":{"login_popup":true},"reset":true})", 1, false, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sync);
        applier.applied.clear();
        loginPrompts = syncs = resets = 0;
        seedSync(c.sync);
        QCoro::waitFor(sync->runIncrementalSync());
        EXPECT_EQ(loginPrompts, c.prompts);
        EXPECT_EQ(resets, c.resets);
        ASSERT_EQ(applier.applied.size(), c.applied ? 1u : 0u);
        EXPECT_EQ(syncs, c.applied ? 1 : 0);
        if (c.applied) {
            // The seeds carry no account id, yet the applied answer must name the account that
            // asked.
            EXPECT_EQ(applier.applied[0].at("data").at("account").at("_id"), "o1");
        }
    }
    // The records of the answer reach the applier whole.
    seedSync(R"({"changes":{"note":[{"_id":"n1","updated_at":20},{"_id":"n0","updated_at":5}]}})");
    applier.applied.clear();
    QCoro::waitFor(sync->runIncrementalSync());
    ASSERT_EQ(applier.applied.size(), 1u);
    // The owner last synced at 10, so n1 at 20 arrives and n0 at 5 does not. The records are
    // seeded under changes but reach the applier directly under data.
    EXPECT_EQ(applier.applied[0].at("data").at("note"), json::parse(R"([{"_id":"n1","updated_at":20}])"));
}

// An answer of the wrong shape must be refused before any part of it takes effect. The case with a
// valid login_popup but a numeric reset shows this: the prompt must not appear either.
TEST_F(SessionSyncTest, BrokenAnswersChangeNothing)
{
    saveUser("o1", UserType::user, 10, true, "tok-1", "ref-1");
    struct Case {
        const char *body;
    };
    const Case cases[] = {
        {R"({"statusCode":200})"},
        {R"({"statusCode":200,"data":null})"},
        {R"({"statusCode":200,"data":[1]})"},
        {R"({"statusCode":200,"data":{"account":"x"}})"},
        {R"({"statusCode":200,"data":{"account":{"login_popup":"yes"}}})"},
        {R"({"statusCode":200,"data":{"account":{"login_popup":true},"reset":1}})"},
        {R"({"statusCode":500,"message":"down"})"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.body);
        // The HTTP status is 200 throughout, so it is the body that gets refused, including the
        // last one, whose own statusCode is 500.
        ASSERT_TRUE(server.fail(json::object{{"path", "initial/sync"}, {"status", 200}, {"body", json::parse(c.body)}}));
        QCoro::waitFor(sync->runIncrementalSync());
    }
    EXPECT_TRUE(applier.applied.empty());
    // The counters run over the whole loop and cannot go down, so a sum of 0 means that none of
    // these callbacks ran in any case.
    EXPECT_EQ(loginPrompts + resets + syncs, 0);
}

// The exception from the applier must end inside runIncrementalSync, since waitFor would throw it
// on into the test. What remains visible is that the sync was not reported.
TEST_F(SessionSyncTest, FailedApplyIsNotReportedAsSynced)
{
    saveUser("o1", UserType::user, 10, true, "tok-1", "ref-1");
    applier.fail = true;
    QCoro::waitFor(sync->runIncrementalSync());
    EXPECT_EQ(applier.applied.size(), 1u);
    EXPECT_EQ(syncs, 0);
}

TEST_F(SessionSyncTest, RenewalSendsTheStoredPairAndHandsOnTheNewOne)
{
    EXPECT_FALSE(QCoro::waitFor(sync->renewTokensFromSession())); // nobody signed in
    EXPECT_TRUE(server.requests().empty());

    // The agent is current, so the pair sent below must be tok-g and ref-g and not the owner's.
    const User owner = saveUser("o1", UserType::user, 0, false, "tok-1", "ref-1");
    saveUser("g1", UserType::agent, 0, true, "tok-g", "ref-g", &owner);
    channel.joined = false; // the join was refused: the channel is down
    EXPECT_TRUE(QCoro::waitFor(sync->renewTokensFromSession()));
    const auto seen = received(QStringLiteral("auth/refresh"));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].at("method"), "POST");
    EXPECT_EQ(seen[0].at("body"), json::parse(R"({"access_token":"tok-g","refresh_token":"ref-g"})"));
    // The client's own renewal, shared with refused calls: no bearer token, as there.
    EXPECT_EQ(header(seen[0], "authorization"), QStringLiteral("<none>"));
    ASSERT_EQ(renewed.size(), 1u);
    EXPECT_TRUE(renewed[0].first.startsWith(QStringLiteral("at-")));
    EXPECT_TRUE(renewed[0].second.startsWith(QStringLiteral("rt-")));
    // The token reported as spent is the old refresh token that was sent, not one of the new pair.
    EXPECT_EQ(spent, QStringList{QStringLiteral("ref-g")});
}

// A 200 answer is not enough: both tokens have to be present as non-empty strings. An access token
// "a" with an empty refresh token still fails and hands nothing on.
TEST_F(SessionSyncTest, RenewalWithoutAUsablePairFails)
{
    saveUser("o1", UserType::user, 0, true, "tok-1", "ref-1");
    struct Case {
        const char *body;
        int status;
    };
    const Case cases[] = {
        {R"({"statusCode":200,"data":{"access_token":"a"}})", 200},
        {R"({"statusCode":200,"data":{"access_token":"a","refresh_token":5}})", 200},
        {R"({"statusCode":200,"data":null})", 200},
        {R"({"statusCode":200,"data":{"access_token":"","refresh_token":""}})", 200},
        {R"({"statusCode":200,"data":{"access_token":"a","refresh_token":""}})", 200},
        {R"({"statusCode":400,"message":"expired"})", 400},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.body);
        messages.clear();
        ASSERT_TRUE(server.fail(json::object{{"path", "auth/refresh"}, {"status", c.status}, {"body", json::parse(c.body)}}));
        EXPECT_FALSE(QCoro::waitFor(sync->renewTokensFromSession()));
        EXPECT_TRUE(renewed.empty());
        EXPECT_TRUE(messages.isEmpty());
    }
    // A renewal asked for directly reports failure through its return value alone, unlike the
    // refused sync without a user, which counts one renewal failure.
    EXPECT_EQ(renewalFailures, 0);
}
