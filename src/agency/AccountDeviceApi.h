#pragma once

#include "server/ApiClient.h"
#include "server/TokenPair.h"

#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <optional>
#include <vector>

namespace dv {

// One device an account is signed in on, as the server lists it. The server also sends
// the device's session and push tokens: they are other sessions' secrets and are dropped
// as the record is read.
struct AccountDevice {
    std::optional<QString> id;
    std::optional<QString> app;
    std::optional<QString> model;
    std::optional<QString> os;
    std::optional<QString> ip;
    std::optional<QString> currentVersion;
    std::optional<qint64> lastSeen;
    // 64 desktop, 128 Android, 256 iOS.
    std::optional<qint64> platform;

    // Every key may be absent; a value of another type counts as absent.
    static AccountDevice fromJson(const boost::json::object &record);
    bool operator==(const AccountDevice &) const = default;
};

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
