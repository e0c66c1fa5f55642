/*
 * Brings up one signed-in session against the local server and a host widget for the dialogs under
 * test. Set-up seeds the server first, then writes the matching cities, user and files into the
 * session's own store, so both sides hold the same ids. The helpers then read what a test caused:
 * the open routes under the host, the records in the store and the requests the server noted. Two
 * kinds of time run side by side: until() waits for real network answers, while dialogs and delays
 * move when a test advances the clock.
 */
#pragma once

#include "LocalServer.h"
#include "ScreenPictures.h"
#include "TestClock.h"
#include "common/KitTestEnvironment.h"

#include "common/dialogs/ModalRoute.h"
#include "common/routing/DependencyScope.h"
#include "platform/TokenProtection.h"
#include "platform/TokenSealer.h"
#include "repositories/AccessRights.h"
#include "repositories/CityRepository.h"
#include "repositories/FileRepository.h"
#include "repositories/ServiceLocator.h"
#include "repositories/UserRepository.h"
#include "server/ApiSession.h"
#include "server/FakeRealtimeChannel.h"
#include "services/files/FileViewModel.h"
#include "shell/SessionManager.h"
#include "store/entities/City.h"
#include "store/entities/File.h"
#include "store/entities/User.h"

#include <QtCore/QDir>
#include <QtTest/QTest>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace dv::test {

// The agency's manager signed in against the local server, with a channel, Tehran's public
// districts and two files: f-1 without an advertisement, "f/2" (an id that needs encoding)
// whose advertisement names a district. Network answers are waited for; timers move only
// with the test clock.
class PublishTest : public LocalServerTest {
protected:
    // The order matters: token protection comes before the session, cities before the user that
    // points at one, the user before the files, and the host last, once there is a session to
    // provide to it.
    void SetUp() override
    {
        LocalServerTest::SetUp();
        TokenProtection::install(std::make_shared<TokenSealer>(QByteArray(TokenSealer::kKeySize, 'k')));
        session = std::make_unique<SessionManager>(SessionManager::Handlers{}, server.baseUrl());
        // Blocks until the start coroutine has finished, so the lines below work on a started
        // session.
        QCoro::waitFor(session->start(DeviceRecord()));
        session->store().reset();
        session->attachRealtime(&realtime);
        // Messages from the API session collect here, which lets a test check that a failure was
        // reported, and how many times.
        session->apiSession().onMessage = [this](const QString &text) { messages << text; };
        // The seed carries edge cases: pd-3 has a fractional status, pd-4 belongs to the other
        // city and must stay out of Tehran's list, and f/2 has an ad without a map or pictures. A
        // failed seed ends the set-up, and the test body does not run.
        ASSERT_TRUE(server.seed(boost::json::parse(R"({"accounts": [
            {"_id": "m1", "mobile": "09120000001", "name_family": "مهدی رحیمی", "city_ref": "c-thr",
             "access_token": "at-m1", "refresh_token": "rt-m1"}],
          "data": {
            "property": [
              {"_id": "f-1", "user_ref": "m1", "code": {"auto": 1001}, "status": {"ad": 0}},
              {"_id": "f/2", "user_ref": "m1", "code": {"auto": 1002}, "status": {"ad": 0}}],
            "channel": {"m1": {"user_ref": "m1", "_id": "ch-1", "title": "کانال آفتاب", "image": "",
                               "link": "aftab", "description": "", "permission": 1}},
            "public_district": [
              {"_id": "pd-1", "city_ref": "c-thr", "title": "زعفرانیه", "status": 1, "created_at": 1, "updated_at": 1},
              {"_id": "pd-2", "city_ref": "c-thr", "title": "منطقه 12", "status": 1, "created_at": 1, "updated_at": 1},
              {"_id": "pd-3", "city_ref": "c-thr", "title": "Elahiyeh", "status": 1.9, "created_at": 1, "updated_at": 1},
              {"_id": "pd-4", "city_ref": "c-shz", "title": "قصرالدشت", "status": 1, "created_at": 1, "updated_at": 1}],
            "public_info": {"f/2": {"public_district": "pd-1", "public_description": "نورگیر"}}}})")));
        // The order is relied on: cities[0] is Tehran, the user's city, and cities[1] is Shiraz,
        // which tests switch to.
        for (const auto &[id, title] : {std::pair{"c-thr", "تهران"}, std::pair{"c-shz", "شیراز"}}) {
            City city;
            city.serverId = QString::fromUtf8(id);
            city.title = QString::fromUtf8(title);
            ServiceLocator::get<CityRepository>(session->store())->save(city);
            cities.push_back(city);
        }
        User user;
        user.serverId = QStringLiteral("m1");
        user.userType = UserType::user;
        user.mobile = QStringLiteral("09120000001");
        user.city.setTarget(cities[0]);
        user.accessToken = QStringLiteral("at-m1");
        user.refreshToken = QStringLiteral("rt-m1");
        user.loggedIn = true;
        user.current = true;
        ServiceLocator::get<UserRepository>(session->store())->save(user);
        // The user was written through the repository, so the store is told to read the current
        // user again; rights() is worked out from the store later.
        session->store().reloadCurrentUser();
        first = addFile("f-1", 1001);
        second = addFile("f/2", 1002);
        session->setAgentChannel(boost::json::parse(R"({"user_ref": "m1", "_id": "ch-1", "title": "کانال آفتاب",
            "image": "", "link": "aftab", "description": "", "permission": 1})").as_object());
        host = std::make_unique<QWidget>();
        DependencyScope::provide(host.get(), session.get());
        host->resize(900, 800);
        host->show();
        // The set-up's own requests are dropped, so the counts in a test start from zero.
        server.clearRequests();
    }
    void TearDown() override
    {
        // The reverse of the set-up: the widgets go first because the host was given a raw pointer
        // to the session, and the session goes before token protection is removed.
        host.reset();
        TestClock::settle();
        session.reset();
        TokenProtection::uninstall();
        // Tests that save pictures end their loop in the dark appearance; this puts the light one
        // back for the next test.
        useAppearance(false);
        LocalServerTest::TearDown();
    }

    // Stores a file that matches a seeded property and returns the local copy. Its id and code
    // must equal the server's, as f/2 and 1002 do. The two documents become picture tiles in the
    // editor.
    File addFile(const char *id, qint64 code)
    {
        File file;
        file.serverId = QString::fromUtf8(id);
        file.autoCode = code;
        file.tradeType = 1;
        file.propertyType = 1;
        file.description = QStringLiteral("آپارتمان نوساز، نورگیر");
        file.documents = QStringList{server.baseUrl() + u"media/none-1.jpg", server.baseUrl() + u"media/none-2.jpg"};
        file.adStatus = AdStatus::unpublished;
        ServiceLocator::get<FileRepository>(session->store())->putWithRelations(file);
        return file;
    }
    FileViewModel view(const File &file) { return FileViewModel(file); }
    // Reads the store again, so a test sees what a save wrote and not the copy kept in first or
    // second.
    std::optional<File> stored(const char *id)
    {
        return ServiceLocator::get<FileRepository>(session->store())->findByServerId(QString::fromUtf8(id));
    }
    AccessRights rights() { return AccessRights::ofCurrentUser(session->store()); }

    // Searches the open routes from the last to the first and returns the first widget of the
    // wanted type, or null when no route holds one. With an editor open over a link sheet, either
    // can be found by its type.
    template <class Widget>
    Widget *topmost()
    {
        const auto routes = ModalRoute::openRoutes(host.get());
        for (auto it = routes.crbegin(); it != routes.crend(); ++it) {
            if (auto *widget = (*it)->findChild<Widget *>())
                return widget;
        }
        return nullptr;
    }
    int openRouteCount() { return static_cast<int>(ModalRoute::openRoutes(host.get()).size()); }

    // Runs the event loop until the condition holds, for at most 20 seconds of real time, and
    // returns false if it never does. It does not advance the test clock.
    static bool until(const std::function<bool()> &condition) { return QTest::qWaitFor(condition, 20000); }

    // Both method and path must match exactly. The path is compared as the server noted it, so the
    // file f/2 is looked up as f%2F2.
    boost::json::array requestsTo(const char *method, const char *path)
    {
        boost::json::array found;
        for (const auto &r : server.requests()) {
            if (r.at("path").as_string() == path && r.at("method").as_string() == method)
                found.push_back(r);
        }
        return found;
    }
    std::string bodyOf(const boost::json::value &request) { return boost::json::serialize(request.at("body")); }

    void save(QWidget *widget, const QString &name) { dv::test::saveScreen(widget, name); }

    // Members are destroyed from the bottom up, so the host goes before the session, and the
    // session before the channel and the clock it was used with.
    TestClock clock;
    FakeRealtimeChannel realtime{true};
    std::unique_ptr<SessionManager> session;
    std::unique_ptr<QWidget> host;
    std::vector<City> cities;
    File first;
    File second;
    QStringList messages;
};

} // namespace dv::test
