#pragma once

#include "common/state/AppEnums.h"

#include <QtCore/QPointF>
#include <QtCore/QString>

#include <optional>

namespace dv {

// A time of day: hour 0 to 23, minute 0 to 59.
struct TimeOfDay {
    int hour = 0;
    int minute = 0;

    bool operator==(const TimeOfDay &) const = default;
    bool isAfterNoon() const { return hour >= 12; }
    // 1 to 12; midnight and noon are 12.
    int hourOfPeriod() const { return hour % 12 == 0 ? 12 : hour % 12; }
};

// The shapes of time formats a locale can have. The first four are 24-hour formats.
enum class TimeFormatShape {
    hhColonMm,        // 09:30
    hhDotMm,          // 09.30
    frenchCanadian,   // 09 h 30
    hColonMm,         // 9:30
    hColonMmPeriod,   // 9:30 PM
    periodHColonMm,   // PM 9:30
};

// The shape of a Qt time format such as "H:mm" or "h:mm AP".
TimeFormatShape timeFormatShapeOf(const QString &qtTimeFormat);
// The shape the picker uses: the locale's, or two-digit 24-hour when the platform
// forces the 24-hour format.
TimeFormatShape effectiveTimeFormat(TimeFormatShape localeShape, bool alwaysUse24HourFormat);
bool isTwentyFourHour(TimeFormatShape shape);
bool periodComesFirst(TimeFormatShape shape);
// ":" for most formats, "." and "h" for the two that use them.
QString timeSeparator(TimeFormatShape shape);

// The numbers of the Persian locale, in Persian digits.
QString persianDigits(const QString &asciiText);
QString hourText(const TimeOfDay &time, TimeFormatShape shape);
QString minuteText(const TimeOfDay &time);
// The twelve labels of the dial, the first at the top, clockwise.
QString dialLabel(int index, TimePickerMode mode, TimeFormatShape shape);

// Radians, counter-clockwise from the three o'clock direction, in [0, 2π).
double timeToDialAngle(const TimeOfDay &time, TimePickerMode mode, bool twentyFourHourDial);
// The time under the hand. An hour on the 12-hour dial stays in the period of the
// selected time; minutes snap to the nearest multiple of 5 when asked to.
TimeOfDay dialAngleToTime(double angle, TimePickerMode mode, bool twentyFourHourDial, const TimeOfDay &selected,
                          bool snapMinutes);
// The angle of a pointer at an offset from the dial centre (y pointing down).
double pointerToDialAngle(QPointF offsetFromCentre);
// Where an animation to the target starts: the current angle or one turn either way,
// whichever is nearest the target.
double nearestStartAngle(double current, double target);
// True when the hand points between two labels.
bool isHandBetweenLabels(double angle);

// The other half of the day: the hour moves by 12.
TimeOfDay withOtherPeriod(const TimeOfDay &time);

// Typed entry. An hour must be an integer; with a 24-hour clock from 0 to 23,
// otherwise from 1 to 12, turned into the selected time's period.
std::optional<int> parseTypedHour(const QString &text, bool twentyFourHour, const TimeOfDay &selected);
std::optional<int> parseTypedMinute(const QString &text);

// Stepping by one for assistive technology; the 12-hour dial keeps the period.
TimeOfDay stepHour(const TimeOfDay &time, int delta, bool twentyFourHourDial);
TimeOfDay stepMinute(const TimeOfDay &time, int delta);

} // namespace dv
