/*
 * Gives the binder tests a session over a local store and a local server that hold matching
 * accounts, binders and wardrobes. The add helpers write to the store at once but only collect the
 * server's copy, which reaches the server when seedServer() is called. A test signs a user in
 * before it adds files, because addFile links each file to the saved account holder.
 */
#pragma once

#include "LocalServer.h"
#include "TestHelpers.h"
#include "server/FakeRealtimeChannel.h"

#include "platform/TokenProtection.h"
#include "repositories/BinderRepository.h"
#include "repositories/FileRepository.h"
#include "repositories/ServiceLocator.h"
#include "repositories/ShelfRepository.h"
#include "repositories/UserRepository.h"
#include "shell/SessionManager.h"
#include "store/entities/File.h"

#include <QtTest/QTest>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include <gtest/gtest.h>

namespace dv::test {

// Texts from UTF-8 literals.
inline QStringList names(std::initializer_list<const char *> list)
{
    QStringList out;
    for (const char *name : list)
        out << QString::fromUtf8(name);
    return out;
}

// A session over a real store and the local server, which knows the account holder
// "acc-owner" (token "tk-owner") and his agent "acc-agent" (token "tk-agent").
class BindersServerTest : public LocalServerTest {
protected:
    void SetUp() override
    {
        LocalServerTest::SetUp();
        // Installed before the session exists and removed after it is gone, so the session has the
        // sealer for its whole life.
        TokenProtection::install(std::make_shared<TokenSealer>(QByteArray(TokenSealer::kKeySize, 'k')));
        session = std::make_unique<SessionManager>(SessionManager::Handlers{}, server.baseUrl());
        // The start is a coroutine; it is waited for because the store is used on the next line.
        QCoro::waitFor(session->start(DeviceRecord()));
        session->store().reset();
        // Keeps tests off the network channel unless they attach the session's own service
        // instead.
        session->attachRealtime(&realtime);
        // The ids and tokens must agree with those signIn stores, or the server would not know the
        // caller.
        ASSERT_TRUE(server.seed(boost::json::parse(R"({"accounts": [
            {"_id": "acc-owner", "mobile": "09120000001", "type": 100, "access_token": "tk-owner"},
            {"_id": "acc-agent", "mobile": "09120000002", "type": 200, "parent_ref": "acc-owner", "access_token": "tk-agent"}]})")));
    }
    void TearDown() override
    {
        // The session was given the server's address and a pointer to the realtime member, so it
        // is dropped while both still exist.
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

    // The account holder and his agent; the one named is signed in.
    void signIn(bool asAgent = false)
    {
        auto users = repo<UserRepository>();
        owner.serverId = QStringLiteral("acc-owner");
        owner.userType = UserType::user;
        owner.accessToken = QStringLiteral("tk-owner");
        owner.fullName = u8("مهدی رحیمی");
        owner.current = !asAgent;
        owner.loggedIn = !asAgent;
        // Saved before the agent, whose parent relation points to it.
        users->save(owner);
        agent.serverId = QStringLiteral("acc-agent");
        agent.userType = UserType::agent;
        agent.agentType = AgentType::agent;
        agent.access = 0;
        agent.accessToken = QStringLiteral("tk-agent");
        agent.fullName = u8("رضا محمدی");
        agent.parent.setTarget(owner);
        agent.current = asAgent;
        agent.loggedIn = asAgent;
        users->save(agent);
        // Follows both saves, so that the session sees the new flags and not the user of an
        // earlier call.
        hub().reloadCurrentUser();
    }
    // A binder record, in the server's data and the store.
    Dravonel addBinder(const std::string &record)
    {
        // Parsed twice: one copy is kept for the server, the other goes into the store.
        serverBinders.push_back(boost::json::parse(record));
        return repo<BinderRepository>()->upsertFromJson(boost::json::parse(record).as_object());
    }
    // The wardrobe with the binders named, in the server's data and the store.
    Shelves addShelf(const char *id, const char *name, const char *binders)
    {
        // The texts are pasted into the JSON unescaped. binders has to be a complete JSON array,
        // and the name must hold no quotes or backslashes.
        const std::string record = std::string(R"({"_id":")") + id + R"(","name":")" + name
            + R"(","type":3,"color":2,"access":["acc-agent"],"dravonel":)" + binders + "}";
        serverShelves.push_back(boost::json::parse(record));
        return repo<ShelfRepository>()->upsertFromJson(boost::json::parse(record).as_object());
    }
    void seedServer()
    {
        // Sends the arrays as they are now; records added later need another call.
        boost::json::object data;
        data["dravonel"] = serverBinders;
        data["shelf"] = serverShelves;
        ASSERT_TRUE(server.seed(boost::json::object{{"data", data}}));
    }
    // A live file of the agency, not yet seen by the users listed.
    void addFile(qint64 trade, qint64 property, QStringList notSeen = {})
    {
        // A binder counts the file by these two types. notSeen holds server ids of users.
        File file;
        file.tradeType = trade;
        file.propertyType = property;
        file.user.setTargetId(owner.id);
        file.notSeen = notSeen;
        repo<FileRepository>()->putWithRelations(file);
    }
    bool waitFor(const std::function<bool()> &condition) { return QTest::qWaitFor(condition, kPatience); }

    // The requests on the path (and method), in order.
    std::vector<boost::json::object> requests(const char *path, const char *method = nullptr) const
    {
        std::vector<boost::json::object> out;
        for (const auto &request : server.requests()) {
            const auto &r = request.as_object();
            // The whole path is compared, so "dravonel/b3" does not take in "dravonel/b3/access".
            // Without a method each one matches.
            if (r.at("path").as_string() == path && (!method || r.at("method").as_string() == method))
                out.push_back(r);
        }
        return out;
    }
    static std::string bodyOf(const boost::json::object &request)
    {
        // Boost.JSON keeps keys in the order they came, so the texts expected by the tests fix the
        // field order too.
        return boost::json::serialize(request.at("body"));
    }

    // Declared before the session, which holds its address, and so destroyed after it.
    FakeRealtimeChannel realtime;
    std::unique_ptr<SessionManager> session;
    User owner;
    User agent;
    boost::json::array serverBinders;
    boost::json::array serverShelves;
};

} // namespace dv::test
