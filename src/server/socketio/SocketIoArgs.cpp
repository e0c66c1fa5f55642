/*
 * Keeps event arguments as JSON values with their byte arrays in a separate list, linked by
 * placeholder objects that carry an index into that list. Adding bytes appends to the list and
 * yields the placeholder; reading goes from the placeholder back to the bytes. The indexes hold
 * only while the list's order is unchanged.
 */
#include "server/socketio/SocketIoArgs.h"

#include <boost/json/object.hpp>

namespace dv {

std::optional<std::size_t> socketIoPlaceholderIndex(const boost::json::value &value)
{
    const auto *object = value.if_object();
    if (!object)
        return std::nullopt;
    const auto *flag = object->if_contains("_placeholder");
    if (!flag || !flag->is_bool() || !flag->get_bool())
        return std::nullopt;
    const auto *num = object->if_contains("num");
    if (!num)
        return std::nullopt;
    // A negative number or a real, even 1.0, is no index, and the object then counts as ordinary
    // data.
    if (num->is_int64() && num->get_int64() >= 0)
        return static_cast<std::size_t>(num->get_int64());
    if (num->is_uint64())
        return static_cast<std::size_t>(num->get_uint64());
    return std::nullopt;
}

boost::json::value socketIoPlaceholder(std::size_t index)
{
    return boost::json::object{{"_placeholder", true}, {"num", static_cast<std::int64_t>(index)}};
}

boost::json::value SocketIoArgs::binary(QByteArray bytes)
{
    binaries.append(std::move(bytes));
    // The index is taken after the append, so the first byte array gets 0 and the second 1. The
    // placeholder is returned, not added to the values, so a caller can nest it inside an object.
    return socketIoPlaceholder(static_cast<std::size_t>(binaries.size() - 1));
}

SocketIoArgs &SocketIoArgs::append(boost::json::value value)
{
    values.push_back(std::move(value));
    return *this;
}

SocketIoArgs &SocketIoArgs::appendBinary(QByteArray bytes)
{
    values.push_back(binary(std::move(bytes)));
    return *this;
}

const QByteArray *SocketIoArgs::bytesOf(const boost::json::value &value) const
{
    const auto index = socketIoPlaceholderIndex(value);
    // A placeholder may name an index that has no bytes, so it is checked before use. The returned
    // pointer leads into the list and must not be kept across a later append.
    if (!index || *index >= static_cast<std::size_t>(binaries.size()))
        return nullptr;
    return &binaries[static_cast<qsizetype>(*index)];
}

const QByteArray *SocketIoArgs::bytesAt(std::size_t index) const
{
    // Null covers both a position past the end and an argument that is not binary.
    return index < values.size() ? bytesOf(values[index]) : nullptr;
}

} // namespace dv
