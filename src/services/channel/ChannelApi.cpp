#include "services/channel/ChannelApi.h"

#include "server/JsonFields.h"
#include "server/PathSegment.h"
#include "services/files/FileJson.h"

using namespace Qt::Literals::StringLiterals;
namespace json = boost::json;

namespace dv {

namespace {

json::object channelBody(const QString &channelId, const QString &fileId)
{
    json::object body;
    body["channel_id"] = toJsonString(channelId);
    body["property_id"] = toJsonString(fileId);
    return body;
}

QCoro::Task<std::optional<Envelope>> nothingSent()
{
    co_return std::nullopt;
}

} // namespace

json::object ChannelDetails::toJson() const
{
    json::object body;
    body["title"] = toJsonString(title);
    body["description"] = toJsonString(description);
    body["image"] = toJsonString(image);
    body["link"] = toJsonString(link);
    return body;
}

ChannelApi::Answer ChannelApi::send(TokenPair tokens, QStringView prefix, const QString &segment, QString method,
                                    std::optional<json::object> body)
{
    const auto path = pathWithSegment(prefix, segment);
    if (!path)
        return nothingSent();
    ApiRequest request = ApiRequest(*path, std::move(tokens)).withMethod(std::move(method));
    if (body)
        request = std::move(request).withData(std::move(*body));
    return m_client.request(std::move(request));
}

ChannelApi::Answer ChannelApi::get(TokenPair tokens)
{
    return m_client.request(ApiRequest(u"channel/"_s, std::move(tokens)).withMethod(u"GET"_s));
}

ChannelApi::Answer ChannelApi::create(TokenPair tokens, ChannelDetails details)
{
    return m_client.request(ApiRequest(u"channel"_s, std::move(tokens)).withMethod(u"POST"_s).withData(details.toJson()));
}

ChannelApi::Answer ChannelApi::edit(TokenPair tokens, QString channelId, ChannelDetails details)
{
    return send(std::move(tokens), u"channel/edit/", channelId, u"PUT"_s, details.toJson());
}

ChannelApi::Answer ChannelApi::checkLink(TokenPair tokens, QString link)
{
    return send(std::move(tokens), u"channel/link_validator/", link, u"GET"_s);
}

ChannelApi::Answer ChannelApi::saveSettings(TokenPair tokens, QString channelId, qint64 permission, QStringList agents)
{
    json::object body;
    body["permission"] = permission;
    body["agents"] = filejson::textsToJson(agents);
    return send(std::move(tokens), u"channel/setting/", channelId, u"PUT"_s, std::move(body));
}

ChannelApi::Answer ChannelApi::remove(TokenPair tokens, QString channelId)
{
    return send(std::move(tokens), u"channel/remove/", channelId, u"DELETE"_s, json::object{});
}

ChannelApi::Answer ChannelApi::generateLink(TokenPair tokens, QString fileId)
{
    return send(std::move(tokens), u"property/private/generate_link/", fileId, u"PUT"_s);
}

ChannelApi::Answer ChannelApi::removeLink(TokenPair tokens, QString fileId)
{
    return send(std::move(tokens), u"property/private/remove_link/", fileId, u"DELETE"_s);
}

ChannelApi::Answer ChannelApi::addFile(TokenPair tokens, QString channelId, QString fileId, const PublicAdChange &change)
{
    json::object body = channelBody(channelId, fileId);
    change.writeTo(body);
    return m_client.request(ApiRequest(u"channel/property_add"_s, std::move(tokens))
                                .withMethod(u"PUT"_s)
                                .withData(std::move(body)));
}

ChannelApi::Answer ChannelApi::removeFile(TokenPair tokens, QString channelId, QString fileId)
{
    return m_client.request(ApiRequest(u"channel/property_remove"_s, std::move(tokens))
                                .withMethod(u"PUT"_s)
                                .withData(channelBody(channelId, fileId)));
}

} // namespace dv
