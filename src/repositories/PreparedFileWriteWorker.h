#pragma once

#include "repositories/PreparedFileWrite.h"

#include <QCoro/QCoroTask>

#include <atomic>
#include <functional>

namespace dv {

// Commits one event's PreparedFileWrite on a worker thread: a transaction over a whole
// agency's files takes many frames, and the interface thread awaits it without blocking.
//
// Lifetime and threads:
// - The worker holds only what outlives its caller: the store's shared state (through the
//   write's boxes) and the prepared files, which it frees. Never a hub, a repository or a
//   session. The awaiting coroutine resumes on the interface thread with the outcome alone;
//   its caller checks that it and its session are still there before it touches them.
// - One transaction: all of the event's effect is stored, or none of it.
// - The store closed before the write began (sign-out, reset, the first download, the hub
//   destroyed): the write meets StoreError (closed) and nothing is stored; the answer is
//   closed. Closed while the write runs: ObjectStore::close() waits for its commit.
// - The account is the one of the event: its files and its account row take the change and
//   the sync time even when another account was signed in meanwhile (on the same open
//   store); the caller publishes nothing to the new session.
// - The app quitting: stopRunning(), called at aboutToQuit, lets a write under way commit,
//   starts none that has not begun (the answer is stopped) and waits for every run, so the
//   process never ends under a thread that writes its store.
// - The write reads each file again and changes it as it is then: what another writer (the
//   interface thread, the incremental sync) committed before it stays. A write of the
//   interface thread while the worker writes waits for its commit, as the store has one
//   writer at a time; reads never wait for it and see the event whole or not at all. A
//   read of a file on the interface thread before the commit and its write after it (two
//   transactions) puts back that file as it was read.
// Main thread only, but for the observer.
class PreparedFileWriteWorker {
public:
    enum class Outcome {
        written,
        closed,   // the store was closed first
        stopped,  // the app is quitting
        failed,   // the store refused the write (logged); nothing was stored
    };

    static QCoro::Task<Outcome> run(PreparedFileWrite write);
    // Every write under way commits; none starts; returns when all have ended.
    static void stopRunning();
    // Returns when every run has ended, letting each write as it would.
    static void waitForRuns();

    // For tests: called on the worker thread before the write begins, with whether the run
    // was asked to stop. A run takes the observer set when it starts.
    using WriteObserver = std::function<void(const std::atomic<bool> &stopping)>;
    static void setWriteObserver(WriteObserver observer);
};

} // namespace dv
