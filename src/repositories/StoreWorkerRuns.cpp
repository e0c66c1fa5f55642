/*
 * Tracks running store workers: add enters a run, its guard's destructor takes it out again by its
 * stop flag, and stopAll and waitAll walk the list.
 */
#include "repositories/StoreWorkerRuns.h"

#include <QtCore/QCoreApplication>

#include <algorithm>
#include <utility>

namespace dv {

StoreWorkerRuns::Registration::Registration(StoreWorkerRuns &runs, std::shared_ptr<std::atomic<bool>> stopping)
    : m_runs(runs)
    , m_stopping(std::move(stopping))
{
}

StoreWorkerRuns::Registration::~Registration()
{
    std::erase_if(m_runs.m_runs, [&](const Run &run) { return run.stopping == m_stopping; });
}

StoreWorkerRuns::Registration StoreWorkerRuns::add(std::shared_ptr<std::atomic<bool>> stopping,
                                                   std::function<void()> waitForEnd)
{
    m_runs.push_back(Run{stopping, std::move(waitForEnd)});
    if (auto *app = QCoreApplication::instance(); app && m_watched != app) {
        m_watched = app;
        QObject::connect(app, &QCoreApplication::aboutToQuit, app, [this] { stopAll(); });
    }
    return Registration(*this, std::move(stopping));
}

void StoreWorkerRuns::stopAll()
{
    // A copy is walked, so a Registration destroyed during a wait cannot change the list under the
    // loop.
    const std::vector<Run> runs = m_runs;
    // Every flag is set before the first wait, which lets the runs wind down side by side.
    for (const Run &run : runs)
        run.stopping->store(true);
    for (const Run &run : runs)
        run.waitForEnd();
}

void StoreWorkerRuns::waitAll()
{
    const std::vector<Run> runs = m_runs;
    for (const Run &run : runs)
        run.waitForEnd();
}

} // namespace dv
