#pragma once

#include "services/announcements/Announcement.h"

#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <optional>
#include <vector>

namespace dv {

class SessionManager;

// The facade of the agency's announcements: the latest list and the report of one seen.
// Both carry the tokens of the hub's cached current user (empty texts when none is cached).
class AnnouncementService {
public:
    explicit AnnouncementService(SessionManager &session) : m_session(session) {}

    // Reports an announcement as seen; the answer is not used.
    QCoro::Task<> markAnnouncementSeen(QString id);
    // None when the request failed or its answer is broken.
    QCoro::Task<std::optional<std::vector<Announcement>>> latestAnnouncements();

private:
    SessionManager &m_session;
};

} // namespace dv
