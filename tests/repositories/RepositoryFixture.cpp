/*
 * Gives each repository test its own opened store and the helpers that fill it with users and
 * files. SetUp must run before the helpers, as they reach the repositories through the hub, and
 * makeAgency must come before addFile, which uses the owner's id. Signing in and out works through
 * the current flag on stored users.
 */
#include "RepositoryFixture.h"

#include "repositories/FileRepository.h"

namespace dv::test {

void RepositoryTest::SetUp()
{
    m_hub = std::make_unique<LocalStore>(makeRepositories);
    m_hub->open();
}

void RepositoryTest::TearDown() { m_hub.reset(); }

User RepositoryTest::makeUser(const char *serverId, const char *name, UserType type, const User *parent,
                              AgentType agentType, qint64 access)
{
    User user;
    user.serverId = QString::fromUtf8(serverId);
    user.fullName = QString::fromUtf8(name);
    user.userType = type;
    // The agentType argument has no effect for a user that is not an agent.
    if (type == UserType::agent)
        user.agentType = agentType;
    user.access = access;
    if (parent)
        user.parent.setTargetId(parent->id);
    // Saving also fills in user.id, which callers need for relations.
    repo<UserRepository>()->save(user);
    return user;
}

void RepositoryTest::makeAgency()
{
    // The owner comes first because the agents store its id as their parent.
    owner = makeUser("u-aftab", "املاک آفتاب", UserType::user);
    agent = makeUser("a-reza", "رضا محمدی", UserType::agent, &owner);
    secretary = makeUser("a-sara", "سارا کریمی", UserType::agent, &owner, AgentType::secretary);
    viceManager = makeUser("a-hamid", "حمید احمدی", UserType::agent, &owner, AgentType::viceManager);
}

void RepositoryTest::signIn(User &user)
{
    auto users = repo<UserRepository>();
    // The loop works on copies, so each cleared flag has to be saved; this leaves at most one
    // current user in the store.
    for (User other : users->getAll<User>()) {
        if (other.current && other.id != user.id) {
            other.current = false;
            users->save(other);
        }
    }
    user.current = true;
    users->save(user);
}

void RepositoryTest::signOut()
{
    auto users = repo<UserRepository>();
    for (User other : users->getAll<User>()) {
        if (other.current) {
            other.current = false;
            users->save(other);
        }
    }
    m_hub->reloadCurrentUser();
}

File RepositoryTest::addFile(qint64 tradeType, qint64 propertyType, const std::function<void(File &)> &change)
{
    File file;
    file.tradeType = tradeType;
    file.propertyType = propertyType;
    file.user.setTargetId(owner.id);
    file.date = 1700000000000;
    // Runs after the defaults and before the write, so a test can override any of them and have
    // the result stored.
    if (change)
        change(file);
    repo<FileRepository>()->putWithRelations(file);
    return file;
}

} // namespace dv::test
