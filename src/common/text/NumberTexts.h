#pragma once

#include <QtCore/QString>

#include <optional>

namespace dv {

// Commas between groups of three characters, counted from the end. A number of
// 0 or more is grouped from its decimal text; otherwise the text is grouped.
QString groupThousands(const QString &text = {}, std::optional<qint64> number = std::nullopt);

// year/month/day of the Jalali calendar in local time, padded to 4/2/2 digits;
// with the time, two spaces and HH:mm follow. No value gives the empty text.
// Throws std::out_of_range outside ±8640000000000000 ms.
QString formatJalaliDate(std::optional<qint64> millisecondsSinceEpoch, bool withTime = false);

QString twoDigits(int number);

// A text with its selection and composing range, as an input field holds it.
struct EditValue {
    QString text;
    int selectionBase = -1;
    int selectionExtent = -1;
    int composingStart = -1;
    int composingEnd = -1;
    bool operator==(const EditValue &) const = default;
};

// Regroups the digits of a price field on every edit; the caret goes to the end.
class ThousandsInputFormatter {
public:
    EditValue edit(const EditValue &oldValue, const EditValue &newValue) const;
};

} // namespace dv
