#pragma once

#include "repositories/ServiceLocator.h"
#include "repositories/UserRepository.h"
#include "store/LocalStore.h"
#include "store/entities/File.h"
#include "store/entities/User.h"

#include <boost/json/object.hpp>
#include <boost/json/parse.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <string_view>

namespace dv::test {

// A store hub with the 15 repositories in the test's own folder, and an agency to work
// in: the account "املاک آفتاب" of its owner and three agents under it.
class RepositoryTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    LocalStore &hub() { return *m_hub; }
    // Destroys the hub, as the end of a run does, then opens a new one on the same folder.
    void destroyHub() { m_hub.reset(); }
    void openNewHub()
    {
        m_hub = std::make_unique<LocalStore>(makeRepositories);
        m_hub->open();
    }
    template <class T>
    std::shared_ptr<T> repo()
    {
        return ServiceLocator::get<T>(*m_hub);
    }

    // The agency: the owner, an agent, a secretary and a vice-manager; nobody signed in.
    void makeAgency();
    User makeUser(const char *serverId, const char *name, UserType type, const User *parent = nullptr,
                  AgentType agentType = AgentType::agent, qint64 access = 0);
    // Marks the user current (and nobody else) and stores it.
    void signIn(User &user);
    void signOut();

    // A stored file of the owner's account.
    File addFile(qint64 tradeType, qint64 propertyType, const std::function<void(File &)> &change = {});

    User owner;
    User agent;
    User secretary;
    User viceManager;

private:
    std::unique_ptr<LocalStore> m_hub;
};

inline boost::json::object parseObject(std::string_view text) { return boost::json::parse(text).as_object(); }

inline QString text(const char *utf8) { return QString::fromUtf8(utf8); }

} // namespace dv::test
