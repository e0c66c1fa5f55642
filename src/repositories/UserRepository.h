#pragma once

#include "store/LocalRepository.h"

#include <QtCore/QHash>
#include <QtCore/QString>

#include <boost/json/object.hpp>

#include <optional>
#include <vector>

namespace dv {

// Sync times are the server's Unix seconds. One before 1970 or more than this far ahead of
// the device's clock cannot be real, and stored it would make the next incremental sync ask
// for the changes since then, missing every one made meanwhile.
inline constexpr qint64 kLargestSyncTimeLead = 86400;
// Whether the time may become a sync time, on a device whose clock reads now (seconds).
bool isPossibleSyncTime(qint64 timestamp, qint64 now);

// The local repository of accounts and agents.
class UserRepository : public LocalRepository {
public:
    explicit UserRepository(LocalStore &hub) : LocalRepository(hub) {}

    // The first user whose `current` is true, or none.
    std::optional<User> findCurrentUser() const;

    // Stores the time stamp of a synchronisation in the current account (the agent's
    // account for a current agent); with markSynced also marks its data downloaded in full.
    // Without a current account nothing is stored.
    // A time the account's hold covers, or one that cannot be real (isPossibleSyncTime, the
    // log says so), is not stored (markSynced still marks).
    void saveSyncTime(qint64 timestamp, bool markSynced = false);
    // The current user is marked identity-verified and stored; false with nobody current.
    bool markCurrentIdentityVerified();

    // ---- the hold on the sync time
    // A change reached this device but could not be stored. From then on no sync time at
    // or after failedAt is stored for the current account (from later events or from
    // answers), until an incremental sync answered at or after it succeeds; without a
    // known time the hold starts at the stored sync time. True when a sync should be
    // started for it: none was asked for since the last one began.
    bool holdSyncTime(std::optional<qint64> failedAt);
    // An incremental sync begins; a failure from now on asks for another one.
    void noteSyncStarted();
    // The end of a successful incremental sync answered at timestamp: a hold it covers is
    // released, then the time is stored and the account marked downloaded. A time that
    // cannot be real releases no hold and is not stored; the account is still marked.
    void saveSyncTimeOfSync(qint64 timestamp);
    std::optional<qint64> syncTimeHeldAt() const;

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
    // The members of the account whose fullName contains the text, its Persian and
    // Arabic-Indic digits read as ASCII (every member for an empty text), ordered by the
    // agency table's sort key: 1 name ascending, 2 name descending, 3 agent type
    // ascending, 4 agent type descending; any other key keeps the store order.
    std::vector<User> searchAgents(ObjectId accountId, const QString &text, int sortKey) const;
    // A picture that was deleted on the server: every user with the server id that shows
    // it gets an empty image, all stored in one call.
    void removeMediaLink(const QString &serverId, const QString &address);
    // The stored token of an account chosen at sign-in. For an agent the record under the
    // owner with parentServerId comes first, then an owner record with the same server
    // id, then any agent record that has a token; for an owner, its owner record, then
    // any agent record with a token. Nothing for an unknown type.
    std::optional<QString> findAccessToken(const QString &serverId, UserType type, const QString &parentServerId) const;
    std::optional<QString> findRefreshToken(const QString &serverId, UserType type, const QString &parentServerId) const;

    // The server's records of people. Each runs in one write transaction: a record that
    // does not read (a required key missing, a value of another type) raises JsonTypeError
    // and stores nothing.

    // A full account record, from the login or the incremental sync: its owner account
    // first when "user_ref" holds one (the record is then an agent under it), the row
    // found again by server id or a new one. With login the tokens are stored and the
    // row becomes the signed-in, current user. Returns the stored row.
    User upsertFromJson(const boost::json::object &record, const QString &refreshToken, const QString &accessToken,
                        bool login);
    // An agent record of the current account (download, sync, agency events); the agent
    // found again by server id under the account, or a new one. Returns the stored row.
    User upsertAgentFromJson(const boost::json::object &record);
    // The access, agent type and status of the current account's agent named by
    // "agent_ref"."_id"; nothing when the account has no such agent.
    std::optional<User> updateAgentFromJson(const boost::json::object &record);
    // An account's own record edited elsewhere: every row of that server id, in store order.
    void updateFromJson(const boost::json::object &record);
    // The user's hidden form toggles become those of setting's "form" (a JSON list text of
    // {"key", "parent_key"}); toggles the form does not know are skipped. Stores the
    // user's relation.
    void setInvisibleToggles(const boost::json::object &setting, User &user);

private:
    // Runs work in one write transaction; when it fails the hub's cached current user,
    // which saving refreshes, is read again from what stayed stored.
    template <class F>
    auto writeUsers(F &&work);
    User upsertAccountRecord(const boost::json::object &record, const QString &refreshToken,
                             const QString &accessToken, bool login);
    void fillInvisibleToggles(User &user, const boost::json::object *setting) const;
    // Stores the time (none: only the mark) in the account unless its hold covers it.
    void storeSyncTime(User &account, std::optional<qint64> timestamp, bool markSynced);

    // Account local id → the time from which its sync time is held.
    QHash<ObjectId, qint64> m_syncHolds;
    bool m_syncAsked = false;
};

} // namespace dv
