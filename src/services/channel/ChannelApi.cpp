/*
 * Builds the requests for a file's private link and for its post in a channel, and hands each to
 * the client, whose task is returned as it is. The link calls name the file in the path, the
 * channel calls name channel and file in the body. Nothing is read from the answers here.
 */
#include "services/channel/ChannelApi.h"

#include "services/files/FileJson.h"

using namespace Qt::Literals::StringLiterals;
namespace json = boost::json;

namespace dv {

namespace {

// Adding and removing share these two keys, so both calls name a post in the same way.
json::object channelBody(const QString &channelId, const QString &fileId)
{
    json::object body;
    body["channel_id"] = toJsonString(channelId);
    body["property_id"] = toJsonString(fileId);
    return body;
}

} // namespace

ChannelApi::Answer ChannelApi::generateLink(TokenPair tokens, QString fileId)
{
    return m_client.request(ApiRequest(u"property/private/generate_link/"_s + filejson::segmentOf(fileId),
                                       std::move(tokens))
                                .withMethod(u"PUT"_s));
}

ChannelApi::Answer ChannelApi::removeLink(TokenPair tokens, QString fileId)
{
    return m_client.request(
        ApiRequest(u"property/private/remove_link/"_s + filejson::segmentOf(fileId), std::move(tokens))
            .withMethod(u"DELETE"_s));
}

ChannelApi::Answer ChannelApi::addFile(TokenPair tokens, QString channelId, QString fileId, const PublicAdChange &change)
{
    json::object body = channelBody(channelId, fileId);
    // The ids are written first; the change then adds its own keys to the same body.
    change.writeTo(body);
    return m_client.request(ApiRequest(u"channel/property_add"_s, std::move(tokens))
                                .withMethod(u"PUT"_s)
                                .withData(std::move(body)));
}

ChannelApi::Answer ChannelApi::removeFile(TokenPair tokens, QString channelId, QString fileId)
{
    // Removing a post is a PUT with a body, unlike removing a link, which is a DELETE on a path.
    return m_client.request(ApiRequest(u"channel/property_remove"_s, std::move(tokens))
                                .withMethod(u"PUT"_s)
                                .withData(channelBody(channelId, fileId)));
}

} // namespace dv
