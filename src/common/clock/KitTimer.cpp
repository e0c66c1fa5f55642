/*
 * Runs each timer either on a private QTimer or on the installed time source, a choice made afresh
 * at every start(). While a source holds the timer, m_source points at it, so stopping, expiry and
 * destruction know whom to talk to. kitSleep() rests on the same choice and keeps coroutines on
 * the same clock.
 */
#include "KitTimer.h"

#include "common/clock/KitSleep.h"

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>

namespace dv {

namespace {
TimeSource *g_source = nullptr;
} // namespace

TimeSource *TimeSource::current()
{
    return g_source;
}

void TimeSource::install(TimeSource *source)
{
    g_source = source;
}

void TimeSource::fire(KitTimer &timer)
{
    timer.expire();
}

void TimeSource::release(KitTimer &timer)
{
    timer.m_source = nullptr;
}

KitTimer::KitTimer(QObject *parent) : QObject(parent) {}

KitTimer::~KitTimer()
{
    if (m_source)
        m_source->disarm(*this);
}

bool KitTimer::isActive() const
{
    return m_source || (m_real && m_real->isActive());
}

void KitTimer::start()
{
    // Stopping first takes the timer off the clock it ran on, which may not be the one installed
    // now, so it never runs on two.
    stop();
    if (TimeSource *source = TimeSource::current()) {
        m_source = source;
        source->arm(*this, m_interval);
        return;
    }
    if (!m_real) {
        m_real = new QTimer(this);
        connect(m_real, &QTimer::timeout, this, &KitTimer::expire);
    }
    m_real->setSingleShot(m_singleShot);
    m_real->start(m_interval);
}

void KitTimer::start(int ms)
{
    m_interval = ms;
    start();
}

void KitTimer::stop()
{
    if (m_source) {
        TimeSource *source = m_source;
        // Cleared before disarm(), so the timer already counts as inactive if the source looks at
        // it.
        m_source = nullptr;
        source->disarm(*this);
    }
    if (m_real)
        m_real->stop();
}

void KitTimer::expire()
{
    // A repeating timer on a hand-moved clock is armed again before its listeners
    // run, as a QTimer is, so that a listener may stop it.
    if (m_source) {
        if (m_singleShot)
            m_source = nullptr;
        else
            m_source->arm(*this, m_interval);
    }
    Q_EMIT timeout();
}

QCoro::Task<> kitSleep(std::chrono::milliseconds duration)
{
    if (!TimeSource::current()) {
        co_await QCoro::sleepFor(duration);
        co_return;
    }
    // A local of the coroutine: destroying the suspended coroutine also disarms the timer.
    KitTimer timer;
    timer.setSingleShot(true);
    timer.setInterval(duration);
    timer.start();
    co_await qCoro(&timer, &KitTimer::timeout);
}

} // namespace dv
