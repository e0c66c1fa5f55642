#include "store/ValueHelpers.h"

#include <gtest/gtest.h>

using dv::formatJalaliDateOfMillis;

// The test main runs in Tehran time (03:30 ahead of UTC in these years).
TEST(FormatJalaliDateOfMillis, KnownDates)
{
    struct Case { std::optional<qint64> millis; const char *text; };
    const Case cases[] = {
        {std::nullopt, ""},
        {1695800000000, "1402/07/05"},            // 2023-09-27 07:33:20 UTC
        {0, "1348/10/11"},
        {1710923400000, "1403/01/01"},            // 2024-03-20 12:00 Tehran: the first of Farvardin
        {1710880200000 - 1, "1402/12/29"},        // one millisecond before local midnight
        {1710880200000, "1403/01/01"},            // local midnight, still 20:30 UTC of the day before
        {-12600000 - 1, "1348/10/10"},            // just before local midnight of 1970-01-01
        {-315360000000, "1338/10/13"},            // 1960-01-04 03:30 Tehran
        // The 33-year rule makes 1436 leap; Qt's own Jalali calendar puts that day a year later.
        {2783838600000, "1436/12/30"},            // 2058-03-20 12:00 Tehran
        {2783925000000, "1437/01/01"},            // 2058-03-21 12:00 Tehran
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.millis.value_or(-424242));
        EXPECT_EQ(formatJalaliDateOfMillis(c.millis), QString::fromLatin1(c.text));
    }
}
