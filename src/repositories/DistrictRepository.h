#pragma once

#include "repositories/UserLinkedRepository.h"
#include "store/entities/District.h"

#include <optional>

namespace dv {

// The local repository of the account's districts.
class DistrictRepository : public UserLinkedRepository {
public:
    using UserLinkedRepository::UserLinkedRepository;

    // The district of that server id (exact, case-sensitive), or none; none for no id.
    std::optional<District> findByServerId(const std::optional<QString> &serverId) const;
};

} // namespace dv
