#pragma once

#include <QtCore/QtGlobal>

#include <boost/json/fwd.hpp>

#include <optional>
#include <string_view>

namespace dv {

// A number the server may write as an integer or as a real, read by its whole part;
// nothing for an absent key or a null. Any other value, or a real out of range, raises
// JsonTypeError.
std::optional<qint64> jsonWholeNumberOrNull(const boost::json::object &object, std::string_view key);
// The same, for records whose fields may hold anything: nothing for any value that is no
// number or a real out of range; it never raises.
std::optional<qint64> jsonWholeNumberIfNumber(const boost::json::object &object, std::string_view key);

} // namespace dv
