#pragma once

#include "repositories/UserLinkedRepository.h"
#include "store/entities/District.h"

#include <boost/json/object.hpp>

#include <optional>

namespace dv {

// The local repository of the account's districts.
class DistrictRepository : public UserLinkedRepository {
public:
    using UserLinkedRepository::UserLinkedRepository;

    // The district of that server id (exact, case-sensitive), or none; none for no id.
    std::optional<District> findByServerId(const std::optional<QString> &serverId) const;

    // Creates or updates the district of the record's _id (with its title) for the current
    // account; a stored one is first renamed inside the files that lie in it.
    District saveDistrictFromJson(const boost::json::object &record);
};

} // namespace dv
