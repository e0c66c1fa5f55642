#pragma once

#include "server/ApiClient.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace dv {

// The sign-in calls. The code calls carry no tokens; "auth/login" carries the pair
// stored for the account being signed in (empty for a first sign-in).
class AuthApi {
public:
    explicit AuthApi(ApiClient &client) : m_client(client) {}

    QCoro::Task<std::optional<Envelope>> requestCode(QString mobile);
    QCoro::Task<std::optional<Envelope>> verifyCode(QString mobile, QString code);
    QCoro::Task<std::optional<Envelope>> login(boost::json::object body, TokenPair tokens);

private:
    ApiClient &m_client;
};

// The accounts of the mobile numbers signed in on this installation.
class AccountApi {
public:
    explicit AccountApi(ApiClient &client) : m_client(client) {}

    QCoro::Task<std::optional<Envelope>> mine(QStringList mobiles, TokenPair tokens);

private:
    ApiClient &m_client;
};

} // namespace dv
