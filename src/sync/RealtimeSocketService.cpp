/*
 * Drives one Socket.IO client from connection to joined channel and hands binary broadcasts on to
 * the handlers. start takes the user from the store and makes a client; onConnected sends the
 * join; onJoinResult either marks the service joined and starts a sync, or has the tokens renewed
 * and goes round again through a leave or a connect. m_user is a copy that decides who joins,
 * whereas the sync flag is read from the store when it is needed. m_joined holds back syncs
 * between joins, and m_renewedThisConnection stops a refused join from renewing again.
 */
#include "sync/RealtimeSocketService.h"

#include "common/state/PageEventRegistry.h"
#include "server/JsonFields.h"
#include "server/socketio/SocketIoClient.h"
#include "store/LocalStore.h"

#include <QtCore/QLoggingCategory>

namespace json = boost::json;

namespace dv {

namespace {

Q_LOGGING_CATEGORY(lcRealtime, "dv.sync.realtime", QtInfoMsg)

// The socket's own names for the channel's answers.
constexpr auto kJoinResult = u"join_result";
constexpr auto kLeaveResult = u"leave_result";

bool hasAccessToken(const std::optional<User> &user)
{
    // A missing user, an unset token and an empty token all count as no access.
    return user && user->accessToken && !user->accessToken->isEmpty();
}

} // namespace

// m_handlers is built from m_callbacks, so m_callbacks must stay declared before it in the class:
// members are initialised in declaration order.
RealtimeSocketService::RealtimeSocketService(QUrl baseUrl, LocalStore &hub, PageEventRegistry &bus,
                                             DeviceRecord device, Callbacks callbacks, QObject *parent)
    : QObject(parent)
    , m_baseUrl(std::move(baseUrl))
    , m_hub(hub)
    , m_bus(bus)
    , m_device(std::move(device))
    , m_callbacks(std::move(callbacks))
    , m_handlers(hub, bus,
                 SocketEventHandlers::Callbacks{m_callbacks.kick, m_callbacks.loginPopup,
                                                // Not joined: the next join syncs anyway.
                                                [this] {
                                                    if (m_joined && syncFlagOfCurrentUser() && m_callbacks.sync)
                                                        m_callbacks.sync();
                                                }})
{
}

// Defined here because the header only forward-declares SocketIoClient, and unique_ptr needs the
// complete type to delete it.
RealtimeSocketService::~RealtimeSocketService() = default;

SocketIoOptions RealtimeSocketService::optionsFor(const QUrl &baseUrl)
{
    SocketIoOptions options;
    options.url = baseUrl;
    options.nsp = QStringLiteral("/");
    options.headers = {{QByteArrayLiteral("Version"), QByteArrayLiteral("1")}};
    options.reconnection = true;
    options.reconnectionAttempts = -1;
    options.reconnectionDelay = std::chrono::milliseconds(1000);
    options.reconnectionDelayMax = std::chrono::milliseconds(5000);
    options.randomizationFactor = 0.5;
    options.connectTimeout = std::chrono::milliseconds(30000);
    options.maxPayload = kMaxPayloadBytes;
    return options;
}

bool RealtimeSocketService::isConnected() const
{
    return m_socket && m_socket->isConnected();
}

void RealtimeSocketService::start()
{
    // With the store closed there is no user: the client still connects, but onConnected sends no
    // join.
    m_user = m_hub.isOpen() ? m_hub.currentUser() : std::nullopt;
    // Every start has a client of its own: nothing of an earlier connection is reused,
    // and an earlier client waiting to reconnect is closed.
    closeSocket();
    m_socket = std::make_unique<SocketIoClient>(optionsFor(m_baseUrl));
    connect(m_socket.get(), &SocketIoClient::connected, this, &RealtimeSocketService::onConnected);
    connect(m_socket.get(), &SocketIoClient::disconnected, this, &RealtimeSocketService::onDisconnected);
    registerListeners();
    m_renewedThisConnection = false;
    m_socket->connectToServer();
}

void RealtimeSocketService::restart()
{
    m_renewedThisConnection = false;
    restartKeepingRenewal();
}

void RealtimeSocketService::restartKeepingRenewal()
{
    m_user = m_hub.isOpen() ? m_hub.currentUser() : std::nullopt;
    if (!m_socket)
        return;
    registerListeners();
    if (m_socket->isConnected()) {
        // Cleared before the leave goes out, so a sync asked for between the leave and the next
        // join is held back.
        m_joined = false;
        m_socket->emit(QStringLiteral("leave"), SocketIoArgs{json::object()});
    } else {
        m_socket->connectToServer();
    }
}

void RealtimeSocketService::closeSocket()
{
    if (!m_socket)
        return;
    // The client is released after its own call returns: closeSocket may run inside one
    // of its listeners.
    SocketIoClient *socket = m_socket.release();
    // m_socket is already null here, so isConnected answers false to whatever runs during close.
    // The listeners go first, so that closing cannot call back into them.
    socket->offAll();
    socket->close();
    socket->deleteLater();
    m_joined = false;
}

void RealtimeSocketService::registerListeners()
{
    // A restart registers again on the same client; without this each event would be handled
    // twice.
    m_socket->offAll();
    for (std::size_t i = 0; i < enumCount<SocketEvent>(); ++i) {
        const auto event = static_cast<SocketEvent>(i);
        m_socket->on(broadcastEventName(event), [this, event](const SocketIoArgs &args, const SocketIoReply &) {
            const QByteArray *payload = args.bytesAt(0);
            if (!payload) {
                qCWarning(lcRealtime).noquote() << broadcastEventName(event) << "dropped: the payload is not binary";
                return;
            }
            m_handlers.receive(*payload, event);
        });
    }
    // A result without arguments is passed on as null, which onJoinResult treats as a refusal.
    m_socket->on(QString::fromUtf16(kJoinResult), [this](const SocketIoArgs &args, const SocketIoReply &) {
        onJoinResult(args.empty() ? json::value() : args.values.front());
    });
    m_socket->on(QString::fromUtf16(kLeaveResult), [this](const SocketIoArgs &, const SocketIoReply &) {
        onLeaveResult();
    });
}

void RealtimeSocketService::onConnected()
{
    m_joined = false;
    m_renewedThisConnection = false;
    m_bus.publish(QString::fromUtf16(kOnlineChangedEvent), true);
    if (hasAccessToken(m_user))
        join();
}

void RealtimeSocketService::onDisconnected()
{
    m_joined = false;
    m_bus.publish(QString::fromUtf16(kOnlineChangedEvent), false);
}

void RealtimeSocketService::join()
{
    if (!isConnected())
        return;
    json::object payload;
    // After a leave, a logged-in user without a token also gets here; the token is then sent as
    // null.
    payload["token"] = hasAccessToken(m_user) ? json::value(toJsonString(*m_user->accessToken)) : json::value();
    payload["device"] = m_device.toJson();
    m_socket->emit(QStringLiteral("join"), SocketIoArgs{payload});
}

void RealtimeSocketService::onJoinResult(const json::value &answer)
{
    const json::object *result = answer.if_object();
    const auto code = result && result->contains("code") ? integerOf(result->at("code")) : std::nullopt;
    // An empty optional also differs from 0, so an answer that is no object or has no integer code
    // is a refusal.
    if (code != 0) {
        qCInfo(lcRealtime).noquote() << "the join was refused with code"
                                     << (code ? QString::number(*code) : QStringLiteral("(none)"));
        if (m_renewedThisConnection) {
            // Connected and not joined until the next connect or restart.
            return;
        }
        m_renewedThisConnection = true;
        QCoro::Task<> renewal = renewAndRejoin(); // runs on; nobody waits for it
        Q_UNUSED(renewal);
        return;
    }
    m_joined = true;
    if (syncFlagOfCurrentUser() && m_callbacks.sync)
        m_callbacks.sync();
}

QCoro::Task<> RealtimeSocketService::renewAndRejoin()
{
    if (!m_callbacks.refreshTokens)
        co_return;
    QPointer<RealtimeSocketService> self(this);
    bool renewed = false;
    try {
        renewed = co_await m_callbacks.refreshTokens();
    } catch (const std::exception &error) {
        qCWarning(lcRealtime).noquote() << "the token renewal failed:" << QString::fromUtf8(error.what());
    }
    // The service may have been destroyed during the wait, so self is tested before any member is
    // touched again.
    if (!self || !renewed)
        co_return;
    // restart() would clear the renewal flag, and a second refusal on the same connection would
    // then renew once more.
    restartKeepingRenewal();
}

void RealtimeSocketService::onLeaveResult()
{
    // After forgetUser there is no user, so the answer to a leave closes the connection instead of
    // joining again.
    if (m_user && m_user->loggedIn) {
        join();
        return;
    }
    if (m_socket)
        m_socket->close();
}

bool RealtimeSocketService::syncFlagOfCurrentUser() const
{
    if (!m_hub.isOpen())
        return false;
    const auto &user = m_hub.currentUser();
    if (!user || !user->loggedIn)
        return false;
    // With a parent account its flag alone decides and the user's own is not looked at; an unset
    // flag counts as false.
    if (const auto parent = user->parent.target())
        return parent->syncData.value_or(false);
    return user->syncData.value_or(false);
}

} // namespace dv
