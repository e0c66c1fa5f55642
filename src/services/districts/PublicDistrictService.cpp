/*
 * Lists and adds a city's public districts by asking the server. The API class shapes the two
 * requests; the service supplies the tokens, waits and turns the answer into typed records.
 * Nothing is kept between calls. Parsing runs inside readAnswerOrReport, which is given the client
 * for telling the user about an answer that does not read.
 */
#include "services/districts/PublicDistrictService.h"

#include "server/ApiSession.h"
#include "server/JsonFields.h"
#include "server/PathSegment.h"

using namespace Qt::Literals::StringLiterals;
namespace json = boost::json;

namespace dv {

PublicDistrictApi::Answer PublicDistrictApi::add(TokenPair tokens, QString title, QString cityId)
{
    json::object body;
    body["title"] = toJsonString(title);
    body["city_ref"] = toJsonString(cityId);
    return m_client.request(
        ApiRequest(u"public_district"_s, std::move(tokens)).withMethod(u"POST"_s).withData(std::move(body)));
}

PublicDistrictApi::Answer PublicDistrictApi::listOf(TokenPair tokens, QString cityId)
{
    // No city asks with the empty id; only "." and ".." are refused.
    const auto path = cityId.isEmpty() ? std::optional(u"public_district/"_s) : pathWithSegment(u"public_district/", cityId);
    // Even an id that cannot be sent gives the caller a task to await.
    if (!path)
        return ApiClient::notSent();
    return m_client.request(ApiRequest(*path, std::move(tokens)).withMethod(u"GET"_s));
}

PublicDistrictService::PublicDistrictService(ApiSession &session, TokenSource tokens)
    : m_session(session), m_tokens(std::move(tokens))
{
}

QCoro::Task<std::vector<PublicDistrict>> PublicDistrictService::listByCity(QString cityId)
{
    // Held as a local because it is needed after the wait, when this service may no longer exist.
    ApiClient &client = m_session.client();
    const auto answer = co_await PublicDistrictApi(client).listOf(m_tokens(), cityId);
    if (!answer)
        co_return {};
    const auto list = readAnswerOrReport(client, [&] { return PublicDistrictList::fromJson(*answer); });
    // An unreadable answer and one without a list both become the empty vector, so the caller
    // cannot tell them from a city that has no districts.
    if (!list || !list->data)
        co_return {};
    co_return *list->data;
}

QCoro::Task<std::optional<PublicDistrict>> PublicDistrictService::add(QString cityId, QString title)
{
    ApiClient &client = m_session.client();
    // The title comes before the city here, the reverse of this method's own parameters; both are
    // QString, so a swap would still compile.
    const auto answer = co_await PublicDistrictApi(client).add(m_tokens(), title, cityId);
    if (!answer)
        co_return std::nullopt;
    co_return readAnswerOrReport(client, [&] { return PublicDistrict::fromJson(jsonMap(*answer, "data")); });
}

} // namespace dv
