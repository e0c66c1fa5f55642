#pragma once

#include "files/list/Announcement.h"
#include "shell/home/HomeCounts.h"
#include "shell/splash/VersionInfo.h"

#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <optional>
#include <vector>

namespace dv {

class SessionManager;

// The facade of the common calls: the version check, the home page's badge counts and
// announcements, and the announcement report. Calls after the version check carry the
// tokens of the hub's cached current user (empty texts when none is cached).
class CommonService {
public:
    explicit CommonService(SessionManager &session) : m_session(session) {}

    // The published versions, or nothing when there was no answer or it held no "data"
    // (the client has shown why). An answer lacking an entry raises JsonTypeError.
    QCoro::Task<std::optional<VersionInfo>> checkVersions(qint64 assetsVersion, qint64 formVersion, qint64 wallpapersVersion);
    // Reports an announcement as seen with the current user's tokens; the answer is not used.
    QCoro::Task<> markAnnouncementSeen(QString id);
    // None when the request failed or its answer is broken.
    QCoro::Task<std::optional<HomeCounts>> loadCounts();
    QCoro::Task<std::optional<std::vector<Announcement>>> latestAnnouncements();

private:
    SessionManager &m_session;
};

} // namespace dv
