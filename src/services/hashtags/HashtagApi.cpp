#include "services/hashtags/HashtagApi.h"

#include "server/JsonFields.h"

#include <QtCore/QUrl>

using namespace Qt::Literals::StringLiterals;
namespace json = boost::json;

namespace dv {

HashtagApi::Answer HashtagApi::create(TokenPair tokens, QString title)
{
    return m_client.request(ApiRequest(u"hashtag"_s, std::move(tokens))
                                .withMethod(u"POST"_s)
                                .withData(json::object{{"title", toJsonString(title)}}));
}

namespace {

// One path segment, whatever the id holds.
QString hashtagPath(const QString &serverId)
{
    return u"hashtag/"_s + QString::fromLatin1(QUrl::toPercentEncoding(serverId));
}

} // namespace

HashtagApi::Answer HashtagApi::rename(TokenPair tokens, QString serverId, QString title)
{
    return m_client.request(ApiRequest(hashtagPath(serverId), std::move(tokens))
                                .withMethod(u"PUT"_s)
                                .withData(json::object{{"title", toJsonString(title)}}));
}

HashtagApi::Answer HashtagApi::remove(TokenPair tokens, QString serverId)
{
    return m_client.request(
        ApiRequest(hashtagPath(serverId), std::move(tokens)).withMethod(u"DELETE"_s).withData(json::object{}));
}

} // namespace dv
