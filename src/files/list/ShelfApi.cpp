/*
 * Builds the DELETE and PUT requests for one shelf, sends them through the shared API client and
 * hands its answer back as it comes, so callers must handle an empty optional.
 */
#include "files/list/ShelfApi.h"

#include "server/JsonFields.h"

#include <boost/json/array.hpp>

namespace dv {

namespace {

// An empty list gives an empty array, so both keys stay in the body.
boost::json::array idList(const QStringList &ids)
{
    boost::json::array out;
    for (const QString &id : ids)
        out.push_back(toJsonString(id));
    return out;
}

} // namespace

QCoro::Task<std::optional<Envelope>> ShelfApi::deleteShelf(QString serverId, TokenPair tokens)
{
    co_return co_await m_client.request(
        ApiRequest(u"shelf/" + serverId, std::move(tokens)).withMethod(QStringLiteral("DELETE")));
}

QCoro::Task<std::optional<Envelope>> ShelfApi::changeAccess(QStringList added, QString serverId, QStringList removed,
                                                            TokenPair tokens)
{
    boost::json::object body;
    // The object keeps insertion order, so removals are sent first although the additions come
    // first in the parameters.
    body["agent_remove"] = idList(removed);
    body["agent_add"] = idList(added);
    co_return co_await m_client.request(ApiRequest(u"shelf/" + serverId + u"/access", std::move(tokens))
                                            .withMethod(QStringLiteral("PUT"))
                                            .withData(std::move(body)));
}

} // namespace dv
