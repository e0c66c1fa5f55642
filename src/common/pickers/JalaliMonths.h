#pragma once

#include "platform/JalaliCalendar.h"

#include <QtCore/QString>

namespace dv {

// The calendar's own helpers around JalaliDate: month dates (day 1) that stand for
// a whole month, moments in milliseconds, month arithmetic and the picker's texts.
inline JalaliDate jalaliMonthDate(const JalaliDate &date)
{
    return {date.year, date.month, 1};
}

// The Jalali day of a moment, in the device's local time.
JalaliDate jalaliDateOfMillis(qint64 millisSinceEpoch);
// The moment of local midnight at the start of the day.
qint64 jalaliLocalMidnightMillis(const JalaliDate &date);
JalaliDate jalaliToday();

bool isJalaliLeapYear(int year);

// 31 days for months 1 to 6, 30 for 7 to 11, 30 or 29 for Esfand.
int jalaliDaysInMonth(int year, int month);

// 0 is Saturday, the first day of the Persian week, and 6 is Friday.
int jalaliWeekdayIndex(const JalaliDate &date);

// The weekday of day 1, that is the number of empty cells before it in a month grid.
int jalaliFirstWeekdayOffset(int year, int month);

// Moves a month date by whole months, carrying into the year in either direction.
JalaliDate addJalaliMonths(const JalaliDate &monthDate, int months);

JalaliDate clampJalaliDate(const JalaliDate &date, const JalaliDate &first, const JalaliDate &last);

// Whole months from the month of `from` to the month of `to`.
int jalaliMonthsBetween(const JalaliDate &from, const JalaliDate &to);

QString jalaliMonthName(int month);
QString jalaliWeekdayName(int index);
QString jalaliNarrowWeekdayName(int index);

// The month name, three spaces and the four-digit year.
QString jalaliMonthYearTitle(const JalaliDate &date);
// Weekday, day, month name and year, for assistive technology.
QString jalaliDayLabel(const JalaliDate &date);
// Weekday, month number and day, and year, said when a calendar is first shown.
QString jalaliAnnouncedDate(const JalaliDate &date);
// The four-digit year, "/" and the two-digit month: 1402/05.
QString jalaliYearMonthText(const JalaliDate &date);

} // namespace dv
