/*
 * Runs a prepared write on a pool thread and gives its outcome to the awaiting coroutine. run
 * starts the task and registers its stop flag, with a way to wait for it, in one process-wide
 * list; stopRunning and waitForRuns act on that list.
 */
#include "repositories/PreparedFileWriteWorker.h"

#include "repositories/StoreWorkerRuns.h"

#include "objectdb/StoreError.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QDebug>
#include <QtCore/QFuture>

#include <QCoro/QCoroFuture>

#include <memory>
#include <utility>

namespace dv {

namespace {

StoreWorkerRuns &runningRuns()
{
    static StoreWorkerRuns runs;
    return runs;
}

PreparedFileWriteWorker::WriteObserver &writeObserver()
{
    static PreparedFileWriteWorker::WriteObserver observer;
    return observer;
}

using Outcome = PreparedFileWriteWorker::Outcome;

// The whole run, on the worker thread; the write and its files end here.
Outcome commitOnWorker(std::unique_ptr<PreparedFileWrite> write, const std::atomic<bool> &stopping,
                       const PreparedFileWriteWorker::WriteObserver &observer)
{
    if (observer)
        observer(stopping);
    // The flag is read once, just before the commit; a stop asked for after this point no longer
    // holds the write back.
    if (stopping.load())
        return Outcome::stopped;
    try {
        write->commit();
        return Outcome::written;
    } catch (const StoreError &error) {
        // A closed store is an expected end and is not logged; other store errors are.
        if (error.kind() == StoreError::Kind::closed)
            return Outcome::closed;
        qWarning().noquote() << "an event's write failed:" << error.message();
        return Outcome::failed;
    }
}

} // namespace

QCoro::Task<Outcome> PreparedFileWriteWorker::run(PreparedFileWrite write)
{
    // Shared, since the worker and the list of runs both use the flag.
    auto stopping = std::make_shared<std::atomic<bool>>(false);
    // Moved into the task whole: its files are freed on the worker with it.
    QFuture<Outcome> work = QtConcurrent::run(
        [write = std::make_shared<std::unique_ptr<PreparedFileWrite>>(std::make_unique<PreparedFileWrite>(std::move(write))),
         stopping, observer = writeObserver()] { return commitOnWorker(std::move(*write), *stopping, observer); });
    // The registration lives in the coroutine's frame until the awaited work has ended.
    const StoreWorkerRuns::Registration running = runningRuns().add(stopping, [work]() mutable { work.waitForFinished(); });
    co_return co_await work;
}

void PreparedFileWriteWorker::stopRunning() { runningRuns().stopAll(); }

void PreparedFileWriteWorker::waitForRuns() { runningRuns().waitAll(); }

void PreparedFileWriteWorker::setWriteObserver(WriteObserver observer) { writeObserver() = std::move(observer); }

} // namespace dv
