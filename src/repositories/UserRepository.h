#pragma once

#include "store/LocalRepository.h"

#include <optional>
#include <vector>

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

    // Marks the user current in memory (the caller stores it) and takes the mark from
    // the user stored as current before, storing that one.
    void setCurrent(User &user);
    // Signs the current user out on this installation: it keeps its rows and tokens but
    // is neither signed in nor current, and the first other signed-in user, in store
    // order, becomes current. Nothing happens when nobody is current.
    void logoutCurrentAccount();
    // Every user with the server id, in the order of their local ids.
    std::vector<User> findAllByServerId(const QString &serverId) const;
    // The users whose parent is the account, in the order of their local ids.
    std::vector<User> agentsOf(ObjectId accountId) const;
    quint64 countAgentsOf(ObjectId accountId) const;
    // A picture that was deleted on the server: every user with the server id that shows
    // it gets an empty image, all stored in one call.
    void removeMediaLink(const QString &serverId, const QString &address);
    // The stored token of an account chosen at sign-in. For an agent the record under the
    // owner with parentServerId comes first, then an owner record with the same server
    // id, then any agent record that has a token; for an owner, its owner record, then
    // any agent record with a token. Nothing for an unknown type.
    std::optional<QString> findAccessToken(const QString &serverId, UserType type, const QString &parentServerId) const;
    std::optional<QString> findRefreshToken(const QString &serverId, UserType type, const QString &parentServerId) const;
};

} // namespace dv
