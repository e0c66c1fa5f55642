/*
 * Answers who is signed in and what a user may do, and writes user records through the hub's
 * store. The role and right tests turn their optional argument into a concrete person with
 * resolveUser, then combine the user type, the agent type and the bits of `access`. Agent changes
 * look the row up with findUser first, so they stay within the current account. Saving a user ends
 * by refreshing the hub's current user, which the tests without an argument rely on.
 */
#include "store/LocalRepository.h"

#include "store/AgentAccess.h"
#include "store/entities/File.h"

namespace dv {

std::optional<User> LocalRepository::currentUser() const
{
    // While nobody is signed in the hub stays empty, so each call queries the store again and
    // raises StoreError if it is closed.
    if (!m_hub.currentUser())
        m_hub.reloadCurrentUser();
    return m_hub.currentUser();
}

std::optional<User> LocalRepository::currentAccount() const
{
    return currentAccount(currentUser().value_or(User{}));
}

std::optional<User> LocalRepository::currentAccount(const User &user) const
{
    if (user.userType == UserType::user)
        return user;
    if (const auto parent = user.parent.target())
        return *parent;
    return std::nullopt;
}

User LocalRepository::resolveUser(const std::optional<User> &user) const
{
    if (user)
        return *user;
    if (auto current = currentUser())
        return *current;
    return User{};
}

std::optional<User> LocalRepository::findUser(const QString &serverId, UserType type,
                                              std::optional<ObjectId> parentId) const
{
    if (type == UserType::unknown)
        return std::nullopt;
    auto condition = User_::serverId.equals(serverId) & User_::dbUserType.equals(codeOf(type));
    if (type == UserType::agent) {
        if (!parentId) {
            const auto account = currentAccount();
            parentId = account ? ObjectId(account->id) : ObjectId(0);
        }
        // The server id and type alone could match an agent of another account, so the parent's
        // local id narrows the match.
        condition = condition & User_::parentId.equals(*parentId);
    }
    // Should several rows match, the order by local id makes the lowest one win each time.
    return box<User>().query(condition).order(User_::id).build().findFirst();
}

bool LocalRepository::setAgentStatus(const QString &serverId, qint64 status)
{
    auto agent = findUser(serverId, UserType::agent);
    if (!agent)
        return false;
    agent->status = status;
    // Goes through saveUser, so the hub's copy is read again and shows the new status if this
    // agent is the current user.
    save(*agent);
    return true;
}

bool LocalRepository::removeAgent(const QString &serverId)
{
    const auto agent = findUser(serverId, UserType::agent);
    if (!agent)
        return false;
    return removeById<User>(ObjectId(agent->id));
}

bool LocalRepository::isAccountOwner(const std::optional<User> &user) const
{
    const User person = resolveUser(user);
    return person.userType == UserType::user && !person.parent.hasTarget();
}

bool LocalRepository::isManagerOrViceManager(const std::optional<User> &user) const
{
    const User person = resolveUser(user);
    return isAccountOwner(person) || person.agentType == AgentType::viceManager;
}

bool LocalRepository::isSecretary(const std::optional<User> &user) const
{
    return resolveUser(user).agentType == AgentType::secretary;
}

bool LocalRepository::hasSensitiveInfoAccess(const std::optional<User> &user) const
{
    const User person = resolveUser(user);
    // A missing `access` counts as 0 and grants nothing. With 20 (16 + 4) the test gives 20 & 16 =
    // 16, so the right is held; with 6 it gives 0.
    return isManagerOrViceManager(person) || isSetIn(AgentAccess::sensitiveInfo, person.access.value_or(0));
}

bool LocalRepository::hasPhoneBookRight(const std::optional<User> &user) const
{
    if (isManagerOrViceManager())
        return true;
    return isSetIn(AgentAccess::phoneBook, resolveUser(user).access.value_or(0));
}

bool LocalRepository::hasEditRight(const std::optional<User> &user) const
{
    const User person = resolveUser(user);
    return isManagerOrViceManager(person) || isSetIn(AgentAccess::edit, person.access.value_or(0));
}

bool LocalRepository::hasDeleteRight(const std::optional<User> &user) const
{
    const User person = resolveUser(user);
    return isManagerOrViceManager(person) || isSetIn(AgentAccess::remove, person.access.value_or(0));
}

bool LocalRepository::isOwnFile(const File &file, const std::optional<User> &user) const
{
    const User person = resolveUser(user);
    if (!person.serverId)
        return false;
    // Anyone but the account owner, a vice manager included, is compared with the file's agent.
    // The match is by server id, not by local row id.
    const auto holder = isAccountOwner(person) ? file.user.target() : file.agent.target();
    return holder && holder->serverId && *holder->serverId == *person.serverId;
}

bool LocalRepository::canSeeSensitiveInfo(const File &file, const std::optional<User> &user) const
{
    // The secretary rule opens a file to the agency's people, not to nobody.
    if (!user && !currentUser())
        return false;
    // Resolved once and handed on, so that the tests below all judge the same person.
    const User person = resolveUser(user);
    if (isManagerOrViceManager(person) || hasSensitiveInfoAccess(person) || isOwnFile(file, person))
        return true;
    const auto agent = file.agent.target();
    return agent && agent->agentType == AgentType::secretary;
}

ObjectId LocalRepository::saveUser(User &user)
{
    // Changes to details that are stored already are written only by a put of their own;
    // a new target also gets its id before the user's record refers to it.
    if (const auto info = user.info.target())
        save(*info);
    if (const auto location = user.location.target())
        save(*location);
    const ObjectId id = put(user);
    // The hub keeps its own copy of the current user, which would be stale after the put. If the
    // save changes which user is current, this also advances the session generation.
    m_hub.reloadCurrentUser();
    return id;
}

} // namespace dv
