#include "store/ValueHelpers.h"

#include <boost/json/parse.hpp>

#include <gtest/gtest.h>

using dv::formatJalaliDateOfMillis;
using dv::jsonInt;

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

TEST(JsonInt, ReturnsOnlyTrueIntegers)
{
    const auto object = boost::json::parse(R"({"n": 5, "big": 9007199254740993, "neg": -7,
        "null": null, "text": "5", "real": 5.0, "flag": true, "list": [5], "obj": {"n": 5}})").as_object();
    EXPECT_EQ(jsonInt(object, "n"), 5);
    EXPECT_EQ(jsonInt(object, "big"), 9007199254740993LL); // above 2^53, exactly
    EXPECT_EQ(jsonInt(object, "neg"), -7);
    for (const char *key : {"missing", "null", "text", "real", "flag", "list", "obj"}) {
        SCOPED_TRACE(key);
        EXPECT_THROW(jsonInt(object, key), dv::JsonTypeError);
    }
}

TEST(JsonInt, UnsignedValueBeyondTheSignedRangeIsATypeError)
{
    const auto object = boost::json::parse(R"({"huge": 18446744073709551615, "fits": 42})").as_object();
    EXPECT_THROW(jsonInt(object, "huge"), dv::JsonTypeError);
    boost::json::object built;
    built["fits"] = std::uint64_t{42};
    EXPECT_EQ(jsonInt(built, "fits"), 42);
}
