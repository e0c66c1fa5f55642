#pragma once

#include "services/account/AccountRecords.h"
#include "server/ApiClient.h"
#include "server/TokenPair.h"

#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <optional>
#include <vector>

namespace dv {

// One device of a device list as the server sends it. Every key may be absent, and a value
// of another type counts as absent. The device's session and push tokens are other
// sessions' secrets: they are not kept.
AccountDevice listedDeviceOf(const boost::json::object &record);

// The devices of the signed-in account or of a member of its agency, and signing out of one.
class AccountDeviceApi {
public:
    explicit AccountDeviceApi(ApiClient &client) : m_client(client) {}

    // GET "account/device" without a member, else "agency/device/<member>": the answer's
    // "data" list in the server's order (elements that are no record are skipped); nothing
    // when the call failed, "data" is no list, or the member id is empty.
    QCoro::Task<std::optional<std::vector<AccountDevice>>> devices(TokenPair tokens, std::optional<QString> memberId);
    // DELETE "account/device_remove" with the device and, for a member's device, the
    // member; false when the call failed or an id is empty (nothing is sent then).
    QCoro::Task<bool> removeDevice(TokenPair tokens, QString deviceId, std::optional<QString> memberId);

private:
    ApiClient &m_client;
};

} // namespace dv
