#pragma once

#include "store/LocalStore.h"
#include "store/entities/Enumerations.h"
#include "store/entities/User.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include <optional>
#include <vector>

namespace dv {

class UserRepository;

// The account's side of the local store: the signed-in users, their tokens and their
// last sync time. It fetches the user repository from the hub at each use, so it keeps
// working across a reopening of the store.
class AccountLocalSource {
public:
    explicit AccountLocalSource(LocalStore &hub) : m_hub(hub) {}

    void reloadCurrentUser();
    // Signs the current account out; the next signed-in account, if any, becomes current.
    void logoutCurrent();
    std::optional<User> currentUser() const;
    // The mobile numbers of every signed-in user, each once, in store order; a user
    // without a number gives the empty text.
    QStringList loggedInMobiles() const;
    std::vector<User> findUsersByServerId(const QString &serverId) const;
    // The signed-in user (current or not) whose stored pair has this refresh token; none
    // for the empty text.
    std::optional<User> findSignedInByRefreshToken(const QString &refreshToken) const;
    // The current account's last sync time; nothing happens while nobody is signed in.
    void saveLastSyncTime(qint64 timestamp);
    // Stores the user (and, when it is the current one, reads the hub's copy again).
    void saveUser(User &user);
    // The current user's national code has been confirmed; false with nobody signed in.
    bool markIdentityVerified();

    // The agency events' store writes; each runs in one write transaction, so a record
    // that does not read (JsonTypeError) stores nothing.

    // An agent created or edited: data's "agent_ref" record with the event's
    // "user_ref", "device", "reset", "access", "type", "date" and "status" put into it.
    User upsertAgent(const boost::json::object &data);
    // One agent replaced by another: the removed agent's files, binders and wardrobes pass
    // to the added one (when append is given) and the removed agent's row is deleted.
    // Nothing happens when the account has no agent of remove's "agent_ref"."_id".
    void replaceAgent(const boost::json::object *append, const boost::json::object &remove);
    // Every row of the account record's server id takes the record's values.
    void updateAccountFromJson(const boost::json::object &record);
    // data's "setting" becomes the signed-in user's hidden form toggles.
    void applySetting(const boost::json::object &data);

    std::optional<QString> findAccessToken(const QString &serverId, UserType type, const QString &parentServerId) const;
    std::optional<QString> findRefreshToken(const QString &serverId, UserType type, const QString &parentServerId) const;

    // True while no city is stored: the province list has not been received yet.
    bool citiesMissing() const;
    // The province list of the server: the records without "province_ref" are provinces,
    // the others cities of the province they name (none when it is not in the list).
    // Stored in one write; a record without "_id" or "name" raises JsonTypeError and
    // stores nothing. A province already stored under its id is kept, not repeated.
    void saveProvincesAndCities(const boost::json::array &records);
    // The current account's data set is downloaded again at the next start.
    void requestFullDownload();

private:
    UserRepository &users() const;

    LocalStore &m_hub;
};

} // namespace dv
