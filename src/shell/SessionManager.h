#pragma once

#include "common/frames/SessionEvents.h"
#include "platform/DeviceInfo.h"
#include "server/RealtimeChannel.h"
#include "server/TokenPair.h"
#include "store/LocalStore.h"
#include "store/entities/Settings.h"

#include <QtCore/QObject>
#include <QtCore/QStringView>

#include <QCoro/QCoroTask>

#include <boost/json/object.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace dv {

class ApiClient;
class ApiSession;
class RealtimeService;
class SessionSync;
class SyncRecordApplier;
class UploadService;

// The session object of the run: one instance, made at start-up and provided above
// every screen. It owns the store hub, the API session with its one client, one upload
// service and the session's sync operations, and it answers the API session's callbacks
// (sign-in popup, kick, refresh, reset, renewed tokens, sync time). Screens build their
// facades from store() and apiSession(). Main thread only.
class SessionManager : public QObject, public SessionEvents {
    Q_OBJECT
public:
    // What the application does when the session calls; each may be empty.
    struct Handlers {
        std::function<void()> onLoginPopup;  // open the login in add-account mode
        std::function<void()> onKicked;      // the account was signed out by the server
        std::function<void()> onRefreshUi;   // tell the screens to read the store again
        std::function<void()> onAfterReset;  // the local data was reset: back to the splash
        // The store met damage in use and was set aside (after onAfterReset): tell the user.
        std::function<void()> onStoreSetAside;
        std::function<void(const std::shared_ptr<Settings> &settings)> onSettingsChanged;
    };

    // baseUrl: the API base address; the ".env" setting when empty.
    explicit SessionManager(Handlers handlers, QString baseUrl = {}, QObject *parent = nullptr);
    ~SessionManager() override;

    LocalStore &store() { return *m_hub; }
    const LocalStore &store() const { return *m_hub; }
    ApiSession &apiSession() { return *m_api; }
    ApiClient &client();
    UploadService &uploads() { return *m_uploads; }
    SessionSync &sessionSync() { return *m_sync; }
    const DeviceRecord &device() const { return m_device; }

    // Opens the local store, then starts the realtime service with the device. Never
    // fails: an error is written to the log and start-up goes on. A store found damaged
    // and set aside starts the run as after a reset (storeReset, onAfterReset).
    QCoro::Task<> start(DeviceRecord device);
    // Set when start found the store held by another running program: this run can do
    // nothing but say so (storeInUseMessage()).
    bool storeHeldElsewhere() const { return m_storeHeldElsewhere; }

    // The session generation of the store hub, and a stamp to compare after a wait.
    quint64 generation() const { return m_hub->sessionGeneration(); }
    SessionStamp stamp() const { return SessionStamp(*m_hub); }

    // SessionEvents: the page frames' connection badge and the page-event bus. Connected
    // is the realtime socket's connection (a channel attached in its place answers with
    // its join).
    bool isRealtimeConnected() const override;
    bool isStoreWorkUnderWay() const override;
    PageEventRegistry &pageEvents() override;

    // The realtime channel that gates the API client's calls: the session's own realtime
    // service, attached at construction; another channel (or none, refusing every gated
    // call as offline) may take its place.
    void attachRealtime(const RealtimeChannel *channel) { m_gate.target = channel; }
    RealtimeService &realtime() { return *m_realtime; }
    // The socket leaves and joins again with the current user's token, or stays away
    // when nobody is signed in. Nothing until the realtime service is attached.
    void reconnectRealtime();

    // The incremental sync of the current account: its answer's sign-in popup, reset or
    // changes. Errors are written to the log.
    QCoro::Task<> runIncrementalSync();

    // The application handler of changed settings (SettingsRepository calls it).
    void settingsChanged(const std::shared_ptr<Settings> &settings);

    // The session's answers to the API session's callbacks, as the client calls them.
    QCoro::Task<> loginPopup();
    QCoro::Task<> kick();
    QCoro::Task<> refreshUi();
    // The server's reset: restartWithLocalData(reset) without a pause, restarting through
    // the application's handler.
    QCoro::Task<> reset();

    // What the one restart sequence changes first: the store emptied (the download
    // versions, night mode and the folder), or the account marked for a new first download.
    enum class LocalDataChange { reset, fullDownload };
    // The one sequence for the server's reset and the user's refresh or reset: the
    // change, the current user read again, the socket joined again, the pause, then
    // restart (the application's handler when none is given). A step that fails shows
    // kResetFailedText, opens the store again after the pause and still restarts, so the
    // run never goes on over a closed or deleted store. True when the change went through.
    QCoro::Task<bool> restartWithLocalData(LocalDataChange change, std::chrono::milliseconds pause = {},
                                           std::function<void()> restart = {});
    // Opens the store again when a failed step left it closed; false when it still is.
    bool reopenAfterFailure();
    // A late answer may come after the signed-in account changed, so each of these first
    // finds the account it is about. A refused pair kicks only when the current account
    // holds it; another signed-in account holding it is signed out quietly.
    QCoro::Task<> renewalRefused(QString refusedRefreshToken);
    // Stored on the signed-in account that held the spent refresh token, current or not.
    void tokensRenewed(const TokenPair &renewed, const QString &spentRefreshToken);
    // Stored only while the session the call started in (a generation) is still current.
    void syncTimeReceived(std::optional<qint64> timestamp, quint64 session);

    // The agent's channel as the server last sent it (the drawer tests its presence);
    // none until the main page has loaded it.
    const std::optional<boost::json::object> &agentChannel() const { return m_agentChannel; }
    void setAgentChannel(std::optional<boost::json::object> channel)
    {
        m_agentChannel = std::move(channel);
        Q_EMIT agentChannelChanged();
    }

    // The text the start-up shows when the local store was found damaged and set aside.
    static constexpr QStringView kResetFailedText = u"خطایی رخ داده است (کد 102)";
    static constexpr QStringView kStoreRecoveredText
        = u"اطلاعات ذخیره‌شده روی این دستگاه آسیب دیده بود و کنار گذاشته شد. پس از ورود به حساب، اطلاعات دوباره از سرور دریافت می‌شود.";

Q_SIGNALS:
    // The local store was reset (after a successful reset, before the restart).
    void storeReset();
    // The agent's channel was stored, replaced or cleared: pages that show it draw it again.
    void agentChannelChanged();

private:
    void afterReset();
    // The road of a store found damaged at start, taken when damage is met in use.
    void setAsideDamagedStore(const QString &reason);

    // Until the realtime service is attached, nobody is joined.
    struct RealtimeGate final : RealtimeChannel {
        const RealtimeChannel *target = nullptr;
        bool isJoined() const override { return target && target->isJoined(); }
    };

    Handlers m_handlers;
    RealtimeGate m_gate;
    DeviceRecord m_device;
    std::unique_ptr<LocalStore> m_hub;
    std::unique_ptr<ApiSession> m_api;
    std::unique_ptr<UploadService> m_uploads;
    std::unique_ptr<SyncRecordApplier> m_applier;
    std::unique_ptr<SessionSync> m_sync;
    std::unique_ptr<RealtimeService> m_realtime;
    std::optional<boost::json::object> m_agentChannel;
    bool m_storeHeldElsewhere = false;
};

} // namespace dv
