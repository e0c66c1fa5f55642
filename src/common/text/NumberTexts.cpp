/*
 * Turns numbers, dates and price input into display text. Grouping counts characters and knows
 * nothing of commas already present, so the input formatter strips them before it passes the
 * digits back through groupThousands. Dates take their day part from JalaliCalendar and their
 * clock part from twoDigits.
 */
#include "NumberTexts.h"

#include "platform/JalaliCalendar.h"

#include <QtCore/QDateTime>

#include <algorithm>
#include <stdexcept>

namespace dv {

QString groupThousands(const QString &text, std::optional<qint64> number)
{
    const QString source = number && *number >= 0 ? QString::number(*number) : text;
    if (source.isEmpty())
        return {};
    QString grouped;
    grouped.reserve(source.size() + source.size() / 3);
    qsizetype taken = 0;
    for (qsizetype i = source.size() - 1; i >= 0; --i) {
        // The comma is added before the next character, not after a full group, so 123 stays 123
        // while 1234567 becomes 1,234,567 once reversed.
        if (taken > 0 && taken % 3 == 0)
            grouped.append(u',');
        grouped.append(source.at(i));
        ++taken;
    }
    std::reverse(grouped.begin(), grouped.end());
    return grouped;
}

QString twoDigits(int number)
{
    if (number < 10)
        return u'0' + QString::number(number);
    return QString::number(number);
}

QString formatJalaliDate(std::optional<qint64> millisecondsSinceEpoch, bool withTime)
{
    if (!millisecondsSinceEpoch)
        return {};
    constexpr qint64 kLimit = 8640000000000000LL;
    if (*millisecondsSinceEpoch > kLimit || *millisecondsSinceEpoch < -kLimit)
        throw std::out_of_range("time outside the representable range");
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(*millisecondsSinceEpoch).toLocalTime();
    QString result = JalaliCalendar::dateText(JalaliCalendar::fromDate(local.date()));
    if (withTime)
        result += QStringLiteral("  ") + twoDigits(local.time().hour()) + u':' + twoDigits(local.time().minute());
    return result;
}

EditValue ThousandsInputFormatter::edit(const EditValue &oldValue, const EditValue &newValue) const
{
    const QString &t = newValue.text;
    if (!t.isEmpty() && std::all_of(t.begin(), t.end(), [](QChar c) { return c == u'0'; }))
        return EditValue{QStringLiteral("0"), -1, -1, -1, -1};
    // An unchanged text means that only the caret or selection moved, so both are kept as they
    // are.
    if (t == oldValue.text && t.contains(u','))
        return newValue;
    QString digits = t;
    digits.remove(u',');
    // A leading zero gives way to what follows: 05 becomes 5.
    if (t.size() > 1 && t.startsWith(u'0') && !digits.isEmpty())
        digits.remove(0, 1);
    const QString grouped = groupThousands(digits);
    const int end = static_cast<int>(grouped.size());
    return EditValue{grouped, end, end, -1, -1};
}

} // namespace dv
