#pragma once

#include "common/state/Bloc.h"
#include "common/state/ScreenStatuses.h"

#include <QtCore/QPointer>
#include <QtCore/QString>

#include <optional>

namespace dv {

class InitialDownloadWorker;
class SessionManager;

struct InitialSyncState {
    InitialStatus status = InitialStatus::opened;
    std::optional<double> progress;
    // Set when the worker ended early: the screen offers a retry over the reopened store.
    std::optional<QString> failure;

    bool operator==(const InitialSyncState &) const = default;
};

struct InitialSyncOpened {};
struct InitialSyncStarted {};
struct InitialSyncProgress {
    double progress = 0;
};
struct InitialSyncFinished {};
struct InitialSyncRetried {};

// The first download's screen state and the main thread's side of the download: it lends
// the session's store to the worker, follows its messages and takes the store back.
class InitialSyncBloc : public Bloc<InitialSyncState> {
    Q_OBJECT
public:
    static constexpr int kDoorMs = 2200;
    static constexpr int kAfterRainMs = 2500;

    explicit InitialSyncBloc(SessionManager &session, QObject *parent = nullptr);
    ~InitialSyncBloc() override;

    // One JSON text of the worker.
    void onWorkerMessage(const QString &text);

private:
    QCoro::Task<> onOpened(InitialSyncOpened event);
    QCoro::Task<> onStart(InitialSyncStarted event);
    QCoro::Task<> onProgress(InitialSyncProgress event);
    QCoro::Task<> onFinished(InitialSyncFinished event);
    QCoro::Task<> onRetried(InitialSyncRetried event);
    void startWorker();
    void takeStoreBack();

    SessionManager &m_session;
    QPointer<InitialDownloadWorker> m_worker;
};

// The percentage as the cloud shows it: halves away from zero, above 100 as it is.
QString progressText(const std::optional<double> &progress);

} // namespace dv
