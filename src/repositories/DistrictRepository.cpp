#include "repositories/DistrictRepository.h"

namespace dv {

std::optional<District> DistrictRepository::findByServerId(const std::optional<QString> &serverId) const
{
    if (!serverId)
        return std::nullopt;
    return box<District>().query(District_::serverId.equals(*serverId)).build().findFirst();
}

} // namespace dv
