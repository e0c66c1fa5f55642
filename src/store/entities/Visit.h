#pragma once

#include <QtCore/QString>

#include <optional>

namespace dv {

// When a property can be visited.
struct Visit {
    qint64 id = 0;
    std::optional<bool> free;
    std::optional<QString> morningFrom;
    std::optional<QString> morningTo;
    std::optional<QString> eveningFrom;
    std::optional<QString> eveningTo;
    // The weekdays as a bit set, see isDayChosen.
    std::optional<qint64> days;

    // All seven weekdays; weekday code c (1 Saturday to 7 Friday) has the bit 2^c.
    static constexpr qint64 kAllDays = 254;
    static constexpr bool isDayChosen(qint64 days, int weekday)
    {
        const qint64 bit = qint64(1) << weekday;
        return (days & bit) == bit;
    }
};

} // namespace dv
