#pragma once

#include "store/entities/Visit.h"

#include <QtCore/QString>

#include <array>
#include <optional>

namespace dv {

// The days on which someone is present for a visit, in the editor's order.
enum class VisitDay { saturday, sunday, monday, tuesday, wednesday, thursday, friday, unknown };

inline constexpr std::array<VisitDay, 7> kVisitWeek = {VisitDay::saturday,  VisitDay::sunday,   VisitDay::monday,
                                                       VisitDay::tuesday,   VisitDay::wednesday, VisitDay::thursday,
                                                       VisitDay::friday};

// The day's bit in a day set: 2 for Saturday up to 128 for Friday; 1000 for unknown.
qint64 visitDayBit(VisitDay day);
// The day's name; unknown has none.
QString visitDayTitle(VisitDay day);

// A property's visit hours while they are edited: the stored Visit, opened up.
struct VisitHours {
    qint64 id = 0;
    bool free = false;
    std::optional<QString> morningFrom;
    std::optional<QString> morningTo;
    std::optional<QString> eveningFrom;
    std::optional<QString> eveningTo;
    qint64 days = Visit::kAllDays;

    // A missing record gives no ranges on every day; missing fields the same defaults.
    static VisitHours fromVisit(const Visit *visit);
    Visit toVisit() const;

    bool isChosen(VisitDay day) const;
    // Adds the day to the set, or takes it out when it is in.
    void toggle(VisitDay day);

    bool operator==(const VisitHours &) const = default;
};

// "06", "10", "24": the hour on two digits at least.
QString hourLabel(int hour);

// Where a wheel of a time range opens for a stored "HH:MM" text.
struct RangeTime {
    int hourIndex = 0;
    int minuteIndex = 0;
};
// The hour's place among firstHour to lastHour, at the nearest end when it lies
// outside; the minutes' place among 00, 15, 30, 45, 00 for any other minute. A text
// without ":" opens at fallback instead.
RangeTime rangeTimeOf(const QString &text, int firstHour, int lastHour, const QString &fallback);

} // namespace dv
