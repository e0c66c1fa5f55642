/*
 * Builds the create, rename and delete requests for hashtags and returns the client's task for the
 * caller to await. The tokens move into the request, so each call needs its own pair.
 */
#include "services/hashtags/HashtagApi.h"

#include "server/JsonFields.h"
#include "server/PathSegment.h"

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
    // The path is checked before a request exists, so an id that does not fit takes no tokens
    // along.
    const auto path = pathWithSegment(u"hashtag/", serverId);
    if (!path)
        return ApiClient::notSent();
    return m_client.request(ApiRequest(*path, std::move(tokens))
                                .withMethod(u"PUT"_s)
                                .withData(json::object{{"title", toJsonString(title)}}));
}

HashtagApi::Answer HashtagApi::remove(TokenPair tokens, QString serverId)
{
    const auto path = pathWithSegment(u"hashtag/", serverId);
    if (!path)
        return ApiClient::notSent();
    // The body is an empty JSON object, not an absent one.
    return m_client.request(ApiRequest(*path, std::move(tokens)).withMethod(u"DELETE"_s).withData(json::object{}));
}

} // namespace dv
