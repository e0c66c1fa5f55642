#include "repositories/AccountRepository.h"

namespace dv {

std::optional<QString> AccountRepository::storedAccessToken(const QString &serverId, UserType type,
                                                            const QString &parentServerId) const
{
    return m_local.findAccessToken(serverId, type, parentServerId);
}

std::optional<QString> AccountRepository::storedRefreshToken(const QString &serverId, UserType type,
                                                             const QString &parentServerId) const
{
    return m_local.findRefreshToken(serverId, type, parentServerId);
}

} // namespace dv
