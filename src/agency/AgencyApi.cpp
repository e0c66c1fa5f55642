/*
 * Turns the agency's operations on agents into HTTP requests. Each method first checks the id or
 * number that names the person, and gives the empty answer of nothingSent when it cannot be used.
 * Otherwise it moves the tokens into an ApiRequest, adds the method and, except for the lookup, a
 * JSON body, and returns the client's task. Callers must therefore expect an answer without an
 * Envelope.
 */
#include "agency/AgencyApi.h"

#include "server/JsonFields.h"
#include "server/PathSegment.h"

#include <boost/json/array.hpp>

using namespace Qt::Literals::StringLiterals;
namespace json = boost::json;

namespace dv {

namespace {

// Keeps order and duplicates as given; an empty list becomes an empty array, not a missing field.
json::array jsonIdList(const QStringList &ids)
{
    json::array list;
    list.reserve(std::size_t(ids.size()));
    for (const QString &id : ids)
        list.emplace_back(toJsonString(id));
    return list;
}

// Shared by the binder and the shelf calls, whose bodies differ only in the ids they carry.
json::object accessBody(const QString &agentId, const QStringList &added, const QStringList &removed)
{
    return json::object{{"agent_id", toJsonString(agentId)}, {"add", jsonIdList(added)}, {"remove", jsonIdList(removed)}};
}

// What a call that names nobody gives: nothing, and nothing is sent.
QCoro::Task<std::optional<Envelope>> nothingSent()
{
    // Being a coroutine, it gives callers a task of the same type as a real request, so they can
    // await either one alike.
    co_return std::nullopt;
}

} // namespace

AgencyApi::Answer AgencyApi::changeAgentStatus(TokenPair tokens, QString agentId, qint64 status)
{
    // The id becomes part of the path here, so pathWithSegment decides whether it can be used, in
    // place of the plain test for empty in the methods that send it in the body.
    const auto path = pathWithSegment(u"agency/change_status/", agentId);
    if (!path)
        return nothingSent();
    return m_client.request(ApiRequest(*path, std::move(tokens))
                                .withMethod(u"PUT"_s)
                                .withData(json::object{{"type", status}, {"text", ""}}));
}

AgencyApi::Answer AgencyApi::removeAgent(TokenPair tokens, QString agentId)
{
    if (agentId.isEmpty())
        return nothingSent();
    return m_client.request(ApiRequest(u"agency"_s, std::move(tokens))
                                .withMethod(u"DELETE"_s)
                                .withData(json::object{{"agent_id", toJsonString(agentId)}}));
}

// Sends changes and not the full set of binders. Only the agent id is checked, so two empty lists
// still make a request.
AgencyApi::Answer AgencyApi::setBinderAccess(TokenPair tokens, QString agentId, QStringList added, QStringList removed)
{
    if (agentId.isEmpty())
        return nothingSent();
    return m_client.request(ApiRequest(u"agency/dravonel_access"_s, std::move(tokens))
                                .withMethod(u"PUT"_s)
                                .withData(accessBody(agentId, added, removed)));
}

AgencyApi::Answer AgencyApi::setWardrobeAccess(TokenPair tokens, QString agentId, QStringList added,
                                               QStringList removed)
{
    if (agentId.isEmpty())
        return nothingSent();
    return m_client.request(ApiRequest(u"agency/shelf_access"_s, std::move(tokens))
                                .withMethod(u"PUT"_s)
                                .withData(accessBody(agentId, added, removed)));
}

// Uses the same path as removeAgent, told apart by the method. The lists here are the agent's
// starting binders and shelves, sent whole and not as additions and removals.
AgencyApi::Answer AgencyApi::createAgent(TokenPair tokens, qint64 access, qint64 type, QString agentId,
                                         QStringList binderIds, QStringList shelfIds)
{
    if (agentId.isEmpty())
        return nothingSent();
    return m_client.request(ApiRequest(u"agency"_s, std::move(tokens))
                                .withMethod(u"POST"_s)
                                .withData(json::object{{"access", access},
                                                       {"type", type},
                                                       {"agent_id", toJsonString(agentId)},
                                                       {"dravonel", jsonIdList(binderIds)},
                                                       {"shelf", jsonIdList(shelfIds)}}));
}

// Carries only access and type; binders and shelves are changed through setBinderAccess and
// setWardrobeAccess.
AgencyApi::Answer AgencyApi::editAgent(TokenPair tokens, QString agentId, qint64 access, qint64 type)
{
    const auto path = pathWithSegment(u"agency/edit/", agentId);
    if (!path)
        return nothingSent();
    return m_client.request(ApiRequest(*path, std::move(tokens))
                                .withMethod(u"PUT"_s)
                                .withData(json::object{{"access", access}, {"type", type}}));
}

// The number travels in the path and there is no body.
AgencyApi::Answer AgencyApi::findUserByMobile(TokenPair tokens, QString mobile)
{
    const auto path = pathWithSegment(u"agency/find/", mobile);
    if (!path)
        return nothingSent();
    return m_client.request(ApiRequest(*path, std::move(tokens)).withMethod(u"GET"_s));
}

} // namespace dv
