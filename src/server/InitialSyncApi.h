#pragma once

#include "server/ApiClient.h"

#include <QCoro/QCoroTask>

#include <optional>

namespace dv {

// The server calls under "initial/": the first download and the incremental sync.
class InitialSyncApi {
public:
    explicit InitialSyncApi(ApiClient &client) : m_client(client) {}

    // What changed since the timestamp, the account's last sync time.
    QCoro::Task<std::optional<Envelope>> fetchChanges(TokenPair tokens, qint64 timestamp);

private:
    ApiClient &m_client;
};

} // namespace dv
