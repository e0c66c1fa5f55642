#include "InitialSyncApi.h"

namespace dv {

QCoro::Task<std::optional<Envelope>> InitialSyncApi::fetchChanges(QString accessToken, QString refreshToken,
                                                                  qint64 timestamp)
{
    boost::json::object query;
    query["timestamp"] = timestamp;
    co_return co_await m_client.request(QStringLiteral("initial/sync"), 1, {}, std::move(query), accessToken,
                                        refreshToken, QStringLiteral("GET"));
}

} // namespace dv
