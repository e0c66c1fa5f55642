/*
 * Turns an attempt count into a capped, exponentially growing wait with random spread; it keeps no
 * state, so the caller supplies both the count and the random number.
 */
#include "server/socketio/SocketIoBackoff.h"

#include <algorithm>
#include <cmath>

namespace dv {

std::chrono::milliseconds socketIoReconnectDelay(int attempt, std::chrono::milliseconds minimum,
                                                 std::chrono::milliseconds maximum, double factor, double random)
{
    const double low = static_cast<double>(std::max<std::chrono::milliseconds::rep>(0, minimum.count()));
    // A maximum below the minimum is raised to it, which keeps the bounds of the last clamp in
    // order.
    const double high = std::max(low, static_cast<double>(maximum.count()));
    // In double and capped, so that no count of attempts overflows.
    double delay = std::min(high, low * std::pow(2.0, std::clamp(attempt, 0, 64)));
    const double spread = std::clamp(factor, 0.0, 1.0);
    if (spread > 0)
        delay *= 1.0 + spread * (2.0 * std::clamp(random, 0.0, 1.0) - 1.0);
    // The spread can overshoot the cap: 5000 ms with factor 0.5 and random 0.9 gives 7000, cut
    // back to 5000.
    delay = std::clamp(delay, 0.0, high);
    return std::chrono::milliseconds(static_cast<std::chrono::milliseconds::rep>(std::llround(delay)));
}

} // namespace dv
