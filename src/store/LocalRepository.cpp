#include "store/LocalRepository.h"

namespace dv {

std::optional<User> LocalRepository::currentUser() const
{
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
        condition = condition & User_::parentId.equals(*parentId);
    }
    return box<User>().query(condition).order(User_::id).build().findFirst();
}

bool LocalRepository::setAgentStatus(const QString &serverId, qint64 status)
{
    auto agent = findUser(serverId, UserType::agent);
    if (!agent)
        return false;
    agent->status = status;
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

ObjectId LocalRepository::saveUser(User &user)
{
    // Changes to details that are stored already are written only by a put of their own;
    // a new target also gets its id before the user's record refers to it.
    if (const auto info = user.info.target())
        save(*info);
    if (const auto location = user.location.target())
        save(*location);
    const ObjectId id = put(user);
    m_hub.reloadCurrentUser();
    return id;
}

} // namespace dv
