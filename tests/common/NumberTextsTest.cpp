/*
 * Runs tables of inputs and expected texts through the number and date helpers: grouping by
 * thousands, two-digit padding, Jalali dates and the formatter that regroups an amount while it is
 * typed. The date tests need the process to run in the Asia/Tehran zone, since formatJalaliDate()
 * gets only milliseconds and writes local time.
 */
#include "common/text/NumberTexts.h"

#include <QtCore/QDateTime>
#include <QtCore/QTimeZone>

#include <gtest/gtest.h>

#include <stdexcept>

namespace dv {
namespace {

TEST(GroupThousands, GroupsTextsAndNumbers)
{
    struct Case {
        const char *text;
        // A number of zero or more replaces the text, as 1000000 does with "777". A negative one
        // is ignored and the text is grouped: "99" with -5 stays "99".
        std::optional<qint64> number;
        const char *expected;
    };
    const Case cases[] = {
        {"1234567", std::nullopt, "1,234,567"}, {"123", std::nullopt, "123"},   {"1000", std::nullopt, "1,000"},
        {"", std::nullopt, ""},                 {"12", std::nullopt, "12"},     {"", 0, "0"},
        {"", -5, ""},                           {"99", -5, "99"},               {"", 1234, "1,234"},
        {"777", 1000000, "1,000,000"},          {"-1234", std::nullopt, "-1,234"}, {"-123", std::nullopt, "-,123"}, // characters, not digits
        {"1,234", std::nullopt, "1,,234"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(groupThousands(QString::fromLatin1(c.text), c.number), QString::fromLatin1(c.expected));
    }
}

TEST(GroupThousands, CountsFromTheEnd)
{
    EXPECT_EQ(groupThousands(QStringLiteral("12345")), u"12,345");
    EXPECT_EQ(groupThousands(QStringLiteral("123456")), u"123,456");
}

TEST(TwoDigits, PadsBelowTen)
{
    // The zero is put before anything below ten, sign included, so -3 becomes "0-3".
    const std::pair<int, const char *> cases[] = {{7, "07"}, {12, "12"}, {0, "00"}, {10, "10"}, {-3, "0-3"}};
    for (const auto &[n, expected] : cases)
        EXPECT_EQ(twoDigits(n), QString::fromLatin1(expected)) << n;
}

// Names the zone explicitly, so the instant does not depend on the local zone of the machine.
qint64 tehranMillis(int y, int m, int d, int h, int min)
{
    return QDateTime(QDate(y, m, d), QTime(h, min), QTimeZone("Asia/Tehran")).toMSecsSinceEpoch();
}

TEST(FormatJalaliDate, WritesLocalJalaliDates)
{
    // Stops here with a clear cause; in another zone the rows below would fail one by one.
    ASSERT_EQ(qgetenv("TZ"), "Asia/Tehran");
    struct Case {
        std::optional<qint64> millis;
        bool withTime;
        const char *expected;
    };
    // Instant 0 reads 03:30 because Tehran was three and a half hours ahead of UTC in 1970. Other
    // rows sit on both sides of a year's end, where one minute moves 1402/12/29 to 1403/01/01.
    const Case cases[] = {
        {std::nullopt, false, ""},
        {std::nullopt, true, ""},
        {0, false, "1348/10/11"},
        {0, true, "1348/10/11  03:30"},
        {tehranMillis(2024, 3, 20, 0, 0), false, "1403/01/01"},
        {tehranMillis(2024, 3, 19, 23, 59), true, "1402/12/29  23:59"},
        {tehranMillis(2025, 3, 20, 12, 5), true, "1403/12/30  12:05"}, // leap Esfand
        {tehranMillis(2025, 3, 21, 0, 0), false, "1404/01/01"},
        {tehranMillis(2021, 3, 20, 9, 0), false, "1399/12/30"},
        {tehranMillis(2023, 3, 21, 0, 0), false, "1402/01/01"},
        {tehranMillis(2024, 9, 21, 15, 45), true, "1403/06/31  15:45"},
        {tehranMillis(2024, 9, 22, 0, 0), false, "1403/07/01"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(formatJalaliDate(c.millis, c.withTime), QString::fromLatin1(c.expected));
    }
}

TEST(FormatJalaliDate, RejectsTimesOutsideTheRange)
{
    // The value is one millisecond beyond 100,000,000 days from the epoch (8,640,000,000,000,000 /
    // 86,400,000), and both directions have to throw.
    EXPECT_THROW(formatJalaliDate(8640000000000001LL), std::out_of_range);
    EXPECT_THROW(formatJalaliDate(-8640000000000001LL), std::out_of_range);
}

// The state after plain typing: both caret positions at the end of the text, and -1 in the last
// two fields.
EditValue typed(const QString &text)
{
    const int end = static_cast<int>(text.size());
    return EditValue{text, end, end, -1, -1};
}

TEST(ThousandsInputFormatter, RegroupsEveryEdit)
{
    struct Case {
        const char *oldText;
        const char *newText;
        const char *expected;
    };
    // Old commas are dropped before grouping: "1,2345" is read as 12345 and becomes "12,345".
    // Leading zeros go too, so "0,5" gives "5", but a lone zero remains.
    const Case cases[] = {
        {"0", "00", "0"},        {"0", "05", "5"},          {"123", "1234", "1,234"}, {"1,234", "1,23", "123"},
        {"", "1,2,3,4", "1,234"}, {"", "0,5", "5"},         {"", "", ""},             {"12,345", "123,456", "123,456"},
        {"1,234", "1,2345", "12,345"},
    };
    const ThousandsInputFormatter formatter;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.newText);
        const EditValue result = formatter.edit(typed(QString::fromLatin1(c.oldText)), typed(QString::fromLatin1(c.newText)));
        EXPECT_EQ(result.text, QString::fromLatin1(c.expected));
    }
}

TEST(ThousandsInputFormatter, CaretGoesToTheEndAndZeroHasNoSelection)
{
    const ThousandsInputFormatter formatter;
    // The caret stands at 2, inside the text. After regrouping it is at 6, the length of "12,534",
    // and the last two fields are back to -1.
    const EditValue middle{QStringLiteral("12534"), 2, 2, 1, 3};
    const EditValue result = formatter.edit(typed(QStringLiteral("1,234")), middle);
    EXPECT_EQ(result, (EditValue{QStringLiteral("12,534"), 6, 6, -1, -1}));

    const EditValue zero = formatter.edit(typed(QStringLiteral("0")), typed(QStringLiteral("000")));
    EXPECT_EQ(zero, (EditValue{QStringLiteral("0"), -1, -1, -1, -1}));
}

TEST(ThousandsInputFormatter, OnlyTheSelectionMovedKeepsTheValue)
{
    const ThousandsInputFormatter formatter;
    // The text equals the old one, so the value comes back unchanged with its caret still at 1;
    // regrouping would have moved it to the end.
    const EditValue moved{QStringLiteral("1,234"), 1, 1, -1, -1};
    EXPECT_EQ(formatter.edit(typed(QStringLiteral("1,234")), moved), moved);
}

} // namespace
} // namespace dv
