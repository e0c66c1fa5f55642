/*
 * Wraps JalaliCalendar for the pickers: it converts between days and epoch milliseconds, does
 * month arithmetic and builds the Persian texts. The longer texts are put together from the name
 * lookups, with the weekday derived from the Julian day number. The functions keep no state, and
 * the name lookups answer a number out of range with a null string.
 */
#include "common/pickers/JalaliMonths.h"

#include <QtCore/QDateTime>

#include <algorithm>

namespace dv {

namespace {

constexpr std::array<const char16_t *, 12> kMonthNames = {
    u"فروردین", u"اردیبهشت", u"خرداد", u"تیر",  u"مرداد",  u"شهریور",
    u"مهر", u"آبان", u"آذر", u"دی", u"بهمن", u"اسفند",
};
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

JalaliDate jalaliDateOfMillis(qint64 millisSinceEpoch)
{
    return JalaliCalendar::fromDateTime(QDateTime::fromMSecsSinceEpoch(millisSinceEpoch, Qt::LocalTime));
}

qint64 jalaliLocalMidnightMillis(const JalaliDate &date)
{
    return JalaliCalendar::startOfDay(date).toMSecsSinceEpoch();
}

JalaliDate jalaliToday()
{
    return JalaliCalendar::today();
}

bool isJalaliLeapYear(int year)
{
    return JalaliCalendar::isLeapYear(year);
}

int jalaliDaysInMonth(int year, int month)
{
    return JalaliCalendar::monthLength(year, month);
}

int jalaliWeekdayIndex(const JalaliDate &date)
{
    // A Julian day number divisible by 7 falls on a Monday, so adding 2 gives Monday 2. A Saturday
    // has remainder 5, and 7 % 7 makes it 0.
    return int((JalaliCalendar::julianDay(date) + 2) % 7);
}

int jalaliFirstWeekdayOffset(int year, int month)
{
    return jalaliWeekdayIndex({year, month, 1});
}

JalaliDate addJalaliMonths(const JalaliDate &monthDate, int months)
{
    if (months == 0)
        return monthDate;
    // Months are counted from month 1 of year 0: 1402/11 plus 3 gives 16837, which becomes year
    // 1403, month 2.
    const int index = monthDate.year * 12 + (monthDate.month - 1) + months;
    // Integer division rounds towards zero, so a negative index is rounded down by hand: -1 gives
    // year -1, month 12. The day is copied as it is, which suits day 1 because it exists in any
    // month.
    const int year = index >= 0 ? index / 12 : -((-index + 11) / 12);
    return {year, index - year * 12 + 1, monthDate.day};
}

JalaliDate clampJalaliDate(const JalaliDate &date, const JalaliDate &first, const JalaliDate &last)
{
    // std::clamp requires that first is not later than last; otherwise its behaviour is undefined.
    return std::clamp(date, first, last);
}

int jalaliMonthsBetween(const JalaliDate &from, const JalaliDate &to)
{
    // Days play no part, and the result is negative when `to` lies in an earlier month. From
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
