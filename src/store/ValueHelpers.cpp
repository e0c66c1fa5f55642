#include "ValueHelpers.h"

#include "platform/JalaliCalendar.h"

#include <QtCore/QDateTime>

#include <stdexcept>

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

} // namespace dv
