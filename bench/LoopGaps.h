#pragma once

#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>

#include <algorithm>
#include <ctime>

// While it lives, a zero timer on this thread's event loop measures the stretches in which
// the loop could not run: the longest by the clock, and the longest by the thread's own
// processor time. On a loaded machine the clock's figure holds the waits for a core too;
// the processor time is the stretch's own work.
class LoopGaps {
public:
    LoopGaps()
    {
        m_clock.start();
        mark();
        m_ticks.setInterval(0);
        QObject::connect(&m_ticks, &QTimer::timeout, [this] { tick(); });
        m_ticks.start();
    }

    // Ends the last stretch; call once the measured work is done.
    void stop()
    {
        m_ticks.stop();
        tick();
    }

    double longestMs() const { return m_longestMs; }
    double longestCpuMs() const { return m_longestCpuMs; }

private:
    static double threadCpuMs()
    {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
    }
    void mark()
    {
        m_lastNs = m_clock.nsecsElapsed();
        m_lastCpuMs = threadCpuMs();
    }
    void tick()
    {
        const qint64 now = m_clock.nsecsElapsed();
        const double cpu = threadCpuMs();
        m_longestMs = std::max(m_longestMs, double(now - m_lastNs) / 1e6);
        m_longestCpuMs = std::max(m_longestCpuMs, cpu - m_lastCpuMs);
        m_lastNs = now;
        m_lastCpuMs = cpu;
    }

    QElapsedTimer m_clock;
    QTimer m_ticks;
    qint64 m_lastNs = 0;
    double m_lastCpuMs = 0;
    double m_longestMs = 0;
    double m_longestCpuMs = 0;
};
