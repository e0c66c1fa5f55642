/*
 * Checks the date arithmetic under the pickers: conversion between Jalali and Gregorian dates,
 * leap years, weekdays, month addition, local midnights, display texts and ordering. The functions
 * take and return plain values, so the tests share nothing but a constant table and can run in any
 * order. Expected values are literal dates or come from Qt's own QDate and QDateTime. The midnight
 * test also needs the process to run in the Asia/Tehran zone.
 */
#include "common/pickers/JalaliMonths.h"

#include "QtPrinters.h"
#include "pickers/PickerPrinters.h"

#include <QtCore/QDateTime>
#include <QtCore/QTimeZone>

#include <gtest/gtest.h>

namespace {

using namespace dv;


// One day written in both calendars. The table holds neighbours such as 1399/12/30 and 1400/01/01,
// so a leap year counted wrongly puts one of them a day off.
struct KnownDate {
    JalaliDate jalali;
    QDate gregorian;
};

// Nowruz, the last days of Esfand and a few fixed days of the range the pickers offer.
const KnownDate kKnownDates[] = {
    {{1370, 8, 1}, QDate(1991, 10, 23)},  {{1399, 12, 30}, QDate(2021, 3, 20)},
    {{1400, 1, 1}, QDate(2021, 3, 21)},   {{1402, 5, 1}, QDate(2023, 7, 23)},
    {{1402, 12, 29}, QDate(2024, 3, 19)}, {{1403, 1, 1}, QDate(2024, 3, 20)},
    {{1403, 12, 30}, QDate(2025, 3, 20)}, {{1404, 1, 1}, QDate(2025, 3, 21)},
    {{1404, 12, 29}, QDate(2026, 3, 20)}, {{1407, 1, 1}, QDate(2028, 3, 20)},
    {{1408, 12, 1}, QDate(2030, 2, 19)},  {{1357, 11, 22}, QDate(1979, 2, 11)},
};

TEST(JalaliMonths, ConvertsKnownDatesBothWays)
{
    for (const KnownDate &k : kKnownDates) {
        SCOPED_TRACE(k.gregorian.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(JalaliCalendar::fromDate(k.gregorian), k.jalali);
        EXPECT_EQ(JalaliCalendar::toDate(k.jalali), k.gregorian);
        // The day number has to equal QDate's, so that day differences agree whichever calendar
        // they are computed from.
        EXPECT_EQ(JalaliCalendar::julianDay(k.jalali), k.gregorian.toJulianDay());
    }
}

TEST(JalaliMonths, LeapYearsGiveEsfandThirtyDays)
{
    struct Case { int year; bool leap; };
    // Leap years mostly come four years apart, but 1370 to 1375 and 1403 to 1408 are gaps of five.
    // A plain four-year step from 1403 would call 1407 leap and 1408 common.
    const Case cases[] = {{1370, true}, {1375, true}, {1399, true}, {1400, false}, {1402, false},
                          {1403, true}, {1404, false}, {1407, false}, {1408, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.year);
        EXPECT_EQ(isJalaliLeapYear(c.year), c.leap);
        EXPECT_EQ(jalaliDaysInMonth(c.year, 12), c.leap ? 30 : 29);
        // The 30th of month 12 exists in leap years alone, so validity depends on the year as well
        // as the month.
        EXPECT_EQ(JalaliCalendar::isValid({c.year, 12, 30}), c.leap);
    }
    // Months 1 to 6 have 31 days and months 7 to 11 have 30; the checks take both sides of that
    // change and the far ends.
    EXPECT_EQ(jalaliDaysInMonth(1402, 6), 31);
    EXPECT_EQ(jalaliDaysInMonth(1402, 7), 30);
    EXPECT_EQ(jalaliDaysInMonth(1402, 1), 31);
    EXPECT_EQ(jalaliDaysInMonth(1402, 11), 30);
}

TEST(JalaliMonths, WeekStartsOnSaturday)
{
    // 1403/01/03 was a Friday, 1403/01/04 a Saturday.
    EXPECT_EQ(jalaliWeekdayIndex({1403, 1, 3}), 6);
    EXPECT_EQ(jalaliWeekdayIndex({1403, 1, 4}), 0);
    EXPECT_EQ(JalaliCalendar::toDate({1403, 1, 4}).dayOfWeek(), Qt::Saturday);
    for (int day = 1; day <= 31; ++day) {
        const JalaliDate date{1402, 5, day};
        // Qt numbers Monday 1 to Sunday 7. Adding 1 modulo 7 puts Saturday first: Saturday 6 + 1 =
        // 7 gives 0, Sunday 7 + 1 = 8 gives 1, and Friday 5 + 1 gives 6.
        EXPECT_EQ(jalaliWeekdayIndex(date), (JalaliCalendar::toDate(date).dayOfWeek() + 1) % 7);
    }
    // Esfand 1402 began on a Tuesday: three empty cells; Dey 1402 on a Friday: six.
    EXPECT_EQ(jalaliFirstWeekdayOffset(1402, 12), 3);
    EXPECT_EQ(jalaliFirstWeekdayOffset(1402, 10), 6);
    EXPECT_EQ(JalaliCalendar::toDate({1402, 10, 1}).dayOfWeek(), Qt::Friday);
    // Ordibehesht 1403 began on a Saturday: no empty cells; Nowruz 1404 was a Friday.
    EXPECT_EQ(jalaliFirstWeekdayOffset(1403, 2), 0);
    EXPECT_EQ(jalaliFirstWeekdayOffset(1404, 1), 6);
}

TEST(JalaliMonths, AddingMonthsCarriesIntoTheYear)
{
    struct Case { JalaliDate from; int months; JalaliDate to; };
    // Negative steps borrow from the year: 1402/03 minus 27 is 1400/03 after 24 months and 1399/12
    // after 3 more. The last row shows that the day of the month is kept.
    const Case cases[] = {
        {{1402, 1, 1}, -1, {1401, 12, 1}}, {{1402, 12, 1}, 1, {1403, 1, 1}}, {{1402, 5, 1}, 0, {1402, 5, 1}},
        {{1370, 8, 1}, 460, {1408, 12, 1}}, {{1402, 3, 1}, -27, {1399, 12, 1}}, {{1402, 3, 1}, 24, {1404, 3, 1}},
        {{1401, 12, 1}, 13, {1403, 1, 1}}, {{1402, 1, 1}, -12, {1401, 1, 1}}, {{1402, 1, 1}, -13, {1400, 12, 1}},
        {{1402, 7, 15}, 2, {1402, 9, 15}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.months);
        EXPECT_EQ(addJalaliMonths(c.from, c.months), c.to);
    }
}

TEST(JalaliMonths, LocalMidnightInTehran)
{
    // A precondition, not a result: local midnight depends on the system zone, so the times below
    // hold when the process runs in Tehran time.
    ASSERT_EQ(QTimeZone::systemTimeZoneId(), QByteArray("Asia/Tehran"));
    const qint64 nowruz1400 = jalaliLocalMidnightMillis({1400, 1, 1});
    const QDateTime expected(QDate(2021, 3, 21), QTime(0, 0), QTimeZone("Asia/Tehran"));
    EXPECT_EQ(nowruz1400, expected.toMSecsSinceEpoch());
    // 2021-03-20 20:30 UTC is the start of 1400/01/01 in Tehran (+03:30).
    EXPECT_EQ(nowruz1400, QDateTime(QDate(2021, 3, 20), QTime(20, 30), Qt::UTC).toMSecsSinceEpoch());
    EXPECT_EQ(jalaliDateOfMillis(nowruz1400), (JalaliDate{1400, 1, 1}));
    // One millisecond before midnight belongs to the previous day, the 30th because 1399 is a leap
    // year.
    EXPECT_EQ(jalaliDateOfMillis(nowruz1400 - 1), (JalaliDate{1399, 12, 30}));
    // Any moment of a day gives that day.
    EXPECT_EQ(jalaliDateOfMillis(nowruz1400 + 23 * 3600 * 1000LL), (JalaliDate{1400, 1, 1}));
}

TEST(JalaliMonths, Texts)
{
    EXPECT_EQ(jalaliMonthName(1), QStringLiteral("فروردین"));
    EXPECT_EQ(jalaliMonthName(12), QStringLiteral("اسفند"));
    // Thirteen is past the last month and gives an empty string.
    EXPECT_EQ(jalaliMonthName(13), QString());
    EXPECT_EQ(jalaliNarrowWeekdayName(0), QStringLiteral("ش"));
    EXPECT_EQ(jalaliNarrowWeekdayName(6), QStringLiteral("ج"));
    EXPECT_EQ(jalaliMonthYearTitle({1402, 5, 1}), jalaliMonthName(5) + u"   1402");
    // The year is padded to four digits, so 402 is written 0402.
    EXPECT_EQ(jalaliMonthYearTitle({402, 5, 1}), jalaliMonthName(5) + u"   0402");
    EXPECT_EQ(jalaliYearMonthText({1402, 5, 1}), QStringLiteral("1402/05"));
    // 1403/01/04 was a Saturday.
    EXPECT_EQ(jalaliDayLabel({1403, 1, 4}), jalaliWeekdayName(0) + u" 4 " + jalaliMonthName(1) + u" 1403");
    // The announced form uses the month's number, not its name: "1 4, 1403" is month 1, day 4.
    EXPECT_EQ(jalaliAnnouncedDate({1403, 1, 4}), jalaliWeekdayName(0) + u", 1 4, 1403");
}

TEST(JalaliMonths, ComparesByYearMonthDay)
{
    // The earlier date has the larger month and day, so a comparison that looked at those before
    // the year would fail here.
    EXPECT_LT((JalaliDate{1402, 12, 29}), (JalaliDate{1403, 1, 1}));
    EXPECT_LT((JalaliDate{1403, 1, 31}), (JalaliDate{1403, 2, 1}));
    EXPECT_EQ(clampJalaliDate({1369, 1, 1}, {1370, 8, 1}, {1408, 12, 1}), (JalaliDate{1370, 8, 1}));
    // Same year and month as the upper limit; the day alone puts it outside.
    EXPECT_EQ(clampJalaliDate({1408, 12, 5}, {1370, 8, 1}, {1408, 12, 1}), (JalaliDate{1408, 12, 1}));
}

} // namespace
