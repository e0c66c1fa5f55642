#pragma once

#include <QtCore/QString>

#include <boost/json/object.hpp>

#include <optional>
#include <stdexcept>
#include <string_view>

namespace dv {

// A JSON value that is missing or not of the type its reader requires.
class JsonTypeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The Jalali date "yyyy/MM/dd" (ASCII digits) of a time in milliseconds since the epoch,
// taken in the device's time zone; the empty text for no time. A time the calendar
// cannot express throws std::range_error.
QString formatJalaliDateOfMillis(std::optional<qint64> millis);

// The integer under the key. Anything else (missing, null, text, real, even 5.0) throws
// JsonTypeError: nothing is converted and no default is given.
qint64 jsonInt(const boost::json::object &object, std::string_view key);

} // namespace dv
