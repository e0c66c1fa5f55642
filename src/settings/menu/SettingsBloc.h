#pragma once

#include "common/state/Bloc.h"
#include "common/state/ScreenStatuses.h"
#include "repositories/AccessRights.h"

#include <optional>

namespace dv {

class SessionManager;

struct SettingsState {
    SettingsStatus status = SettingsStatus::open;
    // The signed-in user's rights; none until loaded, which hides the manager's entries.
    std::optional<AccessRights> accessRights;

    bool isManager() const { return accessRights && accessRights->isManager(); }
    bool operator==(const SettingsState &other) const
    {
        return status == other.status && accessRights.has_value() == other.accessRights.has_value()
               && isManager() == other.isManager();
    }
};

struct SettingsLoadRequested {};

// The settings page's holder: only the rights that decide the manager's entries, read
// once from the store when the page opens (no server call, no realtime updates).
class SettingsBloc : public Bloc<SettingsState> {
    Q_OBJECT
public:
    explicit SettingsBloc(SessionManager &session, QObject *parent = nullptr);

private:
    QCoro::Task<> onLoad(SettingsLoadRequested event);

    SessionManager &m_session;
};

} // namespace dv
