#pragma once

#include "shell/splash/VersionInfo.h"

#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace dv {

class SessionManager;

// The facade of the version check the splash runs, sent without tokens. The other common
// calls have their facades with their users: the home page's counts (home/HomeCounts.h)
// and the announcements (services/announcements/).
class CommonService {
public:
    explicit CommonService(SessionManager &session) : m_session(session) {}

    // The published versions, or nothing when there was no answer or it held no "data"
    // (the client has shown why). An answer lacking an entry raises JsonTypeError.
    QCoro::Task<std::optional<VersionInfo>> checkVersions(qint64 assetsVersion, qint64 formVersion, qint64 wallpapersVersion);

private:
    SessionManager &m_session;
};

} // namespace dv
