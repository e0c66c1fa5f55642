#pragma once

#include <QtCore/QString>

#include <chrono>
#include <optional>
#include <string_view>

namespace dv {

// What the server says in the Engine.IO open packet.
struct EngineIoHandshake {
    QString sid;
    std::chrono::milliseconds pingInterval{25000};
    std::chrono::milliseconds pingTimeout{20000};
    // The largest message the server accepts, in bytes; 0 when it states none.
    qint64 maxPayload = 0;

    // The open packet's JSON (without the leading "0"); nullopt when it is not an object
    // with a session id and positive ping times.
    static std::optional<EngineIoHandshake> parse(std::string_view json);
};

} // namespace dv
