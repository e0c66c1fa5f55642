#include "TestClock.h"

#include "common/clock/KitTimer.h"

#include <QtCore/QAbstractAnimation>
#include <QtCore/QCoreApplication>

#include <algorithm>
#include <optional>
#include <vector>

namespace dv::test {

namespace {

// Qt's animations read their time from the installed driver; this one reports
// the test's clock and ticks only when the test moves it.
class ManualDriver : public QAnimationDriver {
public:
    explicit ManualDriver(const qint64 &now) : m_now(now) {}
    qint64 elapsed() const override { return m_now; }

private:
    const qint64 &m_now;
};

// Runs for the clock's whole life. Qt stops the driver when its last animation
// ends and, on the next start, takes its base time from the real clock again;
// with this one always running, animation time is the test's time alone.
class KeepDriverRunning : public QAbstractAnimation {
public:
    int duration() const override { return -1; }

protected:
    void updateCurrentTime(int) override {}
};

} // namespace

class TestClock::Impl : public TimeSource {
public:
    Impl()
    {
        Q_ASSERT_X(!TimeSource::current(), "TestClock", "one test clock at a time");
        TimeSource::install(this);
        driver.install();
        keepRunning.start();
        for (int pass = 0; pass < 10 && !driver.isRunning(); ++pass)
            TestClock::settle();
        // A tick that moves nothing lines Qt's last tick up with this clock.
        driver.advance();
    }

    ~Impl() override
    {
        for (const Entry &entry : queue)
            TimeSource::release(*entry.timer);
        queue.clear();
        TimeSource::install(nullptr);
        keepRunning.stop();
        driver.uninstall();
    }

    void arm(KitTimer &timer, int ms) override
    {
        disarm(timer);
        queue.push_back({now + std::max(0, ms), nextOrder++, &timer});
    }

    void disarm(KitTimer &timer) override
    {
        std::erase_if(queue, [&](const Entry &entry) { return entry.timer == &timer; });
    }

    std::optional<qint64> nextDue() const
    {
        std::optional<qint64> due;
        for (const Entry &entry : queue)
            due = std::min(due.value_or(entry.due), entry.due);
        return due;
    }

    // Fires the timers due by now, the earliest (then the first armed) first. A
    // timer armed again meanwhile waits for the next step, so a zero interval
    // cannot spin.
    void fireDue()
    {
        const quint64 armedBefore = nextOrder;
        for (;;) {
            auto due = queue.end();
            for (auto it = queue.begin(); it != queue.end(); ++it) {
                if (it->due > now || it->order >= armedBefore)
                    continue;
                if (due == queue.end() || std::tie(it->due, it->order) < std::tie(due->due, due->order))
                    due = it;
            }
            if (due == queue.end())
                return;
            KitTimer *timer = due->timer;
            queue.erase(due);
            TimeSource::fire(*timer);
        }
    }

    void step(int ms)
    {
        qint64 length = ms;
        if (const auto due = nextDue(); due && *due > now)
            length = std::min(length, *due - now);
        now += length;
        driver.advance();
        fireDue();
        TestClock::settle();
    }

    struct Entry {
        qint64 due;
        quint64 order;
        KitTimer *timer;
    };

    qint64 now = 0;
    quint64 nextOrder = 0;
    std::vector<Entry> queue;
    ManualDriver driver{now};
    KeepDriverRunning keepRunning;
};

TestClock::TestClock() : m_impl(std::make_unique<Impl>()) {}

TestClock::~TestClock() = default;

qint64 TestClock::now() const
{
    return m_impl->now;
}

bool TestClock::hasTimerDueAt(qint64 moment) const
{
    return std::any_of(m_impl->queue.begin(), m_impl->queue.end(), [moment](const auto &entry) { return entry.due == moment; });
}

void TestClock::settle()
{
    // Queued calls post further ones (an animation's start takes two hops).
    for (int pass = 0; pass < 3; ++pass) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

void TestClock::advance(int ms)
{
    settle();
    m_impl->fireDue();
    settle();
    const qint64 target = m_impl->now + ms;
    while (m_impl->now < target)
        m_impl->step(int(std::min<qint64>(kFrameMs, target - m_impl->now)));
}

bool TestClock::advanceUntil(const std::function<bool()> &condition, int limitMs)
{
    settle();
    m_impl->fireDue();
    settle();
    const qint64 limit = m_impl->now + limitMs;
    while (!condition()) {
        if (m_impl->now >= limit)
            return false;
        m_impl->step(int(std::min<qint64>(kFrameMs, limit - m_impl->now)));
    }
    return true;
}

} // namespace dv::test
