/*
 * Lists the devices signed in to an account and signs one out, for the account itself or for a
 * member of its agency. Each call builds an ApiRequest with the caller's tokens, awaits the client
 * and reduces the envelope to a plain result. A failed call gives an empty optional or false, so
 * callers need no error handling of their own.
 */
#include "agency/AccountDeviceApi.h"

#include "server/JsonFields.h"
#include "server/JsonNumbers.h"
#include "server/PathSegment.h"

#include <boost/json/array.hpp>

using namespace Qt::Literals::StringLiterals;
namespace json = boost::json;

namespace dv {

namespace {

ApiRequest deviceListRequest(const QString &path, TokenPair tokens)
{
    return ApiRequest(path, std::move(tokens)).withMethod(u"GET"_s);
}

ApiRequest deviceRemoveRequest(const QString &deviceId, const std::optional<QString> &memberId, TokenPair tokens)
{
    json::object body{{"device_id", toJsonString(deviceId)}};
    // The key is left out, not sent empty, when the device belongs to the signed-in account.
    if (memberId)
        body["agent_id"] = toJsonString(*memberId);
    return ApiRequest(u"account/device_remove"_s, std::move(tokens)).withMethod(u"DELETE"_s).withData(std::move(body));
}

// An empty "data" list gives an empty vector, which callers can tell apart from the missing result
// of an answer without a list.
std::optional<std::vector<AccountDevice>> devicesOfAnswer(const Envelope &answer)
{
    const json::value *data = answer.if_contains("data");
    if (!data || !data->is_array())
        return std::nullopt;
    std::vector<AccountDevice> devices;
    for (const json::value &entry : data->get_array()) {
        if (entry.is_object())
            devices.push_back(listedDeviceOf(entry.get_object()));
    }
    return devices;
}

} // namespace

AccountDevice listedDeviceOf(const json::object &record)
{
    AccountDevice device;
    device.id = jsonStringIfText(record, "_id");
    device.app = jsonStringIfText(record, "app");
    device.model = jsonStringIfText(record, "model");
    device.os = jsonStringIfText(record, "os");
    device.ip = jsonStringIfText(record, "ip");
    device.currentVersion = jsonStringIfText(record, "current_version");
    device.lastSeen = jsonWholeNumberIfNumber(record, "last_seen");
    device.platform = jsonWholeNumberIfNumber(record, "platform");
    return device;
}

QCoro::Task<std::optional<std::vector<AccountDevice>>> AccountDeviceApi::devices(TokenPair tokens,
                                                                                 std::optional<QString> memberId)
{
    std::optional<QString> path = QStringLiteral("account/device");
    if (memberId)
        path = pathWithSegment(u"agency/device/", *memberId);
    // pathWithSegment may give no path for a member id; the call then ends before any request is
    // made.
    if (!path)
        co_return std::nullopt;
    const auto answer = co_await m_client.request(deviceListRequest(*path, std::move(tokens)));
    if (!answer)
        co_return std::nullopt;
    co_return devicesOfAnswer(*answer);
}

QCoro::Task<bool> AccountDeviceApi::removeDevice(TokenPair tokens, QString deviceId, std::optional<QString> memberId)
{
    if (deviceId.isEmpty() || (memberId && memberId->isEmpty()))
        co_return false;
    const auto answer = co_await m_client.request(deviceRemoveRequest(deviceId, memberId, std::move(tokens)));
    // An answer from the client counts as success; its content is not looked at.
    co_return answer.has_value();
}

} // namespace dv
