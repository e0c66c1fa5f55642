#include "repositories/AccountRepository.h"

#include "repositories/CityRepository.h"
#include "repositories/ServiceLocator.h"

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

std::vector<City> AccountRepository::loadCities() const
{
    return ServiceLocator::get<CityRepository>(m_hub)->getAll<City>();
}

} // namespace dv
