#pragma once

#include "shell/splash/VersionInfo.h"

#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace dv {

class SessionManager;

// The facade of the common calls: the version check and the announcement report.
class CommonService {
public:
    explicit CommonService(SessionManager &session) : m_session(session) {}

    // The published versions, or nothing when there was no answer or it held no "data"
    // (the client has shown why). An answer lacking an entry raises JsonTypeError.
    QCoro::Task<std::optional<VersionInfo>> checkVersions(qint64 assetsVersion, qint64 formVersion, qint64 wallpapersVersion);
    // Reports an announcement as seen with the current user's tokens; the answer is not used.
    QCoro::Task<> markAnnouncementSeen(QString id);

private:
    SessionManager &m_session;
};

} // namespace dv
