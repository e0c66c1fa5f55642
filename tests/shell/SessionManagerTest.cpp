#include "ShellTestSupport.h"

#include "LocalServer.h"
#include "TestHelpers.h"
#include "platform/TokenProtection.h"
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
        TokenProtection::install(std::make_shared<TokenSealer>(QByteArray(TokenSealer::kKeySize, 'k')));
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
        QCoro::waitFor(session->start(DeviceRecord()));
        ASSERT_TRUE(session->store().isOpen());
        // The start connects the realtime socket (nobody joins yet); the tests read the
        // server's log from here on.
        ASSERT_TRUE(QTest::qWaitFor([&] { return session->isRealtimeConnected(); }, test::kPatience));
        ASSERT_TRUE(server.clearRequests());
        ASSERT_TRUE(server.seed(json::parse(
            R"({"accounts":[{"_id":"u1","mobile":"09120000000","access_token":"tok-1","refresh_token":"ref-1"}]})")));
    }
    void TearDown() override
    {
        session.reset();
        TokenProtection::uninstall();
        LocalServerTest::TearDown();
    }

    User signIn(const char *serverId, const char *access, const char *refresh)
    {
        User user;
        user.serverId = QString::fromUtf8(serverId);
        user.userType = UserType::user;
        user.current = true;
        user.loggedIn = true;
        user.accessToken = QString::fromUtf8(access);
        user.refreshToken = QString::fromUtf8(refresh);
        users().save(user);
        return user;
    }
    UserRepository &users() { return *ServiceLocator::get<UserRepository>(session->store()); }
    std::optional<User> stored(qint64 id) { return users().getById<User>(ObjectId(id)); }

    std::unique_ptr<SessionManager> session;
    QStringList heard;
    std::shared_ptr<Settings> changed;
};

TEST_F(SessionTest, ARefusedRenewalSignsTheAccountOutAndTellsTheApplication)
{
    const User a = signIn("u1", "stale", "ref-unknown");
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
    test::FakeRealtimeChannel joined(true);
    session->attachRealtime(&joined);
    EXPECT_TRUE(session->isRealtimeConnected());
    const auto answer = QCoro::waitFor(session->client().request(
        ApiRequest(QStringLiteral("test/echo"), TokenPair(QStringLiteral("tok-1"), QStringLiteral("ref-1")))));
    ASSERT_TRUE(answer);
    const qint64 timestamp = answer->at("timestamp").to_number<qint64>();
    EXPECT_EQ(stored(a.id)->updatedDate, timestamp);
    session->attachRealtime(nullptr);
    EXPECT_FALSE(session->isRealtimeConnected());
}

TEST_F(SessionTest, WithoutTheRealtimeServiceGatedCallsAreRefused)
{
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
        // The stand-in applier cannot apply changes: no refresh, nothing counts as synced.
        {"changes only", R"({})", {}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        heard.clear();
        const User a = signIn("u1", "tok-1", "ref-1");
        ASSERT_TRUE(server.seed(json::parse(std::string(R"({"data":{"sync":)") + c.sync + "}}")));
        const SessionStamp stamp = session->stamp();
        QCoro::waitFor(session->runIncrementalSync());
        test::settle();
        EXPECT_EQ(heard, c.heard);
        EXPECT_EQ(!stored(a.id).has_value(), c.storeEmptied);
        EXPECT_EQ(stamp.isCurrent(), !c.storeEmptied);
        if (!c.storeEmptied) {
            EXPECT_FALSE(stored(a.id)->syncData.value_or(false));
        }
    }
}

TEST_F(SessionTest, SavedSettingsReachTheApplicationAndEveryLaterRead)
{
    SettingsRepository repository(*session);
    const auto first = repository.settings();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->openStartingDoor);

    auto edited = std::make_shared<Settings>(*first);
    edited->openStartingDoor = false;
    edited->wallpaper = 3;
    repository.saveSettings(edited);
    EXPECT_EQ(heard, QStringList{QStringLiteral("settings")});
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
    session->reconnectRealtime();
    ASSERT_TRUE(QTest::qWaitFor([&] { return session->realtime().isJoined(); }, test::kPatience));
    // Joined, the gate lets the account's calls through.
    EXPECT_TRUE(QCoro::waitFor(session->client().request(
        ApiRequest(QStringLiteral("test/echo"), TokenPair(QStringLiteral("tok-1"), QStringLiteral("ref-1"))))));

    ASSERT_TRUE(server.emit(json::parse(R"({"event":"account_notify","timestamp":9,
        "content":{"type":"login","data":{"platform":64,"user_id":"u1","agent_id":null}}})")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return heard.contains(QStringLiteral("kicked")); }, test::kPatience));
    EXPECT_FALSE(stored(a.id)->loggedIn);
    EXPECT_EQ(stored(a.id)->updatedDate, 9) << "the event's time stored before the sign-out";
    // With nobody signed in the restart's leave closes the socket: the badge goes offline.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !session->isRealtimeConnected(); }, test::kPatience));
    EXPECT_EQ(session->pageEvents().notifier(QStringLiteral("online_changed"))->value(), QVariant(false));
}

TEST_F(SessionTest, TheVersionPingIsOnePostWithoutTokens)
{
    QNetworkReply *reply = postVersionPing(server.baseUrl());
    ASSERT_NE(reply, nullptr);
    QSignalSpy finished(reply, &QNetworkReply::finished);
    ASSERT_TRUE(finished.wait(30000));
    const auto log = server.requests();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].at("method"), "POST");
    EXPECT_EQ(log[0].at("path"), "version/check");
    EXPECT_EQ(log[0].at("version"), 1);
    EXPECT_FALSE(log[0].at("headers").as_object().contains("authorization"));
}

} // namespace
} // namespace dv
