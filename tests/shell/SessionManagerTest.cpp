/*
 * Runs a SessionManager against a local server and checks what reaches the store, the server's log
 * and the application's handlers. Accounts are written straight into the store with signIn, and
 * the tests then sync, call, reset or kick, and compare the recorded handler calls in order. A
 * derived fixture holds an answer back on the server while the account changes, to show that a
 * late answer doesn't touch the next account. Ordinary calls pass only with a joined realtime
 * channel, so most tests attach a fake one, whereas the incremental sync runs without it. The last
 * tests cover the version ping, which needs no account.
 */
#include "DamagedStore.h"
#include "ShellTestSupport.h"

#include "LocalServer.h"
#include "TestHelpers.h"
#include "platform/TokenProtection.h"
#include "repositories/AccountLocalSource.h"
#include "repositories/ServiceLocator.h"
#include "repositories/UserRepository.h"
#include "server/ApiClient.h"
#include "server/ApiSession.h"
#include "server/FakeRealtimeChannel.h"
#include "shell/SessionManager.h"
#include "common/state/PageEventRegistry.h"
#include "sync/RealtimeService.h"
#include "shell/SettingsRepository.h"
#include "shell/StartUp.h"

#include <gtest/gtest.h>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include <QtCore/QDateTime>
#include <QtCore/QPointer>
#include <QtNetwork/QNetworkReply>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <QCoro/QCoroTask>

namespace json = boost::json;

namespace dv {
namespace {

// A session against the local server with one signed-in account whose stored pair the
// test chooses, and a count of what the application heard.
class SessionTest : public test::LocalServerTest {
protected:
    void SetUp() override
    {
        LocalServerTest::SetUp();
        // Installed before the session is made and removed only after it is gone, so the session
        // has the same sealer for its whole life.
        TokenProtection::install(std::make_shared<TokenSealer>(QByteArray(TokenSealer::kKeySize, 'k')));
        makeSession();
        QCoro::waitFor(session->start(DeviceRecord()));
        ASSERT_TRUE(session->store().isOpen());
        // The start connects the realtime socket (nobody joins yet); the tests read the
        // server's log from here on.
        ASSERT_TRUE(QTest::qWaitFor([&] { return session->isRealtimeConnected(); }, test::kPatience));
        // Clears what the start itself sent, so that tests counting requests begin from zero.
        ASSERT_TRUE(server.clearRequests());
        // The server knows u1 by tok-1 and ref-1 only. A test that signs in with another access
        // token, such as "stale", therefore makes the client renew the pair first.
        ASSERT_TRUE(server.seed(json::parse(
            R"({"accounts":[{"_id":"u1","mobile":"09120000000","access_token":"tok-1","refresh_token":"ref-1"}]})")));
    }
    void TearDown() override
    {
        session.reset();
        TokenProtection::uninstall();
        LocalServerTest::TearDown();
    }

    // A session not started yet, whose handlers say what the application heard.
    void makeSession()
    {
        // Each handler adds one word to heard, so comparing the list checks which handlers ran,
        // how often and in what order.
        SessionManager::Handlers handlers;
        handlers.onLoginPopup = [this] { heard << QStringLiteral("popup"); };
        handlers.onKicked = [this] { heard << QStringLiteral("kicked"); };
        handlers.onRefreshUi = [this] { heard << QStringLiteral("refresh"); };
        handlers.onAfterReset = [this] { heard << QStringLiteral("reset"); };
        handlers.onSettingsChanged = [this](const std::shared_ptr<Settings> &settings) {
            heard << QStringLiteral("settings");
            changed = settings;
        };
        session = std::make_unique<SessionManager>(std::move(handlers), server.baseUrl());
    }

    // Nothing is sent to the server: the account is simply saved as if it had logged in earlier.
    // save() gives the user its local id, which is why the returned copy can be used with
    // stored().
    User signIn(const char *serverId, const char *access, const char *refresh, bool current = true)
    {
        User user;
        user.serverId = QString::fromUtf8(serverId);
        user.userType = UserType::user;
        user.current = current;
        user.loggedIn = true;
        user.accessToken = QString::fromUtf8(access);
        user.refreshToken = QString::fromUtf8(refresh);
        users().save(user);
        return user;
    }
    UserRepository &users() { return *ServiceLocator::get<UserRepository>(session->store()); }
    // Reads the record anew each time and is empty once the record is gone, so check it before
    // dereferencing where a reset may have happened.
    std::optional<User> stored(qint64 id) { return users().getById<User>(ObjectId(id)); }

    std::unique_ptr<SessionManager> session;
    QStringList heard;
    std::shared_ptr<Settings> changed;
};

TEST_F(SessionTest, ARefusedRenewalSignsTheAccountOutAndTellsTheApplication)
{
    const User a = signIn("u1", "stale", "ref-unknown");
    // Taken before the sync, to show that the sign-out ends the session this stamp belongs to.
    const SessionStamp stamp = session->stamp();
    QCoro::waitFor(session->runIncrementalSync());
    test::settle();
    EXPECT_EQ(heard, QStringList{QStringLiteral("kicked")});
    EXPECT_FALSE(stored(a.id)->loggedIn);
    EXPECT_FALSE(stored(a.id)->current);
    EXPECT_FALSE(session->store().currentUser());
    EXPECT_FALSE(stamp.isCurrent());
}

TEST_F(SessionTest, AKickWithNobodySignedInStillTellsTheApplication)
{
    QCoro::waitFor(session->kick());
    EXPECT_EQ(heard, QStringList{QStringLiteral("kicked")});
}

TEST_F(SessionTest, ARenewedPairIsStoredOnTheCurrentUser)
{
    // The access token is refused but ref-1 is valid, so the sync leads to a renewal and is then
    // repeated: at least three requests, with the repeated sync last.
    const User a = signIn("u1", "stale", "ref-1");
    QCoro::waitFor(session->runIncrementalSync());
    const auto user = stored(a.id);
    ASSERT_TRUE(user->accessToken && user->refreshToken);
    EXPECT_TRUE(user->accessToken->startsWith(QStringLiteral("at-")));
    EXPECT_TRUE(user->refreshToken->startsWith(QStringLiteral("rt-")));
    // The repeated sync went out with the new pair.
    const auto log = server.requests();
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log.back().at("path"), "initial/sync");
    EXPECT_EQ(log.back().at("headers").at("authorization"), json::value(("Bearer " + user->accessToken->toStdString()).c_str()));
}

TEST_F(SessionTest, EveryAnswersTimestampBecomesTheAccountsSyncTime)
{
    const User a = signIn("u1", "tok-1", "ref-1");
    // Passing true makes the channel count as joined, which lets the gated test/echo call through.
    // It is a local object, so it has to be detached before the test ends.
    test::FakeRealtimeChannel joined(true);
    session->attachRealtime(&joined);
    EXPECT_TRUE(session->isRealtimeConnected());
    // An ordinary call, not a sync, to show that the answer to any request moves the account's
    // sync time.
    const auto answer = QCoro::waitFor(session->client().request(
        ApiRequest(QStringLiteral("test/echo"), TokenPair(QStringLiteral("tok-1"), QStringLiteral("ref-1")))));
    ASSERT_TRUE(answer);
    const qint64 timestamp = answer->at("timestamp").to_number<qint64>();
    EXPECT_EQ(stored(a.id)->updatedDate, timestamp);
    session->attachRealtime(nullptr);
    EXPECT_FALSE(session->isRealtimeConnected());
}

// An answer stamped at a time no server can have answered at (before 1970, or more than a
// day ahead of this device's clock) is still the caller's answer, but its time does not
// become the sync time; a time within the day ahead does.
TEST_F(SessionTest, AnAnswersTimestampThatCannotBeRealLeavesTheSyncTime)
{
    const User a = signIn("u1", "tok-1", "ref-1");
    test::FakeRealtimeChannel joined(true);
    session->attachRealtime(&joined);
    // Plants an answer with the chosen timestamp for the coming call. Although it goes through
    // fail(), the status is 200, so the client sees a normal success.
    const auto echo = [&](qint64 timestamp) {
        const json::object body{{"statusCode", 200}, {"data", 7}, {"timestamp", timestamp}};
        EXPECT_TRUE(server.fail(json::object{{"path", "test/echo"}, {"status", 200}, {"body", body}}));
        return QCoro::waitFor(session->client().request(
            ApiRequest(QStringLiteral("test/echo"), TokenPair(QStringLiteral("tok-1"), QStringLiteral("ref-1")))));
    };
    // First stores an acceptable time, so that a rejected one can be recognised by 1000 still
    // being there.
    ASSERT_TRUE(echo(1000));
    ASSERT_EQ(stored(a.id)->updatedDate, 1000);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // A far future time, a negative one, and one just past the permitted lead. The 600 seconds on
    // either side of the limit leave room for the clock moving on after now was read.
    for (const qint64 timestamp : {qint64(99999999999999), qint64(-5), now + kLargestSyncTimeLead + 600}) {
        SCOPED_TRACE(timestamp);
        const auto answer = echo(timestamp);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->at("data"), 7);
        EXPECT_EQ(stored(a.id)->updatedDate, 1000);
    }
    // Lies 600 seconds inside the limit, so it replaces the 1000 even though it is ahead of the
    // device's clock.
    ASSERT_TRUE(echo(now + kLargestSyncTimeLead - 600));
    EXPECT_EQ(stored(a.id)->updatedDate, now + kLargestSyncTimeLead - 600);
    session->attachRealtime(nullptr);
}

TEST_F(SessionTest, WithoutTheRealtimeServiceGatedCallsAreRefused)
{
    // The real socket is connected since SetUp, but this account was only written to the store and
    // never joined, and being connected isn't enough for the gate. The caller gets no answer and
    // the user sees one offline message.
    signIn("u1", "tok-1", "ref-1");
    QStringList messages;
    session->apiSession().onMessage = [&](const QString &text) { messages << text; };
    EXPECT_FALSE(QCoro::waitFor(session->client().request(
        ApiRequest(QStringLiteral("test/echo"), TokenPair(QStringLiteral("tok-1"), QStringLiteral("ref-1"))))));
    EXPECT_EQ(messages, QStringList{ApiClient::kOfflineText.toString()});
}

TEST_F(SessionTest, ASyncAnswerWithResetEmptiesTheStoreAndRestarts)
{
    struct Case {
        const char *what;
        const char *sync;
        QStringList heard;
        bool storeEmptied;
    };
    const Case cases[] = {
        {"reset", R"({"reset":true})", {QStringLiteral("reset")}, true},
        {"popup and reset", R"({"reset":true,"account":{"login_popup":true}})",
         {QStringLiteral("popup"), QStringLiteral("reset")}, true},
        // The changes are applied: the screens refresh and the account counts as synced.
        {"changes only", R"({})", {QStringLiteral("refresh")}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        heard.clear();
        // Signs in again on every pass, because a reset in the pass before removed the account.
        const User a = signIn("u1", "tok-1", "ref-1");
        // Splices the case's text into the planted data, so the first case becomes
        // {"data":{"sync":{"reset":true}}}.
        ASSERT_TRUE(server.seed(json::parse(std::string(R"({"data":{"sync":)") + c.sync + "}}")));
        const SessionStamp stamp = session->stamp();
        QCoro::waitFor(session->runIncrementalSync());
        test::settle();
        EXPECT_EQ(heard, c.heard);
        EXPECT_EQ(!stored(a.id).has_value(), c.storeEmptied);
        // Emptying the store ends the session the stamp was taken in, while merely applying
        // changes leaves it current.
        EXPECT_EQ(stamp.isCurrent(), !c.storeEmptied);
        if (!c.storeEmptied) {
            EXPECT_EQ(stored(a.id)->syncData, true);
        }
    }
}

TEST_F(SessionTest, AStoreFoundDamagedAtStartStartsTheRunAsAfterAReset)
{
    // Closes the store opened in SetUp before a damaged one is put in its place.
    session.reset();
    test::leaveDamagedStore();
    // The second start finds the fresh store of the first one sound.
    for (const bool damaged : {true, false}) {
        SCOPED_TRACE(damaged ? "damaged store" : "sound store");
        heard.clear();
        makeSession();
        // Has to be listening before start(), because the reset is announced while starting.
        QSignalSpy resets(session.get(), &SessionManager::storeReset);
        QCoro::waitFor(session->start(DeviceRecord()));
        EXPECT_TRUE(session->store().isOpen());
        EXPECT_EQ(session->store().recovery().has_value(), damaged);
        EXPECT_FALSE(session->store().currentUser());
        EXPECT_EQ(heard, damaged ? QStringList{QStringLiteral("reset")} : QStringList{});
        EXPECT_EQ(resets.count(), damaged ? 1 : 0);
        // Releases the store so that the next pass opens what this one left behind.
        session.reset();
    }
}

// What happens to the session while an answer is held on the server.
enum class Change { none, switchAccount, logout, resetThenSignIn };

const char *changeName(Change change)
{
    switch (change) {
    case Change::none: return "no change";
    case Change::switchAccount: return "switch to another account";
    case Change::logout: return "logout, the next account becomes current";
    case Change::resetThenSignIn: return "reset, then another account signs in";
    }
    return "";
}

// The account "u1" signed in as A with the given refresh token; later the change of
// the case makes "u2" (tokens tok-b, ref-b) current as B. Answers on `held` wait until
// release() posts to "test/open".
class StaleAnswerTest : public SessionTest {
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        // Keeps the gate open through every change of account, so that a missing answer can't be
        // put down to the realtime state.
        session->attachRealtime(&joined);
    }
    void TearDown() override
    {
        session->attachRealtime(nullptr);
        SessionTest::TearDown();
    }

    // The cases of one test share a store, a server and the heard list, so each case starts by
    // emptying them. Answers for the held path then wait until one request to "test/open" has come
    // in.
    void begin(const char *held)
    {
        session->store().reset();
        heard.clear();
        ASSERT_TRUE(server.clearRequests());
        ASSERT_TRUE(server.hold(json::object{{"path", held}, {"until", json::object{{"path", "test/open"}, {"count", 1}}}}));
    }
    // Carries out the change and returns B as it is afterwards, for expectUntouched to compare
    // with later. Without a change there is no B and the result is empty.
    std::optional<User> change(Change what, const User &a)
    {
        switch (what) {
        case Change::none:
            return std::nullopt;
        case Change::switchAccount: {
            // A stays signed in and only stops being current, and it is saved that way before B
            // is, so that two accounts are never current together.
            User former = *stored(a.id);
            former.current = false;
            users().save(former);
            return signIn("u2", "tok-b", "ref-b");
        }
        case Change::logout: {
            // B is saved as signed in but not current, so it is the logout that makes it current.
            // It is read back from the store because the local copy doesn't show that.
            User b = signIn("u2", "tok-b", "ref-b", false);
            AccountLocalSource(session->store()).logoutCurrent();
            return stored(b.id);
        }
        case Change::resetThenSignIn:
            // The next account may get the local id the first one had.
            session->store().reset();
            return signIn("u2", "tok-b", "ref-b");
        }
        return std::nullopt;
    }
    // This request is itself what opens the hold, and it appears in the server's log, so the
    // request counts below include it.
    void release() { server.send("POST", QStringLiteral("v1/test/open")); }
    // The HTTP calls the server received; the realtime socket's messages (a kick's restart
    // sends "leave") are not among them.
    json::array httpRequests() const
    {
        json::array calls;
        for (const json::value &entry : server.requests()) {
            if (entry.as_object().at("method") != "SOCKET")
                calls.push_back(entry);
        }
        return calls;
    }

    // B as the change left it: still current and signed in, its pair and sync time untouched.
    void expectUntouched(const std::optional<User> &b)
    {
        // A failed assertion here leaves only this helper, not the calling test, which goes on
        // with its next checks.
        ASSERT_TRUE(b);
        const auto now = stored(b->id);
        ASSERT_TRUE(now);
        EXPECT_TRUE(now->current && now->loggedIn);
        EXPECT_EQ(now->accessToken, b->accessToken);
        EXPECT_EQ(now->refreshToken, b->refreshToken);
        // The held answer carries a time of its own, and finding it here would mean that A's
        // answer had been credited to B.
        EXPECT_EQ(now->updatedDate, b->updatedDate);
        ASSERT_TRUE(session->store().currentUser());
        EXPECT_EQ(session->store().currentUser()->id, b->id);
    }

    test::FakeRealtimeChannel joined{true};
};

TEST_F(StaleAnswerTest, ARenewalAnsweredAfterTheSessionChangedLeavesTheNextAccountAlone)
{
    const Change changes[] = {Change::none, Change::switchAccount, Change::logout, Change::resetThenSignIn};
    // Runs on across both loops, so the refresh tokens are ref-1 to ref-4 for the renewals given
    // and gone-5 to gone-8 for those refused.
    int n = 0;
    for (const bool refused : {false, true}) {
        for (const Change what : changes) {
            SCOPED_TRACE(std::string(changeName(what)) + (refused ? ", renewal refused" : ", renewal given"));
            begin("auth/refresh");
            // A refresh token of its own per case, as the client remembers spent and refused
            // ones; the server knows it only when it is to renew it.
            const std::string refresh = (refused ? "gone-" : "ref-") + std::to_string(++n);
            if (!refused) {
                ASSERT_TRUE(server.seed(json::object{{"refreshTokens", json::object{{refresh, "u1"}}}}));
            }
            const User a = signIn("u1", "stale", refresh.c_str());
            // Started but not awaited: the account changes while the call is under way, and the
            // renewal is answered only after release().
            auto call = session->client().request(
                ApiRequest(QStringLiteral("test/echo"), TokenPair(QStringLiteral("stale"), QString::fromStdString(refresh))));
            const std::optional<User> b = change(what, a);
            release();
            const auto answer = QCoro::waitFor(std::move(call));
            test::settle();
            // The call, the renewal on the wire, the release and, once renewed, the repeat.
            ASSERT_EQ(httpRequests().size(), refused ? 3u : 4u) << json::serialize(server.requests());
            // The caller gets its answer even when the account has changed meanwhile. Only the
            // side effects on the session are withheld.
            EXPECT_EQ(answer.has_value(), !refused);

            if (what == Change::none) {
                // The account that asked is still current: the usual path.
                EXPECT_EQ(heard, refused ? QStringList{QStringLiteral("kicked")} : QStringList{});
                const auto now = stored(a.id);
                EXPECT_EQ(now->loggedIn, !refused);
                if (!refused) {
                    EXPECT_TRUE(now->refreshToken->startsWith(QStringLiteral("rt-")));
                    EXPECT_EQ(now->updatedDate, answer->at("timestamp").to_number<qint64>());
                }
                continue;
            }
            // Neither a refused nor a granted renewal of A may reach the application now, since a
            // kick would throw B out.
            EXPECT_EQ(heard, QStringList{});
            expectUntouched(b);
            if (what == Change::switchAccount) {
                // A is still signed in: a new pair is kept for it (the server spent the old
                // refresh token), a refused one signs it out.
                const auto former = stored(a.id);
                EXPECT_FALSE(former->current);
                EXPECT_EQ(former->loggedIn, !refused);
                EXPECT_EQ(former->refreshToken->startsWith(QStringLiteral("rt-")), !refused);
                // The repeated call was answered with a timestamp, but A is no longer current, so
                // its sync time stays at the initial 0.
                EXPECT_EQ(former->updatedDate, 0);
            }
            // A signed-out account keeps its old refresh token, so a late renewal isn't written to
            // it. After a reset nothing is checked on A, because its local id may by then belong
            // to B.
            if (what == Change::logout) {
                EXPECT_EQ(stored(a.id)->refreshToken, QString::fromStdString(refresh));
            }
        }
    }
}

TEST_F(StaleAnswerTest, AnIncrementalSyncAnsweredAfterTheSessionChangedIsDropped)
{
    for (const Change what : {Change::none, Change::switchAccount, Change::logout, Change::resetThenSignIn}) {
        SCOPED_TRACE(changeName(what));
        begin("initial/sync");
        // The harshest answer possible is planted: applied late, it would show the popup and empty
        // the store that B now uses.
        ASSERT_TRUE(server.seed(json::parse(R"({"data":{"sync":{"reset":true,"account":{"login_popup":true}}}})")));
        const User a = signIn("u1", "tok-1", "ref-1");
        auto sync = session->runIncrementalSync();
        const std::optional<User> b = change(what, a);
        release();
        QCoro::waitFor(std::move(sync));
        test::settle();
        // The unchanged case proves that the planted answer does take effect, without which the
        // silence in the other cases would mean nothing.
        if (what == Change::none) {
            EXPECT_EQ(heard, (QStringList{QStringLiteral("popup"), QStringLiteral("reset")}));
            continue;
        }
        EXPECT_EQ(heard, QStringList{});
        expectUntouched(b);
    }
}

TEST_F(SessionTest, SavedSettingsReachTheApplicationAndEveryLaterRead)
{
    SettingsRepository repository(*session);
    const auto first = repository.settings();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->openStartingDoor);

    // Edits a copy, because the settings already handed out are shared and would otherwise change
    // before anything is saved.
    auto edited = std::make_shared<Settings>(*first);
    edited->openStartingDoor = false;
    edited->wallpaper = 3;
    repository.saveSettings(edited);
    EXPECT_EQ(heard, QStringList{QStringLiteral("settings")});
    // Compares pointers: the handler receives the very object that was saved, not a copy of it.
    EXPECT_EQ(changed, edited);
    EXPECT_FALSE(repository.settings()->openStartingDoor);

    // Read again from the store, as after the splash: the saved record.
    repository.reloadSettings();
    EXPECT_FALSE(repository.settings()->openStartingDoor);
    EXPECT_EQ(repository.settings()->wallpaper, 3);
}

TEST_F(SessionTest, TheRealtimeChannelJoinsTheSignedInAccountAndItsKickSignsOut)
{
    const User a = signIn("u1", "tok-1", "ref-1");
    // Signing in through the store doesn't tell the socket anything, so it has to reconnect before
    // it can join for the new account.
    session->reconnectRealtime();
    ASSERT_TRUE(QTest::qWaitFor([&] { return session->realtime().isJoined(); }, test::kPatience));
    // Joined, the gate lets the account's calls through.
    EXPECT_TRUE(QCoro::waitFor(session->client().request(
        ApiRequest(QStringLiteral("test/echo"), TokenPair(QStringLiteral("tok-1"), QStringLiteral("ref-1"))))));

    // A login notice naming the signed-in user acts as a kick. Its timestamp 9 is what the sync
    // time is compared with below, which shows that the event's time was written before the
    // account was signed out.
    ASSERT_TRUE(server.emit(json::parse(R"({"event":"account_notify","timestamp":9,
        "content":{"type":"login","data":{"platform":64,"user_id":"u1","agent_id":null}}})")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return heard.contains(QStringLiteral("kicked")); }, test::kPatience));
    EXPECT_FALSE(stored(a.id)->loggedIn);
    EXPECT_EQ(stored(a.id)->updatedDate, 9) << "the event's time stored before the sign-out";
    // With nobody signed in the restart's leave closes the socket: the badge goes offline.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !session->isRealtimeConnected(); }, test::kPatience));
    // The page event has to follow the connection state, as listeners read this value rather than
    // ask the session.
    EXPECT_EQ(session->pageEvents().notifier(QStringLiteral("online_changed"))->value(), QVariant(false));
}

TEST_F(SessionTest, TheVersionPingIsOnePostWithoutTokens)
{
    QNetworkReply *reply = postVersionPing(server.baseUrl());
    ASSERT_NE(reply, nullptr);
    // Attaching the spy after the request was sent is early enough, because the reply finishes
    // from the event loop, which first runs in wait().
    QSignalSpy finished(reply, &QNetworkReply::finished);
    ASSERT_TRUE(finished.wait(30000));
    const auto log = server.requests();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].at("method"), "POST");
    EXPECT_EQ(log[0].at("path"), "version/check");
    EXPECT_EQ(log[0].at("version"), 1);
    EXPECT_FALSE(log[0].at("headers").as_object().contains("authorization"));
}

TEST_F(SessionTest, AVersionPingThatStallsOrNeverEndsItsAnswerEndsAtTheClientsBounds)
{
    struct Case {
        const char *stream;
        ApiClient::Limits limits;
    };
    // Each case sets one limit and leaves the others at their defaults: a cap of 1 << 20 =
    // 1,048,576 bytes for an answer that never ends, and 200 ms for one that stops arriving.
    const Case cases[] = {
        {"endless", {.maxAnswerBytes = 1 << 20}},
        {"stall", {.transferTimeoutMs = 200}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stream);
        json::object plan{{"path", "version/check"}, {"stream", c.stream}};
        ASSERT_TRUE(server.fail(plan));
        // A guarded pointer, because the reply deletes itself after it has ended. The error below
        // is read before the event loop runs again, and the wait after it sees the pointer turn
        // null.
        const QPointer<QNetworkReply> reply = postVersionPing(server.baseUrl(), c.limits);
        ASSERT_TRUE(reply);
        QSignalSpy finished(reply.get(), &QNetworkReply::finished);
        ASSERT_TRUE(finished.wait(test::kPatience));
        EXPECT_NE(reply->error(), QNetworkReply::NoError);
        // Gone once ended, with what it had taken of the answer.
        ASSERT_TRUE(QTest::qWaitFor([&] { return reply.isNull(); }, test::kPatience));
    }
    // Asks the server how much of the endless answer it managed to send. The bound of 32 << 20 =
    // 33,554,432 bytes is 32 times the cap, which leaves room for data buffered on the way.
    const auto faults = server.send("GET", QStringLiteral("__control/state")).json().at("data");
    EXPECT_LT(faults.at("endlessSent").to_number<std::int64_t>(), 32 << 20)
        << "the endless answer was held back while it was read, not taken in until the cap was seen";
}

} // namespace
} // namespace dv
