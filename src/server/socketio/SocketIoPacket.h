#pragma once

#include <boost/json/value.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dv {

// One Socket.IO packet as it travels inside an Engine.IO message: the text part only; the
// attachments of a binary packet follow as binary frames of their own.
struct SocketIoPacket {
    enum class Type { connect = 0, disconnect = 1, event = 2, ack = 3, connectError = 4, binaryEvent = 5, binaryAck = 6 };

    // More than any real payload carries; a header that claims more is refused before
    // anything is buffered for it.
    static constexpr int kMaxAttachments = 256;

    Type type = Type::event;
    std::string nsp = "/";
    std::optional<std::int64_t> id;
    std::optional<boost::json::value> data;
    int attachments = 0;

    bool isBinary() const { return type == Type::binaryEvent || type == Type::binaryAck; }

    std::string encode() const;
    // The packet, or nullopt with the reason in error when the text is not a valid packet:
    // unknown type, bad header, JSON that does not parse or does not fit the type, or a
    // placeholder that refers to no attachment.
    static std::optional<SocketIoPacket> decode(std::string_view text, std::string *error = nullptr);
};

} // namespace dv
