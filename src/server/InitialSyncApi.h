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

    // The first download. The envelope of "initial/count" carries the total in
    // "data"."count" and the server's time of the download's start in "timestamp".
    QCoro::Task<std::optional<Envelope>> count(TokenPair tokens);
    // Page n (from 1) of one of the paged paths, such as "initial/agent"; the answer is
    // parsed into answerStorage when one is given.
    QCoro::Task<std::optional<Envelope>> page(TokenPair tokens, QString path, qint64 n,
                                              boost::json::storage_ptr answerStorage = {});

private:
    ApiClient &m_client;
};

} // namespace dv
