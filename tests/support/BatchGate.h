#pragma once
// Holds the channel's unpublishing worker after each batch until a test lets it go on.

#include "repositories/ChannelUnpublishWorker.h"

#include <QCoro/QCoroTask>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace dv::test {

// Runs keep the gate alive through their observer; lift() at the end of a test lets every
// run go, then waits for them all.
struct BatchGate {
    // Makes the gate every later run reports to and waits at.
    static std::shared_ptr<BatchGate> install()
    {
        auto gate = std::make_shared<BatchGate>();
        ChannelUnpublishWorker::setBatchObserver([gate](qint64 changed, const std::atomic<bool> &) {
            std::unique_lock lock(gate->mutex);
            gate->batches.push_back(changed);
            gate->threads.push_back(std::this_thread::get_id());
            gate->moved.wait(lock, [&] { return gate->allowed >= gate->batches.size(); });
        });
        return gate;
    }
    void lift()
    {
        openFully();
        ChannelUnpublishWorker::stopRunning();
        ChannelUnpublishWorker::setBatchObserver({});
    }

    std::size_t held()
    {
        const std::lock_guard lock(mutex);
        return batches.size();
    }
    void openFully()
    {
        {
            const std::lock_guard lock(mutex);
            allowed = std::size_t(1) << 20;
        }
        moved.notify_all();
    }

    std::mutex mutex;
    std::condition_variable moved;
    std::vector<qint64> batches;
    std::vector<std::thread::id> threads;
    std::size_t allowed = 0;
};

// Awaits the run and keeps its answer where the test can wait for it.
inline QCoro::Task<> keepAnswer(QCoro::Task<bool> run, std::shared_ptr<std::optional<bool>> answer)
{
    *answer = co_await std::move(run);
}

} // namespace dv::test
