/*
 * Sends hashtag changes to the server: a POST creates one, a PUT to the path with its id renames
 * it, and both carry the title as a JSON object.
 */
#include "files/form/HashtagApi.h"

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

HashtagApi::Answer HashtagApi::rename(TokenPair tokens, QString serverId, QString title)
{
    // One path segment, whatever the id holds.
    const QString segment = QString::fromLatin1(QUrl::toPercentEncoding(serverId));
    // An id such as a/b has become a%2Fb by now, so its slash adds no further step.
    return m_client.request(ApiRequest(u"hashtag/"_s + segment, std::move(tokens))
                                .withMethod(u"PUT"_s)
                                .withData(json::object{{"title", toJsonString(title)}}));
}

} // namespace dv
