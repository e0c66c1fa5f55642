/*
 * Builds the wardrobe requests and hands them to the API client, whose answer goes back unchanged.
 * Calls that name a wardrobe first turn its id into a path and end with nothing, before any
 * request, when that fails. The arguments are taken by value, so they live in the coroutine for as
 * long as it waits.
 */
#include "services/wardrobes/ShelfApi.h"

#include "server/JsonFields.h"
#include "server/PathSegment.h"

#include <boost/json/array.hpp>

namespace dv {

namespace {

boost::json::array idList(const QStringList &ids)
{
    boost::json::array out;
    for (const QString &id : ids)
        out.push_back(toJsonString(id));
    return out;
}

// Shared by create and update, so both send these three fields under the same names.
boost::json::object lookOf(qint64 type, qint64 color, const QString &name)
{
    boost::json::object body;
    body["type"] = type;
    body["color"] = color;
    body["name"] = toJsonString(name);
    return body;
}

} // namespace

QCoro::Task<std::optional<Envelope>> ShelfApi::deleteShelf(QString serverId, TokenPair tokens)
{
    const auto path = pathWithSegment(u"shelf/", serverId);
    if (!path)
        co_return std::nullopt;
    co_return co_await m_client.request(ApiRequest(*path, std::move(tokens)).withMethod(QStringLiteral("DELETE")));
}

QCoro::Task<std::optional<Envelope>> ShelfApi::changeAccess(QStringList added, QString serverId, QStringList removed,
                                                            TokenPair tokens)
{
    boost::json::object body;
    body["agent_remove"] = idList(removed);
    body["agent_add"] = idList(added);
    const auto path = pathWithSegment(u"shelf/", serverId);
    if (!path)
        co_return std::nullopt;
    // The id is checked as a segment before "/access" is added, so the suffix is no part of that
    // check.
    co_return co_await m_client.request(ApiRequest(*path + u"/access", std::move(tokens))
                                            .withMethod(QStringLiteral("PUT"))
                                            .withData(std::move(body)));
}

QCoro::Task<std::optional<Envelope>> ShelfApi::create(qint64 type, qint64 color, QString name, QStringList access,
                                                     TokenPair tokens)
{
    boost::json::object body = lookOf(type, color, name);
    // The full access list goes out with a new wardrobe only; later changes to it take
    // changeAccess.
    body["access"] = idList(access);
    co_return co_await m_client.request(
        ApiRequest(QStringLiteral("shelf"), std::move(tokens)).withMethod(QStringLiteral("POST")).withData(std::move(body)));
}

QCoro::Task<std::optional<Envelope>> ShelfApi::update(QString serverId, qint64 type, qint64 color, QString name,
                                                     TokenPair tokens)
{
    const auto path = pathWithSegment(u"shelf/", serverId);
    if (!path)
        co_return std::nullopt;
    co_return co_await m_client.request(
        ApiRequest(*path, std::move(tokens)).withMethod(QStringLiteral("PUT")).withData(lookOf(type, color, name)));
}

} // namespace dv
