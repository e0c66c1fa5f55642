#pragma once

#include "agency/AccountDeviceApi.h"
#include "agency/AgencyLocalSource.h"
#include "common/state/Bloc.h"
#include "common/state/Equality.h"
#include "common/state/ScreenStatuses.h"

#include <optional>
#include <vector>

namespace dv {

class ApiSession;

struct DevicesState {
    StateIdentity identity;
    DeviceStatus status = DeviceStatus::open;
    // Whose devices these are: the signed-in user's own, or a member's.
    std::optional<User> shownUser;
    bool isCurrentUser = true;
    std::vector<AccountDevice> devices;
    bool operator==(const DevicesState &other) const { return identity == other.identity; }
};

// The route's "query" text: {"user_id": a local user id} or "{}" for one's own devices.
struct DeviceListLoadRequested { QString query; };
// The device at that place of the shown list is signed out.
struct DeviceRemoveRequested { int index = -1; };

// The devices of an account as the server knows them, read each time the page opens;
// nothing of them is stored.
class DevicesBloc : public Bloc<DevicesState> {
    Q_OBJECT
public:
    DevicesBloc(ApiSession &session, LocalStore &hub, QObject *parent = nullptr);

    // The local user id of the route's argument; none when it holds none (also for a
    // text that is no JSON object).
    static std::optional<qint64> userIdOfQuery(const QString &query);

protected:
    void handlerFailed(const std::exception_ptr &error) override;

private:
    QCoro::Task<> onLoad(DeviceListLoadRequested event);
    QCoro::Task<> onRemove(DeviceRemoveRequested event);
    AccountDeviceApi api() const;

    ApiSession &m_session;
    LocalStore &m_hub;
    AgencyLocalSource m_local;
};

} // namespace dv
