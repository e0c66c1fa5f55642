#include "repositories/AccessRights.h"

namespace dv {

std::optional<User> AccessRights::accountOwner() const
{
    if (!m_user)
        return std::nullopt;
    if (isAccountOwner())
        return m_user;
    if (const auto parent = m_user->parent.target())
        return *parent;
    return std::nullopt;
}

bool AccessRights::hasAgents() const
{
    const auto owner = accountOwner();
    return owner && m_users->countAgentsOf(ObjectId(owner->id)) > 0;
}

bool AccessRights::canPublishPublicLink(const File &file) const
{
    if (!isManager() && !isSecretary() && !isOwnFile(file))
        return false;
    return file.tradeType <= 4;
}

std::optional<QString> AccessRights::editDeniedMessage(const File &file) const
{
    if (hasEditRight() || isOwnFile(file))
        return std::nullopt;
    return kEditDeniedText.toString();
}

} // namespace dv
