#include "ValueHelpers.h"

#include <QtCore/QCalendar>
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
    const QCalendar jalali(QCalendar::System::Jalali);
    const QCalendar::YearMonthDay parts = jalali.partsFromDate(local.date());
    if (!parts.isValid() || parts.year < 0 || parts.year > 9999)
        throw std::range_error("Jalali year outside 0 to 9999");
    return QStringLiteral("%1/%2/%3")
        .arg(parts.year, 4, 10, QLatin1Char('0'))
        .arg(parts.month, 2, 10, QLatin1Char('0'))
        .arg(parts.day, 2, 10, QLatin1Char('0'));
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
