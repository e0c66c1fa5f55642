#pragma once

#include "platform/DeviceInfo.h"
#include "store/entities/User.h"
#include "sync/SocketEventHandlers.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QUrl>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace dv {

class LocalStore;
class PageEventRegistry;
class SocketIoClient;
struct SocketIoOptions;

// The one Socket.IO connection of the run to the agency's realtime channel. After each
// connect it joins the signed-in account's channel with the access token and the device
// record; the server's events are decoded and handed to SocketEventHandlers. It
// publishes "online_changed" on connect and drop, starts the incremental sync after a
// join of an account whose first download is done, and renews the tokens once per
// connection when a join is refused.
//
// Lifetime: main thread only; the hub and the bus must outlive it. It owns its client
// and may be destroyed at any moment, also from inside a callback it made: nothing it
// started calls back after that.
class RealtimeSocketService : public QObject {
    Q_OBJECT
public:
    struct Callbacks {
        std::function<void()> sync;       // the incremental sync; not awaited
        std::function<void()> loginPopup; // the server asks for a new sign-in
        std::function<void()> kick;       // the server ended the session on this device
        // New tokens obtained and stored: true; the join is then made again.
        std::function<QCoro::Task<bool>()> refreshTokens;
    };

    // Above this a message ends the connection (the client's own cap): some three times
    // the largest real event gzipped, where the handshake's 1 MB would cut every large
    // bulk update. What the server accepts from us stays bounded by the handshake.
    static constexpr qint64 kMaxPayloadBytes = qint64(8) << 20;

    RealtimeSocketService(QUrl baseUrl, LocalStore &hub, PageEventRegistry &bus, DeviceRecord device,
                          Callbacks callbacks, QObject *parent = nullptr);
    ~RealtimeSocketService() override;

    // The connection options: websocket only, the header Version 1, a 30 s connect
    // time-out and reconnection after 1 to 5 s.
    static SocketIoOptions optionsFor(const QUrl &baseUrl);

    // Takes the store's current user, then connects on a new client (a running one is
    // closed first).
    void start();
    // Takes the store's current user again and joins anew: when connected it leaves
    // first (the server's "leave_result" joins again, or disconnects when nobody is
    // signed in); otherwise it connects.
    void restart();
    // Disconnects and releases the client; no reconnection follows.
    void closeSocket();
    // The kick forgets the signed-in user until the next start or restart.
    void forgetUser() { m_user.reset(); }

    bool isConnected() const;
    // From a "join_result" with code 0 until the next drop, leave or start.
    bool isJoined() const { return m_joined; }

    SocketEventHandlers &handlers() { return m_handlers; }
    const SocketEventHandlers &handlers() const { return m_handlers; }

private:
    void registerListeners();
    void onConnected();
    void onDisconnected();
    void join();
    void onJoinResult(const boost::json::value &answer);
    void onLeaveResult();
    // The one renewal of a connection whose join was refused.
    QCoro::Task<> renewAndRejoin();
    void restartKeepingRenewal();
    bool syncFlagOfCurrentUser() const;

    QUrl m_baseUrl;
    LocalStore &m_hub;
    PageEventRegistry &m_bus;
    DeviceRecord m_device;
    Callbacks m_callbacks;
    SocketEventHandlers m_handlers;
    std::unique_ptr<SocketIoClient> m_socket;
    std::optional<User> m_user;
    bool m_joined = false;
    // A refused join renews the tokens at most once per connection: a server that refuses
    // every join while the renewals succeed would otherwise keep both going for ever.
    bool m_renewedThisConnection = false;
};

} // namespace dv
