#include "ValueHelpers.h"

#include <QtCore/QCalendar>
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
    const QCalendar jalali(QCalendar::System::Jalali);
    const QCalendar::YearMonthDay parts = jalali.partsFromDate(local.date());
    if (!parts.isValid() || parts.year < 0 || parts.year > 9999)
        throw std::range_error("Jalali year outside 0 to 9999");
    return QStringLiteral("%1/%2/%3")
        .arg(parts.year, 4, 10, QLatin1Char('0'))
        .arg(parts.month, 2, 10, QLatin1Char('0'))
        .arg(parts.day, 2, 10, QLatin1Char('0'));
}

} // namespace dv
