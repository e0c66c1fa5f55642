#pragma once
// Holds the worker of an event's prepared write before its transaction until a test lets it
// go on.

#include "repositories/PreparedFileWriteWorker.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace dv::test {

// Runs keep the gate alive through their observer; lift() at the end of a test lets every
// run go, then waits for them all to end as they would (a stop asked here could still skip a
// run that has not yet woken).
struct WriteGate {
    // Makes the gate every later run reports to and waits at.
    static std::shared_ptr<WriteGate> install()
    {
        auto gate = std::make_shared<WriteGate>();
        PreparedFileWriteWorker::setWriteObserver([gate](const std::atomic<bool> &stopping) {
            std::unique_lock lock(gate->mutex);
            gate->threads.push_back(std::this_thread::get_id());
            // The quit sets stopping without a word to the gate: look at it now and then.
            while (!gate->open && !(gate->openAtStop && stopping.load()))
                gate->moved.wait_for(lock, std::chrono::milliseconds(1));
        });
        return gate;
    }
    void lift()
    {
        release();
        PreparedFileWriteWorker::waitForRuns();
        PreparedFileWriteWorker::setWriteObserver({});
    }

    std::size_t held()
    {
        const std::lock_guard lock(mutex);
        return threads.size();
    }
    void release()
    {
        {
            const std::lock_guard lock(mutex);
            open = true;
        }
        moved.notify_all();
    }
    // Lets the runs go once they are asked to stop, as the app's quit asks them.
    void releaseAtStop()
    {
        {
            const std::lock_guard lock(mutex);
            openAtStop = true;
        }
        moved.notify_all();
    }

    std::mutex mutex;
    std::condition_variable moved;
    std::vector<std::thread::id> threads;
    bool open = false;
    bool openAtStop = false;
};

} // namespace dv::test
