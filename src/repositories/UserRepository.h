#pragma once

#include "store/LocalRepository.h"

#include <optional>

namespace dv {

// The local repository of accounts and agents.
class UserRepository : public LocalRepository {
public:
    explicit UserRepository(LocalStore &hub) : LocalRepository(hub) {}

    // The first user whose `current` is true, or none.
    std::optional<User> findCurrentUser() const;

    // Stores the time stamp of a synchronisation in the current account (the agent's
    // account for a current agent); with markSynced also marks its data downloaded in full.
    // Without a current account nothing is stored.
    void saveSyncTime(qint64 timestamp, bool markSynced = false);
};

} // namespace dv
