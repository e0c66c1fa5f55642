/*
 * Asks the server for one page of nearby colleagues and turns the reply into structs. fetchPage
 * builds the request, awaits the client and hands an answer to readReply, which is static and so
 * also works on an envelope without any client.
 */
#include "agency/colleagues/NearbyColleaguesApi.h"

#include "server/JsonFields.h"

using namespace Qt::Literals::StringLiterals;
namespace json = boost::json;

namespace dv {

std::optional<std::vector<NearbyColleague>> NearbyColleaguesApi::readReply(const Envelope &envelope)
{
    const json::value *data = envelope.if_contains("data");
    if (!data || !data->is_array())
        return std::nullopt;
    std::vector<NearbyColleague> colleagues;
    try {
        // The list is taken whole or not at all: one bad record discards the good ones before it.
        // An empty array still succeeds, with an empty vector.
        for (const json::value &record : data->as_array()) {
            if (!record.is_object())
                return std::nullopt;
            colleagues.push_back(NearbyColleague::fromJson(record.as_object()));
        }
    } catch (const JsonTypeError &) {
        return std::nullopt;
    }
    return colleagues;
}

QCoro::Task<std::optional<std::vector<NearbyColleague>>> NearbyColleaguesApi::fetchPage(TokenPair tokens, double lat,
                                                                                         double lng, int page)
{
    json::object query{{"lat", lat}, {"lng", lng}, {"page", page}};
    ApiRequest call =
        ApiRequest(QStringLiteral("colleague"), std::move(tokens)).withMethod(QStringLiteral("GET")).withQuery(std::move(query));
    const auto answer = co_await m_client.request(std::move(call));
    if (!answer)
        co_return std::nullopt;
    co_return readReply(*answer);
}

} // namespace dv
