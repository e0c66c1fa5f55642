/*
 * Turns binder operations into requests to the agency server. A method builds the path and, where
 * one is needed, the JSON body, then returns the client's task as it is, so handling the answer is
 * left to the caller. Methods that take ids check them first and return ApiClient::notSent() when
 * no path can be made of them. The only state is a reference to the client, which must outlive
 * this object.
 */
#include "binders/BinderApi.h"

#include "server/JsonFields.h"
#include "server/PathSegment.h"

#include <boost/json/array.hpp>

using namespace Qt::Literals::StringLiterals;
namespace json = boost::json;

namespace dv {

namespace {

// An empty list gives an empty array, not null or a missing key, so a body always says plainly
// that nothing is added or removed. Order and duplicates are kept.
json::array texts(const QStringList &list)
{
    json::array out;
    for (const QString &text : list)
        out.push_back(toJsonString(text));
    return out;
}

} // namespace

// No key is left out: unset ids and names go as "", unset numbers as 0, and missing filters as an
// empty array.
json::object BinderApi::createBody(const NewBinder &binder)
{
    json::array filters;
    for (const FilterCriterion &criterion : binder.filters)
        filters.push_back(json::object{{"key", toJsonString(criterion.key)}, {"value", criterion.value.toJson()}});
    json::object body;
    body["shelf_id"] = toJsonString(binder.shelfServerId);
    body["name"] = toJsonString(binder.name);
    body["trade_id"] = binder.tradeType;
    body["property_id"] = binder.propertyType;
    body["access"] = texts(binder.access);
    body["color"] = binder.color;
    body["filter"] = std::move(filters);
    return body;
}

BinderApi::Answer BinderApi::create(TokenPair tokens, NewBinder binder)
{
    return m_client.request(
        ApiRequest(u"dravonel"_s, std::move(tokens)).withMethod(u"POST"_s).withData(createBody(binder)));
}

// Colour and name always travel together, so a caller changing one must pass the current value of
// the other.
BinderApi::Answer BinderApi::update(TokenPair tokens, QString serverId, qint64 color, QString name)
{
    const auto path = pathWithSegment(u"dravonel/", serverId);
    if (!path)
        return ApiClient::notSent();
    return m_client.request(ApiRequest(*path, std::move(tokens))
                                .withMethod(u"PUT"_s)
                                .withData(json::object{{"color", color}, {"name", toJsonString(name)}}));
}

BinderApi::Answer BinderApi::remove(TokenPair tokens, QString serverId)
{
    const auto path = pathWithSegment(u"dravonel/", serverId);
    if (!path)
        return ApiClient::notSent();
    return m_client.request(ApiRequest(*path, std::move(tokens)).withMethod(u"DELETE"_s));
}

BinderApi::Answer BinderApi::removeFromShelf(TokenPair tokens, QString shelfServerId, QString binderServerId)
{
    const auto shelf = pathWithSegment(u"dravonel/shelf/", shelfServerId);
    const auto binder = pathSegment(binderServerId);
    // Both ids have to hold. With an empty binder id the path would end at the wardrobe, and the
    // DELETE would be aimed at that instead of one binder in it.
    if (!shelf || !binder)
        return ApiClient::notSent();
    return m_client.request(ApiRequest(*shelf + u'/' + *binder, std::move(tokens)).withMethod(u"DELETE"_s));
}

// Both lists have the same type, so swapping them compiles and would turn every grant into a
// removal; removed comes first here, unlike in updateShelfBinders.
BinderApi::Answer BinderApi::updateAccess(TokenPair tokens, QString serverId, QStringList removed, QStringList added)
{
    const auto path = pathWithSegment(u"dravonel/", serverId);
    if (!path)
        return ApiClient::notSent();
    json::object body;
    body["agent_remove"] = texts(removed);
    body["agent_add"] = texts(added);
    return m_client.request(ApiRequest(*path + u"/access"_s, std::move(tokens))
                                .withMethod(u"PUT"_s)
                                .withData(std::move(body)));
}

// The added entries come as ready JSON and pass through untouched, so their shape is the caller's
// choice, while the removed ones are plain texts.
BinderApi::Answer BinderApi::updateShelfBinders(TokenPair tokens, QString shelfServerId, json::array added,
                                                QStringList removed)
{
    const auto path = pathWithSegment(u"dravonel/shelf/", shelfServerId);
    if (!path)
        return ApiClient::notSent();
    json::object body;
    body["dravonel_remove"] = texts(removed);
    body["dravonel_add"] = std::move(added);
    return m_client.request(ApiRequest(*path + u"/dravonel"_s, std::move(tokens))
                                .withMethod(u"PUT"_s)
                                .withData(std::move(body)));
}

} // namespace dv
