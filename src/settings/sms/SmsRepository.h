#pragma once

#include "settings/sms/SmsApi.h"
#include "settings/sms/SmsRecords.h"

#include <boost/json/object.hpp>

#include <optional>
#include <vector>

namespace dv {

class ApiSession;
class LocalStore;

// The SMS panel's facade: each call with the tokens of the hub's current user (none
// while nobody is signed in). Nothing of the panel is stored on the device.
class SmsRepository {
public:
    SmsRepository(ApiSession &session, LocalStore &hub) : m_session(session), m_hub(hub) {}

    // The provider list; empty when the call failed or "data" is no list.
    QCoro::Task<std::vector<SmsProvider>> getProviders();
    // The rest give the answer's "data" object (the agent's document after the call), or
    // none when the call failed or the answer held no object there.
    QCoro::Task<std::optional<boost::json::object>> getConfig();
    QCoro::Task<std::optional<boost::json::object>> saveTokenConfig(qint64 provider, QString token, QString sender);
    QCoro::Task<std::optional<boost::json::object>> saveAccountConfig(qint64 provider, QString username,
                                                                      QString password, QString sender);
    QCoro::Task<std::optional<boost::json::object>> addTemplate(QString subject, QString content);
    QCoro::Task<std::optional<boost::json::object>> editTemplate(QString id, QString subject, QString content,
                                                                 qint64 type);
    QCoro::Task<std::optional<boost::json::object>> deleteTemplate(QString id);
    QCoro::Task<std::optional<boost::json::object>> send(qint64 provider, QStringList to, QString message);

private:
    SmsApi api() const;
    TokenPair tokens() const;

    ApiSession &m_session;
    LocalStore &m_hub;
};

} // namespace dv
