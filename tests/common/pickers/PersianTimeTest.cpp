/*
 * Checks the pure functions behind the time picker: clock formats, Persian texts, dial geometry,
 * typed input and stepping. Dial angles are in radians and grow counter-clockwise from 0 at the
 * right, so twelve o'clock is at pi / 2, while times run clockwise. Conversion goes from a pointer
 * offset to an angle and from there to a time, using the current time for whatever the angle
 * cannot tell. The functions keep no state, so each test stands alone.
 */
#include "common/pickers/PersianTime.h"

#include "QtPrinters.h"
#include "pickers/PickerPrinters.h"

#include <QtCore/QLocale>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using namespace dv;

// Half a turn of the dial, in radians.
constexpr double kPi = std::numbers::pi;


TEST(PersianTime, FormatShapesFromLocales)
{
    // The shape follows from the pattern: one or two hour letters, the separator, and whether AP
    // stands before or after the time.
    EXPECT_EQ(timeFormatShapeOf(QStringLiteral("H:mm")), TimeFormatShape::hColonMm);
    EXPECT_EQ(timeFormatShapeOf(QStringLiteral("HH:mm")), TimeFormatShape::hhColonMm);
    EXPECT_EQ(timeFormatShapeOf(QStringLiteral("HH.mm")), TimeFormatShape::hhDotMm);
    EXPECT_EQ(timeFormatShapeOf(QStringLiteral("HH 'h' mm")), TimeFormatShape::frenchCanadian);
    EXPECT_EQ(timeFormatShapeOf(QStringLiteral("h:mm AP")), TimeFormatShape::hColonMmPeriod);
    EXPECT_EQ(timeFormatShapeOf(QStringLiteral("AP h:mm")), TimeFormatShape::periodHColonMm);
    // The interface runs in the Persian locale, whose clock is a 24-hour one.
    const TimeFormatShape persian = timeFormatShapeOf(QLocale(QLocale::Persian).timeFormat(QLocale::ShortFormat));
    // The exact pattern comes from Qt's locale data, so what is checked is that it means a 24-hour
    // clock.
    EXPECT_TRUE(isTwentyFourHour(persian));
    // Forcing 24 hours replaces the format with a period by the two-digit 24-hour one.
    EXPECT_EQ(effectiveTimeFormat(TimeFormatShape::hColonMmPeriod, true), TimeFormatShape::hhColonMm);
    EXPECT_TRUE(periodComesFirst(TimeFormatShape::periodHColonMm));
    EXPECT_EQ(timeSeparator(TimeFormatShape::hhDotMm), QStringLiteral("."));
    EXPECT_EQ(timeSeparator(TimeFormatShape::frenchCanadian), QStringLiteral("h"));
    EXPECT_EQ(timeSeparator(TimeFormatShape::hColonMmPeriod), QStringLiteral(":"));
}

TEST(PersianTime, TextsInPersianDigits)
{
    EXPECT_EQ(hourText({9, 5}, TimeFormatShape::hhColonMm), QStringLiteral("۰۹"));
    EXPECT_EQ(hourText({9, 5}, TimeFormatShape::hColonMm), QStringLiteral("۹"));
    EXPECT_EQ(hourText({21, 5}, TimeFormatShape::hColonMmPeriod), QStringLiteral("۹"));
    // Hour 0 is shown as 12 on a 12-hour clock, just as 21 is shown as 9.
    EXPECT_EQ(hourText({0, 5}, TimeFormatShape::hColonMmPeriod), QStringLiteral("۱۲"));
    EXPECT_EQ(minuteText({9, 5}), QStringLiteral("۰۵"));
    EXPECT_EQ(dialLabel(0, TimePickerMode::hour, TimeFormatShape::hColonMmPeriod), QStringLiteral("۱۲"));
    // Twelve labels cover 24 hours, two hours apart, so label 11 is 22. On the minute dial they
    // are five apart, and 11 * 5 = 55.
    EXPECT_EQ(dialLabel(11, TimePickerMode::hour, TimeFormatShape::hhColonMm), QStringLiteral("۲۲"));
    EXPECT_EQ(dialLabel(11, TimePickerMode::minute, TimeFormatShape::hhColonMm), QStringLiteral("۵۵"));
}

TEST(PersianTime, TimeToAngle)
{
    EXPECT_NEAR(timeToDialAngle({0, 0}, TimePickerMode::hour, true), kPi / 2, 1e-9);
    // Six hours are a quarter of the 24-hour dial, and a quarter turn clockwise from pi / 2 ends
    // at 0. On the 12-hour dial 3 and 15 share that place.
    EXPECT_NEAR(timeToDialAngle({6, 0}, TimePickerMode::hour, true), 0, 1e-9);
    EXPECT_NEAR(timeToDialAngle({3, 0}, TimePickerMode::hour, false), 0, 1e-9);
    EXPECT_NEAR(timeToDialAngle({15, 0}, TimePickerMode::hour, false), 0, 1e-9);
    // 45 minutes are three quarters of a turn: pi / 2 - 3 * pi / 2 = -pi, which is returned as the
    // equal angle pi.
    EXPECT_NEAR(timeToDialAngle({0, 45}, TimePickerMode::minute, true), kPi, 1e-9);
    EXPECT_NEAR(timeToDialAngle({18, 0}, TimePickerMode::hour, true), kPi, 1e-9);
}

TEST(PersianTime, DraggingToThreeOClockInHourMode)
{
    // The point is an offset from the dial's centre with y growing downwards, as on screen, so (0,
    // -100) is the top.
    const double angle = pointerToDialAngle(QPointF(100, 0));
    EXPECT_NEAR(angle, 0, 1e-9);
    // One angle gives three different hours: 6 on the 24-hour dial, and 3 or 15 on the 12-hour
    // dial, depending on the half of the day the current time is in.
    EXPECT_EQ(dialAngleToTime(angle, TimePickerMode::hour, true, {9, 30}, false), (TimeOfDay{6, 30}));
    EXPECT_EQ(dialAngleToTime(angle, TimePickerMode::hour, false, {9, 30}, false), (TimeOfDay{3, 30}));
    EXPECT_EQ(dialAngleToTime(angle, TimePickerMode::hour, false, {14, 30}, false), (TimeOfDay{15, 30}));
    // Twelve o'clock is at the top.
    EXPECT_NEAR(pointerToDialAngle(QPointF(0, -100)), kPi / 2, 1e-9);
    EXPECT_EQ(dialAngleToTime(pointerToDialAngle(QPointF(0, -100)), TimePickerMode::hour, false, {14, 0}, false),
              (TimeOfDay{12, 0}));
    // The bottom of the 24-hour dial is noon, half a turn from the top.
    EXPECT_EQ(dialAngleToTime(pointerToDialAngle(QPointF(0, 100)), TimePickerMode::hour, true, {1, 0}, false),
              (TimeOfDay{12, 0}));
}

TEST(PersianTime, TappedMinutesSnapToFive)
{
    struct Case { int minute; int snapped; };
    // The pairs sit on both sides of the rounding point: 2 goes down to 0 and 3 up to 5. 58 and 59
    // round up to 60 and wrap to 0 without touching the hour.
    const Case cases[] = {{57, 55}, {58, 0}, {59, 0}, {0, 0}, {2, 0}, {3, 5}, {12, 10}, {13, 15}, {32, 30}, {33, 35}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.minute);
        const double angle = timeToDialAngle({10, c.minute}, TimePickerMode::minute, true);
        EXPECT_EQ(dialAngleToTime(angle, TimePickerMode::minute, true, {10, 40}, true), (TimeOfDay{10, c.snapped}));
        // Without snapping, as in a drag, the angle leads back to the exact minute.
        EXPECT_EQ(dialAngleToTime(angle, TimePickerMode::minute, true, {10, 40}, false), (TimeOfDay{10, c.minute}));
    }
}

TEST(PersianTime, APointerSlightlyOffAMinuteRoundsToTheNearest)
{
    // The angle of one minute. Offsets of 0.4 stay within half a step of 57, and offsets of 0.6
    // reach a neighbour.
    const double step = 2 * kPi / 60;
    const double at57 = timeToDialAngle({0, 57}, TimePickerMode::minute, true);
    // The angle grows counter-clockwise, the minutes clockwise.
    EXPECT_EQ(dialAngleToTime(at57 + step * 0.4, TimePickerMode::minute, true, {}, false).minute, 57);
    EXPECT_EQ(dialAngleToTime(at57 - step * 0.4, TimePickerMode::minute, true, {}, false).minute, 57);
    // Subtracting turns clockwise: 57 + 0.6 = 57.6, which rounds to 58.
    EXPECT_EQ(dialAngleToTime(at57 - step * 0.6, TimePickerMode::minute, true, {}, false).minute, 58);
    EXPECT_EQ(dialAngleToTime(at57 + step * 0.6, TimePickerMode::minute, true, {}, false).minute, 56);
}

TEST(PersianTime, HandAnimationTakesTheShortWay)
{
    // From 0.1 to 6.2 is 6.1, more than half a turn. Starting from 0.1 + 2 * pi, about 6.38, shows
    // the same hand position but leaves a sweep of about 0.18.
    EXPECT_NEAR(nearestStartAngle(0.1, 6.2), 0.1 + 2 * kPi, 1e-9);
    EXPECT_NEAR(nearestStartAngle(6.2, 0.1), 6.2 - 2 * kPi, 1e-9);
    // A distance of 1.0 is already below pi, so the start is left alone.
    EXPECT_NEAR(nearestStartAngle(1.0, 2.0), 1.0, 1e-9);
}

TEST(PersianTime, DotBetweenLabels)
{
    EXPECT_FALSE(isHandBetweenLabels(timeToDialAngle({0, 5}, TimePickerMode::minute, true)));
    // Minute labels are five apart, so 7 falls between the labels 5 and 10.
    EXPECT_TRUE(isHandBetweenLabels(timeToDialAngle({0, 7}, TimePickerMode::minute, true)));
    // Odd hours of the 24-hour dial lie between two labels.
    EXPECT_TRUE(isHandBetweenLabels(timeToDialAngle({7, 0}, TimePickerMode::hour, true)));
    EXPECT_FALSE(isHandBetweenLabels(timeToDialAngle({8, 0}, TimePickerMode::hour, true)));
}

TEST(PersianTime, OtherPeriod)
{
    EXPECT_EQ(withOtherPeriod({9, 30}), (TimeOfDay{21, 30}));
    EXPECT_EQ(withOtherPeriod({21, 30}), (TimeOfDay{9, 30}));
    // Twelve hours are added modulo 24, so midnight and noon change places and the result stays
    // within 0 to 23.
    EXPECT_EQ(withOtherPeriod({0, 0}), (TimeOfDay{12, 0}));
}

TEST(PersianTime, TypedHours)
{
    // The selected time matters on the 12-hour clock alone, where it decides the half of the day.
    // An empty hour means the text is refused.
    struct Case { const char *text; bool twentyFour; TimeOfDay selected; std::optional<int> hour; };
    // A 12-hour clock accepts 1 to 12, so 0 and 13 are refused; a 24-hour clock accepts 0 to 23.
    // Empty text, letters, a sign and a decimal point are refused as well.
    const Case cases[] = {
        {"12", false, {15, 0}, 12}, {"3", false, {15, 0}, 15},  {"12", false, {9, 0}, 0},
        {"3", false, {9, 0}, 3},    {"0", false, {9, 0}, {}},   {"13", false, {9, 0}, {}},
        {"12", true, {9, 0}, 12},   {"0", true, {9, 0}, 0},     {"23", true, {9, 0}, 23},
        {"24", true, {9, 0}, {}},   {"", true, {9, 0}, {}},     {"x", true, {9, 0}, {}},
        {"-1", true, {9, 0}, {}},   {"1.5", true, {9, 0}, {}},
    };
    for (const Case &c : cases) {
        // The clock is part of the trace because texts such as "12" appear under both.
        SCOPED_TRACE(std::string(c.text) + (c.twentyFour ? " 24h" : " 12h"));
        EXPECT_EQ(parseTypedHour(QString::fromUtf8(c.text), c.twentyFour, c.selected), c.hour);
    }
    // Persian digits typed on a Persian keyboard read the same.
    EXPECT_EQ(parseTypedHour(QStringLiteral("۱۵"), true, {}), 15);
}

TEST(PersianTime, TypedMinutes)
{
    EXPECT_EQ(parseTypedMinute(QStringLiteral("0")), 0);
    EXPECT_EQ(parseTypedMinute(QStringLiteral("59")), 59);
    EXPECT_EQ(parseTypedMinute(QStringLiteral("60")), std::nullopt);
    // An empty field is no value, not minute 0.
    EXPECT_EQ(parseTypedMinute(QStringLiteral("")), std::nullopt);
    EXPECT_EQ(parseTypedMinute(QStringLiteral("۰۵")), 5);
}

TEST(PersianTime, SteppingForAssistiveTechnology)
{
    EXPECT_EQ(stepHour({23, 10}, 1, true), (TimeOfDay{0, 10}));
    EXPECT_EQ(stepHour({0, 10}, -1, true), (TimeOfDay{23, 10}));
    // On a 12-hour clock a step stays in its half of the day: 23 wraps to 12 and 11 to 0, so
    // stepping cannot switch between morning and afternoon.
    EXPECT_EQ(stepHour({23, 10}, 1, false), (TimeOfDay{12, 10}));
    EXPECT_EQ(stepHour({12, 10}, -1, false), (TimeOfDay{23, 10}));
    EXPECT_EQ(stepHour({11, 10}, 1, false), (TimeOfDay{0, 10}));
    // Minutes wrap within the hour: 1:59 steps to 1:00, not to 2:00.
    EXPECT_EQ(stepMinute({1, 59}, 1), (TimeOfDay{1, 0}));
    EXPECT_EQ(stepMinute({1, 0}, -1), (TimeOfDay{1, 59}));
}

} // namespace
