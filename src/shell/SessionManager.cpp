#include "shell/SessionManager.h"

#include "common/clock/KitSleep.h"
#include "common/messages/AppToast.h"
#include "common/state/PageEventRegistry.h"
#include "repositories/AccountLocalSource.h"
#include "repositories/ServiceLocator.h"
#include "server/ApiSession.h"
#include "server/UploadService.h"
#include "shell/SettingsRepository.h"
#include "sync/RealtimeService.h"
#include "sync/SessionSync.h"
#include "sync/SessionTokens.h"
#include "sync/IncrementalSyncApplier.h"

#include <QtCore/QDebug>

#include <exception>

namespace dv {

namespace {

QString errorText(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

// Starts a callback's coroutine; its caller does not wait for it.
void detach(QCoro::Task<> task)
{
    Q_UNUSED(task);
}

} // namespace

SessionManager::SessionManager(Handlers handlers, QString baseUrl, QObject *parent)
    : QObject(parent)
    , m_handlers(std::move(handlers))
    , m_hub(std::make_unique<LocalStore>(makeRepositories))
{
    m_api = std::make_unique<ApiSession>(
        [this] { detach(loginPopup()); }, [this](const QString &refused) { detach(renewalRefused(refused)); },
        [this] { detach(refreshUi()); }, [this] { detach(reset()); },
        [this](const TokenPair &renewed, const QString &spent) { tokensRenewed(renewed, spent); }, &m_gate,
        [this](std::optional<qint64> timestamp, quint64 session) { syncTimeReceived(timestamp, session); },
        std::move(baseUrl));
    m_api->client().sessionTag = [this] { return m_hub->sessionGeneration(); };
    m_uploads = std::make_unique<UploadService>(m_api->client(), currentTokenSource(*m_hub));
    m_applier = std::make_unique<IncrementalSyncApplier>(*m_hub);
    m_sync = std::make_unique<SessionSync>(*m_api, *m_hub, *m_applier);
    m_realtime = std::make_unique<RealtimeService>(PageEventRegistry::instance());
    attachRealtime(m_realtime.get());
    // Met inside a transaction of some handler: the store is set aside once that is over.
    m_hub->setDamageHandler([this](const QString &reason) {
        QMetaObject::invokeMethod(this, [this, reason] { setAsideDamagedStore(reason); }, Qt::QueuedConnection);
    });
}

SessionManager::~SessionManager() = default;

ApiClient &SessionManager::client()
{
    return m_api->client();
}

QCoro::Task<> SessionManager::start(DeviceRecord device)
{
    m_device = std::move(device);
    try {
        openLocalStore(*m_hub);
        qDebug().noquote() << "✅ ObjectBox store initialized";
    } catch (const StoreError &error) {
        m_storeHeldElsewhere = error.kind() == StoreError::Kind::alreadyOpen;
        qDebug().noquote() << QStringLiteral("❌ Error initializing ObjectBox: ") + QString::fromUtf8(error.what());
    } catch (...) {
        qDebug().noquote() << QStringLiteral("❌ Error initializing ObjectBox: ") + errorText(std::current_exception());
    }
    // The damaged store was replaced by an empty one: the run goes on as after a reset,
    // through the sign-in and the first download.
    if (m_hub->recovery())
        afterReset();
    try {
        m_realtime->start(QUrl(client().baseUrl()), *m_hub, m_device,
                          RealtimeSocketService::Callbacks{
                              [this] { detach(runIncrementalSync()); },
                              [this] { detach(loginPopup()); },
                              [this] { detach(kick()); },
                              [this] { return m_sync->renewTokensFromSession(); },
                          });
    } catch (...) {
        // The application runs on without realtime updates.
        qWarning().noquote() << "the realtime channel did not start:" << errorText(std::current_exception());
    }
    co_return;
}

bool SessionManager::isRealtimeConnected() const
{
    if (m_gate.target == m_realtime.get())
        return m_realtime->isConnected();
    return m_gate.isJoined();
}

bool SessionManager::isStoreWorkUnderWay() const
{
    const RealtimeSocketService *socket = m_realtime->socketService();
    return socket && socket->handlers().isStoreWorkUnderWay();
}

PageEventRegistry &SessionManager::pageEvents()
{
    return m_realtime->bus();
}

void SessionManager::reconnectRealtime()
{
    m_realtime->reconnect();
}

QCoro::Task<> SessionManager::runIncrementalSync()
{
    try {
        co_await m_sync->runIncrementalSync();
    } catch (...) {
        qWarning().noquote() << "incremental sync failed:" << errorText(std::current_exception());
    }
}

void SessionManager::settingsChanged(const std::shared_ptr<Settings> &settings)
{
    if (m_handlers.onSettingsChanged)
        m_handlers.onSettingsChanged(settings);
}

QCoro::Task<> SessionManager::loginPopup()
{
    if (m_handlers.onLoginPopup)
        m_handlers.onLoginPopup();
    co_return;
}

QCoro::Task<> SessionManager::kick()
{
    try {
        if (m_hub->isOpen() && m_hub->currentUser()) {
            m_realtime->forgetUser();
            AccountLocalSource(*m_hub).logoutCurrent();
        }
    } catch (...) {
        qWarning().noquote() << "kick: the account could not be signed out:" << errorText(std::current_exception());
    }
    // A kick is a change of session even when nobody was current.
    m_hub->advanceSessionGeneration();
    reconnectRealtime();
    if (m_handlers.onKicked)
        m_handlers.onKicked();
    co_return;
}

QCoro::Task<> SessionManager::refreshUi()
{
    qDebug().noquote() << "REFRESH UIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIII";
    if (m_handlers.onRefreshUi)
        m_handlers.onRefreshUi();
    co_return;
}

QCoro::Task<> SessionManager::reset()
{
    co_await restartWithLocalData(LocalDataChange::reset);
}

QCoro::Task<bool> SessionManager::restartWithLocalData(LocalDataChange change, std::chrono::milliseconds pause,
                                                        std::function<void()> restart)
{
    bool failed = false;
    try {
        if (change == LocalDataChange::reset)
            m_hub->reset();
        else
            AccountLocalSource(*m_hub).requestFullDownload();
        m_hub->reloadCurrentUser();
    } catch (...) {
        failed = true;
        qWarning().noquote() << "the local data could not be changed:" << errorText(std::current_exception());
        showToast(kResetFailedText.toString(), true);
    }
    reconnectRealtime();
    if (pause.count() > 0)
        co_await kitSleep(pause);
    // After the pause: a folder that could not be opened at once is often free again.
    if (failed && reopenAfterFailure())
        reconnectRealtime();
    if (change == LocalDataChange::reset && !failed)
        Q_EMIT storeReset();
    if (restart)
        restart();
    else if (m_handlers.onAfterReset)
        m_handlers.onAfterReset();
    co_return !failed;
}

bool SessionManager::reopenAfterFailure()
{
    try {
        if (!m_hub->isOpen())
            m_hub->open(true);
        // The cached settings may belong to rows that are gone.
        SettingsRepository(*this).reloadSettings();
        m_hub->reloadCurrentUser();
        return true;
    } catch (...) {
        qWarning().noquote() << "the store could not be opened again:" << errorText(std::current_exception());
        return false;
    }
}

void SessionManager::setAsideDamagedStore(const QString &reason)
{
    // The first download holds the store: its own hub meets the damage, and the next
    // start checks the folder.
    if (!m_hub->isOpen() || m_hub->isLentToWorker())
        return;
    try {
        m_hub->setAsideNow(reason);
    } catch (...) {
        qWarning().noquote() << "the damaged store could not be set aside:" << errorText(std::current_exception());
        return;
    }
    reconnectRealtime();
    afterReset();
    if (m_handlers.onStoreSetAside)
        m_handlers.onStoreSetAside();
}

void SessionManager::afterReset()
{
    Q_EMIT storeReset();
    if (m_handlers.onAfterReset)
        m_handlers.onAfterReset();
}

QCoro::Task<> SessionManager::renewalRefused(QString refusedRefreshToken)
{
    const std::optional<User> &current = m_hub->currentUser();
    // With nobody signed in the refused pair is the empty one, and the kick still runs.
    if ((current ? current->refreshToken.value_or(QString()) : QString()) == refusedRefreshToken) {
        co_await kick();
        co_return;
    }
    // The pair of an account that is no longer current: the current one stays. The
    // server has forgotten the pair, so its account is signed out rather than left with
    // calls that end in nothing.
    try {
        if (!m_hub->isOpen())
            co_return;
        AccountLocalSource accounts(*m_hub);
        std::optional<User> holder = accounts.findSignedInByRefreshToken(refusedRefreshToken);
        if (!holder)
            co_return;
        holder->loggedIn = false;
        holder->current = false;
        accounts.saveUser(*holder);
    } catch (...) {
        qWarning().noquote() << "refused renewal: the account could not be signed out:" << errorText(std::current_exception());
    }
}

void SessionManager::tokensRenewed(const TokenPair &renewed, const QString &spentRefreshToken)
{
    try {
        if (!m_hub->isOpen() || spentRefreshToken.isEmpty())
            return;
        // After a switch the pair still belongs to the account that asked for it (the
        // server has spent the old refresh token); after a sign-out or a reset nobody
        // signed in holds the old token and the pair is dropped.
        std::optional<User> holder = m_hub->currentUser();
        if (!holder || holder->refreshToken != spentRefreshToken)
            holder = AccountLocalSource(*m_hub).findSignedInByRefreshToken(spentRefreshToken);
        if (!holder)
            return;
        holder->accessToken = renewed.accessToken;
        holder->refreshToken = renewed.refreshToken;
        AccountLocalSource(*m_hub).saveUser(*holder);
    } catch (...) {
        qWarning().noquote() << "renewed tokens could not be stored:" << errorText(std::current_exception());
    }
}

void SessionManager::syncTimeReceived(std::optional<qint64> timestamp, quint64 session)
{
    try {
        // An answer of a session that ended while it was on its way would move the next
        // account's sync time past changes it never received.
        if (!timestamp || session != m_hub->sessionGeneration() || !m_hub->isOpen() || !m_hub->currentUser())
            return;
        AccountLocalSource(*m_hub).saveLastSyncTime(*timestamp);
    } catch (...) {
        qWarning().noquote() << "the sync time could not be stored:" << errorText(std::current_exception());
    }
}

} // namespace dv
