/*
 * Gives the SMS tests a signed-in manager, a local server that knows the same tokens, and a
 * session between the two. Setting up goes from token protection through accounts, server and
 * session to the window, and taking down starts with the window. Tests read the outcome in three
 * places: smsRequests() for what reached the server, messages for what the session reported, and
 * toastTexts() for what the window shows.
 */
#pragma once

#include "RootWindow.h"
#include "KeyTyping.h"
#include "FakeNavigator.h"
#include "KitTestEnvironment.h"
#include "LocalServer.h"
#include "QtPrinters.h"
#include "RepositoryFixture.h"
#include "ScreenPictures.h"
#include "TestClock.h"

#include "common/desktop/AppGlobals.h"
#include "common/dialogs/ModalRoute.h"
#include "common/messages/AppToast.h"
#include "platform/TokenProtection.h"
#include "platform/TokenSealer.h"
#include "server/ApiSession.h"
#include "server/FakeRealtimeChannel.h"
#include "services/contacts/PhoneBookLocalSource.h"

#include <QtGui/QKeyEvent>
#include <QtTest/QTest>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

namespace dv::test {

// The manager "u-aftab" (tok-1) on the local server, with two providers, one of them
// set up, two default templates (one without a type), a personal one and one of type 11.
inline constexpr const char *kSmsSeed = R"({
 "accounts":[
  {"_id":"u-aftab","mobile":"09120000001","name_family":"املاک آفتاب","access_token":"tok-1","refresh_token":"ref-1"},
  {"_id":"a-reza","mobile":"09120000002","parent_ref":"u-aftab","type":0,"access_token":"tok-r","refresh_token":"ref-r"}],
 "data":{
  "sms_provider":[{"id":1,"type":"tokenBased","name":"پیامک یار"},{"id":2,"type":"account","name":"پیام آوا"}],
  "sms_panel":[{"_id":"panel-1","user_ref":"u-aftab",
   "config":[{"provider":1,"token":"key-1","sender":"3000","updatedAt":100}],
   "template":[
    {"id":"t-1","subject":"معرفی","content":"[gender] [ownerName] عزیز، فایل [fileCode]","type":1},
    {"id":"t-2","subject":"بی نوع","content":"سلام [agentName]"},
    {"id":"t-3","subject":"تبریک","content":"عید [ownerName] مبارک","type":10},
    {"id":"t-4","subject":"پنهان","content":"x","type":11}]}]}
})";

class SmsTest : public RepositoryTest {
protected:
    void SetUp() override
    {
        RepositoryTest::SetUp();
        // Comes before the accounts are saved, since they carry tokens. One byte repeated to the
        // full length gives every run the same key.
        TokenProtection::install(std::make_shared<TokenSealer>(QByteArray(TokenSealer::kKeySize, 'k')));
        makeAgency();
        // These tokens match the seed's accounts, which is how the server can tell whose request
        // it gets; change both together.
        owner.accessToken = QStringLiteral("tok-1");
        owner.refreshToken = QStringLiteral("ref-1");
        agent.accessToken = QStringLiteral("tok-r");
        agent.refreshToken = QStringLiteral("ref-r");
        // The agent is only saved; the sign-in after it makes the owner the current user.
        repo<UserRepository>()->save(agent);
        signIn(owner);
        QString error;
        ASSERT_TRUE(server.start(false, &error)) << error.toStdString();
        ASSERT_TRUE(server.seed(boost::json::parse(kSmsSeed)));
        // Built after the server has started, because the base address is read from the running
        // server.
        session = std::make_unique<ApiSession>(nullptr, nullptr, nullptr, nullptr, nullptr, &channel, nullptr,
                                               server.baseUrl());
        session->onMessage = [this](const QString &message) { messages.append(message); };
        ASSERT_TRUE(test::showAsRootWindow(window, 1000, 760));
    }
    void TearDown() override
    {
        // The window goes first, while the session and server its pages may use still exist. The
        // server stops only after the session that talks to it has gone.
        test::releaseRootWindow(window, true);
        // Puts the light appearance back, so a test that chose dark does not pass it on to the
        // next.
        useAppearance(false);
        session.reset();
        server.stop();
        TokenProtection::uninstall();
        RepositoryTest::TearDown();
    }

    // The requests on paths of the family, as "METHOD path body" (body "-" when none).
    QStringList smsRequests() const
    {
        QStringList out;
        for (const boost::json::value &entry : server.requests()) {
            const boost::json::object &request = entry.as_object();
            const std::string_view path = request.at("path").as_string();
            // The prefix takes in the configuration, template and sending paths as well as the
            // bare provider list; requests of other families are left out.
            if (!path.starts_with("sms-provider"))
                continue;
            // A null body is written as "-", an empty object as "{}", so "GET sms-provider -" and
            // "DELETE sms-provider/config/template/t-3 {}" tell the two apart.
            const boost::json::value &body = request.at("body");
            out.append(QString::fromStdString(std::string(request.at("method").as_string()) + " " + std::string(path)
                                              + " " + (body.is_null() ? std::string("-") : boost::json::serialize(body))));
        }
        return out;
    }
    // Counts real time and handles events meanwhile, but does not move the test clock.
    bool waitFor(const std::function<bool()> &condition, int ms = 10000) { return QTest::qWaitFor(condition, ms); }
    bool waitForSmsRequests(qsizetype count)
    {
        // Accepts more requests than asked for, so a test that needs an exact number has to
        // compare the list itself.
        return waitFor([&] { return smsRequests().size() >= count; });
    }
    QStringList toastTexts() const
    {
        QStringList texts;
        for (const auto *entry : window.findChildren<ToastEntry *>())
            texts.append(entry->toast().text);
        return texts;
    }
    // A contact of the account in the store, as the server's record would give it.
    void addContact(const char *id, const char *name, const char *mobile, const char *types)
    {
        // The texts are pasted into the JSON as they are, so they must hold no quotes or
        // backslashes. types gets no quotes and must be JSON itself: "[1]" ends the record with
        // "type":[1]}.
        PhoneBookLocalSource(hub()).upsertFromJson(parseObject(std::string(R"({"_id":")") + id + R"(","name_family":")"
                                                               + name + R"(","mobile_1":")" + mobile + R"(","type":)"
                                                               + types + "}"));
    }
    // The top modal route, once its entrance has run.
    ModalRoute *topRoute()
    {
        clock.advance(400);
        return ModalRoute::topmost(&window);
    }

    TestClock clock;
    LocalServer server;
    // Declared before the session, which is given its address, so it is destroyed after it.
    FakeRealtimeChannel channel;
    std::unique_ptr<ApiSession> session;
    QStringList messages;
    FakeNavigator window;
};


} // namespace dv::test
