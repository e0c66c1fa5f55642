#include "binders/BinderApi.h"

#include "server/JsonFields.h"

#include <QtCore/QUrl>

#include <boost/json/array.hpp>

using namespace Qt::Literals::StringLiterals;
namespace json = boost::json;

namespace dv {

namespace {

QString segment(const QString &id) { return QString::fromLatin1(QUrl::toPercentEncoding(id)); }

json::array texts(const QStringList &list)
{
    json::array out;
    for (const QString &text : list)
        out.push_back(toJsonString(text));
    return out;
}

BinderApi::Answer nothing() { co_return std::nullopt; }

} // namespace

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

BinderApi::Answer BinderApi::update(TokenPair tokens, QString serverId, qint64 color, QString name)
{
    if (serverId.isEmpty())
        return nothing();
    return m_client.request(ApiRequest(u"dravonel/"_s + segment(serverId), std::move(tokens))
                                .withMethod(u"PUT"_s)
                                .withData(json::object{{"color", color}, {"name", toJsonString(name)}}));
}

BinderApi::Answer BinderApi::remove(TokenPair tokens, QString serverId)
{
    if (serverId.isEmpty())
        return nothing();
    return m_client.request(
        ApiRequest(u"dravonel/"_s + segment(serverId), std::move(tokens)).withMethod(u"DELETE"_s));
}

BinderApi::Answer BinderApi::removeFromShelf(TokenPair tokens, QString shelfServerId, QString binderServerId)
{
    if (shelfServerId.isEmpty() || binderServerId.isEmpty())
        return nothing();
    return m_client.request(
        ApiRequest(u"dravonel/shelf/"_s + segment(shelfServerId) + u'/' + segment(binderServerId), std::move(tokens))
            .withMethod(u"DELETE"_s));
}

BinderApi::Answer BinderApi::updateAccess(TokenPair tokens, QString serverId, QStringList removed, QStringList added)
{
    if (serverId.isEmpty())
        return nothing();
    json::object body;
    body["agent_remove"] = texts(removed);
    body["agent_add"] = texts(added);
    return m_client.request(ApiRequest(u"dravonel/"_s + segment(serverId) + u"/access"_s, std::move(tokens))
                                .withMethod(u"PUT"_s)
                                .withData(std::move(body)));
}

BinderApi::Answer BinderApi::updateShelfBinders(TokenPair tokens, QString shelfServerId, json::array added,
                                                QStringList removed)
{
    if (shelfServerId.isEmpty())
        return nothing();
    json::object body;
    body["dravonel_remove"] = texts(removed);
    body["dravonel_add"] = std::move(added);
    return m_client.request(ApiRequest(u"dravonel/shelf/"_s + segment(shelfServerId) + u"/dravonel"_s, std::move(tokens))
                                .withMethod(u"PUT"_s)
                                .withData(std::move(body)));
}

} // namespace dv
