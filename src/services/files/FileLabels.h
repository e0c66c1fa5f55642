#pragma once

#include <QtCore/QString>

#include <optional>

namespace dv {

class FileViewModel;

// The Persian name of a trade code; an archived code (above 8) is "بایگانی " and the
// name of its live code. No code, or one without a name, gives "".
QString tradeTypeLabel(std::optional<qint64> tradeType);
// The Persian name of a property-type code 50 to 68, else "".
QString propertyTypeNameOfCode(qint64 propertyType);
QString propertyTypeName(const FileViewModel &file);

// What the two amounts of a file of the trade are: per metre and total, deposit and
// rent, grant and amount.
QString firstAmountLabelOf(qint64 tradeType);
QString secondAmountLabelOf(qint64 tradeType);

// The year of the Jalali date, in local time, of a moment in milliseconds since the epoch.
int jalaliYearOf(qint64 millisecondsSinceEpoch);
// The local midnight that begins 1 Farvardin of the Jalali year, in milliseconds since the epoch.
qint64 jalaliYearStartMillis(int jalaliYear);

} // namespace dv
