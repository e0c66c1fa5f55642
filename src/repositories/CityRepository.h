#pragma once

#include "repositories/UserLinkedRepository.h"
#include "store/entities/City.h"

#include <optional>

namespace dv {

// The local repository of cities and provinces.
class CityRepository : public UserLinkedRepository {
public:
    using UserLinkedRepository::UserLinkedRepository;

    // The city of that server id (exact, case-sensitive), or none.
    std::optional<City> findByServerId(const QString &serverId) const;
};

} // namespace dv
