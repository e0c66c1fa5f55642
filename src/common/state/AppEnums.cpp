#include "common/state/AppEnums.h"

namespace dv {

FileListPageType fileListPageTypeFromName(QStringView name)
{
    return enumFromName<FileListPageType>(name).value_or(FileListPageType::unknown);
}

FilePageType filePageTypeForTradeCode(int tradeCode)
{
    const bool offer = (tradeCode >= 1 && tradeCode <= 4) || (tradeCode >= 9 && tradeCode <= 12);
    return offer ? FilePageType::fileEdit : FilePageType::requestEdit;
}

QList<Day> daysOfBits(int days)
{
    QList<Day> open;
    for (std::size_t i = 0; i < enumCount<Day>(); ++i) {
        const auto day = static_cast<Day>(i);
        if (day != Day::unknown && isOpenOn(days, day))
            open.append(day);
    }
    return open;
}

bool isOpenOn(int days, Day day)
{
    if (day == Day::unknown)
        return false;
    const int bit = enumCode(day);
    return (days & bit) == bit;
}

} // namespace dv
