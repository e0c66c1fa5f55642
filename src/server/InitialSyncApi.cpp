/*
 * Builds GET requests for the first download and the incremental sync, passes them to the shared
 * client and returns its envelope, or nothing, without looking inside. It keeps no progress
 * between calls, so the timestamp, the path and the sequence of pages are the caller's to track.
 */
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

QCoro::Task<std::optional<Envelope>> InitialSyncApi::count(TokenPair tokens)
{
    co_return co_await m_client.request(
        ApiRequest(QStringLiteral("initial/count"), std::move(tokens)).withMethod(QStringLiteral("GET")));
}

// The arguments are taken by value so that they live in the coroutine's own frame. Nothing checks
// n here: 0 or a page past the end goes out as given.
QCoro::Task<std::optional<Envelope>> InitialSyncApi::page(TokenPair tokens, QString path, qint64 n,
                                                          boost::json::storage_ptr answerStorage)
{
    boost::json::object query;
    query["page"] = n;
    co_return co_await m_client.request(ApiRequest(std::move(path), std::move(tokens))
                                            .withMethod(QStringLiteral("GET"))
                                            .withQuery(std::move(query))
                                            .withAnswerStorage(std::move(answerStorage)));
}

} // namespace dv
