/*
 * Holds the access rules that take more than one step: adding files, finding the account's owner,
 * publishing a link and refusing an edit. accessGuardAdd() reads the current user from the
 * repository, while the member functions judge the user the object was made with.
 */
#include "repositories/AccessRights.h"

#include "repositories/ServiceLocator.h"

namespace dv {

AccessRights AccessRights::ofCurrentUser(LocalStore &hub)
{
    return AccessRights(hub.currentUser(), ServiceLocator::get<UserRepository>(hub));
}

std::optional<QString> accessGuardAdd(const AccessRights &rights)
{
    if (rights.m_users) {
        if (const auto current = rights.m_users->findCurrentUser()) {
            // Access bits that were never set read as 0, so such an agent is refused unless the
            // role lets them through. Without a repository or a current user the refusal stands
            // too.
            if (rights.m_users->isManagerOrViceManager(*current)
                || isSetIn(AgentAccess::add, current->access.value_or(0)))
                return std::nullopt;
        }
    }
    return kAccessRestrictedText.toString();
}

std::optional<User> AccessRights::accountOwner() const
{
    // A blank user (nobody signed in) belongs to no account.
    if (isBlank())
        return std::nullopt;
    if (isAccountOwner())
        return m_user;
    if (const auto parent = m_user->parent.target())
        return *parent;
    // An agent whose agency row is gone still works in an account: its own.
    return m_user;
}

bool AccessRights::hasAgents() const
{
    const auto owner = accountOwner();
    // A blank user has no owner, and the test stops there before any agents are counted.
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
