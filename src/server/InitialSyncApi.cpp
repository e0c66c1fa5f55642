#include "InitialSyncApi.h"

namespace dv {

QCoro::Task<std::optional<Envelope>> InitialSyncApi::fetchChanges(TokenPair tokens, qint64 timestamp)
{
    boost::json::object query;
    query["timestamp"] = timestamp;
    co_return co_await m_client.request(ApiRequest(QStringLiteral("initial/sync"), std::move(tokens))
                                            .withMethod(QStringLiteral("GET"))
                                            .withQuery(std::move(query)));
}

} // namespace dv
