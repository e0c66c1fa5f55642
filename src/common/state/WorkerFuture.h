#pragma once

#include <QtCore/QFuture>
#include <QtCore/QFutureWatcher>

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotask.h>

#include <optional>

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
    co_return future.result();
}

} // namespace dv
