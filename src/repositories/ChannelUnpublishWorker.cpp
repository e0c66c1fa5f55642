#include "repositories/ChannelUnpublishWorker.h"

#include "repositories/ChannelFileBatches.h"

#include "objectdb/StoreAccess.h"
#include "objectdb/StoreError.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>
#include <QtCore/QFuture>
#include <QtCore/QPointer>

#include <QCoro/QCoroFuture>

#include <utility>
#include <vector>

namespace dv {

namespace {

struct Run {
    std::shared_ptr<std::atomic<bool>> stopping;
    QFuture<bool> work;
};

// The runs not yet awaited to their end; main thread only.
std::vector<Run> &runningRuns()
{
    static std::vector<Run> runs;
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

void stopAtQuit()
{
    static QPointer<QCoreApplication> watched;
    if (auto *app = QCoreApplication::instance(); app && watched != app) {
        watched = app;
        QObject::connect(app, &QCoreApplication::aboutToQuit, app, &ChannelUnpublishWorker::stopRunning);
    }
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
    runningRuns().push_back(Run{stopping, work});
    stopAtQuit();
    struct Forget {
        std::shared_ptr<std::atomic<bool>> stopping;
        ~Forget()
        {
            std::erase_if(runningRuns(), [&](const Run &r) { return r.stopping == stopping; });
        }
    } forget{stopping};
    co_return co_await work;
}

void ChannelUnpublishWorker::stopRunning()
{
    std::vector<Run> runs = runningRuns();
    for (const Run &r : runs)
        r.stopping->store(true);
    for (Run &r : runs)
        r.work.waitForFinished();
}

void ChannelUnpublishWorker::setBatchObserver(BatchObserver observer) { batchObserver() = std::move(observer); }

} // namespace dv
