#include "platform/JalaliCalendar.h"

#include <gtest/gtest.h>

namespace dv {
namespace {

struct Known {
    JalaliDate jalali;
    QDate gregorian;
};

// Dates of the official Iranian calendar.
const Known kKnown[] = {
    {{1348, 10, 11}, QDate(1970, 1, 1)},  {{1357, 11, 22}, QDate(1979, 2, 11)}, {{1399, 12, 30}, QDate(2021, 3, 20)},
    {{1400, 1, 1}, QDate(2021, 3, 21)},   {{1402, 1, 1}, QDate(2023, 3, 21)},   {{1402, 12, 29}, QDate(2024, 3, 19)},
    {{1403, 1, 1}, QDate(2024, 3, 20)},   {{1403, 12, 30}, QDate(2025, 3, 20)}, {{1404, 1, 1}, QDate(2025, 3, 21)},
    {{1404, 12, 29}, QDate(2026, 3, 20)}, {{1405, 1, 1}, QDate(2026, 3, 21)},   {{1403, 6, 31}, QDate(2024, 9, 21)},
    {{1403, 7, 1}, QDate(2024, 9, 22)},   {{1379, 1, 1}, QDate(2000, 3, 20)},   {{1300, 1, 1}, QDate(1921, 3, 21)},
};

TEST(JalaliCalendar, ConvertsKnownDatesBothWays)
{
    for (const auto &k : kKnown) {
        SCOPED_TRACE(k.gregorian.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(JalaliCalendar::fromDate(k.gregorian), k.jalali);
        EXPECT_EQ(JalaliCalendar::toDate(k.jalali), k.gregorian);
    }
}

TEST(JalaliCalendar, LeapYearsAndTheLengthOfEsfand)
{
    const std::pair<int, bool> years[] = {{1399, true},  {1400, false}, {1402, false}, {1403, true},
                                          {1404, false}, {1407, false}, {1408, true},  {1375, true}};
    for (const auto &[year, leap] : years) {
        SCOPED_TRACE(year);
        EXPECT_EQ(JalaliCalendar::isLeapYear(year), leap);
        EXPECT_EQ(JalaliCalendar::monthLength(year, 12), leap ? 30 : 29);
        EXPECT_EQ(JalaliCalendar::daysInYear(year), leap ? 366 : 365);
    }
    EXPECT_EQ(JalaliCalendar::monthLength(1403, 1), 31);
    EXPECT_EQ(JalaliCalendar::monthLength(1403, 6), 31);
    EXPECT_EQ(JalaliCalendar::monthLength(1403, 7), 30);
    EXPECT_EQ(JalaliCalendar::monthLength(1403, 11), 30);
    EXPECT_EQ(JalaliCalendar::monthLength(1403, 13), 0);
}

TEST(JalaliCalendar, EveryDayOfAYearRoundTrips)
{
    for (int year : {1403, 1404}) {
        qint64 previous = JalaliCalendar::julianDay({year, 1, 1}) - 1;
        for (int month = 1; month <= 12; ++month) {
            for (int day = 1; day <= JalaliCalendar::monthLength(year, month); ++day) {
                const JalaliDate date{year, month, day};
                const qint64 jd = JalaliCalendar::julianDay(date);
                ASSERT_EQ(jd, previous + 1) << year << "/" << month << "/" << day;
                ASSERT_EQ(JalaliCalendar::fromJulianDay(jd), date);
                previous = jd;
            }
        }
    }
}

TEST(JalaliCalendar, WeekStartsOnSaturdayAndNowruzIsLocalMidnight)
{
    EXPECT_EQ(JalaliCalendar::weekdayIndex({1403, 1, 1}), 4);  // Wednesday 20 March 2024
    EXPECT_EQ(JalaliCalendar::weekdayIndex({1403, 1, 4}), 0);  // Saturday
    EXPECT_EQ(JalaliCalendar::weekdayIndex({1403, 1, 10}), 6); // Friday
    const QDateTime nowruz = JalaliCalendar::startOfDay({1404, 1, 1});
    EXPECT_EQ(nowruz.date(), QDate(2025, 3, 21));
    EXPECT_EQ(nowruz.time(), QTime(0, 0));
    EXPECT_EQ(JalaliCalendar::fromDateTime(nowruz.addSecs(-1)), (JalaliDate{1403, 12, 30}));
    EXPECT_TRUE(JalaliCalendar::isValid({1403, 12, 30}));
    EXPECT_FALSE(JalaliCalendar::isValid({1404, 12, 30}));
}

} // namespace
} // namespace dv
