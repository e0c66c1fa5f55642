#pragma once

#include <QtCore/QCoreApplication>
#include <QtCore/QFuture>
#include <QtCore/QFutureWatcher>
#include <QtCore/QThreadPool>

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <utility>

namespace dv {

// Awaits the work of a worker thread from the interface thread: its value, or
// nothing when the work was cancelled without one (a pool cleared, a promise
// dropped). Awaiting the future itself would read a result that is not there.
template <class T>
QCoro::Task<std::optional<T>> workerResult(QFuture<T> future)
{
    if (!future.isFinished()) {
        // The watcher reports through the event loop, so it cannot finish before we
        // wait; it is deleted later because we resume inside its own signal.
        auto *watcher = new QFutureWatcher<T>();
        watcher->setFuture(future);
        co_await qCoro(watcher, &QFutureWatcherBase::finished);
        watcher->deleteLater();
    }
    if (future.resultCount() == 0)
        co_return std::nullopt;
    // Taken, not copied: a copy would stay in the watcher's future until it is deleted, and
    // a large result would then be freed on this thread at a moment nobody chose.
    co_return future.takeResult();
}

// Lets go of a value on a pool thread: freeing a large payload (a parsed event, a list of
// thousands of files) takes longer than a frame. The value must need no thread of its own
// to be freed (no QObject), and nothing else may use what it alone holds.
// Without a running application (its end, a test's teardown) it is freed here.
template <class T>
void releaseOnWorker(T value)
{
    if (!QCoreApplication::instance() || QCoreApplication::closingDown())
        return;
    QThreadPool::globalInstance()->start([held = std::make_shared<T>(std::move(value))]() mutable { held.reset(); });
}

} // namespace dv
