/*
 * Loads the channel's permission bits and agents, changes the bits in memory and saves both to the
 * server. Each handler copies the current state, changes the copy and publishes it. A toggle sends
 * nothing by itself; only the save event calls the repository, and its success publishes the close
 * status that makes the page leave. Handlers that wait on the network check afterwards that the
 * holder still exists and is open.
 */
#include "messages/channel/ChannelSettingsStateHolder.h"

#include "objectdb/StoreError.h"
#include "repositories/AccountRepository.h"
#include "services/channel/ChannelRepository.h"
#include "shell/SessionManager.h"

#include <QtCore/QDebug>
#include <QtCore/QPointer>

using namespace Qt::Literals::StringLiterals;

namespace dv {

namespace {

QStringList serverIdsOf(const std::vector<User> &users)
{
    QStringList ids;
    for (const User &user : users)
        ids.append(user.serverId.value_or(QString()));
    return ids;
}

} // namespace

bool ChannelSettingsState::operator==(const ChannelSettingsState &other) const
{
    const auto sameUsers = [](const std::vector<User> &a, const std::vector<User> &b) {
        // Users count as equal when both ids match, so a change in their other fields does not
        // make the states differ. Order matters, and lists of different length are unequal.
        return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                          [](const User &x, const User &y) { return x.id == y.id && x.serverId == y.serverId; });
    };
    return status == other.status && permission == other.permission && sameUsers(members, other.members)
        && sameUsers(selectedAgents, other.selectedAgents);
}

ChannelSettingsStateHolder::ChannelSettingsStateHolder(ChannelServices services, QObject *parent)
    : Bloc(ChannelSettingsState{}, u"channel_settings_page_"_s, parent), m_services(std::move(services))
{
    on(&ChannelSettingsStateHolder::onLoad);
    on(&ChannelSettingsStateHolder::onToggle);
    on(&ChannelSettingsStateHolder::onSave);
}

qint64 ChannelSettingsStateHolder::withPermissionBit(qint64 permission, qint64 bit, bool on)
{
    // With bit 2, permission 5 becomes 7 when switched on, and 7 becomes 5 when switched off;
    // repeating either changes nothing.
    return on ? (permission | bit) : (permission & ~bit);
}

QCoro::Task<> ChannelSettingsStateHolder::onLoad(LoadChannelSettings)
{
    SessionManager &session = m_services.session;
    std::optional<AgentChannel> channel = ChannelRepository(session).channel();
    if (!channel) {
        // The holder may be deleted while the load is awaited. The guard is tested before
        // isClosed, which must not be called on a deleted object.
        QPointer self(this);
        QCoro::Task<std::optional<AgentChannel>> loading = ChannelRepository(session).loadChannel();
        channel = co_await loading;
        if (!self || isClosed())
            co_return;
    }
    // Copied after the wait, so that anything published meanwhile is kept.
    ChannelSettingsState next = state();
    try {
        next.members = AccountRepository(session.apiSession(), session.store()).agencyMembers();
    } catch (const StoreError &error) {
        qWarning() << "channel settings:" << error.what();
        next.members.clear();
    }
    next.selectedAgents.clear();
    // Matching goes by server id: agents a, b, c with members b, d select only b. Members without
    // a server id cannot match.
    if (channel && channel->agents)
        for (const User &member : next.members)
            if (member.serverId && channel->agents->contains(*member.serverId))
                next.selectedAgents.push_back(member);
    next.permission = channel ? channel->permission : 0;
    next.status = ChannelSettingsStatus::normal;
    publish(std::move(next));
}

QCoro::Task<> ChannelSettingsStateHolder::onToggle(ToggleChannelPermission event)
{
    ChannelSettingsState next = state();
    next.status = ChannelSettingsStatus::normal;
    // A check box value of none counts as unchecked and clears the bit.
    next.permission = withPermissionBit(next.permission, event.bit, event.checked.value_or(false));
    publish(std::move(next));
    co_return;
}

QCoro::Task<> ChannelSettingsStateHolder::onSave(SaveChannelSettings)
{
    SessionManager &session = m_services.session;
    const std::optional<AgentChannel> channel = ChannelRepository(session).channel();
    QPointer self(this);
    QCoro::Task<bool> saving = ChannelRepository(session).saveSettings(
        serverIdsOf(state().selectedAgents), channel ? channel->id : QString(), state().permission);
    const bool saved = co_await saving;
    // A failed save publishes nothing, so the page stays open with the choices as they were.
    if (!self || isClosed() || !saved)
        co_return;
    ChannelSettingsState next = state();
    next.status = ChannelSettingsStatus::close;
    publish(std::move(next));
}

} // namespace dv
