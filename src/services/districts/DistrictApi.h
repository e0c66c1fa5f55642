#pragma once

#include "server/ApiClient.h"
#include "server/TokenPair.h"

#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace dv {

// The agency's own district list on the server, over the one API client. Titles go as
// typed; ids go as one percent-encoded path segment, and a call for an empty id answers
// none without a request (it would address the whole collection).
class DistrictApi {
public:
    explicit DistrictApi(ApiClient &client) : m_client(client) {}

    using Answer = QCoro::Task<std::optional<Envelope>>;

    Answer createDistrict(TokenPair tokens, QString title);
    Answer updateDistrict(TokenPair tokens, QString serverId, QString title);
    Answer deleteDistrict(TokenPair tokens, QString serverId);
    // The files of the source lie in the target instead; the source goes.
    Answer mergeDistricts(TokenPair tokens, QString sourceId, QString targetId);

private:
    ApiClient &m_client;
};

} // namespace dv
