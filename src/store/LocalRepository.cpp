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
