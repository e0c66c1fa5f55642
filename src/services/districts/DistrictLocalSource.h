#pragma once

#include "store/entities/District.h"

#include <boost/json/object.hpp>

#include <optional>
#include <vector>

namespace dv {

class LocalStore;

// The districts in the store, through the hub's district repository at each call.
class DistrictLocalSource {
public:
    explicit DistrictLocalSource(LocalStore &hub) : m_hub(hub) {}

    // A stored district is renamed inside its files first.
    District saveFromJson(const boost::json::object &record);
    std::vector<District> allDistricts() const;
    std::optional<District> findByServerId(const std::optional<QString> &serverId) const;
    std::optional<District> findByTitle(const QString &title) const;
    // The files keep naming it; the caller takes it out of them where it must.
    bool removeByServerId(const QString &serverId);
    void applyDistrictMerge(const QString &sourceId, const QString &targetId);

private:
    LocalStore &m_hub;
};

} // namespace dv
