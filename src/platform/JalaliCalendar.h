#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <compare>

namespace dv {

// A day of the Persian solar calendar. This is the one Jalali calendar of the program: the
// store, the kit and the features all convert and write dates through it.
struct JalaliDate {
    int year = 0;
    int month = 0; // 1 Farvardin to 12 Esfand
    int day = 0;
    auto operator<=>(const JalaliDate &) const = default;
};

// The arithmetic of the Persian solar calendar (the 33-year rule with its known
// break years, exact for years -61 to 3177; Qt's own calendar is used outside).
// Qt's built-in Jalali calendar (checked with Qt 6.4) follows the 2820-year cycle.
// It agrees for the years around now (1277 to 1435: 1403 is leap, 1404 is not) but
// puts the leap day one year off elsewhere, 842 years of the exact range differing
// (among them 1209/1210, 1436/1437 and 1469/1470), so it is not used inside the
// exact range.
class JalaliCalendar {
public:
    static bool isLeapYear(int year);
    static int monthLength(int year, int month);
    static int daysInYear(int year) { return isLeapYear(year) ? 366 : 365; }

    // Julian day number of a Jalali date, and back.
    static qint64 julianDay(const JalaliDate &date);
    static JalaliDate fromJulianDay(qint64 julianDay);

    static JalaliDate fromDate(QDate date);
    static QDate toDate(const JalaliDate &date);
    // The Jalali date of a moment in local time.
    static JalaliDate fromDateTime(const QDateTime &moment);
    // The local midnight that starts the Jalali day.
    static QDateTime startOfDay(const JalaliDate &date);
    static JalaliDate today();

    // 0 Saturday ... 6 Friday.
    static int weekdayIndex(const JalaliDate &date);
    static bool isValid(const JalaliDate &date);

    // "yyyy/MM/dd" in ASCII digits, each part padded with zeros to its width.
    static QString dateText(const JalaliDate &date);
    // The moment in an export's file name: "yyyy-MM-dd_h_m" of the Jalali date and the
    // local time, the hour and the minute without padding ("1403-07-05_9_7").
    static QString fileStamp(const QDateTime &localTime);
};

} // namespace dv
