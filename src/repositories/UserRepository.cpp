#include "repositories/UserRepository.h"

namespace dv {

std::optional<User> UserRepository::findCurrentUser() const
{
    return box<User>().query(User_::current.equals(true)).build().findFirst();
}

void UserRepository::saveSyncTime(qint64 timestamp, bool markSynced)
{
    auto account = currentAccount();
    if (!account)
        return;
    account->updatedDate = timestamp;
    if (markSynced)
        account->syncData = true;
    save(*account);
}

void UserRepository::setCurrent(User &user)
{
    user.current = true;
    auto previous = findCurrentUser();
    if (previous && previous->id != user.id) {
        previous->current = false;
        save(*previous);
    }
}

void UserRepository::logoutCurrentAccount()
{
    auto current = findCurrentUser();
    if (!current)
        return;
    current->loggedIn = false;
    current->current = false;
    save(*current);
    auto next = box<User>()
                      .query(User_::current.equals(false) & User_::loggedIn.equals(true))
                      .order(User_::id)
                      .build()
                      .findFirst();
    if (!next) {
        hub().reloadCurrentUser();
        return;
    }
    next->current = true;
    save(*next);
}

std::vector<User> UserRepository::agentsOf(ObjectId accountId) const
{
    if (accountId == 0)
        return {};
    return box<User>().query(User_::parentId.equals(accountId)).order(User_::id).build().find();
}

quint64 UserRepository::countAgentsOf(ObjectId accountId) const
{
    if (accountId == 0)
        return 0;
    return box<User>().query(User_::parentId.equals(accountId)).build().count();
}

std::vector<User> UserRepository::findAllByServerId(const QString &serverId) const
{
    return box<User>().query(User_::serverId.equals(serverId)).order(User_::id).build().find();
}

void UserRepository::removeMediaLink(const QString &serverId, const QString &address)
{
    std::vector<User> changed;
    for (User &user : findAllByServerId(serverId)) {
        if (user.image == address) {
            user.image = QString();
            changed.push_back(std::move(user));
        }
    }
    if (changed.empty())
        return;
    box<User>().putMany(changed);
    const auto &current = hub().currentUser();
    for (const User &user : changed) {
        if (user.current || (current && current->id == user.id)) {
            hub().reloadCurrentUser();
            break;
        }
    }
}

namespace {

using TokenOf = std::optional<QString> User::*;

std::optional<QString> findToken(const std::vector<User> &users, UserType type, const QString &parentServerId,
                                 TokenOf token)
{
    const auto firstOf = [&users](auto &&matches) -> const User * {
        for (const User &user : users) {
            if (matches(user))
                return &user;
        }
        return nullptr;
    };
    const auto ofType = [](UserType wanted) {
        return [wanted](const User &user) { return user.dbUserType() == codeOf(wanted); };
    };
    const auto agentWithToken = [&](const User &user) { return ofType(UserType::agent)(user) && (user.*token).has_value(); };

    std::vector<const User *> steps;
    switch (type) {
    case UserType::unknown:
        return std::nullopt;
    case UserType::agent:
        steps.push_back(firstOf([&](const User &user) {
            if (!ofType(UserType::agent)(user))
                return false;
            const auto parent = user.parent.target();
            return parent && parent->serverId == parentServerId;
        }));
        steps.push_back(firstOf(ofType(UserType::user)));
        break;
    case UserType::user:
        steps.push_back(firstOf(ofType(UserType::user)));
        break;
    }
    steps.push_back(firstOf(agentWithToken));
    for (const User *user : steps) {
        if (user && (user->*token).has_value())
            return user->*token;
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> UserRepository::findAccessToken(const QString &serverId, UserType type,
                                                       const QString &parentServerId) const
{
    if (type == UserType::unknown)
        return std::nullopt;
    return findToken(findAllByServerId(serverId), type, parentServerId, &User::accessToken);
}

std::optional<QString> UserRepository::findRefreshToken(const QString &serverId, UserType type,
                                                        const QString &parentServerId) const
{
    if (type == UserType::unknown)
        return std::nullopt;
    return findToken(findAllByServerId(serverId), type, parentServerId, &User::refreshToken);
}

} // namespace dv
