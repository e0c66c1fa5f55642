#pragma once

#include <QtCore/QtGlobal>

#include <functional>
#include <memory>

namespace dv::test {

// Virtual time for the kit while it lives: every Qt animation (through an
// animation driver of its own) and every KitTimer and kitSleep move only when the
// test moves the clock, so a test never depends on the machine's speed. Make it
// before the widgets under test, as the first member of a fixture or the first
// line of a test; one at a time.
class TestClock {
public:
    static constexpr int kFrameMs = 16;

    TestClock();
    ~TestClock();
    TestClock(const TestClock &) = delete;
    TestClock &operator=(const TestClock &) = delete;

    // Milliseconds moved since the clock was made.
    qint64 now() const;

    // Moves time forward in frames of at most 16 ms, firing due timers at their
    // moment and delivering posted events (queued calls, deferred deletes) after
    // every step, as the event loop would.
    void advance(int ms);
    // Moves time frame by frame until the condition holds, at most `limitMs`;
    // returns whether it held. The virtual-time form of QTest::qWaitFor.
    bool advanceUntil(const std::function<bool()> &condition, int limitMs = 10000);
    // Whether a timer is armed to fire at that moment. Lets a test wait for a timer to
    // be armed (after a server's answer) before moving time.
    bool hasTimerDueAt(qint64 moment) const;
    // Delivers posted events without moving time.
    static void settle();

private:
    class Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace dv::test
