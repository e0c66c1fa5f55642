#pragma once

#include "server/ApiClient.h"

#include <QCoro/QCoroTask>

namespace dv {

// The common calls of the agency server that belong to no feature.
class CommonApi {
public:
    explicit CommonApi(ApiClient &client) : m_client(client) {}

    // POST "version/check" with this build and the installed versions, without tokens.
    QCoro::Task<std::optional<Envelope>> checkVersions(qint64 assetsVersion, qint64 formVersion, qint64 wallpapersVersion);
    // POST "announcement/seen/<id>" with an empty body; an id that cannot be one path
    // segment (empty, "." or "..") is not sent.
    QCoro::Task<std::optional<Envelope>> markAnnouncementSeen(QString id, TokenPair tokens);
    // GET "common/count".
    QCoro::Task<std::optional<Envelope>> loadCounts(TokenPair tokens);
    // GET "announcement/latest" with this build's version and platform.
    QCoro::Task<std::optional<Envelope>> latestAnnouncements(TokenPair tokens);

private:
    ApiClient &m_client;
};

} // namespace dv
