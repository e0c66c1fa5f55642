/*
 * Sets up what the profile tests run on: a session against the local server, an emptied store with
 * two cities, and two accounts known to the server. A test first writes a signed-in user to the
 * store, then makes either the bloc alone or a whole page; state() reads whichever exists. Toasts
 * and the session's messages are collected in lists, and stored() reads the user back from the
 * store, so a test can tell what the form holds from what was saved.
 */
#pragma once

#include "LocalServer.h"
#include "ScreenPictures.h"
#include "TestClock.h"
#include "TestFolders.h"
#include "common/KitTestEnvironment.h"

#include "account/profile/ProfileBloc.h"
#include "account/profile/ProfilePage.h"
#include "common/routing/DependencyScope.h"
#include "platform/TokenProtection.h"
#include "repositories/CityRepository.h"
#include "repositories/ServiceLocator.h"
#include "repositories/UserRepository.h"
#include "server/ApiSession.h"
#include "server/FakeRealtimeChannel.h"
#include "shell/SessionManager.h"
#include "store/entities/City.h"
#include "store/entities/Location.h"
#include "store/entities/PersonalInfo.h"

#include <QtCore/QDir>
#include <QtTest/QTest>

#include <boost/json/parse.hpp>

#include <gtest/gtest.h>

#include <memory>

namespace dv::test {

inline QStringList texts(const std::vector<const char *> &list)
{
    QStringList out;
    for (const char *text : list)
        out << QString::fromUtf8(text);
    return out;
}

// A session against the local server with the agency's manager, who has a city, a
// picture and a confirmed e-mail, and an agent without any of these. Either is signed
// in on the device, as a sign-in left it. Time moves with the test clock only when a
// test moves it; network answers are waited for.
class ProfileTest : public LocalServerTest {
protected:
    // The national code that SetUp seeds at the server for the manager's mobile number; the two
    // must stay equal for a code check to match.
    static constexpr const char *kManagerCode = "0012345678";

    void SetUp() override
    {
        LocalServerTest::SetUp();
        // In place before the session starts, and taken away in TearDown only once the session is
        // gone.
        TokenProtection::install(std::make_shared<TokenSealer>(QByteArray(TokenSealer::kKeySize, 'k')));
        session = std::make_unique<SessionManager>(SessionManager::Handlers{}, server.baseUrl());
        QCoro::waitFor(session->start(DeviceRecord()));
        session->store().reset();
        session->attachRealtime(&realtime);
        session->apiSession().onMessage = [this](const QString &text) { messages << text; };
        // The server's record has WhatsApp 0912 where signInManager() stores 09121112233, so a
        // test can see whether a value came from the server or stayed as stored. If seeding fails,
        // the assertion ends SetUp and the test body does not run.
        ASSERT_TRUE(server.seed(boost::json::parse(R"({"nationalCodes": {"09120000001": "0012345678"}, "accounts": [
            {"_id": "m1", "mobile": "09120000001", "name_family": "مهدی رحیمی", "business_name": "مشاور املاک آفتاب",
             "city_ref": "c-thr", "email_verified": 2, "info": {"email": "aftab@example.com", "whatsapp": "0912"},
             "access_token": "at-m1", "refresh_token": "rt-m1"},
            {"_id": "a1", "mobile": "09120000002", "name_family": "سارا کریمی", "parent_ref": "m1", "type": 0,
             "access_token": "at-a1", "refresh_token": "rt-a1"}]})")));
        seedCities();
    }
    void TearDown() override
    {
        // The page is owned by this pointer and is also a child of host, so it goes first; host
        // would otherwise delete it and the pointer would delete it again. The bloc and the page
        // work on the session, which therefore goes after them.
        page.reset();
        host.reset();
        bloc.reset();
        TestClock::settle();
        session.reset();
        TokenProtection::uninstall();
        useAppearance(false);
        LocalServerTest::TearDown();
    }

    // The local store emptied, with the two cities of the province list.
    void resetStore()
    {
        session->store().reset();
        seedCities();
    }
    void seedCities()
    {
        // Refilled together with the store, so that cities[0] is the first city of the present
        // store and not an entity from before a reset.
        cities.clear();
        for (const auto &[id, title] : {std::pair{"c-thr", "تهران"}, std::pair{"c-shz", "شیراز"}}) {
            City city;
            city.serverId = QString::fromUtf8(id);
            city.title = QString::fromUtf8(title);
            ServiceLocator::get<CityRepository>(session->store())->save(city);
            cities.push_back(city);
        }
    }
    UserRepository &users() { return *ServiceLocator::get<UserRepository>(session->store()); }

    // The manager signed in: a city, a picture and a confirmed e-mail address.
    User signInManager(bool withCity = true)
    {
        User user;
        user.serverId = QStringLiteral("m1");
        user.userType = UserType::user;
        user.mobile = QStringLiteral("09120000001");
        user.fullName = QStringLiteral("مهدی رحیمی");
        user.businessName = QStringLiteral("مشاور املاک آفتاب");
        user.unionCode = QStringLiteral("12-3456");
        user.image = server.baseUrl() + u"media/demo/manager.webp";
        user.email_verified = 2;
        PersonalInfo info;
        info.email = QStringLiteral("aftab@example.com");
        info.whatsapp = QStringLiteral("09121112233");
        info.phone1 = QStringLiteral("02188776655");
        user.info.setTarget(info);
        if (withCity)
            user.city.setTarget(cities[0]);
        user.accessToken = QStringLiteral("at-m1");
        user.refreshToken = QStringLiteral("rt-m1");
        user.loggedIn = true;
        user.current = true;
        users().save(user);
        return user;
    }
    // The agent signed in, under a stored manager who is not signed in.
    User signInAgent()
    {
        // Saved first, because the agent's parent link points at the stored record. It is not
        // marked as signed in or current, so findCurrentUser() finds the agent.
        User holder;
        holder.serverId = QStringLiteral("m1");
        holder.userType = UserType::user;
        users().save(holder);
        User user;
        user.serverId = QStringLiteral("a1");
        user.userType = UserType::agent;
        user.parent.setTarget(holder);
        user.mobile = QStringLiteral("09120000002");
        user.fullName = QStringLiteral("سارا کریمی");
        user.accessToken = QStringLiteral("at-a1");
        user.refreshToken = QStringLiteral("rt-a1");
        user.loggedIn = true;
        user.current = true;
        users().save(user);
        return user;
    }
    // Reads afresh from the store on each call. The result is dereferenced, so a user must be
    // signed in.
    User stored() { return *users().findCurrentUser(); }

    void makeBloc()
    {
        bloc = std::make_unique<ProfileBloc>(*session);
        bloc->setToast([this](const QString &text, bool) { toasts << text; });
        bloc->add(ProfileStarted{});
    }
    void openPage(int width = 1000, int height = 1400)
    {
        host = std::make_unique<QWidget>();
        // The session is provided on the host before the page is built as its child, so it can be
        // found there from the start.
        DependencyScope::provide(host.get(), session.get());
        page.reset(new ProfilePage(*session, host.get()));
        page->bloc().setToast([this](const QString &text, bool) { toasts << text; });
        host->resize(width, height);
        page->resize(width, height);
        host->show();
    }
    // The separate bloc wins when there is one; otherwise openPage() must have been called.
    const ProfileState &state() { return bloc ? bloc->state() : page->bloc().state(); }

    // Waits for network answers, moving no time.
    static bool until(const std::function<bool()> &condition) { return QTest::qWaitFor(condition, 20000); }

    // Copies of the logged requests whose method and path match exactly, in the log's order; they
    // stay valid after clearRequests().
    boost::json::array requestsTo(const char *method, const char *path)
    {
        boost::json::array found;
        for (const auto &r : server.requests()) {
            if (r.at("path").as_string() == path && r.at("method").as_string() == method)
                found.push_back(r);
        }
        return found;
    }
    void save(QWidget *widget, const QString &name) { dv::test::saveScreen(widget, name); }

    // Members are destroyed in reverse order, so the clock and the realtime channel outlive the
    // session, which was given a pointer to the channel.
    TestClock clock;
    FakeRealtimeChannel realtime{true};
    std::unique_ptr<SessionManager> session;
    std::unique_ptr<ProfileBloc> bloc;
    std::unique_ptr<QWidget> host;
    std::unique_ptr<ProfilePage> page;
    std::vector<City> cities;
    QStringList messages;
    QStringList toasts;
};

} // namespace dv::test
