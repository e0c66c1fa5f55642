#pragma once

#include "repositories/AccessRights.h"
#include "repositories/AccountLocalSource.h"
#include "store/entities/City.h"

#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <boost/json/object.hpp>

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
    // The same; without the cache the current user is read from the store, so a screen
    // that edits the account works on its own copy.
    AccessRights accessRights(bool allowCached) const;
    // The stored user of that local id, or the signed-in user without one; none when
    // there is no such user.
    std::optional<User> userById(std::optional<qint64> localId = std::nullopt) const;
    // The agents of the owner account, by default the signed-in user's agency, in the
    // order of their local ids; none when there is no such account.
    std::vector<User> agencyMembers(const std::optional<User> &owner = std::nullopt) const;

    bool citiesMissing() const { return m_local.citiesMissing(); }
    // GET "province" and the list stored; false when there was no answer (the client has
    // shown why). A broken list raises JsonTypeError and stores nothing.
    QCoro::Task<bool> downloadProvinces();
    void requestFullDownload() { m_local.requestFullDownload(); }

    // The profile's calls. Each sends the signed-in user's pair and, on an answer,
    // stores the user through the local source; no answer gives false or nothing
    // (the client has shown why). A reply that does not read raises JsonTypeError and
    // stores nothing.

    // PUT "account" (version 2) with the profile's fields; the e-mail, WhatsApp and
    // mobile number are not the profile's to change.
    QCoro::Task<bool> updateProfile(User user);
    static boost::json::object profileBody(const User &user);
    // Asks for a confirmation mail; the reply's account gives the signed-in user its
    // e-mail and its confirmation status, and only those.
    QCoro::Task<bool> requestEmailVerification(QString email);
    // The account's picture set to an uploaded file, or removed: the picture address
    // stored, the empty text when the server left the account without one.
    QCoro::Task<std::optional<QString>> setProfileImage(QString location);
    QCoro::Task<std::optional<QString>> removeProfileImage();
    // Whether the national code belongs to the mobile number: 1 it does (and the
    // signed-in user is marked verified), 0 it does not, −1 no answer. The code goes to
    // the server only: it is never stored or written to a log.
    QCoro::Task<int> verifyNationalCode(QString mobile, QString nationalCode);

    ApiSession &session() const { return m_session; }
    AccountLocalSource &local() { return m_local; }

private:
    QCoro::Task<std::optional<QString>> changeProfileImage(QString method, boost::json::object body);

    ApiSession &m_session;
    LocalStore &m_hub;
    AccountLocalSource m_local;
};

} // namespace dv
