#include "repositories/DistrictRepository.h"

#include "repositories/FileNameCopies.h"
#include "server/JsonFields.h"

namespace dv {

std::optional<District> DistrictRepository::findByServerId(const std::optional<QString> &serverId) const
{
    if (!serverId)
        return std::nullopt;
    return box<District>().query(District_::serverId.equals(*serverId)).build().findFirst();
}

District DistrictRepository::saveDistrictFromJson(const boost::json::object &record)
{
    const QString serverId = jsonString(record, "_id");
    const auto title = jsonStringOrNull(record, "title");
    return inWriteTransaction([&] {
        auto stored = findByServerId(serverId);
        if (stored)
            m_names->renameDistrict(serverId, stored->title.value_or(QString()), title.value_or(QString()));
        District district = stored.value_or(District{});
        district.serverId = serverId;
        const auto account = currentAccount();
        district.user.setTargetId(account ? account->id : 0);
        district.title = title;
        put(district);
        return district;
    });
}

bool DistrictRepository::removeByServerId(const QString &serverId)
{
    return box<District>().query(District_::serverId.equals(serverId)).build().remove() > 0;
}

void DistrictRepository::mergeDistricts(const QString &firstServerId, const QString &secondServerId)
{
    inWriteTransaction([&] {
        const auto first = findByServerId(firstServerId);
        const auto second = findByServerId(secondServerId);
        if (!first || !second)
            return;
        m_names->replaceDistrict(*first, *second);
        removeById<District>(first->id);
    });
}

} // namespace dv
