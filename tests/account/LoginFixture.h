#pragma once

#include "LocalServer.h"
#include "ScreenPictures.h"
#include "TestClock.h"
#include "common/KitTestEnvironment.h"

#include "account/LoginPage.h"
#include "account/LoginPanels.h"
#include "common/controls/Buttons.h"
#include "common/controls/CodeBoxRow.h"
#include "platform/TokenProtection.h"
#include "repositories/ServiceLocator.h"
#include "repositories/UserRepository.h"
#include "server/ApiClient.h"
#include "server/ApiSession.h"
#include "server/FakeRealtimeChannel.h"
#include "server/JsonFields.h"
#include "shell/SessionManager.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtNetwork/QNetworkReply>
#include <QtTest/QTest>
#include <QtWidgets/QVBoxLayout>

#include <boost/json/parse.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace dv::test {

// The login page over a session against the local server, seeded with an agency: the
// manager, an agent, and a person with an account of his own who is also the agency's
// vice-manager. Time moves with the test clock; network answers are waited for.
class LoginTest : public LocalServerTest {
protected:
    static constexpr const char *kManager = "09120000001";
    static constexpr const char *kAgent = "09120000002";
    static constexpr const char *kDual = "09120000004";

    void SetUp() override
    {
        LocalServerTest::SetUp();
        TokenProtection::install(std::make_shared<TokenSealer>(QByteArray(TokenSealer::kKeySize, 'k')));
        session = std::make_unique<SessionManager>(SessionManager::Handlers{}, server.baseUrl());
        QCoro::waitFor(session->start(DeviceRecord()));
        session->store().reset();
        session->attachRealtime(&realtime);
        session->apiSession().onMessage = [this](const QString &text) { messages << text; };
        ASSERT_TRUE(server.seed(boost::json::parse(R"({"loginCode": "123456", "accounts": [
            {"_id": "m1", "mobile": "09120000001", "name_family": "مهدی رحیمی", "business_name": "مشاور املاک آفتاب"},
            {"_id": "a1", "mobile": "09120000002", "name_family": "سارا کریمی", "parent_ref": "m1", "type": 0},
            {"_id": "p4", "mobile": "09120000004", "name_family": "نیما احمدی"},
            {"_id": "mm4", "person_ref": "p4", "mobile": "09120000004", "parent_ref": "m1", "type": 2,
             "access_token": "at-mm4", "refresh_token": "rt-mm4"}]})")));
    }
    void TearDown() override
    {
        page.reset();
        TestClock::settle();
        session.reset();
        TokenProtection::uninstall();
        useAppearance(false);
        LocalServerTest::TearDown();
    }

    UserRepository &users() { return *ServiceLocator::get<UserRepository>(session->store()); }
    // A user stored before the page opens, as an earlier sign-in left it.
    User stored(const char *serverId, UserType type, const User *parent = nullptr)
    {
        User user;
        user.serverId = QString::fromUtf8(serverId);
        user.userType = type;
        if (parent)
            user.parent.setTarget(*parent);
        users().save(user);
        return user;
    }
    // The manager as the account being used, signed in with tokens the server knows.
    User signedInManager()
    {
        User owner;
        owner.serverId = QStringLiteral("m1");
        owner.mobile = QString::fromUtf8(kManager);
        owner.userType = UserType::user;
        owner.loggedIn = true;
        owner.current = true;
        owner.accessToken = QStringLiteral("at-m1");
        owner.refreshToken = QStringLiteral("rt-m1");
        users().save(owner);
        EXPECT_TRUE(server.seed(boost::json::parse(R"({"tokens": {"at-m1": "m1"}, "refreshTokens": {"rt-m1": "m1"}})")));
        return owner;
    }
    // The access token the server issued last, and to whom.
    QString holderOfToken(const QString &token)
    {
        const auto state = server.send("GET", QStringLiteral("__control/state")).json();
        const auto *holder = state.at("tokens").as_object().if_contains(token.toStdString());
        return holder ? toQString(holder->as_string()) : QString();
    }

    void open(bool addAccount)
    {
        page = std::make_unique<LoginPage>(session.get(), addAccount);
        page->bloc().setToast([this](const QString &text, bool) { toasts << text; });
        page->resize(1000, 760);
        page->show();
    }
    const LoginState &state() { return page->bloc().state(); }
    LoginView &view() { return *page->view(); }

    // Runs the event loop for answers and moves the clock, until the condition holds.
    // Time moves only while no answer is awaited: a slow server must not let the
    // screen's timers (the resend countdown, the panels) run ahead of the exchange.
    bool until(const std::function<bool()> &condition)
    {
        QDeadlineTimer serverLimit(60 * 1000);
        int frames = 0;
        while (!condition()) {
            if (awaitingServer()) {
                // Waits for the answer itself (or the condition), never for a span of time.
                if (!QTest::qWaitFor([&] { return condition() || !awaitingServer(); }, int(serverLimit.remainingTime())))
                    return false;
                continue;
            }
            if (frames++ == 2000)
                return false;
            clock.advance(TestClock::kFrameMs);
        }
        return true;
    }
    bool awaitingServer()
    {
        const auto replies = session->client().network().findChildren<QNetworkReply *>();
        return std::any_of(replies.begin(), replies.end(), [](const QNetworkReply *r) { return !r->isFinished(); });
    }
    // The chooser's title, tile list and buttons, as laid out: what its figure is for.
    int chooserContentHeight()
    {
        QApplication::processEvents();
        QVBoxLayout *column = view().chooserPanel()->content();
        column->activate();
        int height = 0;
        for (int i = 0; i < column->count(); ++i) {
            const QWidget *widget = column->itemAt(i)->widget();
            if (widget && !widget->isHidden())
                height += widget->height();
        }
        return height;
    }
    // Lets every panel finish sliding.
    void settlePanels() { clock.advance(400); }

    void typeMobile(const QString &lastNine)
    {
        auto *row = view().mobileBoxes();
        for (int i = 0; i < lastNine.size(); ++i) {
            row->box(2 + i)->setFocus();
            QTest::keyClicks(row->box(2 + i), lastNine.mid(i, 1));
        }
    }
    void typeCode(const QString &code)
    {
        auto *row = view().codeBoxes();
        for (int i = 0; i < code.size(); ++i) {
            row->box(i)->setFocus();
            QTest::keyClicks(row->box(i), code.mid(i, 1));
        }
    }
    // Opens the page and goes through number and code to the chooser.
    void reachChooser(const char *mobile)
    {
        open(false);
        clock.advance(LoginBloc::kPanelWaitMs);
        page->bloc().add(LoginCodeRequested{QString::fromUtf8(mobile)});
        ASSERT_TRUE(until([&] { return state().codeStepVisible; }));
        settlePanels();
        page->bloc().add(LoginCodeSubmitted{QStringLiteral("123456")});
        ASSERT_TRUE(until([&] { return state().chooserVisible && !state().loading; }));
        settlePanels();
    }
    boost::json::array requestsTo(const char *path)
    {
        boost::json::array found;
        for (const auto &r : server.requests()) {
            if (r.at("path").as_string() == path)
                found.push_back(r);
        }
        return found;
    }
    void save(const QString &name) { dv::test::saveScreen(page.get(), name); }

    TestClock clock;
    FakeRealtimeChannel realtime{true};
    std::unique_ptr<SessionManager> session;
    std::unique_ptr<LoginPage> page;
    QStringList messages;
    QStringList toasts;
};

} // namespace dv::test
