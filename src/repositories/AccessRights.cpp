#include "repositories/AccessRights.h"

#include "repositories/ServiceLocator.h"

namespace dv {

AccessRights AccessRights::ofCurrentUser(LocalStore &hub)
{
    return AccessRights(hub.currentUser(), ServiceLocator::get<UserRepository>(hub));
}

std::optional<QString> accessGuardAdd(const AccessRights &rights)
{
    if (rights.canAddFiles())
        return std::nullopt;
    return kAccessRestrictedText.toString();
}

} // namespace dv
