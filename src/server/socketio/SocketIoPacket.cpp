/*
 * Writes a Socket.IO packet as text and reads such text back, both in the same order: type digit,
 * attachment count for binary types, namespace, acknowledgement id, JSON payload. Decoding moves
 * one cursor through the text, then checks the parsed payload against the type and its
 * placeholders against the declared count. A refused text gives no packet, only a short reason.
 */
#include "server/socketio/SocketIoPacket.h"

#include "server/socketio/SocketIoArgs.h"

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

namespace dv {

namespace {

// Larger ids do not survive the server's number type unchanged.
constexpr std::size_t kMaxIdDigits = 15;
constexpr std::size_t kMaxAttachmentDigits = 3;
// Bounds the nesting the parser accepts, and with it how deep placeholdersFit recurses on a
// decoded payload.
constexpr unsigned kMaxJsonDepth = 128;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Has no overflow check of its own: decode caps the digit count first, and 15 digits stay far
// below the int64 limit.
std::int64_t toNumber(std::string_view digits)
{
    std::int64_t value = 0;
    for (char c : digits)
        value = value * 10 + (c - '0');
    return value;
}

// True when every placeholder refers to one of count attachments.
bool placeholdersFit(const boost::json::value &value, int count)
{
    if (const auto *object = value.if_object()) {
        if (const auto *flag = object->if_contains("_placeholder"); flag && flag->is_bool() && flag->get_bool()) {
            // With a count of 2, indexes 0 and 1 pass and 2 fails; a placeholder that yields no
            // index fails as well.
            const auto index = socketIoPlaceholderIndex(value);
            return index && *index < static_cast<std::size_t>(count);
        }
        for (const auto &item : *object)
            if (!placeholdersFit(item.value(), count))
                return false;
        return true;
    }
    if (const auto *array = value.if_array()) {
        for (const auto &item : *array)
            if (!placeholdersFit(item, count))
                return false;
    }
    return true;
}

bool fitsType(const SocketIoPacket &packet)
{
    using Type = SocketIoPacket::Type;
    const auto &data = packet.data;
    switch (packet.type) {
    case Type::connect:
        return !data || data->is_object();
    case Type::disconnect:
        return !data;
    case Type::connectError:
        return data && (data->is_object() || data->is_string());
    case Type::event:
    case Type::binaryEvent:
        return data && data->is_array() && !data->get_array().empty() && data->get_array().front().is_string();
    case Type::ack:
    case Type::binaryAck:
        // Tests that an id was given, not its value, so id 0 is accepted.
        return packet.id && data && data->is_array();
    }
    return false;
}

} // namespace

std::string SocketIoPacket::encode() const
{
    // A binary event with one attachment, namespace /chat, id 7 and payload ["a"] becomes
    // 51-/chat,7["a"].
    std::string out(1, static_cast<char>('0' + static_cast<int>(type)));
    if (isBinary()) {
        out += std::to_string(attachments);
        out += '-';
    }
    if (!nsp.empty() && nsp != "/") {
        out += nsp;
        out += ',';
    }
    if (id)
        out += std::to_string(*id);
    if (data)
        out += boost::json::serialize(*data);
    return out;
}

std::optional<SocketIoPacket> SocketIoPacket::decode(std::string_view text, std::string *error)
{
    auto fail = [error](const char *why) -> std::optional<SocketIoPacket> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    if (text.empty())
        return fail("empty packet");
    // The range matches the enum's values 0 to 6, so the cast below yields a named type.
    if (text.front() < '0' || text.front() > '6')
        return fail("unknown packet type");

    SocketIoPacket packet;
    packet.type = static_cast<Type>(text.front() - '0');
    std::size_t at = 1;
    const std::size_t size = text.size();

    if (packet.isBinary()) {
        const std::size_t start = at;
        while (at < size && isDigit(text[at]))
            ++at;
        // The length is checked before the conversion; 257 gets through here and fails the range
        // check below.
        if (at == start || at - start > kMaxAttachmentDigits || at >= size || text[at] != '-')
            return fail("bad attachment count");
        packet.attachments = static_cast<int>(toNumber(text.substr(start, at - start)));
        ++at;
        if (packet.attachments < 1 || packet.attachments > kMaxAttachments)
            return fail("bad attachment count");
    }

    // Without a comma the namespace runs to the end, leaving no id or payload. Without a slash nsp
    // keeps its default "/", which encode leaves out.
    if (at < size && text[at] == '/') {
        const std::size_t comma = text.find(',', at);
        const std::size_t end = comma == std::string_view::npos ? size : comma;
        packet.nsp = std::string(text.substr(at, end - at));
        at = comma == std::string_view::npos ? size : comma + 1;
    }

    if (at < size && isDigit(text[at])) {
        const std::size_t start = at;
        while (at < size && isDigit(text[at]))
            ++at;
        if (at - start > kMaxIdDigits)
            return fail("bad acknowledgement id");
        packet.id = toNumber(text.substr(start, at - start));
    }

    if (at < size) {
        boost::json::parse_options options;
        options.max_depth = kMaxJsonDepth;
        boost::system::error_code ec;
        auto value = boost::json::parse(text.substr(at), ec, {}, options);
        if (ec)
            return fail("payload is not JSON");
        packet.data = std::move(value);
    }

    if (!fitsType(packet))
        return fail("payload does not fit the packet type");
    // fitsType must run first: it guarantees that a binary packet has data to dereference.
    if (packet.isBinary() && !placeholdersFit(*packet.data, packet.attachments))
        return fail("placeholder without attachment");
    return packet;
}

} // namespace dv
