/*
 * Slides a deposit and rent pair between two priced ends by dragging a thumb. Prices 1 and 2 are
 * the pair at the right end, 3 and 4 the one at the left. layout sets the travel, press starts a
 * drag, and move turns the thumb's offset into a percent from which showAt derives both amounts.
 */
#include "files/details/RentDepositConverter.h"

#include "files/list/FileViewModel.h"

#include <algorithm>
#include <cmath>

namespace dv {

namespace {

// Halves away from zero.
double rnd(double value) { return std::round(value); }

// From a toward b by the fraction of their distance.
qint64 toward(qint64 a, qint64 b, double fraction)
{
    // Rounding the unsigned distance makes both directions behave alike: from 100 to 50 by 0.25
    // the step 12.5 becomes 13, giving 87.
    const auto step = qint64(rnd(double(std::llabs(b - a)) * fraction));
    return a < b ? a + step : a - step;
}

} // namespace

bool RentDepositConversion::appliesTo(const FileViewModel &file)
{
    const File &f = file.file();
    return f.tradeType == 2 && file.toggleValue(QStringLiteral("722"), QStringLiteral("condition")) && f.price1
           && f.price2 && f.price3 && f.price4;
}

RentDepositConversion::RentDepositConversion(std::optional<qint64> price1, std::optional<qint64> price2,
                                             std::optional<qint64> price3, std::optional<qint64> price4)
    : m_price1(price1.value_or(0))
    , m_price2(price2.value_or(0))
    , m_price3(price3.value_or(0))
    , m_price4(price4.value_or(0))
    , m_deposit(m_price1)
    , m_rent(m_price2)
{
}

RentDepositConversion::RentDepositConversion(const FileViewModel &file)
    : RentDepositConversion(file.file().price1, file.file().price2, file.file().price3, file.file().price4)
{
}

void RentDepositConversion::layout(double width)
{
    m_maximum = std::max(0.0, width - 150);
    m_offset = std::clamp(m_offset, 0.0, m_maximum);
}

bool RentDepositConversion::press(double x, double y)
{
    if (x < m_offset || x > m_offset + kThumbWidth || y < 0 || y > kThumbHeight)
        return false;
    m_dragging = true;
    // Both starting points are kept so the thumb follows the pointer's travel without jumping to
    // it: pressed at 210 with offset 200, then moved to 250, it stands at 240.
    m_dragOffset = m_offset;
    m_dragX = x;
    return true;
}

void RentDepositConversion::move(double x)
{
    if (!m_dragging)
        return;
    m_offset = std::clamp(m_dragOffset + (x - m_dragX), 0.0, m_maximum);
    showAt(percentAt(m_offset, m_maximum));
}

qint64 RentDepositConversion::percentAt(double offset, double maximum)
{
    const double span = rnd(maximum + 60) - 60;
    // A panel too narrow for the thumb to travel has no scale: the first pair stays.
    if (span <= 0)
        return 100;
    // With a maximum of 400, offset 300 gives 75 and offset 0 gives 0.
    return qint64(rnd(100 * (rnd(offset + 60) - 60) / span));
}

void RentDepositConversion::showAt(qint64 percent)
{
    // Percent 75 means a quarter of the way to the second pair.
    const double fraction = double(std::min<qint64>(100 - percent, 100)) / 100;
    m_deposit = toward(m_price1, m_price3, fraction);
    m_rent = toward(m_price2, m_price4, fraction);
}

} // namespace dv
