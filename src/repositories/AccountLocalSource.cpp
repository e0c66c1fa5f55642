#include "repositories/AccountLocalSource.h"

#include "repositories/ServiceLocator.h"
#include "repositories/UserRepository.h"

namespace dv {

UserRepository &AccountLocalSource::users() const
{
    return *ServiceLocator::get<UserRepository>(m_hub);
}

void AccountLocalSource::reloadCurrentUser()
{
    m_hub.reloadCurrentUser();
}

void AccountLocalSource::logoutCurrent()
{
    users().logoutCurrentAccount();
}

std::optional<User> AccountLocalSource::currentUser() const
{
    return users().currentUser();
}

std::vector<User> AccountLocalSource::findUsersByServerId(const QString &serverId) const
{
    return users().findAllByServerId(serverId);
}

std::optional<User> AccountLocalSource::findSignedInByRefreshToken(const QString &refreshToken) const
{
    if (refreshToken.isEmpty())
        return std::nullopt;
    // Tokens are sealed in the store, so they are compared as read rather than queried.
    const std::vector<User> signedIn = users().box<User>().query(User_::loggedIn.equals(true)).order(User_::id).build().find();
    for (const User &user : signedIn) {
        if (user.refreshToken == refreshToken)
            return user;
    }
    return std::nullopt;
}

void AccountLocalSource::saveLastSyncTime(qint64 timestamp)
{
    users().saveSyncTime(timestamp);
}

void AccountLocalSource::saveUser(User &user)
{
    users().save(user);
}

std::optional<QString> AccountLocalSource::findAccessToken(const QString &serverId, UserType type,
                                                           const QString &parentServerId) const
{
    return users().findAccessToken(serverId, type, parentServerId);
}

std::optional<QString> AccountLocalSource::findRefreshToken(const QString &serverId, UserType type,
                                                            const QString &parentServerId) const
{
    return users().findRefreshToken(serverId, type, parentServerId);
}

} // namespace dv
