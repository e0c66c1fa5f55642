#include "ValueHelpers.h"

#include "platform/JalaliCalendar.h"

#include <QtCore/QDateTime>

#include <limits>
#include <string>

namespace dv {

QString formatJalaliDateOfMillis(std::optional<qint64> millis)
{
    if (!millis)
        return {};
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(*millis, Qt::LocalTime);
    if (!local.isValid())
        throw std::range_error("time outside the calendar's range");
    const JalaliDate date = JalaliCalendar::fromDate(local.date());
    if (!JalaliCalendar::isValid(date) || date.year < 0 || date.year > 9999)
        throw std::range_error("Jalali year outside 0 to 9999");
    return JalaliCalendar::dateText(date);
}

qint64 jsonInt(const boost::json::object &object, std::string_view key)
{
    const boost::json::value *value = object.if_contains(key);
    if (!value)
        throw JsonTypeError("missing integer field \"" + std::string(key) + '"');
    if (value->is_int64())
        return value->get_int64();
    if (value->is_uint64() && value->get_uint64() <= static_cast<std::uint64_t>(std::numeric_limits<qint64>::max()))
        return static_cast<qint64>(value->get_uint64());
    throw JsonTypeError("field \"" + std::string(key) + "\" is not an integer");
}

} // namespace dv
