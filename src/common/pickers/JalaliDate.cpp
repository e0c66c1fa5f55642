/*
 * Converts between QDate and Jalali year, month and day through Qt's calendar support, and builds
 * month arithmetic, weekday numbers and display text on top. Weekdays come from the Julian day
 * number, so they need a date that converts. Month arithmetic works on plain integers and never
 * goes through QDate.
 */
#include "common/pickers/JalaliDate.h"

#include <QtCore/QCalendar>
#include <QtCore/QDateTime>

#include <algorithm>

namespace dv {

namespace {

const QCalendar &jalali()
{
    // Built on first use and then shared by the conversions and the leap year test.
    static const QCalendar calendar(QCalendar::System::Jalali);
    return calendar;
}

constexpr std::array<const char16_t *, 12> kMonthNames = {
    u"فروردین", u"اردیبهشت", u"خرداد", u"تیر",  u"مرداد",  u"شهریور",
    u"مهر", u"آبان", u"آذر", u"دی", u"بهمن", u"اسفند",
};
// The order must match jalaliWeekdayIndex(), with Saturday at 0; the narrow names below follow the
// same order.
constexpr std::array<const char16_t *, 7> kWeekdayNames = {
    u"شنبه", u"یک شنبه", u"دو شنبه", u"سه شنبه", u"چهار شنبه", u"پنج شنبه", u"جمعه",
};
constexpr std::array<const char16_t *, 7> kNarrowWeekdayNames = {
    u"ش", u"ی", u"د", u"س", u"چ", u"پ", u"ج",
};

QString fourDigits(int year)
{
    return QStringLiteral("%1").arg(year, 4, 10, QLatin1Char('0'));
}

} // namespace

bool JalaliDate::isValid() const
{
    // The month is tested before the day, and the year is limited only by what the month length
    // allows. Day 30 of month 12 is valid only in a leap year.
    return month >= 1 && month <= 12 && day >= 1 && day <= jalaliDaysInMonth(year, month);
}

JalaliDate JalaliDate::fromDate(QDate date)
{
    const QCalendar::YearMonthDay parts = jalali().partsFromDate(date);
    return {parts.year, parts.month, parts.day};
}

QDate JalaliDate::toDate() const
{
    return jalali().dateFromParts(year, month, day);
}

qint64 JalaliDate::julianDay() const
{
    return toDate().toJulianDay();
}

JalaliDate JalaliDate::fromMillis(qint64 millisSinceEpoch)
{
    return fromDate(QDateTime::fromMSecsSinceEpoch(millisSinceEpoch, Qt::LocalTime).date());
}

qint64 JalaliDate::localMidnightMillis() const
{
    // startOfDay() also copes with time zones where a clock change skips midnight; it then gives
    // the first moment that exists on that day.
    return toDate().startOfDay(Qt::LocalTime).toMSecsSinceEpoch();
}

JalaliDate JalaliDate::today()
{
    return fromDate(QDate::currentDate());
}

bool isJalaliLeapYear(int year)
{
    return jalali().isLeapYear(year);
}

int jalaliDaysInMonth(int year, int month)
{
    if (month >= 1 && month <= 6)
        return 31;
    if (month >= 7 && month <= 11)
        return 30;
    if (month == 12)
        return isJalaliLeapYear(year) ? 30 : 29;
    return 0;
}

int jalaliWeekdayIndex(const JalaliDate &date)
{
    // A Julian day number divisible by 7 is a Monday, so adding 2 moves Saturday to 0. 1 January
    // 2000, a Saturday, is 2451545: the remainder is 5, and 5 + 2 wraps to 0.
    return int((date.julianDay() + 2) % 7);
}

int jalaliFirstWeekdayOffset(int year, int month)
{
    return jalaliWeekdayIndex({year, month, 1});
}

JalaliDate addJalaliMonths(const JalaliDate &monthDate, int months)
{
    if (months == 0)
        return monthDate;
    // Months are counted from zero across all years. 1402/11 plus 3 months gives 1402 * 12 + 10 +
    // 3 = 16837, which is year 1403 with remainder 1, so month 2. The day is carried over
    // unchanged, hence the need for a month date.
    const int index = monthDate.year * 12 + (monthDate.month - 1) + months;
    // Integer division rounds toward zero, so negative counts are rounded down by hand: index -1
    // gives year -1 and month 12, not month 0 of year 0.
    const int year = index >= 0 ? index / 12 : -((-index + 11) / 12);
    return {year, index - year * 12 + 1, monthDate.day};
}

JalaliDate clampJalaliDate(const JalaliDate &date, const JalaliDate &first, const JalaliDate &last)
{
    // std::clamp requires that first is not later than last.
    return std::clamp(date, first, last);
}

int jalaliMonthsBetween(const JalaliDate &from, const JalaliDate &to)
{
    // Days are ignored, and the result is negative when `to` lies in an earlier month. From
    // 1402/11 to 1403/2 it is 12 + 2 - 11 = 3.
    return (to.year - from.year) * 12 + to.month - from.month;
}

QString jalaliMonthName(int month)
{
    return month >= 1 && month <= 12 ? QString::fromUtf16(kMonthNames[month - 1]) : QString();
}

QString jalaliWeekdayName(int index)
{
    return index >= 0 && index <= 6 ? QString::fromUtf16(kWeekdayNames[index]) : QString();
}

QString jalaliNarrowWeekdayName(int index)
{
    return index >= 0 && index <= 6 ? QString::fromUtf16(kNarrowWeekdayNames[index]) : QString();
}

QString jalaliMonthYearTitle(const JalaliDate &date)
{
    return jalaliMonthName(date.month) + u"   " + fourDigits(date.year);
}

QString jalaliDayLabel(const JalaliDate &date)
{
    return jalaliWeekdayName(jalaliWeekdayIndex(date)) + u' ' + QString::number(date.day) + u' '
        + jalaliMonthName(date.month) + u' ' + fourDigits(date.year);
}

QString jalaliAnnouncedDate(const JalaliDate &date)
{
    return jalaliWeekdayName(jalaliWeekdayIndex(date)) + u", " + QString::number(date.month) + u' '
        + QString::number(date.day) + u", " + QString::number(date.year);
}

QString jalaliYearMonthText(const JalaliDate &date)
{
    return fourDigits(date.year) + u'/' + QStringLiteral("%1").arg(date.month, 2, 10, QLatin1Char('0'));
}

} // namespace dv
