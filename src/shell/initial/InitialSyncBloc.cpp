/*
 * Runs the first download as a chain of states: the door opens, the worker loads, the rain ends,
 * the start button may appear. While the worker runs, the local store is closed here and marked as
 * lent; a finish or error message brings it back before the outcome is published. Worker messages
 * are JSON texts that become bloc events or, on error, a failure in the state. A retry starts the
 * worker again without replaying the door.
 */
#include "shell/initial/InitialSyncBloc.h"

#include "common/clock/KitSleep.h"
#include "common/desktop/AppGlobals.h"
#include "common/messages/AppToast.h"
#include "shell/SessionManager.h"
#include "server/ApiClient.h"
#include "shell/SettingsRepository.h"
#include "sync/InitialDownloadWorker.h"

#include "objectdb/StoreError.h"

#include <boost/json/parse.hpp>

#include <QtCore/QDebug>

#include <cmath>

namespace json = boost::json;

namespace dv {

// No progress yet reads as "0%"; 41.5 gives "42%".
QString progressText(const std::optional<double> &progress)
{
    // std::llround rounds halves away from zero.
    return QString::number(std::llround(progress.value_or(0.0))) + QLatin1Char('%');
}

InitialSyncBloc::InitialSyncBloc(SessionManager &session, QObject *parent)
    : Bloc(InitialSyncState{}, QStringLiteral("initial_sync"), parent), m_session(session)
{
    on(&InitialSyncBloc::onOpened);
    on(&InitialSyncBloc::onStart);
    on(&InitialSyncBloc::onProgress);
    on(&InitialSyncBloc::onFinished);
    on(&InitialSyncBloc::onRetried);
    add(InitialSyncOpened{});
}

InitialSyncBloc::~InitialSyncBloc()
{
    // A screen closed while the worker runs leaves the store with the worker; the session's
    // next start (the splash) opens it again.
    if (m_worker)
        disconnect(m_worker, nullptr, this, nullptr);
}

QCoro::Task<> InitialSyncBloc::onOpened(InitialSyncOpened)
{
    add(InitialSyncStarted{});
    co_return;
}

QCoro::Task<> InitialSyncBloc::onStart(InitialSyncStarted)
{
    InitialSyncState door = state();
    door.status = InitialStatus::openDoor;
    publish(std::move(door));
    // The bloc may be destroyed or closed during the wait. The pointer is tested first, since
    // isClosed() may only be called on a living object.
    QPointer self(this);
    co_await kitSleep(std::chrono::milliseconds(kDoorMs));
    if (!self || isClosed())
        co_return;
    // Read afresh after the wait, so that changes published meanwhile aren't overwritten by an old
    // copy.
    InitialSyncState loading = state();
    loading.status = InitialStatus::loading;
    publish(std::move(loading));
    startWorker();
}

// The store must be closed before the worker starts. The queued connection delivers the messages
// on this object's thread, where the store and state are handled.
void InitialSyncBloc::startWorker()
{
    LocalStore &hub = m_session.store();
    // Lent before it closes, so no realtime handler finds it closed and half-handed over.
    hub.setLentToWorker(true);
    hub.closeOrReopen(false);
    m_worker = InitialDownloadWorker::start(m_session.client().baseUrl());
    connect(m_worker, &InitialDownloadWorker::message, this, &InitialSyncBloc::onWorkerMessage, Qt::QueuedConnection);
}

// Reverses the lending: the store opens first and only then loses its lent mark, so it is never
// offered while closed. Settings are reloaded from the reopened store before realtime reconnects.
// If reopening throws, the remaining steps are skipped and the store stays marked as lent.
void InitialSyncBloc::takeStoreBack()
{
    LocalStore &hub = m_session.store();
    hub.closeOrReopen(true);
    hub.setLentToWorker(false);
    const SettingsRepository settings(m_session);
    settings.reloadSettings();
    AppGlobals::setAppSettings(settings.settings());
    // Changes made elsewhere while the pages came arrive with the join's incremental sync.
    m_session.reconnectRealtime();
}

void InitialSyncBloc::onWorkerMessage(const QString &text)
{
    json::object message;
    try {
        // Valid JSON that isn't an object also throws here, and is dropped with the same warning
        // as broken text.
        message = json::parse(text.toStdString()).as_object();
    } catch (const std::exception &) {
        qWarning().noquote() << "first download: an unreadable worker message:" << text;
        return;
    }
    const json::value *type = message.if_contains("type");
    if (!type || !type->is_string())
        return;
    if (*type == "progress") {
        const json::value *progress = message.if_contains("progress");
        if (progress && progress->is_number())
            add(InitialSyncProgress{progress->to_number<double>()});
        return;
    }
    // Unknown types must leave before the store is taken back, as the worker may still be using
    // it.
    if (*type != "finish" && *type != "error")
        return;
    try {
        // Needed for both outcomes: after a finish the app reads the store, and after an error a
        // retry is refused while it is lent.
        takeStoreBack();
    } catch (const StoreError &error) {
        qWarning().noquote() << "first download: the store did not open again:" << error.message();
        showToast(QStringLiteral("خطایی رخ داده است (کد 102)"), true);
        return;
    }
    if (*type == "finish") {
        add(InitialSyncFinished{});
        return;
    }
    const json::value *error = message.if_contains("error");
    const QString reason = error && error->is_string() ? QString::fromUtf8(error->get_string().data(), qsizetype(error->get_string().size()))
                                                       : QString();
    if (!reason.isEmpty())
        showToast(reason, true);
    InitialSyncState failed = state();
    // Set even when the reason is empty: no toast appears then, but the optional holds a value and
    // the retry is offered. The status stays as it was.
    failed.failure = reason;
    publish(std::move(failed));
}

QCoro::Task<> InitialSyncBloc::onProgress(InitialSyncProgress event)
{
    InitialSyncState next = state();
    next.progress = event.progress;
    publish(std::move(next));
    co_return;
}

// Two steps with a pause between: the after-rain scene shows first, and the end status that fades
// in the start button follows.
QCoro::Task<> InitialSyncBloc::onFinished(InitialSyncFinished)
{
    InitialSyncState rain = state();
    rain.status = InitialStatus::finishRain;
    publish(std::move(rain));
    QPointer self(this);
    co_await kitSleep(std::chrono::milliseconds(kAfterRainMs));
    if (!self || isClosed())
        co_return;
    InitialSyncState end = state();
    end.status = InitialStatus::end;
    publish(std::move(end));
}

QCoro::Task<> InitialSyncBloc::onRetried(InitialSyncRetried)
{
    // Ignores a second tap: the first one clears the failure and lends the store, so no second
    // worker starts beside a running one.
    if (!state().failure || m_session.store().isLentToWorker())
        co_return;
    InitialSyncState again = state();
    again.failure.reset();
    // Back to no value, so the percentage reads "0%" until the new worker reports.
    again.progress.reset();
    publish(std::move(again));
    startWorker();
}

} // namespace dv
