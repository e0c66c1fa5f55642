/*
 * Sends the two announcement calls with the tokens read from the session's store at the time of
 * the call, and turns the answer of the latest one into a list. A failed request and a broken list
 * both end as none.
 */
#include "services/announcements/AnnouncementService.h"

#include "server/JsonFields.h"
#include "shell/SessionManager.h"
#include "shell/splash/CommonApi.h"
#include "sync/SessionTokens.h"

namespace dv {

QCoro::Task<> AnnouncementService::markAnnouncementSeen(QString id)
{
    co_await CommonApi(m_session.client()).markAnnouncementSeen(std::move(id), currentTokenPair(m_session.store()));
}

QCoro::Task<std::optional<std::vector<Announcement>>> AnnouncementService::latestAnnouncements()
{
    const auto answer =
        co_await CommonApi(m_session.client()).latestAnnouncements(currentTokenPair(m_session.store()));
    if (!answer)
        co_return std::nullopt;
    try {
        // An answer without a list gives none here too, but without the warning below.
        co_return announcementsFromAnswer(*answer);
    } catch (const JsonTypeError &error) {
        // A broken list shows no announcement rather than part of one.
        qWarning("announcement/latest: %s", error.what());
        co_return std::nullopt;
    }
}

} // namespace dv
