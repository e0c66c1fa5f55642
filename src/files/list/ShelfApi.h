#pragma once

#include "server/ApiClient.h"

#include <QtCore/QStringList>

#include <QCoro/QCoroTask>

namespace dv {

// The wardrobe calls of the agency server.
class ShelfApi {
public:
    explicit ShelfApi(ApiClient &client) : m_client(client) {}

    // DELETE "shelf/<id>" with an empty body.
    QCoro::Task<std::optional<Envelope>> deleteShelf(QString serverId, TokenPair tokens);
    // PUT "shelf/<id>/access" with {"agent_remove": [...], "agent_add": [...]}.
    QCoro::Task<std::optional<Envelope>> changeAccess(QStringList added, QString serverId, QStringList removed,
                                                      TokenPair tokens);

private:
    ApiClient &m_client;
};

} // namespace dv
