#include "sync/InitialDownloadWorker.h"

#include "repositories/ServiceLocator.h"
#include "repositories/UserRepository.h"
#include "server/ApiSession.h"
#include "sync/InitialSyncService.h"

#include "objectdb/StoreError.h"

#include <QCoro/QCoroTask>

#include <boost/json/serialize.hpp>

#include <QtCore/QDebug>
#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtCore/QThread>

#include <utility>
#include <vector>

namespace json = boost::json;

namespace dv {

namespace {

QString messageText(const json::object &message)
{
    return QString::fromStdString(json::serialize(message));
}

QString progressMessage(double percentage)
{
    return messageText({{"type", "progress"}, {"progress", percentage}});
}

QString errorMessage(const QString &text)
{
    return messageText({{"type", "error"}, {"error", text.toStdString()}});
}

InitialSyncLocalWriter::AgentUpsert agentUpsertOf(LocalStore &hub)
{
    return [&hub](const json::object &agent) { return ServiceLocator::get<UserRepository>(hub)->upsertAgentFromJson(agent); };
}

// The whole run on the worker's thread. Whatever happens, the worker's store is closed
// before the last message, so the main thread may open its own at once.
QCoro::Task<QString> download(QString baseUrl, std::function<void(const QString &)> send)
{
    LocalStore hub(makeRepositories);
    std::optional<QString> failure;
    try {
        hub.open(/*checkSchemaVersion=*/false);
        // A commit per group of pages: each waits for its pages to reach the disk, not for
        // the meta page as well. A system crash may undo the last groups, which are
        // downloaded again as the account is not marked synced; the store, drafts and all,
        // stays whole, and the close below flushes everything before the main thread
        // reopens the store.
        hub.store().setMetaSyncDeferred(true);
        // Nothing to tell the user from here: the step's text is the one report, and there is
        // no realtime channel in this thread ("initial/" paths pass without one).
        const auto none = [](auto &&...) {};
        ApiSession session(none, none, none, none, none, nullptr, {}, std::move(baseUrl));
        InitialSyncService service(session, hub, agentUpsertOf(hub));
        failure = co_await service.run([&](double percentage) { send(progressMessage(percentage)); });
    } catch (const StoreError &error) {
        qWarning().noquote() << "first download: the store could not be opened:" << error.message();
        failure = InitialSyncService::kStoreFailedText.toString();
    }
    try {
        hub.closeOrReopen(false);
    } catch (const StoreError &error) {
        qWarning().noquote() << "first download: the store could not be closed:" << error.message();
    }
    co_return failure ? errorMessage(*failure) : messageText({{"type", "finish"}});
}

// The threads of the runs not yet ended; a finished thread deletes itself and leaves.
std::vector<QPointer<QThread>> &runningThreads()
{
    static std::vector<QPointer<QThread>> threads;
    return threads;
}

} // namespace

InitialDownloadWorker::InitialDownloadWorker(QString baseUrl) : m_baseUrl(std::move(baseUrl)) {}

InitialDownloadWorker *InitialDownloadWorker::start(const QString &baseUrl)
{
    auto *thread = new QThread;
    thread->setObjectName(QStringLiteral("first download"));
    auto *worker = new InitialDownloadWorker(baseUrl);
    worker->moveToThread(thread);
    connect(thread, &QThread::started, worker, &InitialDownloadWorker::run);
    connect(worker, &InitialDownloadWorker::ended, thread, &QThread::quit);
    connect(thread, &QThread::finished, worker, &QObject::deleteLater);
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    auto &threads = runningThreads();
    std::erase_if(threads, [](const QPointer<QThread> &t) { return t.isNull(); });
    threads.emplace_back(thread);
    static QPointer<QCoreApplication> watched;
    if (auto *app = QCoreApplication::instance(); app && watched != app) {
        watched = app;
        connect(app, &QCoreApplication::aboutToQuit, app, &InitialDownloadWorker::stopRunning);
    }
    thread->start();
    return worker;
}

void InitialDownloadWorker::stopRunning()
{
    for (const QPointer<QThread> &thread : std::exchange(runningThreads(), {})) {
        if (thread) {
            thread->quit();
            thread->wait();
        }
    }
}

void InitialDownloadWorker::run()
{
    QCoro::connect(download(m_baseUrl, [this](const QString &text) { Q_EMIT message(text); }), this,
                   [this](const QString &last) {
                       Q_EMIT message(last);
                       Q_EMIT ended();
                   });
}

} // namespace dv
