#pragma once

#include "server/socketio/EngineIoHandshake.h"
#include "server/socketio/SocketIoArgs.h"
#include "server/socketio/SocketIoPacket.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtCore/QUrl>

#include <boost/json/object.hpp>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QWebSocket;

namespace dv {

struct SocketIoOptions {
    // The server: http(s) or ws(s); only scheme, host and port are used.
    QUrl url;
    QString path = QStringLiteral("/socket.io/");
    QString nsp = QStringLiteral("/");
    // Sent with the websocket handshake.
    QList<std::pair<QByteArray, QByteArray>> headers;
    QList<std::pair<QString, QString>> query;
    // Sent with the namespace connect.
    std::optional<boost::json::object> auth;

    bool reconnection = true;
    int reconnectionAttempts = -1; // below 0: no limit
    std::chrono::milliseconds reconnectionDelay{1000};
    std::chrono::milliseconds reconnectionDelayMax{5000};
    double randomizationFactor = 0.5;
    // From the start of an attempt to the namespace connect; 0 waits without end.
    std::chrono::milliseconds connectTimeout{20000};
    // Cap in bytes on one incoming message, and on outgoing ones together with the
    // handshake's maxPayload (the smaller wins). 0 keeps the built-in 1000000 bytes,
    // which a handshake may lower; nothing the server says ever raises the cap.
    qint64 maxPayload = 0;
};

enum class SocketIoDisconnectReason {
    serverDisconnect,  // the server closed the namespace: no reconnection
    clientDisconnect,  // close() was called: no reconnection
    pingTimeout,       // no ping within interval + timeout
    transportClose,    // the connection was closed
    transportError,    // the connection failed, or a message was too large
    parseError,        // the server sent a packet that does not decode
};

// The text Socket.IO uses for the reason ("io server disconnect", "ping timeout", …).
QString socketIoReasonText(SocketIoDisconnectReason reason);

struct SocketIoError {
    enum class Kind {
        transport,       // the websocket could not connect or failed
        timeout,         // no namespace connect within the connect time-out
        protocol,        // a malformed handshake or packet
        payloadTooLarge, // a message above the cap
        connectRefused,  // the server answered the namespace connect with an error
    };
    Kind kind = Kind::transport;
    QString message;
    // With connectRefused: the server's "data", if it sent any.
    boost::json::value data;
};

class SocketIoClient;

// Lets an event handler answer the server's request for an acknowledgement, now or later.
// Sends at most once, and only on the connection the event came on.
class SocketIoReply {
public:
    SocketIoReply() = default;
    bool requested() const { return m_id.has_value(); }
    // False when no acknowledgement was asked for, it was sent already, the connection is
    // gone or the answer is too large.
    bool send(const SocketIoArgs &args = {}) const;

private:
    friend class SocketIoClient;
    QPointer<SocketIoClient> m_client;
    quint64 m_connection = 0;
    std::optional<std::int64_t> m_id;
    std::shared_ptr<bool> m_sent;
};

// A Socket.IO client (protocol 5 over Engine.IO 4, websocket transport only) for one
// namespace, on the Qt event loop. It may be destroyed at any moment, also from inside its
// own signals and callbacks; none of them is called after that.
class SocketIoClient : public QObject {
    Q_OBJECT
public:
    enum class State { disconnected, connecting, connected, reconnectWait };
    enum class EmitResult { sent, notConnected, tooLarge, reservedName };

    using EventHandler = std::function<void(const SocketIoArgs &args, const SocketIoReply &reply)>;
    // The server's answer; nullopt when the connection ends or the time-out passes first.
    using AckCallback = std::function<void(std::optional<SocketIoArgs> answer)>;

    explicit SocketIoClient(SocketIoOptions options, QObject *parent = nullptr);
    ~SocketIoClient() override;

    const SocketIoOptions &options() const { return m_options; }
    // Takes effect with the next connection attempt.
    void setOptions(SocketIoOptions options) { m_options = std::move(options); }

    State state() const { return m_state; }
    bool isConnected() const { return m_state == State::connected; }
    // The namespace session id while connected.
    QString sid() const { return m_sid; }
    // The Engine.IO handshake of the current connection.
    const std::optional<EngineIoHandshake> &handshake() const { return m_handshake; }

    // Connects unless connected or connecting; during a reconnection wait it tries at once.
    void connectToServer();
    // Leaves the namespace and closes the connection; no reconnection follows. Emits
    // disconnected(clientDisconnect) when it was connected.
    void close();

    // Handlers run in the order they were added. Returns an id for off().
    int on(const QString &event, EventHandler handler);
    void off(int listener);
    void off(const QString &event);
    void offAll();

    // Nothing is queued while not connected. With onAnswer the server is asked for an
    // acknowledgement; onAnswer is then called exactly once, unless the client is destroyed.
    EmitResult emit(const QString &event, const SocketIoArgs &args = {});
    EmitResult emit(const QString &event, const SocketIoArgs &args, AckCallback onAnswer,
                    std::chrono::milliseconds timeout = std::chrono::milliseconds::zero());

Q_SIGNALS:
    void connected();
    void disconnected(dv::SocketIoDisconnectReason reason);
    // Before each reconnection attempt, counting from 1 since the last connect.
    void reconnectAttempt(int attempt);
    // The allowed attempts ran out.
    void reconnectFailed();
    void errorOccurred(const dv::SocketIoError &error);

private:
    friend class SocketIoReply;
    struct Listener {
        int id;
        QString event;
        EventHandler handler;
    };
    struct PendingBinary {
        SocketIoPacket packet;
        QList<QByteArray> binaries;
        qint64 bytes = 0;
    };
    class SocketScope;

    void startAttempt();
    void failQueued(SocketIoError error);
    void onSocketText(const QString &message);
    void onSocketBinary(const QByteArray &message);
    void onSocketClosed();
    void onEnginePacket(std::string_view text);
    void onSocketIoPacket(SocketIoPacket packet, QList<QByteArray> binaries);
    void onNamespaceConnect(const SocketIoPacket &packet);
    void onEvent(const SocketIoPacket &packet, QList<QByteArray> binaries);
    void onAck(const SocketIoPacket &packet, QList<QByteArray> binaries);
    void onHeartbeatTimeout();
    void onConnectTimeout();
    void onReconnectTimer();
    void onAckTimeout(std::int64_t id);

    // Ends the connection or attempt: state first, then the signals and the pending
    // acknowledgements, each time checking that the client still exists.
    void endConnection(SocketIoDisconnectReason reason, std::optional<SocketIoError> error, bool mayReconnect);
    bool scheduleReconnect();
    void releaseSocket(bool graceful);

    EmitResult sendPacket(SocketIoPacket::Type type, std::optional<std::int64_t> id, boost::json::array data,
                          const QList<QByteArray> &binaries);
    bool sendReply(quint64 connection, std::int64_t id, const SocketIoArgs &args);
    void sendText(const std::string &text);
    qint64 incomingLimit() const;
    qint64 outgoingLimit() const;
    QUrl engineUrl() const;

    SocketIoOptions m_options;
    std::string m_nsp;
    State m_state = State::disconnected;
    QWebSocket *m_socket = nullptr;
    // Calls from the socket under way; the socket may not be deleted inside them.
    int m_socketCalls = 0;
    quint64 m_connection = 0;
    std::optional<EngineIoHandshake> m_handshake;
    QString m_sid;
    QString m_socketError;
    std::optional<PendingBinary> m_pendingBinary;
    QTimer m_connectTimer;
    QTimer m_heartbeatTimer;
    QTimer m_reconnectTimer;
    int m_attempts = 0;
    std::int64_t m_nextAckId = 0;
    std::map<std::int64_t, AckCallback> m_acks;
    std::vector<Listener> m_listeners;
    int m_nextListener = 1;
};

} // namespace dv
