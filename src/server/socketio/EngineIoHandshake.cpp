/*
 * Parses the JSON of the open packet into a handshake, taking it whole or not at all: one bad
 * field rejects everything, so a caller never sees a half-filled result. Unknown keys are ignored.
 */
#include "server/socketio/EngineIoHandshake.h"

#include <boost/json/parse.hpp>

namespace dv {

namespace {

// A day: far above any real heartbeat, and the sum of two stays within a timer's range.
constexpr std::int64_t kMaxPingMs = 24LL * 3600 * 1000;

std::optional<std::int64_t> positiveInt(const boost::json::object &object, std::string_view key)
{
    const auto *value = object.if_contains(key);
    if (!value || !value->is_number())
        return std::nullopt;
    boost::system::error_code ec;
    // The conversion accepts a real with an exact whole value, so 25000.0 is read as 25000, while
    // 2.5 or a number out of range sets the error.
    const auto number = value->to_number<std::int64_t>(ec);
    if (ec || number <= 0)
        return std::nullopt;
    return number;
}

} // namespace

std::optional<EngineIoHandshake> EngineIoHandshake::parse(std::string_view json)
{
    boost::system::error_code ec;
    const auto value = boost::json::parse(json, ec);
    if (ec || !value.is_object())
        return std::nullopt;
    const auto &object = value.get_object();

    EngineIoHandshake handshake;
    const auto *sid = object.if_contains("sid");
    if (!sid || !sid->is_string() || sid->get_string().empty())
        return std::nullopt;
    handshake.sid = QString::fromUtf8(sid->get_string().data(), static_cast<qsizetype>(sid->get_string().size()));

    const auto interval = positiveInt(object, "pingInterval");
    const auto timeout = positiveInt(object, "pingTimeout");
    // Both times are required; the defaults in the struct do not stand in for missing ones. At the
    // limit each is 86,400,000 ms and their sum 172,800,000, well within a 32-bit int.
    if (!interval || !timeout || *interval > kMaxPingMs || *timeout > kMaxPingMs)
        return std::nullopt;
    handshake.pingInterval = std::chrono::milliseconds(*interval);
    handshake.pingTimeout = std::chrono::milliseconds(*timeout);

    // An absent key keeps the 0 that means no stated limit, but a present null, 0 or text rejects
    // the handshake.
    if (object.contains("maxPayload")) {
        const auto maxPayload = positiveInt(object, "maxPayload");
        if (!maxPayload)
            return std::nullopt;
        handshake.maxPayload = *maxPayload;
    }
    return handshake;
}

} // namespace dv
