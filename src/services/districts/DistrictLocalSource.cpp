/*
 * Forwards each district read and write to the repository of the hub it was given. It keeps no
 * repository and no district between calls, so the hub reference is its whole state.
 */
#include "services/districts/DistrictLocalSource.h"

#include "repositories/DistrictRepository.h"
#include "repositories/ServiceLocator.h"

namespace dv {

namespace {

// The returned pointer lives to the end of the calling expression, so the repository stays alive
// for that one call and is looked up afresh for the next.
std::shared_ptr<DistrictRepository> districts(LocalStore &hub) { return ServiceLocator::get<DistrictRepository>(hub); }

} // namespace

District DistrictLocalSource::saveFromJson(const boost::json::object &record)
{
    return districts(m_hub)->saveDistrictFromJson(record);
}

std::vector<District> DistrictLocalSource::allDistricts() const { return districts(m_hub)->allOfAccount(); }

std::optional<District> DistrictLocalSource::findByServerId(const std::optional<QString> &serverId) const
{
    return districts(m_hub)->findByServerId(serverId);
}

std::optional<District> DistrictLocalSource::findByTitle(const QString &title) const
{
    return districts(m_hub)->findByTitle(title);
}

bool DistrictLocalSource::removeByServerId(const QString &serverId) { return districts(m_hub)->removeByServerId(serverId); }

void DistrictLocalSource::applyDistrictMerge(const QString &sourceId, const QString &targetId)
{
    districts(m_hub)->applyDistrictMerge(sourceId, targetId);
}

} // namespace dv
