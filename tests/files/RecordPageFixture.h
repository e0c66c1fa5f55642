#pragma once

#include "FilePartsFixture.h"
#include "LocalServer.h"
#include "TestHelpers.h"

#include "common/controls/Buttons.h"
#include "common/controls/TextFields.h"
#include "common/dialogs/AppDialog.h"
#include "common/routing/RouteArguments.h"
#include "common/state/PageEventRegistry.h"
#include "common/text/AppText.h"
#include "platform/TokenProtection.h"
#include "platform/TokenSealer.h"
#include "server/ApiSession.h"
#include "sync/RealtimeService.h"

#include <QtCore/QUrl>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

namespace dv::test {

// The pages of the account's titled records (the districts, the hashtags) against the
// local server: the agency's owner signed in on this device (tok-1) and its agent on
// another (tok-2), and this device's realtime channel to hear the other's changes.
class RecordPageTest : public FilePartsTest {
protected:
    class JoinedChannel : public RealtimeChannel {
    public:
        bool isJoined() const override { return true; }
    };

    static constexpr const char *kAccounts = R"([
        {"_id":"u-aftab","mobile":"0912","access_token":"tok-1","refresh_token":"ref-1"},
        {"_id":"a-reza","mobile":"0913","parent_ref":"u-aftab","access_token":"tok-2","refresh_token":"ref-2"}])";

    // The two accounts and the records (the server's "data") go to the server; the owner
    // signs in here.
    void setUpServer(const char *records)
    {
        FilePartsTest::SetUp();
        TokenProtection::install(std::make_shared<TokenSealer>(QByteArray(TokenSealer::kKeySize, 'k')));
        QString error;
        ASSERT_TRUE(server.start(false, &error)) << error.toStdString();
        ASSERT_TRUE(server.seed(boost::json::object{{"accounts", boost::json::parse(kAccounts)},
                                                    {"data", boost::json::parse(records)}}));
        owner.accessToken = text("tok-1");
        owner.refreshToken = text("ref-1");
        signIn(owner);
        session = std::make_unique<ApiSession>(nullptr, nullptr, nullptr, nullptr, nullptr, &channel, nullptr,
                                               server.baseUrl());
        session->onMessage = [this](const QString &message) { messages.append(message); };
    }
    void TearDown() override
    {
        if (RealtimeSocketService *socket = realtime.socketService())
            socket->closeSocket();
        session.reset();
        server.stop();
        TokenProtection::uninstall();
        FilePartsTest::TearDown();
    }

    // This device joins the realtime channel, so that the other device's changes reach it.
    void joinRealtime()
    {
        device.deviceId = text("dev-1");
        realtime.start(QUrl(server.baseUrl()), hub(), device,
                       RealtimeSocketService::Callbacks{[] {}, [] {}, [] {},
                                                        []() -> QCoro::Task<bool> { co_return false; }});
        ASSERT_TRUE(QTest::qWaitFor([&] { return realtime.isJoined(); }, kPatience)) << server.output().toStdString();
    }
    // The agent's device changes a record on the server; true once the page heard it.
    bool otherDevice(const QByteArray &method, const QString &path, const char *body, const std::function<bool()> &heard)
    {
        const boost::json::value data = boost::json::parse(body);
        const auto answer = server.send(method, QStringLiteral("v1/") + path, &data, {{"Authorization", "Bearer tok-2"}});
        if (answer.status != 200)
            return false;
        return QTest::qWaitFor(heard, kPatience);
    }
    QStringList sent(const std::string &method) { return server.sent(method); }
    bool idle(const std::function<bool()> &done) { return QTest::qWaitFor(done, kPatience); }
    // The title dialog on top, with the text typed and "ثبت" pressed.
    void submitTitle(const QString &title)
    {
        auto *dialog = qobject_cast<AppDialog *>(topRoute());
        ASSERT_TRUE(dialog);
        settle(dialog);
        auto *field = dialog->findChild<AppTextField *>();
        ASSERT_TRUE(field);
        field->setText(title);
        AppButton *submit = nullptr;
        for (AppButton *button : dialog->findChildren<AppButton *>())
            if (button->labelText()->text() == u"ثبت")
                submit = button;
        ASSERT_TRUE(submit);
        submit->click();
        clock.advance(400);
    }
    // Runs the turns in which the rows count their files.
    void countRows() { clock.advance(100); }

    LocalServer server;
    JoinedChannel channel;
    std::unique_ptr<ApiSession> session;
    PageEventRegistry bus;
    RealtimeService realtime{bus};
    DeviceRecord device;
    QStringList messages;
    QStringList toasts;
    std::vector<RouteArguments> opened;
};

} // namespace dv::test
