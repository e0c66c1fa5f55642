/*
 * Sets up what the note and task tests share: a session whose requests go to a local server, a
 * store with an agency's people, and helpers that read back the recorded requests. SetUp seeds the
 * accounts on the server but signs nobody in; signIn then writes the matching users to the store
 * and makes one of them current. The ids and tokens in both places have to agree, or the server
 * would not know the caller.
 */
#pragma once

#include "LocalServer.h"
#include "TestHelpers.h"
#include "server/FakeRealtimeChannel.h"

#include "platform/TokenProtection.h"
#include "repositories/ServiceLocator.h"
#include "repositories/UserRepository.h"
#include "server/ApiSession.h"
#include "shell/SessionManager.h"

#include <QtCore/QDateTime>
#include <QtTest/QTest>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include <gtest/gtest.h>

namespace dv::test {

// A session over a real store and the local server, which knows the agency "acc-owner"
// (token "tk-owner"), its vice-manager "acc-vice" and its agents "acc-agent" and
// "acc-agent2" (tokens "tk-vice", "tk-agent", "tk-agent2"). The messages the session
// would show are kept in `messages`.
class NotesServerTest : public LocalServerTest {
protected:
    void SetUp() override
    {
        LocalServerTest::SetUp();
        // The sealer is installed before the session exists and removed after it is gone, so
        // tokens are sealed with the same fixed key through the session's whole life.
        TokenProtection::install(std::make_shared<TokenSealer>(QByteArray(TokenSealer::kKeySize, 'k')));
        session = std::make_unique<SessionManager>(SessionManager::Handlers{}, server.baseUrl());
        QCoro::waitFor(session->start(DeviceRecord()));
        session->store().reset();
        session->attachRealtime(&realtime);
        session->apiSession().onMessage = [this](const QString &text) { messages << text; };
        ASSERT_TRUE(server.seed(boost::json::parse(R"({"accounts": [
            {"_id": "acc-owner", "mobile": "09120000001", "access_token": "tk-owner"},
            {"_id": "acc-vice", "mobile": "09120000005", "type": 2, "parent_ref": "acc-owner", "access_token": "tk-vice"},
            {"_id": "acc-agent", "mobile": "09120000002", "type": 0, "parent_ref": "acc-owner", "access_token": "tk-agent"},
            {"_id": "acc-agent2", "mobile": "09120000003", "type": 0, "parent_ref": "acc-owner", "access_token": "tk-agent2"}]})")));
    }
    void TearDown() override
    {
        // The session goes first, while the realtime channel it was given and the server it talks
        // to are still there.
        session.reset();
        TokenProtection::uninstall();
        LocalServerTest::TearDown();
    }

    LocalStore &hub() { return session->store(); }
    template <class T>
    std::shared_ptr<T> repo()
    {
        return ServiceLocator::get<T>(hub());
    }

    enum class Who { owner, vice, agent, agent2 };
    // The agency's people in the store; the one named is signed in.
    void signIn(Who who = Who::owner)
    {
        // May be called again to change the user: the same members are saved again with the
        // current and loggedIn flags moved, so one person at a time is signed in.
        auto users = repo<UserRepository>();
        const auto person = [&](User &user, const char *id, const char *token, const char *name, const char *mobile,
                                Who self) {
            user.serverId = QString::fromLatin1(id);
            user.accessToken = QString::fromLatin1(token);
            user.fullName = u8(name);
            user.mobile = QString::fromLatin1(mobile);
            user.current = who == self;
            user.loggedIn = who == self;
        };
        person(owner, "acc-owner", "tk-owner", "مهدی رحیمی", "09120000001", Who::owner);
        owner.userType = UserType::user;
        // Saved before the others, because their parent relation points to the owner's stored id.
        users->save(owner);
        // This is where the user is saved, so person has to fill in the name, token and flags
        // before it is called.
        const auto agentOf = [&](User &user, AgentType type) {
            user.userType = UserType::agent;
            user.agentType = type;
            user.access = 0;
            user.parent.setTarget(owner);
            users->save(user);
        };
        person(vice, "acc-vice", "tk-vice", "حمید احمدی", "09120000005", Who::vice);
        agentOf(vice, AgentType::viceManager);
        person(agent, "acc-agent", "tk-agent", "رضا محمدی", "09120000002", Who::agent);
        agentOf(agent, AgentType::agent);
        person(agent2, "acc-agent2", "tk-agent2", "سارا کریمی", "09120000003", Who::agent2);
        agentOf(agent2, AgentType::agent);
        // Comes after the last save, so that the session's current user is read with the new
        // flags.
        hub().reloadCurrentUser();
    }

    // Events are processed while it waits, so replies of the server can arrive. The result is
    // false when kPatience runs out.
    bool waitFor(const std::function<bool()> &condition) { return QTest::qWaitFor(condition, kPatience); }

    // The requests on the path (and method), in order.
    std::vector<boost::json::object> requests(const char *path, const char *method = nullptr) const
    {
        std::vector<boost::json::object> out;
        for (const auto &request : server.requests()) {
            const auto &r = request.as_object();
            // The whole path must match, still percent-encoded and without a leading slash: "task"
            // does not find "task/done".
            if (r.at("path").as_string() == path && (!method || r.at("method").as_string() == method))
                out.push_back(r);
        }
        return out;
    }
    // Every request of a note or task path.
    std::vector<boost::json::object> noteAndTaskRequests() const
    {
        std::vector<boost::json::object> out;
        for (const auto &request : server.requests()) {
            const auto &r = request.as_object();
            const std::string_view path = r.at("path").as_string();
            // Prefixes here, so "task/done" and "note/n-1" count as well.
            if (path.starts_with("note") || path.starts_with("task"))
                out.push_back(r);
        }
        return out;
    }
    // Boost.JSON keeps an object's keys in the order they came, so the text shows the order that
    // was sent.
    static std::string bodyOf(const boost::json::object &request) { return boost::json::serialize(request.at("body")); }
    static qint64 at(const char *localTime)
    {
        // The text has no offset and is read as local time, so noon is noon in whatever zone the
        // test runs.
        return QDateTime::fromString(QString::fromLatin1(localTime), Qt::ISODate).toMSecsSinceEpoch();
    }

    // Declared before the session and so destroyed after it, even if TearDown never ran.
    FakeRealtimeChannel realtime;
    std::unique_ptr<SessionManager> session;
    QStringList messages;
    User owner;
    User vice;
    User agent;
    User agent2;
};

} // namespace dv::test
