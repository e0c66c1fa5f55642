#include "platform/JalaliCalendar.h"

#include <QtCore/QCalendar>
#include <QtCore/QTimeZone>

#include <array>

namespace dv {

namespace {

constexpr std::array<int, 20> kBreaks{-61,  9,    38,   199,  426,  686,  756,  818,  1111, 1181,
                                      1210, 1635, 2060, 2097, 2192, 2262, 2324, 2394, 2456, 3178};

// Integer division and remainder that truncate toward zero, as the algorithm expects.
qint64 div(qint64 a, qint64 b)
{
    return a / b;
}
qint64 mod(qint64 a, qint64 b)
{
    return a - (a / b) * b;
}

bool inExactRange(int year)
{
    return year >= kBreaks.front() && year < kBreaks.back();
}

struct YearInfo {
    int leap;      // years since the last leap year; 0 in a leap year
    int gregorianYear;
    int march;     // the March day of 1 Farvardin
};

YearInfo jalaliYearInfo(int jy)
{
    const int gy = jy + 621;
    qint64 leapJ = -14;
    qint64 jp = kBreaks[0];
    qint64 jump = 0;
    for (size_t i = 1; i < kBreaks.size(); ++i) {
        const qint64 jm = kBreaks[i];
        jump = jm - jp;
        if (jy < jm)
            break;
        leapJ = leapJ + div(jump, 33) * 8 + div(mod(jump, 33), 4);
        jp = jm;
    }
    qint64 n = jy - jp;
    leapJ = leapJ + div(n, 33) * 8 + div(mod(n, 33) + 3, 4);
    if (mod(jump, 33) == 4 && jump - n == 4)
        leapJ += 1;
    const qint64 leapG = div(gy, 4) - div((div(gy, 100) + 1) * 3, 4) - 150;
    const qint64 march = 20 + leapJ - leapG;
    if (jump - n < 6)
        n = n - jump + div(jump + 4, 33) * 33;
    qint64 leap = mod(mod(n + 1, 33) - 1, 4);
    if (leap == -1)
        leap = 4;
    return {static_cast<int>(leap), gy, static_cast<int>(march)};
}

const QCalendar &qtJalali()
{
    static const QCalendar calendar(QCalendar::System::Jalali);
    return calendar;
}

} // namespace

bool JalaliCalendar::isLeapYear(int year)
{
    if (!inExactRange(year))
        return qtJalali().isLeapYear(year);
    return jalaliYearInfo(year).leap == 0;
}

int JalaliCalendar::monthLength(int year, int month)
{
    if (month < 1 || month > 12)
        return 0;
    if (month <= 6)
        return 31;
    if (month <= 11)
        return 30;
    return isLeapYear(year) ? 30 : 29;
}

bool JalaliCalendar::isValid(const JalaliDate &date)
{
    return date.month >= 1 && date.month <= 12 && date.day >= 1 && date.day <= monthLength(date.year, date.month);
}

qint64 JalaliCalendar::julianDay(const JalaliDate &date)
{
    if (!inExactRange(date.year))
        return qtJalali().dateFromParts(date.year, date.month, date.day).toJulianDay();
    const YearInfo info = jalaliYearInfo(date.year);
    const qint64 firstDay = QDate(info.gregorianYear, 3, info.march).toJulianDay();
    return firstDay + (date.month - 1) * 31 - div(date.month, 7) * (date.month - 7) + date.day - 1;
}

JalaliDate JalaliCalendar::fromJulianDay(qint64 julianDay)
{
    const QDate gregorian = QDate::fromJulianDay(julianDay);
    int jy = gregorian.year() - 621;
    if (!inExactRange(jy) || !inExactRange(jy - 1)) {
        const auto parts = qtJalali().partsFromDate(gregorian);
        return {parts.year, parts.month, parts.day};
    }
    const YearInfo info = jalaliYearInfo(jy);
    const qint64 firstDay = QDate(info.gregorianYear, 3, info.march).toJulianDay();
    qint64 k = julianDay - firstDay;
    if (k >= 0) {
        if (k <= 185)
            return {jy, static_cast<int>(1 + div(k, 31)), static_cast<int>(mod(k, 31) + 1)};
        k -= 186;
    } else {
        jy -= 1;
        k += 179;
        if (info.leap == 1)
            k += 1;
    }
    return {jy, static_cast<int>(7 + div(k, 30)), static_cast<int>(mod(k, 30) + 1)};
}

JalaliDate JalaliCalendar::fromDate(QDate date)
{
    return fromJulianDay(date.toJulianDay());
}

QDate JalaliCalendar::toDate(const JalaliDate &date)
{
    return QDate::fromJulianDay(julianDay(date));
}

JalaliDate JalaliCalendar::fromDateTime(const QDateTime &moment)
{
    return fromDate(moment.toLocalTime().date());
}

QDateTime JalaliCalendar::startOfDay(const JalaliDate &date)
{
    return toDate(date).startOfDay(Qt::LocalTime);
}

JalaliDate JalaliCalendar::today()
{
    return fromDate(QDate::currentDate());
}

int JalaliCalendar::weekdayIndex(const JalaliDate &date)
{
    // Qt: Monday 1 ... Sunday 7; Saturday is the first day of the Persian week.
    const int dayOfWeek = toDate(date).dayOfWeek();
    return (dayOfWeek + 1) % 7;
}

QString JalaliCalendar::dateText(const JalaliDate &date)
{
    return QStringLiteral("%1/%2/%3")
        .arg(date.year, 4, 10, QLatin1Char('0'))
        .arg(date.month, 2, 10, QLatin1Char('0'))
        .arg(date.day, 2, 10, QLatin1Char('0'));
}

QString JalaliCalendar::fileStamp(const QDateTime &localTime)
{
    const JalaliDate date = fromDateTime(localTime);
    return QStringLiteral("%1-%2-%3_%4_%5")
        .arg(date.year, 4, 10, QChar(u'0'))
        .arg(date.month, 2, 10, QChar(u'0'))
        .arg(date.day, 2, 10, QChar(u'0'))
        .arg(localTime.time().hour())
        .arg(localTime.time().minute());
}

} // namespace dv
