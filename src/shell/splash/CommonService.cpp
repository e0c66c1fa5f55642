#include "CommonService.h"

#include "server/JsonFields.h"
#include "shell/SessionManager.h"
#include "shell/splash/CommonApi.h"
#include "sync/SessionTokens.h"

namespace dv {

QCoro::Task<std::optional<VersionInfo>> CommonService::checkVersions(qint64 assetsVersion, qint64 formVersion,
                                                                       qint64 wallpapersVersion)
{
    const auto answer = co_await CommonApi(m_session.client()).checkVersions(assetsVersion, formVersion, wallpapersVersion);
    if (!answer)
        co_return std::nullopt;
    const auto *data = jsonMapOrNull(*answer, "data");
    if (!data)
        co_return std::nullopt;
    co_return VersionInfo::fromJson(*data);
}

QCoro::Task<> CommonService::markAnnouncementSeen(QString id)
{
    co_await CommonApi(m_session.client()).markAnnouncementSeen(std::move(id), currentTokenPair(m_session.store()));
}

QCoro::Task<std::optional<HomeCounts>> CommonService::loadCounts()
{
    const auto answer = co_await CommonApi(m_session.client()).loadCounts(currentTokenPair(m_session.store()));
    if (!answer)
        co_return std::nullopt;
    try {
        const auto *data = jsonMapOrNull(*answer, "data");
        const auto *count = data ? jsonMapOrNull(*data, "count") : nullptr;
        if (!count)
            co_return std::nullopt;
        co_return HomeCounts::fromJson(*count);
    } catch (const JsonTypeError &error) {
        qWarning("common/count: %s", error.what());
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<std::vector<Announcement>>> CommonService::latestAnnouncements()
{
    const auto answer =
        co_await CommonApi(m_session.client()).latestAnnouncements(currentTokenPair(m_session.store()));
    if (!answer)
        co_return std::nullopt;
    try {
        co_return announcementsFromAnswer(*answer);
    } catch (const JsonTypeError &error) {
        // A broken list shows no announcement rather than part of one.
        qWarning("announcement/latest: %s", error.what());
        co_return std::nullopt;
    }
}

} // namespace dv
