#pragma once

#include "repositories/AccessRights.h"
#include "repositories/AccountLocalSource.h"
#include "store/entities/City.h"

#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <optional>
#include <vector>

namespace dv {

class ApiSession;

// The account facade of the screens, over the session's API client and the local store.
class AccountRepository {
public:
    AccountRepository(ApiSession &session, LocalStore &hub) : m_session(session), m_hub(hub), m_local(hub) {}

    // The stored tokens of an account picked at sign-in: an agent's server id with its
    // owner's server id, or an owner's server id with the type user and no parent.
    std::optional<QString> storedAccessToken(const QString &serverId, UserType type, const QString &parentServerId) const;
    std::optional<QString> storedRefreshToken(const QString &serverId, UserType type, const QString &parentServerId) const;

    // Every stored city in store order, for the city pickers of the profile and the
    // file form. The city repository is fetched from the hub at the call, so a store
    // reopened since is read.
    std::vector<City> loadCities() const;

    // The rights of the user signed in now (a blank user, refused everything, when nobody is).
    AccessRights accessRights() const;
    // The agents of the owner account, by default the signed-in user's agency, in the
    // order of their local ids; none when there is no such account.
    std::vector<User> agencyMembers(const std::optional<User> &owner = std::nullopt) const;

    bool citiesMissing() const { return m_local.citiesMissing(); }
    // GET "province" and the list stored; false when there was no answer (the client has
    // shown why). A broken list raises JsonTypeError and stores nothing.
    QCoro::Task<bool> downloadProvinces();
    void requestFullDownload() { m_local.requestFullDownload(); }

    ApiSession &session() const { return m_session; }
    AccountLocalSource &local() { return m_local; }

private:
    ApiSession &m_session;
    LocalStore &m_hub;
    AccountLocalSource m_local;
};

} // namespace dv
