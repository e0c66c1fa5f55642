/*
 * Builds the requests on the server's "friend" path and hands each to the shared client, whose
 * task goes back to the caller as it is. An addition carries its id in a JSON body and the mobile
 * search uses a query, so neither needs the path check that a removal makes.
 */
#include "files/outputs/ColleaguesApi.h"

#include "server/JsonFields.h"
#include "server/PathSegment.h"

using namespace Qt::Literals::StringLiterals;
namespace json = boost::json;

namespace dv {

ColleaguesApi::Answer ColleaguesApi::fetchColleagues(TokenPair tokens)
{
    return m_client.request(ApiRequest(u"friend"_s, std::move(tokens)).withMethod(u"GET"_s));
}

ColleaguesApi::Answer ColleaguesApi::addColleague(TokenPair tokens, QString colleagueId)
{
    return m_client.request(ApiRequest(u"friend"_s, std::move(tokens))
                                .withMethod(u"POST"_s)
                                .withData(json::object{{"friend_id", toJsonString(colleagueId)}}));
}

ColleaguesApi::Answer ColleaguesApi::removeColleague(TokenPair tokens, QString colleagueId)
{
    // Here the id becomes part of the path itself, so it is checked before a request exists; an
    // empty id would leave the bare "friend/" as the target of a DELETE.
    const auto path = pathWithSegment(u"friend/", colleagueId);
    if (!path)
        return ApiClient::notSent();
    return m_client.request(ApiRequest(*path, std::move(tokens)).withMethod(u"DELETE"_s));
}

ColleaguesApi::Answer ColleaguesApi::searchByMobile(TokenPair tokens, QString mobile)
{
    return m_client.request(ApiRequest(u"friend/search"_s, std::move(tokens))
                                .withMethod(u"GET"_s)
                                .withQuery(json::object{{"mobile", toJsonString(mobile)}}));
}

} // namespace dv
