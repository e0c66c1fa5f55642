/*
 * Turns the server's raw answer about versions into a VersionInfo, sending the request through a
 * CommonApi made for that one call.
 */
#include "CommonService.h"

#include "server/JsonFields.h"
#include "shell/SessionManager.h"
#include "shell/splash/CommonApi.h"

namespace dv {

QCoro::Task<std::optional<VersionInfo>> CommonService::checkVersions(qint64 assetsVersion, qint64 formVersion,
                                                                       qint64 wallpapersVersion)
{
    // The temporary CommonApi lives until the awaited call is over, as both belong to one full
    // expression.
    const auto answer = co_await CommonApi(m_session.client()).checkVersions(assetsVersion, formVersion, wallpapersVersion);
    if (!answer)
        co_return std::nullopt;
    const auto *data = jsonMapOrNull(*answer, "data");
    if (!data)
        co_return std::nullopt;
    co_return VersionInfo::fromJson(*data);
}

} // namespace dv
