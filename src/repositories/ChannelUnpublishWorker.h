#pragma once

#include "store/entities/File.h"

#include "objectdb/Box.h"

#include <QCoro/QCoroTask>

#include <atomic>
#include <functional>
#include <memory>

namespace dv {

namespace detail {
class StoreState;
}

// Unpublishes one account's published files that are not in the bin (ChannelFileBatches)
// on a worker thread, so that no commit's wait for the disk holds the interface thread.
// The interface thread awaits the run without blocking; its event loop stays free between
// and during the batches.
//
// Lifetime and threads:
// - The worker holds only what outlives its caller: the store's shared state (through the
//   box), the account's id taken on the interface thread at the start, and its list of ids.
//   Never a hub, a repository or a session. The awaiting coroutine resumes on the interface
//   thread with the answer alone; a caller that holds a session checks it is still there
//   (and still the same session) before it touches it.
// - The store closed mid-run (sign-out, reset, the first download, the hub destroyed):
//   ObjectStore::close() waits for the batch under way; the next batch meets StoreError
//   (closed) and the run ends quietly, answering false. The files of the later batches stay
//   as they were.
// - The app quitting: stopRunning(), called at aboutToQuit, lets the batch under way finish,
//   starts no more and waits for every run, so the process never ends under a thread that
//   writes its store.
// - A write of the interface thread during the run waits at most for one batch's commit, as
//   the store has one writer at a time; reads never wait for the worker.
// - The account is the one of the start. Another account signed in meanwhile (on the same
//   open store) has its files left alone, and the first one's files are still unpublished:
//   its channel is gone on the server already.
// - For the run, commits (the interface thread's too) do not wait for the page that names
//   their pages (ObjectStore::setMetaSyncDeferred); the worker ends that and flushes before
//   it answers, and a close meanwhile flushes in its place.
// Main thread only, but for the batch observer.
class ChannelUnpublishWorker {
public:
    // True when a fresh listing found no file left; false when the run ended early (the
    // store closed, the app quitting, a failure of the store, which is logged).
    static QCoro::Task<bool> run(std::shared_ptr<detail::StoreState> store, Box<File> files, ObjectId accountId);
    // Every run under way finishes its batch and ends; returns when all have ended.
    static void stopRunning();

    // For tests: called on the worker thread after each committed batch with its count and
    // whether the run was asked to stop, before the next batch starts. A run takes the
    // observer set when it starts.
    using BatchObserver = std::function<void(qint64 changed, const std::atomic<bool> &stopping)>;
    static void setBatchObserver(BatchObserver observer);
};

} // namespace dv
