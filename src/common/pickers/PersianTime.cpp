/*
 * Holds the arithmetic and texts of the time picker, with no widgets and no state. Times are
 * turned into dial angles and back, typed text into hours and minutes, and locale formats into a
 * shape that decides how hours are written. Angles run counter-clockwise from three o'clock while
 * clock time runs clockwise from the top, so both conversions subtract from a quarter turn. Hours
 * and minutes wrap within their own range, and a minute that wraps never changes the hour.
 */
#include "common/pickers/PersianTime.h"

#include "common/text/NumberTexts.h"
#include "server/JsonFields.h"

#include <cmath>
#include <numbers>

namespace dv {

namespace {

constexpr double kTau = 2 * std::numbers::pi;

double positiveModulo(double value, double divisor)
{
    // std::fmod keeps the sign of the value, so a negative remainder is lifted by one divisor: a
    // quarter turn below zero becomes three quarters of a turn.
    const double r = std::fmod(value, divisor);
    return r < 0 ? r + std::abs(divisor) : r;
}

int positiveModulo(int value, int divisor)
{
    // The % operator also keeps the sign: -1 % 12 is -1, which becomes 11. The divisor must be
    // positive.
    const int r = value % divisor;
    return r < 0 ? r + divisor : r;
}

// Rounds to the nearest integer, halves away from zero.
int nearest(double value)
{
    return int(std::round(value));
}

std::optional<int> parseInteger(const QString &text)
{
    const QString ascii = normaliseDigits(text.trimmed());
    bool ok = false;
    // The conversion fails on empty text, stray characters and overflow. A minus sign is accepted,
    // so the callers check the lower bound too.
    const int value = ascii.toInt(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

} // namespace

TimeFormatShape timeFormatShapeOf(const QString &qtTimeFormat)
{
    const bool twelveHour = qtTimeFormat.contains(u"AP", Qt::CaseInsensitive) || qtTimeFormat.contains(u'a')
        || qtTimeFormat.contains(u'A');
    if (twelveHour) {
        // The marker and the hour are compared by position: in "AP h:mm" the marker is at 0 and
        // the hour at 3, so the period comes first.
        const qsizetype period = qtTimeFormat.indexOf(u'a', 0, Qt::CaseInsensitive);
        const qsizetype hour = qtTimeFormat.indexOf(u'h', 0, Qt::CaseInsensitive);
        return period >= 0 && hour >= 0 && period < hour ? TimeFormatShape::periodHColonMm
                                                         : TimeFormatShape::hColonMmPeriod;
    }
    // A quoted h is literal text between hour and minute. This test comes before the one for "HH",
    // because a format such as "HH 'h' mm" would pass both; the same goes for the dot in "HH.mm".
    if (qtTimeFormat.contains(u"'h'"))
        return TimeFormatShape::frenchCanadian;
    if (qtTimeFormat.contains(u'.'))
        return TimeFormatShape::hhDotMm;
    if (qtTimeFormat.contains(u"HH") || qtTimeFormat.contains(u"hh"))
        return TimeFormatShape::hhColonMm;
    return TimeFormatShape::hColonMm;
}

TimeFormatShape effectiveTimeFormat(TimeFormatShape localeShape, bool alwaysUse24HourFormat)
{
    return alwaysUse24HourFormat ? TimeFormatShape::hhColonMm : localeShape;
}

bool isTwentyFourHour(TimeFormatShape shape)
{
    switch (shape) {
    case TimeFormatShape::hhColonMm:
    case TimeFormatShape::hhDotMm:
    case TimeFormatShape::frenchCanadian:
    case TimeFormatShape::hColonMm:
        return true;
    case TimeFormatShape::hColonMmPeriod:
    case TimeFormatShape::periodHColonMm:
        return false;
    }
    // Reached only by a value outside the enumerators, which then counts as 24-hour.
    return true;
}

bool periodComesFirst(TimeFormatShape shape)
{
    return shape == TimeFormatShape::periodHColonMm;
}

QString timeSeparator(TimeFormatShape shape)
{
    switch (shape) {
    case TimeFormatShape::hhDotMm:
        return QStringLiteral(".");
    case TimeFormatShape::frenchCanadian:
        return QStringLiteral("h");
    default:
        return QStringLiteral(":");
    }
}

QString persianDigits(const QString &asciiText)
{
    QString out = asciiText;
    for (QChar &c : out) {
        // The Persian digits lie in a row from U+06F0, so '5' becomes U+06F5. Other characters,
        // such as a separator, stay as they are.
        if (c >= u'0' && c <= u'9')
            c = QChar(char16_t(0x06F0 + (c.unicode() - u'0')));
    }
    return out;
}

QString hourText(const TimeOfDay &time, TimeFormatShape shape)
{
    switch (shape) {
    case TimeFormatShape::hhColonMm:
    case TimeFormatShape::hhDotMm:
    case TimeFormatShape::frenchCanadian:
        return persianDigits(twoDigits(time.hour));
    case TimeFormatShape::hColonMm:
        return persianDigits(QString::number(time.hour));
    case TimeFormatShape::hColonMmPeriod:
    case TimeFormatShape::periodHColonMm:
        return persianDigits(QString::number(time.hourOfPeriod()));
    }
    return QString();
}

QString minuteText(const TimeOfDay &time)
{
    return persianDigits(twoDigits(time.minute));
}

QString dialLabel(int index, TimePickerMode mode, TimeFormatShape shape)
{
    if (mode == TimePickerMode::minute)
        return minuteText({0, index * 5});
    // The 24-hour dial labels even hours only, so index 3 is 6. On the 12-hour dial index 0 is
    // hour 0, which hourText writes as 12.
    return hourText({isTwentyFourHour(shape) ? index * 2 : index, 0}, shape);
}

double timeToDialAngle(const TimeOfDay &time, TimePickerMode mode, bool twentyFourHourDial)
{
    double fraction = 0;
    if (mode == TimePickerMode::minute)
        fraction = time.minute / 60.0;
    else
        fraction = twentyFourHourDial ? time.hour / 24.0 : (time.hour % 12) / 12.0;
    // Three o'clock on the 12-hour dial is a fraction of 0.25, a quarter turn back from the top,
    // and gives angle 0. The hour hand ignores the minutes.
    return positiveModulo(std::numbers::pi / 2 - fraction * kTau, kTau);
}

TimeOfDay dialAngleToTime(double angle, TimePickerMode mode, bool twentyFourHourDial, const TimeOfDay &selected,
                          bool snapMinutes)
{
    // The inverse of timeToDialAngle: angle 0 gives 0.25, which is hour 3, hour 6 on the 24-hour
    // dial, or minute 15.
    const double fraction = positiveModulo(0.25 - positiveModulo(angle, kTau) / kTau, 1.0);
    TimeOfDay time = selected;
    if (mode == TimePickerMode::hour) {
        if (twentyFourHourDial)
            time.hour = positiveModulo(nearest(fraction * 24), 24);
        else
            time.hour = positiveModulo(nearest(fraction * 12), 12) + (selected.isAfterNoon() ? 12 : 0);
    } else {
        int minute = positiveModulo(nearest(fraction * 60), 60);
        if (snapMinutes)
            minute = ((minute + 2) / 5) * 5 % 60;
        time.minute = minute;
    }
    return time;
}

double pointerToDialAngle(QPointF offsetFromCentre)
{
    // With x first and y pointing down, straight right gives π/2 - π/2 = 0 and straight up gives π
    // - π/2 = π/2. The exact centre counts as pointing down.
    return positiveModulo(std::atan2(offsetFromCentre.x(), offsetFromCentre.y()) - std::numbers::pi / 2, kTau);
}

double nearestStartAngle(double current, double target)
{
    double best = current;
    for (double candidate : {current + kTau, current - kTau}) {
        // From 0.1 to a target of 6.2 the start becomes about 6.38, so the hand moves 0.18 instead
        // of nearly a full turn. On a tie the current angle stays.
        if (std::abs(candidate - target) < std::abs(best - target))
            best = candidate;
    }
    return best;
}

bool isHandBetweenLabels(double angle)
{
    // Labels are about 0.524 apart. The hand counts as on a label up to 0.1 past it and from 0.45
    // on, about 0.07 before the next.
    const double r = positiveModulo(angle, kTau / 12);
    return r > 0.1 && r < 0.45;
}

TimeOfDay withOtherPeriod(const TimeOfDay &time)
{
    return {(time.hour + 12) % 24, time.minute};
}

std::optional<int> parseTypedHour(const QString &text, bool twentyFourHour, const TimeOfDay &selected)
{
    const std::optional<int> value = parseInteger(text);
    if (!value)
        return std::nullopt;
    if (twentyFourHour) {
        if (*value < 0 || *value > 23)
            return std::nullopt;
        return value;
    }
    if (*value < 1 || *value > 12)
        return std::nullopt;
    // Twelve is the first hour of its period: 12 gives 12 after noon and 0 before it, while 3
    // gives 15 or 3.
    if (selected.isAfterNoon())
        return *value == 12 ? 12 : *value + 12;
    return *value == 12 ? 0 : *value;
}

std::optional<int> parseTypedMinute(const QString &text)
{
    const std::optional<int> value = parseInteger(text);
    if (!value || *value < 0 || *value > 59)
        return std::nullopt;
    return value;
}

TimeOfDay stepHour(const TimeOfDay &time, int delta, bool twentyFourHourDial)
{
    if (twentyFourHourDial)
        return {positiveModulo(time.hour + delta, 24), time.minute};
    // The step is taken within the half day and the period added back, so 23 plus 1 gives 12, not
    // 0.
    return {positiveModulo(time.hour % 12 + delta, 12) + (time.isAfterNoon() ? 12 : 0), time.minute};
}

TimeOfDay stepMinute(const TimeOfDay &time, int delta)
{
    return {time.hour, positiveModulo(time.minute + delta, 60)};
}

} // namespace dv
