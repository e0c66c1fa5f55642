#include "server/socketio/SocketIoClient.h"

#include "server/socketio/SocketIoBackoff.h"

#include <QtCore/QRandomGenerator>
#include <QtNetwork/QNetworkRequest>
#include <QtWebSockets/QWebSocket>

#include <algorithm>
#include <array>

namespace dv {

namespace {

// The cap on what comes in when the caller sets none (Engine.IO's own default).
constexpr qint64 kDefaultIncomingLimit = 1000000;
// How long a closing connection may take for its close handshake.
constexpr std::chrono::milliseconds kCloseGrace{2000};

// Names the protocol keeps for itself; the server would take them for its own signals.
constexpr std::array kReservedEvents{"connect", "connect_error", "disconnect", "disconnecting", "newListener", "removeListener"};

bool isReserved(const QString &event)
{
    return std::any_of(kReservedEvents.begin(), kReservedEvents.end(),
                       [&event](const char *name) { return event == QLatin1String(name); });
}

QString fromUtf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string encodedNamespace(const QString &nsp)
{
    QString name = nsp.isEmpty() ? QStringLiteral("/") : nsp;
    if (!name.startsWith(QLatin1Char('/')))
        name.prepend(QLatin1Char('/'));
    return name.toStdString();
}

QString percentEncoded(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

} // namespace

QString socketIoReasonText(SocketIoDisconnectReason reason)
{
    switch (reason) {
    case SocketIoDisconnectReason::serverDisconnect:
        return QStringLiteral("io server disconnect");
    case SocketIoDisconnectReason::clientDisconnect:
        return QStringLiteral("io client disconnect");
    case SocketIoDisconnectReason::pingTimeout:
        return QStringLiteral("ping timeout");
    case SocketIoDisconnectReason::transportClose:
        return QStringLiteral("transport close");
    case SocketIoDisconnectReason::transportError:
        return QStringLiteral("transport error");
    case SocketIoDisconnectReason::parseError:
        return QStringLiteral("parse error");
    }
    return {};
}

bool SocketIoReply::send(const SocketIoArgs &args) const
{
    if (!m_id || !m_client || !m_sent || *m_sent)
        return false;
    if (!m_client->sendReply(m_connection, *m_id, args))
        return false;
    *m_sent = true;
    return true;
}

// Counts the calls from the socket under way, so that the socket outlives its own signals
// even when a handler destroys the client.
class SocketIoClient::SocketScope {
public:
    explicit SocketScope(SocketIoClient *client) : m_client(client) { ++client->m_socketCalls; }
    ~SocketScope()
    {
        if (m_client)
            --m_client->m_socketCalls;
    }
    SocketScope(const SocketScope &) = delete;
    SocketScope &operator=(const SocketScope &) = delete;

private:
    QPointer<SocketIoClient> m_client;
};

SocketIoClient::SocketIoClient(SocketIoOptions options, QObject *parent) : QObject(parent), m_options(std::move(options))
{
    for (QTimer *timer : {&m_connectTimer, &m_heartbeatTimer, &m_reconnectTimer}) {
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
    }
    connect(&m_connectTimer, &QTimer::timeout, this, &SocketIoClient::onConnectTimeout);
    connect(&m_heartbeatTimer, &QTimer::timeout, this, &SocketIoClient::onHeartbeatTimeout);
    connect(&m_reconnectTimer, &QTimer::timeout, this, &SocketIoClient::onReconnectTimer);
}

SocketIoClient::~SocketIoClient()
{
    // Pending answers are dropped: nobody is left to hear them. The server sees the
    // connection drop; close() first for a farewell.
    m_acks.clear();
    m_listeners.clear();
    releaseSocket(false);
}

void SocketIoClient::connectToServer()
{
    switch (m_state) {
    case State::connected:
    case State::connecting:
        return;
    case State::reconnectWait:
        m_reconnectTimer.stop();
        startAttempt();
        return;
    case State::disconnected:
        m_attempts = 0;
        startAttempt();
        return;
    }
}

void SocketIoClient::close()
{
    if (m_state == State::disconnected)
        return;
    const bool wasConnected = m_state == State::connected;
    if (wasConnected)
        sendText(SocketIoPacket{SocketIoPacket::Type::disconnect, m_nsp}.encode().insert(0, 1, '4'));
    releaseSocket(wasConnected);
    endConnection(SocketIoDisconnectReason::clientDisconnect, std::nullopt, false);
}

int SocketIoClient::on(const QString &event, EventHandler handler)
{
    const int id = m_nextListener++;
    m_listeners.push_back({id, event, std::move(handler)});
    return id;
}

void SocketIoClient::off(int listener)
{
    std::erase_if(m_listeners, [listener](const Listener &l) { return l.id == listener; });
}

void SocketIoClient::off(const QString &event)
{
    std::erase_if(m_listeners, [&event](const Listener &l) { return l.event == event; });
}

void SocketIoClient::offAll() { m_listeners.clear(); }

SocketIoClient::EmitResult SocketIoClient::emit(const QString &event, const SocketIoArgs &args)
{
    return emit(event, args, AckCallback());
}

SocketIoClient::EmitResult SocketIoClient::emit(const QString &event, const SocketIoArgs &args, AckCallback onAnswer,
                                                std::chrono::milliseconds timeout)
{
    if (isReserved(event))
        return EmitResult::reservedName;
    boost::json::array data;
    data.reserve(args.values.size() + 1);
    data.emplace_back(event.toStdString());
    for (const auto &value : args.values)
        data.push_back(value);
    std::optional<std::int64_t> id;
    if (onAnswer)
        id = m_nextAckId;
    const auto result = sendPacket(SocketIoPacket::Type::event, id, std::move(data), args.binaries);
    if (result != EmitResult::sent || !id)
        return result;
    ++m_nextAckId;
    m_acks.emplace(*id, std::move(onAnswer));
    if (timeout > std::chrono::milliseconds::zero())
        QTimer::singleShot(timeout, this, [this, ackId = *id] { onAckTimeout(ackId); });
    return result;
}

void SocketIoClient::startAttempt()
{
    releaseSocket(false);
    m_handshake.reset();
    m_sid.clear();
    m_socketError.clear();
    m_pendingBinary.reset();
    m_nsp = encodedNamespace(m_options.nsp);
    m_state = State::connecting;
    ++m_connection;

    const QUrl url = engineUrl();
    if (!url.isValid() || url.host().isEmpty()) {
        failQueued({SocketIoError::Kind::transport, QStringLiteral("invalid server address"), {}});
        return;
    }

    auto *socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    m_socket = socket;
    const auto limit = static_cast<quint64>(incomingLimit());
    socket->setMaxAllowedIncomingFrameSize(limit);
    socket->setMaxAllowedIncomingMessageSize(limit);
    connect(socket, &QWebSocket::textMessageReceived, this, &SocketIoClient::onSocketText);
    connect(socket, &QWebSocket::binaryMessageReceived, this, &SocketIoClient::onSocketBinary);
    connect(socket, &QWebSocket::disconnected, this, &SocketIoClient::onSocketClosed);
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    connect(socket, &QWebSocket::errorOccurred, this, [this, socket](QAbstractSocket::SocketError) {
#else
    connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this, [this, socket](QAbstractSocket::SocketError) {
#endif
        m_socketError = socket->errorString();
        // A connection that never opened reports no disconnect.
        if (socket->state() == QAbstractSocket::UnconnectedState)
            onSocketClosed();
    });

    QNetworkRequest request(url);
    for (const auto &[name, value] : m_options.headers)
        request.setRawHeader(name, value);
    if (m_options.connectTimeout > std::chrono::milliseconds::zero())
        m_connectTimer.start(m_options.connectTimeout);
    SocketScope scope(this);
    socket->open(request);
}

void SocketIoClient::failQueued(SocketIoError error)
{
    const quint64 connection = m_connection;
    QTimer::singleShot(0, this, [this, connection, error = std::move(error)] {
        if (m_connection == connection && m_state == State::connecting)
            endConnection(SocketIoDisconnectReason::transportError, error, false);
    });
}

QUrl SocketIoClient::engineUrl() const
{
    const QString scheme = m_options.url.scheme().toLower();
    QUrl url;
    if (scheme == u"http" || scheme == u"ws")
        url.setScheme(QStringLiteral("ws"));
    else if (scheme == u"https" || scheme == u"wss")
        url.setScheme(QStringLiteral("wss"));
    else
        return {};
    url.setHost(m_options.url.host());
    url.setPort(m_options.url.port());
    QString path = m_options.path;
    if (!path.startsWith(QLatin1Char('/')))
        path.prepend(QLatin1Char('/'));
    if (!path.endsWith(QLatin1Char('/')))
        path.append(QLatin1Char('/'));
    url.setPath(path);
    QString query = QStringLiteral("EIO=4&transport=websocket");
    for (const auto &[name, value] : m_options.query) {
        if (name == u"EIO" || name == u"transport" || name == u"sid")
            continue;
        query += QLatin1Char('&') + percentEncoded(name) + QLatin1Char('=') + percentEncoded(value);
    }
    url.setQuery(query);
    return url;
}

void SocketIoClient::onSocketText(const QString &message)
{
    SocketScope scope(this);
    const QByteArray utf8 = message.toUtf8();
    onEnginePacket(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

void SocketIoClient::onEnginePacket(std::string_view text)
{
    auto protocolFailure = [this](QString why) {
        endConnection(SocketIoDisconnectReason::parseError, SocketIoError{SocketIoError::Kind::protocol, std::move(why), {}}, true);
    };
    if (text.empty()) {
        protocolFailure(QStringLiteral("empty Engine.IO packet"));
        return;
    }
    const char type = text.front();
    const std::string_view body = text.substr(1);

    if (!m_handshake) {
        auto handshake = type == '0' ? EngineIoHandshake::parse(body) : std::nullopt;
        if (!handshake) {
            protocolFailure(QStringLiteral("malformed Engine.IO handshake"));
            return;
        }
        m_handshake = std::move(handshake);
        const auto limit = static_cast<quint64>(incomingLimit());
        m_socket->setMaxAllowedIncomingFrameSize(limit);
        m_socket->setMaxAllowedIncomingMessageSize(limit);
        m_heartbeatTimer.start(m_handshake->pingInterval + m_handshake->pingTimeout);
        SocketIoPacket connectPacket{SocketIoPacket::Type::connect, m_nsp};
        if (m_options.auth)
            connectPacket.data = *m_options.auth;
        sendText("4" + connectPacket.encode());
        return;
    }

    switch (type) {
    case '1': // the server closes the session
        if (m_state == State::connected)
            endConnection(SocketIoDisconnectReason::transportClose, std::nullopt, true);
        else
            endConnection(SocketIoDisconnectReason::transportClose,
                          SocketIoError{SocketIoError::Kind::transport, QStringLiteral("the server closed the session"), {}}, true);
        return;
    case '2': // ping: the peer is alive; answer with the same data
        m_heartbeatTimer.start(m_handshake->pingInterval + m_handshake->pingTimeout);
        sendText("3" + std::string(body));
        return;
    case '3': // pong, upgrade and noop mean nothing on a websocket-only session
    case '5':
    case '6':
        return;
    case '4':
        break;
    default:
        protocolFailure(QStringLiteral("unknown Engine.IO packet type"));
        return;
    }

    if (m_pendingBinary) {
        protocolFailure(QStringLiteral("text frame while binary attachments are awaited"));
        return;
    }
    std::string why;
    auto packet = SocketIoPacket::decode(body, &why);
    if (!packet) {
        protocolFailure(QStringLiteral("malformed Socket.IO packet: ") + QString::fromStdString(why));
        return;
    }
    if (packet->isBinary()) {
        m_pendingBinary = PendingBinary{std::move(*packet), {}, static_cast<qint64>(text.size())};
        return;
    }
    onSocketIoPacket(std::move(*packet), {});
}

void SocketIoClient::onSocketBinary(const QByteArray &message)
{
    SocketScope scope(this);
    if (!m_handshake || !m_pendingBinary) {
        endConnection(SocketIoDisconnectReason::parseError,
                      SocketIoError{SocketIoError::Kind::protocol, QStringLiteral("binary frame without a packet"), {}}, true);
        return;
    }
    m_pendingBinary->bytes += message.size();
    if (m_pendingBinary->bytes > incomingLimit()) {
        endConnection(SocketIoDisconnectReason::transportError,
                      SocketIoError{SocketIoError::Kind::payloadTooLarge, QStringLiteral("binary attachments exceed the size limit"), {}},
                      true);
        return;
    }
    m_pendingBinary->binaries.append(message);
    if (m_pendingBinary->binaries.size() < m_pendingBinary->packet.attachments)
        return;
    auto pending = std::move(*m_pendingBinary);
    m_pendingBinary.reset();
    onSocketIoPacket(std::move(pending.packet), std::move(pending.binaries));
}

void SocketIoClient::onSocketIoPacket(SocketIoPacket packet, QList<QByteArray> binaries)
{
    if (packet.nsp != m_nsp)
        return;
    switch (packet.type) {
    case SocketIoPacket::Type::connect:
        onNamespaceConnect(packet);
        return;
    case SocketIoPacket::Type::connectError: {
        if (m_state != State::connecting)
            return;
        SocketIoError error{SocketIoError::Kind::connectRefused, {}, {}};
        if (packet.data->is_string()) {
            error.message = fromUtf8(packet.data->get_string());
        } else {
            const auto &object = packet.data->get_object();
            if (const auto *message = object.if_contains("message"); message && message->is_string())
                error.message = fromUtf8(message->get_string());
            if (const auto *data = object.if_contains("data"))
                error.data = *data;
        }
        // A refusal is the server's answer, not a failure: trying again would only repeat it.
        endConnection(SocketIoDisconnectReason::serverDisconnect, std::move(error), false);
        return;
    }
    case SocketIoPacket::Type::disconnect:
        if (m_state == State::connected)
            endConnection(SocketIoDisconnectReason::serverDisconnect, std::nullopt, false);
        return;
    case SocketIoPacket::Type::event:
    case SocketIoPacket::Type::binaryEvent:
        if (m_state == State::connected)
            onEvent(packet, std::move(binaries));
        return;
    case SocketIoPacket::Type::ack:
    case SocketIoPacket::Type::binaryAck:
        onAck(packet, std::move(binaries));
        return;
    }
}

void SocketIoClient::onNamespaceConnect(const SocketIoPacket &packet)
{
    if (m_state != State::connecting)
        return;
    const boost::json::value *sid = packet.data ? packet.data->get_object().if_contains("sid") : nullptr;
    if (!sid || !sid->is_string()) {
        endConnection(SocketIoDisconnectReason::parseError,
                      SocketIoError{SocketIoError::Kind::protocol, QStringLiteral("namespace connect without a session id"), {}}, true);
        return;
    }
    m_connectTimer.stop();
    m_sid = fromUtf8(sid->get_string());
    m_state = State::connected;
    m_attempts = 0;
    Q_EMIT connected();
}

void SocketIoClient::onEvent(const SocketIoPacket &packet, QList<QByteArray> binaries)
{
    const auto &array = packet.data->get_array();
    const QString event = fromUtf8(array.front().get_string());
    const SocketIoArgs args(boost::json::array(array.begin() + 1, array.end()), std::move(binaries));
    SocketIoReply reply;
    if (packet.id) {
        reply.m_client = this;
        reply.m_connection = m_connection;
        reply.m_id = packet.id;
        reply.m_sent = std::make_shared<bool>(false);
    }
    // A handler may add or remove listeners; this event goes to those there when it came.
    std::vector<EventHandler> handlers;
    for (const auto &listener : m_listeners)
        if (listener.event == event)
            handlers.push_back(listener.handler);
    QPointer self(this);
    for (const auto &handler : handlers) {
        handler(args, reply);
        if (!self)
            return;
    }
}

void SocketIoClient::onAck(const SocketIoPacket &packet, QList<QByteArray> binaries)
{
    const auto found = m_acks.find(*packet.id);
    if (found == m_acks.end())
        return;
    auto callback = std::move(found->second);
    m_acks.erase(found);
    callback(SocketIoArgs(packet.data->get_array(), std::move(binaries)));
}

void SocketIoClient::onSocketClosed()
{
    SocketScope scope(this);
    if (!m_socket)
        return;
    if (m_socket->closeCode() == QWebSocketProtocol::CloseCodeTooMuchData) {
        endConnection(SocketIoDisconnectReason::transportError,
                      SocketIoError{SocketIoError::Kind::payloadTooLarge, QStringLiteral("a message exceeds the size limit"), {}}, true);
        return;
    }
    if (m_state == State::connected) {
        endConnection(m_socketError.isEmpty() ? SocketIoDisconnectReason::transportClose : SocketIoDisconnectReason::transportError,
                      std::nullopt, true);
        return;
    }
    QString why = m_socketError;
    if (why.isEmpty())
        why = m_socket->closeReason().isEmpty() ? QStringLiteral("the connection closed") : m_socket->closeReason();
    endConnection(SocketIoDisconnectReason::transportError, SocketIoError{SocketIoError::Kind::transport, why, {}}, true);
}

void SocketIoClient::onHeartbeatTimeout()
{
    if (m_state == State::connected)
        endConnection(SocketIoDisconnectReason::pingTimeout, std::nullopt, true);
    else if (m_state == State::connecting)
        endConnection(SocketIoDisconnectReason::pingTimeout,
                      SocketIoError{SocketIoError::Kind::timeout, QStringLiteral("no ping from the server"), {}}, true);
}

void SocketIoClient::onConnectTimeout()
{
    if (m_state == State::connecting)
        endConnection(SocketIoDisconnectReason::transportError,
                      SocketIoError{SocketIoError::Kind::timeout, QStringLiteral("connection timed out"), {}}, true);
}

void SocketIoClient::onReconnectTimer()
{
    if (m_state != State::reconnectWait)
        return;
    QPointer self(this);
    Q_EMIT reconnectAttempt(m_attempts);
    if (!self || m_state != State::reconnectWait)
        return;
    startAttempt();
}

void SocketIoClient::onAckTimeout(std::int64_t id)
{
    const auto found = m_acks.find(id);
    if (found == m_acks.end())
        return;
    auto callback = std::move(found->second);
    m_acks.erase(found);
    callback(std::nullopt);
}

void SocketIoClient::endConnection(SocketIoDisconnectReason reason, std::optional<SocketIoError> error, bool mayReconnect)
{
    const bool wasConnected = m_state == State::connected;
    releaseSocket(false);
    m_connectTimer.stop();
    m_heartbeatTimer.stop();
    m_reconnectTimer.stop();
    m_pendingBinary.reset();
    m_handshake.reset();
    m_sid.clear();
    auto acks = std::exchange(m_acks, {});
    m_state = State::disconnected;
    const bool exhausted = mayReconnect && m_options.reconnection && !scheduleReconnect();

    QPointer self(this);
    if (error) {
        Q_EMIT errorOccurred(*error);
        if (!self)
            return;
    }
    if (wasConnected) {
        Q_EMIT disconnected(reason);
        if (!self)
            return;
    }
    if (exhausted) {
        Q_EMIT reconnectFailed();
        if (!self)
            return;
    }
    for (auto &[id, callback] : acks) {
        callback(std::nullopt);
        if (!self)
            return;
    }
}

bool SocketIoClient::scheduleReconnect()
{
    if (m_options.reconnectionAttempts >= 0 && m_attempts >= m_options.reconnectionAttempts)
        return false;
    const auto delay = socketIoReconnectDelay(m_attempts, m_options.reconnectionDelay, m_options.reconnectionDelayMax,
                                              m_options.randomizationFactor, QRandomGenerator::global()->generateDouble());
    ++m_attempts;
    m_state = State::reconnectWait;
    m_reconnectTimer.start(delay);
    return true;
}

void SocketIoClient::releaseSocket(bool graceful)
{
    QWebSocket *socket = std::exchange(m_socket, nullptr);
    if (!socket)
        return;
    socket->disconnect(this);
    if (m_socketCalls > 0) {
        // Inside the socket's own signal: it must outlive the call, even if the client goes.
        socket->setParent(nullptr);
        if (graceful && socket->state() == QAbstractSocket::ConnectedState)
            socket->close();
        socket->deleteLater();
        return;
    }
    if (graceful && socket->state() == QAbstractSocket::ConnectedState) {
        // Lets the close handshake finish, within a grace time.
        connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
        QTimer::singleShot(kCloseGrace, socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
        socket->close();
        return;
    }
    socket->abort();
    delete socket;
}

SocketIoClient::EmitResult SocketIoClient::sendPacket(SocketIoPacket::Type type, std::optional<std::int64_t> id,
                                                      boost::json::array data, const QList<QByteArray> &binaries)
{
    if (m_state != State::connected || !m_socket)
        return EmitResult::notConnected;
    SocketIoPacket packet;
    packet.type = type;
    if (!binaries.isEmpty())
        packet.type = type == SocketIoPacket::Type::ack ? SocketIoPacket::Type::binaryAck : SocketIoPacket::Type::binaryEvent;
    packet.nsp = m_nsp;
    packet.id = id;
    packet.data = std::move(data);
    packet.attachments = static_cast<int>(binaries.size());
    if (packet.attachments > SocketIoPacket::kMaxAttachments)
        return EmitResult::tooLarge;
    const std::string text = "4" + packet.encode();
    if (const qint64 limit = outgoingLimit(); limit > 0) {
        if (static_cast<qint64>(text.size()) > limit)
            return EmitResult::tooLarge;
        for (const auto &binary : binaries)
            if (binary.size() > limit)
                return EmitResult::tooLarge;
    }
    sendText(text);
    for (const auto &binary : binaries) {
        // A failing send may end the connection and release the socket.
        if (!m_socket)
            break;
        m_socket->sendBinaryMessage(binary);
    }
    return EmitResult::sent;
}

bool SocketIoClient::sendReply(quint64 connection, std::int64_t id, const SocketIoArgs &args)
{
    if (connection != m_connection)
        return false;
    return sendPacket(SocketIoPacket::Type::ack, id, args.values, args.binaries) == EmitResult::sent;
}

void SocketIoClient::sendText(const std::string &text)
{
    if (m_socket)
        m_socket->sendTextMessage(fromUtf8(text));
}

qint64 SocketIoClient::incomingLimit() const
{
    if (m_options.maxPayload > 0)
        return m_options.maxPayload;
    // The handshake says what the server accepts; taken as what it sends only
    // when that is less, or a peer could ask us to take in any amount.
    if (m_handshake && m_handshake->maxPayload > 0)
        return std::min(m_handshake->maxPayload, kDefaultIncomingLimit);
    return kDefaultIncomingLimit;
}

qint64 SocketIoClient::outgoingLimit() const
{
    qint64 limit = m_handshake ? m_handshake->maxPayload : 0;
    if (m_options.maxPayload > 0)
        limit = limit > 0 ? std::min(limit, m_options.maxPayload) : m_options.maxPayload;
    return limit;
}

} // namespace dv
