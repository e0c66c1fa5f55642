#include "repositories/ChannelUnpublishWorker.h"

#include "repositories/ChannelFileBatches.h"
#include "repositories/StoreWorkerRuns.h"

#include "objectdb/StoreAccess.h"
#include "objectdb/StoreError.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QDebug>
#include <QtCore/QFuture>

#include <QCoro/QCoroFuture>

#include <utility>
#include <vector>

namespace dv {

namespace {

StoreWorkerRuns &runningRuns()
{
    static StoreWorkerRuns runs;
    return runs;
}

ChannelUnpublishWorker::BatchObserver &batchObserver()
{
    static ChannelUnpublishWorker::BatchObserver observer;
    return observer;
}

void warn(const char *what, const StoreError &error)
{
    if (error.kind() != StoreError::Kind::closed)
        qWarning().noquote() << "unpublishing:" << what << error.message();
}

// The whole run, on the worker thread.
bool unpublishAll(const std::shared_ptr<detail::StoreState> &store, Box<File> files, ObjectId accountId,
                  const std::atomic<bool> &stopping, const ChannelUnpublishWorker::BatchObserver &observer)
{
    if (stopping.load())
        return false;
    ChannelFileBatches batches(std::move(files), accountId);
    bool deferred = false;
    bool finished = false;
    try {
        // Each of the hundred commits would wait twice for the disk. A power cut during the
        // run leaves the later batches undone in any case; deferred, it may undo the last
        // committed ones as well, and no more: the store stays whole, and a crash of the
        // program loses nothing.
        detail::setMetaSyncDeferred(*store, true);
        deferred = true;
        while (!stopping.load()) {
            const qint64 changed = batches.unpublishNext();
            if (changed == 0) {
                finished = true;
                break;
            }
            if (observer)
                observer(changed, stopping);
        }
    } catch (const StoreError &error) {
        warn("a batch failed:", error);
    }
    if (deferred) {
        try {
            detail::setMetaSyncDeferred(*store, false);
        } catch (const StoreError &error) {
            warn("the store could not be flushed:", error);
        }
    }
    return finished;
}

} // namespace

QCoro::Task<bool> ChannelUnpublishWorker::run(std::shared_ptr<detail::StoreState> store, Box<File> files,
                                              ObjectId accountId)
{
    auto stopping = std::make_shared<std::atomic<bool>>(false);
    QFuture<bool> work = QtConcurrent::run(
        [store = std::move(store), files = std::move(files), accountId, stopping, observer = batchObserver()] {
            return unpublishAll(store, files, accountId, *stopping, observer);
        });
    const StoreWorkerRuns::Registration running = runningRuns().add(stopping, [work]() mutable { work.waitForFinished(); });
    co_return co_await work;
}

void ChannelUnpublishWorker::stopRunning() { runningRuns().stopAll(); }

void ChannelUnpublishWorker::setBatchObserver(BatchObserver observer) { batchObserver() = std::move(observer); }

} // namespace dv
