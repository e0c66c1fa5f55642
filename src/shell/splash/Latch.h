#pragma once

#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>

#include <coroutine>
#include <utility>

namespace dv {

// A one-way gate one coroutine waits on: the callbacks of a download, a look-up or a
// time limit open it, and the waiter goes on with no polling. The waiter resumes in a
// turn of its own, never inside the callback that opened the gate, so the callback's
// owner (a finishing download job, a firing timer) is not torn down under itself.
class Latch {
public:
    bool isOpen() const { return m_open; }
    void open()
    {
        if (m_open)
            return;
        m_open = true;
        if (auto waiter = std::exchange(m_waiter, {}))
            QTimer::singleShot(0, QCoreApplication::instance(), [waiter] { waiter.resume(); });
    }
    auto wait()
    {
        struct Awaiter {
            Latch &latch;
            bool await_ready() const noexcept { return latch.m_open; }
            void await_suspend(std::coroutine_handle<> waiter) noexcept { latch.m_waiter = waiter; }
            void await_resume() const noexcept {}
        };
        return Awaiter{*this};
    }

private:
    bool m_open = false;
    std::coroutine_handle<> m_waiter;
};

} // namespace dv
