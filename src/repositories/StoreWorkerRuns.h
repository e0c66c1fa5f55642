#pragma once

#include <QtCore/QPointer>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class QCoreApplication;

namespace dv {

// The runs of one kind of store worker that the interface thread started and has not yet
// seen end. At the app's quit each is asked to stop and awaited, so the process never ends
// under a thread that writes its store. Main thread only.
class StoreWorkerRuns {
public:
    // A run's stop flag, registered while the returned guard lives; waitForEnd blocks until
    // the run has let go of the store.
    class Registration {
    public:
        Registration(StoreWorkerRuns &runs, std::shared_ptr<std::atomic<bool>> stopping);
        ~Registration();
        Registration(const Registration &) = delete;
        Registration &operator=(const Registration &) = delete;

    private:
        StoreWorkerRuns &m_runs;
        std::shared_ptr<std::atomic<bool>> m_stopping;
    };

    // Also asks for stopAll at the application's aboutToQuit, once per application object.
    [[nodiscard]] Registration add(std::shared_ptr<std::atomic<bool>> stopping, std::function<void()> waitForEnd);
    // Asks every run to stop and returns when all have ended.
    void stopAll();
    // Returns when every run has ended, asking none to stop.
    void waitAll();

private:
    struct Run {
        std::shared_ptr<std::atomic<bool>> stopping;
        std::function<void()> waitForEnd;
    };
    std::vector<Run> m_runs;
    QPointer<QCoreApplication> m_watched;
};

} // namespace dv
