#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>

#include <boost/json/array.hpp>
#include <boost/json/value.hpp>
#include <boost/json/value_ref.hpp>

#include <cstddef>
#include <initializer_list>
#include <optional>

namespace dv {

// The arguments of one event or acknowledgement. Binary data stands in the JSON as a
// placeholder {"_placeholder": true, "num": n} that refers to binaries[n], as it travels.
struct SocketIoArgs {
    boost::json::array values;
    QList<QByteArray> binaries;

    SocketIoArgs() = default;
    SocketIoArgs(std::initializer_list<boost::json::value_ref> list) : values(list) {}
    explicit SocketIoArgs(boost::json::array list, QList<QByteArray> attachments = {})
        : values(std::move(list)), binaries(std::move(attachments)) {}

    // Keeps the bytes as an attachment and returns the placeholder to put where they belong,
    // at any depth of the arguments.
    boost::json::value binary(QByteArray bytes);
    // Adds the next argument.
    SocketIoArgs &append(boost::json::value value);
    SocketIoArgs &appendBinary(QByteArray bytes);

    // The bytes a placeholder stands for; nullptr for any other value.
    const QByteArray *bytesOf(const boost::json::value &value) const;
    // The bytes of argument index; nullptr when it is not binary or out of range.
    const QByteArray *bytesAt(std::size_t index) const;

    std::size_t size() const { return values.size(); }
    bool empty() const { return values.empty(); }
    bool operator==(const SocketIoArgs &) const = default;
};

// The attachment index of a placeholder: nullopt when the value is no placeholder.
std::optional<std::size_t> socketIoPlaceholderIndex(const boost::json::value &value);
boost::json::value socketIoPlaceholder(std::size_t index);

} // namespace dv
