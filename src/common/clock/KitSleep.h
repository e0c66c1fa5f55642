#pragma once

#include <QCoro/QCoroTask>

#include <chrono>

namespace dv {

// Waits in a coroutine on the same clock as KitTimer (common/clock/KitTimer.h): use
// it in place of QCoro::sleepFor in kit code, so that tests move it with their clock.
QCoro::Task<> kitSleep(std::chrono::milliseconds duration);

} // namespace dv
