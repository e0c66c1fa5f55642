#pragma once

#include "server/ApiClient.h"

#include <QtCore/QStringList>

#include <QCoro/QCoroTask>

namespace dv {

// The wardrobe calls of the agency server. An id travels as one path segment; one that
// cannot be one (empty, "." or "..") is not sent and ends with nothing, as "shelf/" alone
// or a parent path would reach another route with the user's token.
class ShelfApi {
public:
    explicit ShelfApi(ApiClient &client) : m_client(client) {}

    // DELETE "shelf/<id>" with an empty body.
    QCoro::Task<std::optional<Envelope>> deleteShelf(QString serverId, TokenPair tokens);
    // PUT "shelf/<id>/access" with {"agent_remove": [...], "agent_add": [...]}.
    QCoro::Task<std::optional<Envelope>> changeAccess(QStringList added, QString serverId, QStringList removed,
                                                      TokenPair tokens);

    // POST "shelf" with {"type", "color", "name", "access": [user server ids]}: a new wardrobe.
    QCoro::Task<std::optional<Envelope>> create(qint64 type, qint64 color, QString name, QStringList access,
                                                TokenPair tokens);
    // PUT "shelf/<id>" with {"type", "color", "name"}; who may see it is changed apart.
    QCoro::Task<std::optional<Envelope>> update(QString serverId, qint64 type, qint64 color, QString name,
                                                TokenPair tokens);

private:
    ApiClient &m_client;
};

} // namespace dv
