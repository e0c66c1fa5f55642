#pragma once

#include "server/ApiClient.h"
#include "server/TokenPair.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <QCoro/QCoroTask>

#include <optional>

namespace dv {

// The "sms-provider" calls: one request each, version 1. Every answer is the whole
// envelope, or none when the call failed (the client has shown why). A template id
// goes as one percent-encoded path segment; without one nothing is sent, as
// "sms-provider/config/template/" would address the collection.
class SmsApi {
public:
    explicit SmsApi(ApiClient &client) : m_client(client) {}

    QCoro::Task<std::optional<Envelope>> getProviders(TokenPair tokens);
    QCoro::Task<std::optional<Envelope>> getConfig(TokenPair tokens);
    QCoro::Task<std::optional<Envelope>> saveTokenConfig(TokenPair tokens, qint64 provider, QString token, QString sender);
    QCoro::Task<std::optional<Envelope>> saveAccountConfig(TokenPair tokens, qint64 provider, QString username,
                                                           QString password, QString sender);
    QCoro::Task<std::optional<Envelope>> addTemplate(TokenPair tokens, QString subject, QString content);
    QCoro::Task<std::optional<Envelope>> editTemplate(TokenPair tokens, QString id, QString subject, QString content,
                                                      qint64 type);
    QCoro::Task<std::optional<Envelope>> deleteTemplate(TokenPair tokens, QString id);
    QCoro::Task<std::optional<Envelope>> send(TokenPair tokens, qint64 provider, QStringList to, QString message);

private:
    ApiClient &m_client;
};

} // namespace dv
