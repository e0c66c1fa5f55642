/*
 * Turns the four district operations into requests and hands back the client's task without
 * waiting for it. Update and delete put the id into the path and send nothing when no path can be
 * made from it. Create and merge use fixed paths and carry their values in the JSON body.
 */
#include "services/districts/DistrictApi.h"

#include "server/JsonFields.h"
#include "server/PathSegment.h"

using namespace Qt::Literals::StringLiterals;
namespace json = boost::json;

namespace dv {

namespace {

// A coroutine, so a call that is not sent still gives its caller a task to await, and that task
// yields none.
DistrictApi::Answer noAnswer() { co_return std::nullopt; }

} // namespace

DistrictApi::Answer DistrictApi::createDistrict(TokenPair tokens, QString title)
{
    return m_client.request(ApiRequest(u"district"_s, std::move(tokens))
                                .withMethod(u"POST"_s)
                                .withData(json::object{{"title", toJsonString(title)}}));
}

DistrictApi::Answer DistrictApi::updateDistrict(TokenPair tokens, QString serverId, QString title)
{
    const auto path = pathWithSegment(u"district/", serverId);
    if (!path)
        return noAnswer();
    return m_client.request(
        ApiRequest(*path, std::move(tokens)).withMethod(u"PUT"_s).withData(json::object{{"title", toJsonString(title)}}));
}

DistrictApi::Answer DistrictApi::deleteDistrict(TokenPair tokens, QString serverId)
{
    const auto path = pathWithSegment(u"district/", serverId);
    if (!path)
        return noAnswer();
    return m_client.request(ApiRequest(*path, std::move(tokens)).withMethod(u"DELETE"_s).withData(json::object{}));
}

DistrictApi::Answer DistrictApi::mergeDistricts(TokenPair tokens, QString sourceId, QString targetId)
{
    // The order decides the direction: id_1 is the district that goes, id_2 the one that receives
    // its files.
    json::object body;
    body["id_1"] = toJsonString(sourceId);
    body["id_2"] = toJsonString(targetId);
    return m_client.request(
        ApiRequest(u"property/merge_district"_s, std::move(tokens)).withMethod(u"PUT"_s).withData(std::move(body)));
}

} // namespace dv
