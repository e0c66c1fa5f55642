#pragma once

#include <QtCore/QString>

#include <optional>

namespace dv {

// The Jalali date "yyyy/MM/dd" (ASCII digits) of a time in milliseconds since the epoch,
// taken in the device's time zone; the empty text for no time. A time the calendar
// cannot express throws std::range_error.
QString formatJalaliDateOfMillis(std::optional<qint64> millis);

} // namespace dv
