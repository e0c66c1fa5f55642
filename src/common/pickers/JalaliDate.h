#pragma once

#include <QtCore/QDate>
#include <QtCore/QString>

#include <array>
#include <compare>

namespace dv {

// A day of the Jalali (Persian solar) calendar. Month dates, which stand for a whole
// month, have day 1. Dates compare by year, then month, then day.
struct JalaliDate {
    int year = 0;
    int month = 1;
    int day = 1;

    auto operator<=>(const JalaliDate &) const = default;

    bool isValid() const;
    JalaliDate monthDate() const { return {year, month, 1}; }

    static JalaliDate fromDate(QDate date);
    QDate toDate() const;
    qint64 julianDay() const;

    // The Jalali day of a moment, in the device's local time.
    static JalaliDate fromMillis(qint64 millisSinceEpoch);
    // The moment of local midnight at the start of the day.
    qint64 localMidnightMillis() const;
    static JalaliDate today();
};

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
