#pragma once

#include "common/state/Bloc.h"
#include "common/state/ScreenStatuses.h"
#include "messages/channel/ChannelStateHolder.h"
#include "store/entities/User.h"

#include <vector>

namespace dv {

struct ChannelSettingsState {
    ChannelSettingsStatus status = ChannelSettingsStatus::open;
    std::vector<User> members;
    // The members the channel lists among its agents.
    std::vector<User> selectedAgents;
    qint64 permission = 0;

    bool operator==(const ChannelSettingsState &other) const;
};

struct LoadChannelSettings {};
struct ToggleChannelPermission { std::optional<bool> checked; qint64 bit = 0; };
struct SaveChannelSettings {};

// The channel's options. On save the channel's agents go along, reduced to those who
// are still members of the agency.
class ChannelSettingsStateHolder : public Bloc<ChannelSettingsState> {
    Q_OBJECT
public:
    // Shows the channel to nearby colleagues.
    static constexpr qint64 kNearbyColleagues = 2;

    explicit ChannelSettingsStateHolder(ChannelServices services, QObject *parent = nullptr);

    // The bit set on or cleared; every other bit stays as it was.
    static qint64 withPermissionBit(qint64 permission, qint64 bit, bool on);

private:
    QCoro::Task<> onLoad(LoadChannelSettings event);
    QCoro::Task<> onToggle(ToggleChannelPermission event);
    QCoro::Task<> onSave(SaveChannelSettings event);

    ChannelServices m_services;
};

} // namespace dv
