/*
 * Builds one agency twice, as rows in the local store and as the seed of a local server, with
 * matching ids, tokens, rights and access lists. Each test starts with the manager signed in, an
 * ApiSession pointed at the server's base URL, and an empty FakeNavigator window as the parent for
 * pages. Tests put a page in that window, drive it, and then compare the stored rows, the requests
 * the server recorded and the messages the session raised. The waiting helpers run the event loop,
 * so replies can arrive while a test waits.
 */
#pragma once

#include "RootWindow.h"
#include "KeyTyping.h"
#include "FakeNavigator.h"
#include "KitTestEnvironment.h"
#include "LocalServer.h"
#include "RepositoryFixture.h"
#include "ScreenPictures.h"
#include "TestClock.h"

#include "agency/AgencyRepository.h"
#include "common/desktop/AppGlobals.h"
#include "common/dialogs/ModalRoute.h"
#include "common/messages/AppToast.h"
#include "common/routing/PendingRouteResult.h"
#include "common/routing/RouteArguments.h"
#include "common/state/PageEventRegistry.h"
#include "platform/TokenProtection.h"
#include "platform/TokenSealer.h"
#include "repositories/BinderRepository.h"
#include "repositories/ShelfRepository.h"
#include "server/ApiSession.h"
#include "server/FakeRealtimeChannel.h"

#include <QtCore/QUrlQuery>
#include <QtGui/QKeyEvent>
#include <QtTest/QTest>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

namespace dv::test {

// The agency of the store's fixture on the local server too: the manager "u-aftab" (tokens
// tok-1, ref-1), its agent, secretary and vice-manager, and a user of another agency to add
// by mobile. Binder b-1 and wardrobe s-1 are open to the agent, b-2 and s-2 to nobody.
inline constexpr const char *kAgencySeed = R"({
 "accounts":[
  {"_id":"u-aftab","mobile":"09120000001","name_family":"املاک آفتاب","access_token":"tok-1","refresh_token":"ref-1"},
  {"_id":"a-reza","mobile":"09120000002","name_family":"رضا محمدی","parent_ref":"u-aftab","type":0,"access":960,
   "access_token":"tok-r","refresh_token":"ref-r"},
  {"_id":"a-sara","mobile":"09120000003","name_family":"سارا کریمی","parent_ref":"u-aftab","type":1,"access":3070},
  {"_id":"a-hamid","mobile":"09120000004","name_family":"حمید احمدی","parent_ref":"u-aftab","type":2,"access":3070,
   "access_token":"tok-h","refresh_token":"ref-h"},
  {"_id":"u-nima","mobile":"09350000009","name_family":"نیما کاظمی","profile_image":""}],
 "tokens":{"tok-other":"u-aftab"},
 "data":{
  "agent":[
   {"agent_ref":{"_id":"a-reza","mobile":"09120000002","name_family":"رضا محمدی"},"access":960,"type":0,"status":{"type":1}},
   {"agent_ref":{"_id":"a-sara","mobile":"09120000003","name_family":"سارا کریمی"},"access":3070,"type":1,"status":{"type":1}},
   {"agent_ref":{"_id":"a-hamid","mobile":"09120000004","name_family":"حمید احمدی"},"access":3070,"type":2,"status":{"type":1}}],
  "dravonel":[{"_id":"b-1","access":["a-reza"]},{"_id":"b-2","access":[]}],
  "shelf":[{"_id":"s-1","access":["a-reza"]},{"_id":"s-2","access":[]}],
  "device":[
   {"account_ref":"u-aftab","_id":"d-1","app":"Dravonel Desktop 7.2.3","model":"ThinkPad","os":"Debian 12","ip":"10.0.0.1",
    "token":"session-1","current_version":"7.2.3","last_seen":1716700000000,"notification_token":"push-1","platform":64},
   {"account_ref":"u-aftab","_id":"d-2","app":"Dravonel Android","model":"Galaxy","ip":"10.0.0.2","last_seen":1716600000000.0,
    "platform":128.0},
   {"account_ref":"a-reza","_id":"d-r1","app":"Dravonel iOS","model":"iPhone","ip":"10.0.0.3","platform":256},
   {"account_ref":"a-reza","_id":"d-r2","app":"Dravonel","model":"Unknown","ip":"10.0.0.4","platform":512}]}
})";

class AgencyTest : public RepositoryTest {
protected:
    // The order matters: users are completed before the manager signs in, and the server is
    // started before the session is made from its URL. A failed ASSERT here skips the test body,
    // yet TearDown still runs, so the cleanup has to cope with a session that was never created.
    void SetUp() override
    {
        RepositoryTest::SetUp();
        // Installed for the whole process rather than for one object, ahead of the saves that
        // carry tokens, and taken out again in TearDown. The fixed key makes every run seal with
        // the same one.
        TokenProtection::install(std::make_shared<TokenSealer>(QByteArray(TokenSealer::kKeySize, 'k')));
        makeAgency();
        // Completes a user from makeAgency() so that it agrees with kAgencySeed. The refresh token
        // is derived from the access token: "tok-r" gives "ref-r". A null token leaves both token
        // fields as they were, as for the secretary, whose seeded account has none either.
        const auto set = [this](User &user, const char *mobile, const char *token, qint64 access) {
            user.mobile = QString::fromUtf8(mobile);
            if (token) {
                user.accessToken = QString::fromUtf8(token);
                user.refreshToken = QString::fromUtf8(token).replace(QStringLiteral("tok"), QStringLiteral("ref"));
            }
            user.access = access;
            repo<UserRepository>()->save(user);
        };
        set(owner, "09120000001", "tok-1", 0);
        set(agent, "09120000002", "tok-r", 960);
        set(secretary, "09120000003", nullptr, 3070);
        set(viceManager, "09120000004", "tok-h", 3070);
        signIn(owner);
        // The same ids and access lists stand in the seed; a change here needs the same change
        // there, or store and server disagree at the start.
        addBinder("b-1", "فروش ونک", R"(["a-reza"])");
        addBinder("b-2", "اجاره پونک", "[]");
        addShelf("s-1", "کمد فروش", R"(["a-reza"])");
        addShelf("s-2", "کمد اجاره", "[]");

        QString error;
        ASSERT_TRUE(server.start(false, &error)) << error.toStdString();
        ASSERT_TRUE(server.seed(boost::json::parse(kAgencySeed)));
        session = std::make_unique<ApiSession>(nullptr, nullptr, nullptr, nullptr, nullptr, &channel, nullptr,
                                               server.baseUrl());
        // Keeps what the session would tell the user. Tests wait for this list to fill to know
        // that a failed request has been handled.
        session->onMessage = [this](const QString &message) { messages.append(message); };
        // The slot is shared by the whole process and may hold a callback that captured an earlier
        // fixture, so it is emptied both here and in TearDown.
        pendingRouteResult().reset();

        ASSERT_TRUE(test::showAsRootWindow(window, 1000, 760));
    }
    // Pages in the window were built on the session, so the window is released first, then the
    // session goes, and last the server it talks to.
    void TearDown() override
    {
        test::releaseRootWindow(window, true);
        pendingRouteResult().reset();
        useAppearance(false);
        session.reset();
        server.stop();
        TokenProtection::uninstall();
        RepositoryTest::TearDown();
    }

    // Makes a new repository on each call, over the same session and store. It dereferences the
    // session, so it can be used only once SetUp has created it.
    AgencyRepository agency() { return AgencyRepository(*session, hub()); }

    // Goes through the JSON upsert instead of filling a row by hand. The id and name are pasted in
    // without escaping, so they must hold no quote or backslash, and access must itself be a JSON
    // array, such as ["a-reza"] or [].
    Dravonel addBinder(const char *id, const char *name, const char *access)
    {
        return repo<BinderRepository>()->upsertFromJson(parseObject(
            std::string(R"({"_id":")") + id + R"(","name":")" + name
            + R"(","trade_ref":1,"property_ref":1,"color":12,"filter":[],"access":)" + access + "}"));
    }
    Shelves addShelf(const char *id, const char *name, const char *access)
    {
        return repo<ShelfRepository>()->upsertFromJson(parseObject(std::string(R"({"_id":")") + id + R"(","name":")"
                                                                   + name + R"(","type":1,"color":3,"access":)" + access
                                                                   + R"(,"dravonel":[]})"));
    }
    // The id must be in the store, since the lookup result is used without a check. A binder that
    // has no access list reads as an empty one.
    QStringList binderAccess(const char *id) { return repo<BinderRepository>()->findByServerId(text(id))->access.value_or(QStringList()); }
    QStringList shelfAccess(const char *id) { return repo<ShelfRepository>()->findByServerId(text(id))->access.value_or(QStringList()); }
    // Looks for the person as an agent only, and gives nullopt when there is no such row, which is
    // how a test shows that a refused save stored nothing. The const_cast is there because repo()
    // is reached through a non-const fixture.
    std::optional<User> storedMember(const char *serverId) const
    {
        return const_cast<AgencyTest *>(this)->repo<UserRepository>()->findUser(text(serverId), UserType::agent);
    }

    // The requests the server took on a path (and method), in order.
    std::vector<boost::json::object> requestsTo(std::string_view path, std::string_view method = {}) const
    {
        // The path must match exactly: "agency" does not find "agency/edit/a-sara". An empty
        // method takes them all.
        std::vector<boost::json::object> out;
        for (const boost::json::value &entry : server.requests()) {
            const boost::json::object &request = entry.as_object();
            if (request.at("path").as_string() == path && (method.empty() || request.at("method").as_string() == method))
                out.push_back(request);
        }
        return out;
    }
    // Every request on a path that begins with "agency" or names a device.
    std::size_t agencyCalls() const
    {
        // Matches by prefix, unlike requestsTo(), so an edit under "agency/edit/" counts too. A
        // result of zero therefore shows that a page has sent nothing of this kind.
        std::size_t count = 0;
        for (const boost::json::value &entry : server.requests()) {
            const std::string_view path = entry.as_object().at("path").as_string();
            if (path.starts_with("agency") || path.starts_with("account/device"))
                ++count;
        }
        return count;
    }
    // Compared as text by the tests, so the order of the keys counts as well as their values;
    // Boost.JSON keeps them in the order they were inserted.
    static std::string bodyOf(const boost::json::object &request) { return boost::json::serialize(request.at("body")); }
    // qWaitFor processes events between its checks and returns false once the time is up, so
    // callers assert on the result.
    bool waitFor(const std::function<bool()> &condition, int ms = 10000) { return QTest::qWaitFor(condition, ms); }
    // Satisfied by more requests than asked for; a test that needs an exact number checks the size
    // afterwards.
    bool waitForRequests(std::string_view path, std::string_view method, std::size_t count)
    {
        return waitFor([&] { return requestsTo(path, method).size() >= count; });
    }
    QStringList toastTexts() const
    {
        QStringList texts;
        for (const auto *entry : window.findChildren<ToastEntry *>())
            texts.append(entry->toast().text);
        return texts;
    }
    // The JSON under "query" of a pushed location.
    static boost::json::object queryOf(const QString &location)
    {
        // A location without a usable argument gives an empty object, so callers can look for keys
        // without testing an optional first.
        return routeJsonArgument(location, QStringLiteral("query")).value_or(boost::json::object());
    }
    template <class Page>
    Page *show(Page *page, int width = 1000, int height = 760)
    {
        // Window and page get the same size, so a picture of the window is filled by the page. The
        // page comes back with its own type, which lets callers create and show it in one
        // expression.
        window.resize(width, height);
        page->setGeometry(0, 0, width, height);
        page->show();
        return page;
    }
    static void save(QWidget *widget, const QString &name) { saveScreen(widget, name); }

    // Members are destroyed from the last to the first: the window goes before the session, and
    // the session before the channel it was given a pointer to.
    TestClock clock;
    LocalServer server;
    FakeRealtimeChannel channel;
    std::unique_ptr<ApiSession> session;
    QStringList messages;
    FakeNavigator window;
};


} // namespace dv::test
