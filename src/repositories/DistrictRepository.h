#pragma once

#include "repositories/UserLinkedRepository.h"
#include "store/entities/District.h"

#include <boost/json/object.hpp>

#include <memory>
#include <optional>

namespace dv {

class FileNameCopies;

// The local repository of the account's districts.
class DistrictRepository : public UserLinkedRepository {
public:
    DistrictRepository(LocalStore &hub, std::shared_ptr<UserRepository> users, std::shared_ptr<FileNameCopies> names)
        : UserLinkedRepository(hub, std::move(users)), m_names(std::move(names))
    {
    }

    // The district of that server id (exact, case-sensitive), or none; none for no id.
    std::optional<District> findByServerId(const std::optional<QString> &serverId) const;

    // Creates or updates the district of the record's _id (with its title) for the current
    // account; a stored one is first renamed inside the files that lie in it.
    District saveDistrictFromJson(const boost::json::object &record);
    // Removes every district of that server id; true when one was removed.
    bool removeByServerId(const QString &serverId);
    // Two districts became one: every file in the first lies in the second instead, at the
    // same place of its lists, and the first is removed. Nothing happens unless both are
    // stored.
    void mergeDistricts(const QString &firstServerId, const QString &secondServerId);

private:
    std::shared_ptr<FileNameCopies> m_names;
};

} // namespace dv
