#pragma once

#include <chrono>

namespace dv {

// The wait before reconnection attempt number attempt (0 for the first): the minimum doubled
// per attempt up to the maximum, spread by ±factor around that with random in [0, 1), and
// never above the maximum.
std::chrono::milliseconds socketIoReconnectDelay(int attempt, std::chrono::milliseconds minimum,
                                                 std::chrono::milliseconds maximum, double factor, double random);

} // namespace dv
