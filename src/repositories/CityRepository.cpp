/*
 * Finds a stored city by its exact server id, whatever the account.
 */
#include "repositories/CityRepository.h"

namespace dv {

std::optional<City> CityRepository::findByServerId(const QString &serverId) const
{
    return box<City>().query(City_::serverId.equals(serverId)).build().findFirst();
}

} // namespace dv
