/*
 * Loads the devices of one account from the server and signs single devices out, holding the
 * result as the page's state. A load first settles whose devices are meant, then asks the server
 * and publishes the list together with that user. A removal relies on the user and the list a load
 * has published, and does nothing without them. Both handlers wait on the network, so they check
 * that the bloc is still alive and open before they touch it again.
 */
#include "agency/DevicesBloc.h"

#include "agency/AgencyRepository.h"
#include "common/messages/AppToast.h"
#include "repositories/AccountRepository.h"
#include "server/ApiSession.h"
#include "server/JsonFields.h"

#include <boost/json/parse.hpp>

namespace json = boost::json;

namespace dv {

DevicesBloc::DevicesBloc(ApiSession &session, LocalStore &hub, QObject *parent)
    : Bloc(DevicesState{}, QStringLiteral("device_list"), parent), m_session(session), m_hub(hub), m_local(hub)
{
    on(&DevicesBloc::onLoad);
    on(&DevicesBloc::onRemove);
}

// Reached when a handler throws. Since handlers publish as their last step, the state is still the
// one from before the event.
void DevicesBloc::handlerFailed(const std::exception_ptr &error)
{
    BlocBase::handlerFailed(error);
    showToast(QStringLiteral("خطایی رخ داده است (کد 102)"), true);
}

AccountDeviceApi DevicesBloc::api() const
{
    return AccountDeviceApi(m_session.client());
}

std::optional<qint64> DevicesBloc::userIdOfQuery(const QString &query)
{
    try {
        const QByteArray utf8 = query.toUtf8();
        const json::value value = json::parse(std::string_view(utf8.constData(), std::size_t(utf8.size())));
        if (!value.is_object())
            return std::nullopt;
        const json::value *id = value.get_object().if_contains("user_id");
        // {"user_id": 7} gives 7; "{}" gives none, which the load takes as the signed-in user.
        return id ? integerOf(*id) : std::nullopt;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

QCoro::Task<> DevicesBloc::onLoad(DeviceListLoadRequested event)
{
    const AccessRights rights = m_local.accessRights();
    const std::optional<qint64> userId = userIdOfQuery(event.query);
    const std::optional<User> shown = userId ? AccountRepository(m_session, m_hub).userById(*userId) : rights.user();
    // Compared by local id, so one's own id passed in the query also counts as one's own list.
    const bool isCurrent = shown && rights.user() && shown->id == rights.user()->id;

    std::optional<std::vector<AccountDevice>> devices;
    // A member that is no longer stored has no devices to show: nobody else's list may
    // stand in for it, or a sign-out would reach another account.
    if (shown) {
        std::optional<QString> memberId;
        // The member id stays unset just for the signed-in user whose record has no parent;
        // otherwise the server id goes along, or an empty text if there is none.
        if (!isCurrent || shown->parent.hasTarget())
            memberId = shown->serverId.value_or(QString());
        QPointer self(this);
        devices = co_await api().devices(AgencyRepository::signedInTokens(m_hub), memberId);
        if (!self || isClosed())
            co_return;
    }
    DevicesState next = state();
    next.status = DeviceStatus::normal;
    next.shownUser = shown;
    next.isCurrentUser = isCurrent;
    // No answer and no shown user both end as an empty list with normal status, so the page leaves
    // its opening state either way.
    next.devices = devices.value_or(std::vector<AccountDevice>());
    publish(std::move(next));
}

QCoro::Task<> DevicesBloc::onRemove(DeviceRemoveRequested event)
{
    const DevicesState &now = state();
    if (event.index < 0 || event.index >= int(now.devices.size()) || !now.shownUser)
        co_return;
    // Copied before the wait, because the list in the state may be replaced while the request
    // runs.
    const AccountDevice device = now.devices[std::size_t(event.index)];
    std::optional<QString> memberId;
    if (!now.isCurrentUser)
        memberId = now.shownUser->serverId.value_or(QString());
    QPointer self(this);
    const bool removed = co_await api().removeDevice(AgencyRepository::signedInTokens(m_hub),
                                                     device.id.value_or(QString()), memberId);
    // A refused removal leaves the list as it was, with the device still in it.
    if (!self || isClosed() || !removed)
        co_return;
    // Another sign-out may have finished meanwhile: the device is found again by value.
    DevicesState next = state();
    const auto at = std::find(next.devices.begin(), next.devices.end(), device);
    if (at != next.devices.end())
        next.devices.erase(at);
    next.status = DeviceStatus::normal;
    publish(std::move(next));
}

} // namespace dv
