#include "repositories/AccountRepository.h"

#include "repositories/CityRepository.h"
#include "repositories/ServiceLocator.h"
#include "repositories/UserRepository.h"
#include "server/ApiClient.h"
#include "server/ApiSession.h"
#include "server/JsonFields.h"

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

AccessRights AccountRepository::accessRights() const
{
    auto users = ServiceLocator::get<UserRepository>(m_hub);
    return AccessRights(users->currentUser(), users);
}

std::vector<User> AccountRepository::agencyMembers(const std::optional<User> &owner) const
{
    const auto account = owner ? owner : accessRights().accountOwner();
    if (!account)
        return {};
    return ServiceLocator::get<UserRepository>(m_hub)->agentsOf(ObjectId(account->id));
}

QCoro::Task<bool> AccountRepository::downloadProvinces()
{
    const auto answer = co_await m_session.client().request(ApiRequest(QStringLiteral("province")).withMethod(QStringLiteral("GET")));
    if (!answer)
        co_return false;
    const auto *records = jsonListOrNull(*answer, "data");
    if (!records)
        throw JsonTypeError("the province answer holds no list");
    m_local.saveProvincesAndCities(*records);
    co_return true;
}

} // namespace dv
