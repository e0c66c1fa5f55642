#pragma once

#include <QtCore/QtGlobal>

namespace dv {

// Trade codes of files: 1 to 4 offers (sale, rent, partnership, pre-sale), 5 to 8 the
// requests of the same trades, and 9 to 16 the archived forms of 1 to 8.

// The live trade of a code: an archived code is the same trade as its live one.
constexpr qint64 liveTradeType(qint64 tradeType)
{
    return tradeType >= 9 && tradeType <= 16 ? tradeType - 8 : tradeType;
}

constexpr bool isOfferTrade(qint64 tradeType)
{
    const qint64 live = liveTradeType(tradeType);
    return live >= 1 && live <= 4;
}

constexpr bool isRequestTrade(qint64 tradeType)
{
    const qint64 live = liveTradeType(tradeType);
    return live >= 5 && live <= 8;
}

// Rent offers and rent requests, live or archived.
constexpr bool isRentTrade(qint64 tradeType)
{
    const qint64 live = liveTradeType(tradeType);
    return live == 2 || live == 6;
}

} // namespace dv
