/*
 * Converts visiting hours between the stored Visit and an editable form, with the chosen days kept
 * as a bit mask. isChosen and toggle both go through visitDayBit. hourLabel and rangeTimeOf deal
 * with clock texts, one writing an hour, the other turning a text into an hour and a minute index.
 */
#include "files/details/VisitHours.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace dv {

qint64 visitDayBit(VisitDay day)
{
    if (day == VisitDay::unknown)
        return 1000;
    // An enum value of 0 gives 2 and a value of 3 gives 16, so reordering the days would change
    // what existing masks mean.
    return qint64(1) << (static_cast<int>(day) + 1);
}

QString visitDayTitle(VisitDay day)
{
    switch (day) {
    case VisitDay::saturday: return u"شنبه"_s;
    case VisitDay::sunday: return u"یکشنبه"_s;
    case VisitDay::monday: return u"دوشنبه"_s;
    case VisitDay::tuesday: return u"سه شنبه"_s;
    case VisitDay::wednesday: return u"چهارشنبه"_s;
    case VisitDay::thursday: return u"پنجشنبه"_s;
    case VisitDay::friday: return u"جمعه"_s;
    case VisitDay::unknown: break;
    }
    return {};
}

VisitHours VisitHours::fromVisit(const Visit *visit)
{
    VisitHours hours;
    if (!visit)
        return hours;
    hours.id = visit->id;
    hours.free = visit->free.value_or(false);
    hours.morningFrom = visit->morningFrom;
    hours.morningTo = visit->morningTo;
    hours.eveningFrom = visit->eveningFrom;
    hours.eveningTo = visit->eveningTo;
    // An unset mask opens as kAllDays, and toVisit then writes that value out.
    hours.days = visit->days.value_or(Visit::kAllDays);
    return hours;
}

Visit VisitHours::toVisit() const
{
    Visit visit;
    visit.id = id;
    visit.free = free;
    visit.morningFrom = morningFrom;
    visit.morningTo = morningTo;
    visit.eveningFrom = eveningFrom;
    visit.eveningTo = eveningTo;
    visit.days = days;
    return visit;
}

bool VisitHours::isChosen(VisitDay day) const
{
    const qint64 bit = visitDayBit(day);
    return (days & bit) == bit;
}

void VisitHours::toggle(VisitDay day)
{
    // Adding and subtracting rely on this test: with days at 6, toggling bit 4 gives 2, and
    // toggling it again gives 6.
    if (isChosen(day))
        days -= visitDayBit(day);
    else
        days += visitDayBit(day);
}

QString hourLabel(int hour)
{
    return hour < 10 ? u"0"_s + QString::number(hour) : QString::number(hour);
}

RangeTime rangeTimeOf(const QString &text, int firstHour, int lastHour, const QString &fallback)
{
    const QString shown = text.contains(u':') ? text : fallback;
    const qsizetype colon = shown.indexOf(u':');
    bool isNumber = false;
    // Without a colon left(-1) takes the whole text, so a fallback of "9" reads as hour 9 with
    // minute index 0.
    int hour = shown.left(colon).toInt(&isNumber);
    if (!isNumber)
        hour = 0;
    const QString minutes = colon < 0 ? QString() : shown.mid(colon + 1);
    RangeTime at;
    // Hour 21 in a range of 8 to 20 becomes 20, index 12. The inner max keeps the bounds in order,
    // as std::clamp requires.
    at.hourIndex = std::clamp(hour, firstHour, std::max(firstHour, lastHour)) - firstHour;
    // Minutes off the quarters, such as "20", open at index 0.
    at.minuteIndex = minutes == u"15" ? 1 : minutes == u"30" ? 2 : minutes == u"45" ? 3 : 0;
    return at;
}

} // namespace dv
