/*
 * Builds the requests of four server calls and hands each to the shared client, giving the
 * optional answer back unread. The calls differ in path, method, tokens and in what they carry, a
 * body or a query, and nothing is kept from one to the next.
 */
#include "CommonApi.h"

#include "platform/AppPreferences.h"
#include "server/PathSegment.h"

namespace dv {

namespace {
// The platform code of the desktop build.
constexpr qint64 kPlatform = 64;
} // namespace

QCoro::Task<std::optional<Envelope>> CommonApi::checkVersions(qint64 assetsVersion, qint64 formVersion,
                                                               qint64 wallpapersVersion)
{
    boost::json::object body;
    body["application_version"] = AppPreferences::kAppBuild;
    body["assets_version"] = assetsVersion;
    body["structure_version"] = formVersion;
    body["wallpapers_version"] = wallpapersVersion;
    body["platform"] = kPlatform;
    // A request goes out as POST unless withMethod says otherwise, so this call names no method
    // while the reading calls below ask for GET.
    co_return co_await m_client.request(ApiRequest(QStringLiteral("version/check")).withData(std::move(body)));
}

QCoro::Task<std::optional<Envelope>> CommonApi::markAnnouncementSeen(QString id, TokenPair tokens)
{
    // The id becomes part of the path, so it is checked before a request is made; a refused id
    // looks to the caller just like a call without an answer.
    const auto path = pathWithSegment(u"announcement/seen/", id);
    if (!path)
        co_return std::nullopt;
    co_return co_await m_client.request(ApiRequest(*path, std::move(tokens)));
}

QCoro::Task<std::optional<Envelope>> CommonApi::loadCounts(TokenPair tokens)
{
    co_return co_await m_client.request(
        ApiRequest(QStringLiteral("common/count"), std::move(tokens)).withMethod(QStringLiteral("GET")));
}

QCoro::Task<std::optional<Envelope>> CommonApi::latestAnnouncements(TokenPair tokens)
{
    boost::json::object query;
    query["version"] = AppPreferences::kAppBuild;
    query["platform"] = kPlatform;
    co_return co_await m_client.request(ApiRequest(QStringLiteral("announcement/latest"), std::move(tokens))
                                            .withMethod(QStringLiteral("GET"))
                                            .withQuery(std::move(query)));
}

} // namespace dv
