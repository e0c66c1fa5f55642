#include "agency/AccountDeviceApi.h"

#include "server/JsonFields.h"
#include "server/PathSegment.h"

#include <boost/json/array.hpp>

#include <cmath>

using namespace Qt::Literals::StringLiterals;
namespace json = boost::json;

namespace dv {

namespace {

std::optional<QString> deviceText(const json::object &record, std::string_view key)
{
    const json::value *value = record.if_contains(key);
    if (!value || !value->is_string())
        return std::nullopt;
    return toQString(value->get_string());
}

// Any number, read by its whole part.
std::optional<qint64> deviceNumber(const json::object &record, std::string_view key)
{
    const json::value *value = record.if_contains(key);
    if (!value)
        return std::nullopt;
    if (const auto whole = integerOf(*value))
        return whole;
    if (value->is_double() && std::isfinite(value->get_double()) && std::abs(value->get_double()) < 9.2e18)
        return qint64(value->get_double());
    return std::nullopt;
}

ApiRequest deviceListRequest(const QString &path, TokenPair tokens)
{
    return ApiRequest(path, std::move(tokens)).withMethod(u"GET"_s);
}

ApiRequest deviceRemoveRequest(const QString &deviceId, const std::optional<QString> &memberId, TokenPair tokens)
{
    json::object body{{"device_id", toJsonString(deviceId)}};
    if (memberId)
        body["agent_id"] = toJsonString(*memberId);
    return ApiRequest(u"account/device_remove"_s, std::move(tokens)).withMethod(u"DELETE"_s).withData(std::move(body));
}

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
    device.id = deviceText(record, "_id");
    device.app = deviceText(record, "app");
    device.model = deviceText(record, "model");
    device.os = deviceText(record, "os");
    device.ip = deviceText(record, "ip");
    device.currentVersion = deviceText(record, "current_version");
    device.lastSeen = deviceNumber(record, "last_seen");
    device.platform = deviceNumber(record, "platform");
    return device;
}

QCoro::Task<std::optional<std::vector<AccountDevice>>> AccountDeviceApi::devices(TokenPair tokens,
                                                                                 std::optional<QString> memberId)
{
    std::optional<QString> path = QStringLiteral("account/device");
    if (memberId)
        path = pathWithSegment(u"agency/device/", *memberId);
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
    co_return answer.has_value();
}

} // namespace dv
