#include "repositories/AccountLocalSource.h"

#include "repositories/CityRepository.h"
#include "repositories/ServiceLocator.h"
#include "repositories/UserRepository.h"
#include "server/JsonFields.h"
#include "store/entities/Province.h"

#include <QtCore/QHash>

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

bool AccountLocalSource::citiesMissing() const
{
    return ServiceLocator::get<CityRepository>(m_hub)->box<City>().isEmpty();
}

void AccountLocalSource::saveProvincesAndCities(const boost::json::array &records)
{
    struct Record {
        QString id;
        QString name;
        std::optional<QString> provinceRef;
    };
    std::vector<Record> read;
    read.reserve(records.size());
    for (const auto &value : records) {
        if (!value.is_object())
            throw JsonTypeError("a province record is not an object");
        const auto &object = value.get_object();
        read.push_back({jsonString(object, "_id"), jsonString(object, "name"), jsonStringOrNull(object, "province_ref")});
    }
    auto cities = ServiceLocator::get<CityRepository>(m_hub);
    cities->inWriteTransaction([&] {
        // Province ids are unique in the store: the first of each id is the one kept.
        QHash<QString, std::shared_ptr<Province>> provinces;
        for (const Province &stored : cities->getAll<Province>()) {
            if (stored.serverId)
                provinces.insert(*stored.serverId, std::make_shared<Province>(stored));
        }
        std::vector<Province> newProvinces;
        for (const Record &record : read) {
            if (record.provinceRef || provinces.contains(record.id))
                continue;
            Province province;
            province.title = record.name;
            province.serverId = record.id;
            newProvinces.push_back(province);
            provinces.insert(record.id, nullptr);
        }
        cities->putMany(newProvinces);
        for (const Province &province : newProvinces)
            provinces.insert(*province.serverId, std::make_shared<Province>(province));
        std::vector<City> newCities;
        for (const Record &record : read) {
            if (!record.provinceRef)
                continue;
            City city;
            city.serverId = record.id;
            city.title = record.name;
            if (const auto province = provinces.value(*record.provinceRef))
                city.province.setTargetId(ObjectId(province->id));
            newCities.push_back(std::move(city));
        }
        cities->putMany(newCities);
    });
}

void AccountLocalSource::requestFullDownload()
{
    auto account = users().currentAccount();
    if (!account)
        return;
    account->syncData = false;
    users().save(*account);
}

} // namespace dv
