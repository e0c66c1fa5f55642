#include "BoundedTransfer.h"

#include <QtCore/QBuffer>
#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QSemaphore>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

#include <QCoro/QCoroNetworkReply>

#include <memory>
#include <utility>

namespace dv {

namespace {

// Only HTTP has the network thread. Other schemes (a file, data) are read here and know
// no custom GET, so they go the plain road and their replies' queued calls are left to
// the event loop, after the caller has connected to them.
bool overHttp(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == u"http" || scheme == u"https";
}

constexpr int kCapPollMs = 50;

// How long the network thread waits at most for a size that should follow within
// microseconds: only a guard against a stall we did not foresee, never a timing.
constexpr int kGateGuardMs = 30000;

// Holds the network thread at a transfer's first step until its read buffer size is
// queued behind the start. Qt moves the transfer's worker onto its network thread as it
// starts; the worker is told of the move just before, on the starting thread, and a call
// queued to it then moves along and runs there ahead of the start. Should Qt ever start
// a transfer otherwise, no worker is seen and the transfer runs unheld, as before.
class NetworkThreadGate {
public:
    NetworkThreadGate() : m_outer(std::exchange(t_open, this)) {}
    // Opens the gate: whatever the network thread finds queued by now, it takes up first.
    ~NetworkThreadGate()
    {
        t_open = m_outer;
        m_opened->release();
    }
    NetworkThreadGate(const NetworkThreadGate &) = delete;
    NetworkThreadGate &operator=(const NetworkThreadGate &) = delete;

    // Seen for every event Qt delivers, on every thread: application event filters would
    // see only the main thread's, and the first download starts transfers on its own.
    static bool onEvent(void **data)
    {
        NetworkThreadGate *gate = t_open;
        if (!gate || gate->m_held)
            return false;
        auto *receiver = static_cast<QObject *>(data[0]);
        const auto *event = static_cast<const QEvent *>(data[1]);
        if (event->type() == QEvent::ThreadChange
            && qstrcmp(receiver->metaObject()->className(), "QHttpThreadDelegate") == 0) {
            gate->m_held = true;
            QMetaObject::invokeMethod(
                receiver, [opened = gate->m_opened] { opened->tryAcquire(1, kGateGuardMs); }, Qt::QueuedConnection);
        }
        return false; // seen, never taken
    }

private:
    static thread_local NetworkThreadGate *t_open;
    NetworkThreadGate *const m_outer;
    // Shared: the waiting call may outlive the gate by its last moments.
    const std::shared_ptr<QSemaphore> m_opened = std::make_shared<QSemaphore>();
    bool m_held = false;
};

thread_local NetworkThreadGate *NetworkThreadGate::t_open = nullptr;

// Registered as the library loads, before any thread runs: Qt reads its list of these
// hooks from every thread without a lock.
const bool kGateHooked = QInternal::registerCallback(QInternal::EventNotifyCallback, &NetworkThreadGate::onEvent);

// Runs the start Qt queued for the event loop, which is the reply's only queued call
// yet, with the network thread held until the size is queued straight behind it.
void startHeld(QNetworkReply &reply, qint64 readBufferBytes, const std::function<void()> &afterStart)
{
    NetworkThreadGate gate;
    QCoreApplication::sendPostedEvents(&reply, QEvent::MetaCall);
    if (afterStart)
        afterStart();
    reply.setReadBufferSize(readBufferBytes);
}

// Disconnects when the frame that made the connection ends, however it ends.
struct ScopedConnection {
    QMetaObject::Connection connection;
    ~ScopedConnection() { QObject::disconnect(connection); }
};

} // namespace

QNetworkReply *makeHeldTransfer(QNetworkAccessManager &network, const QNetworkRequest &request, const QByteArray &method,
                                const QByteArray &body)
{
    if (!overHttp(request.url()) && method == "GET")
        return network.get(request);
    // Our own device rather than the QByteArray overload: the hold hangs on a device
    // being there, which that overload does not promise for an empty body. A buffer
    // is not sequential, so Qt does not copy it first.
    auto *device = new QBuffer;
    device->setData(body);
    device->open(QIODevice::ReadOnly);
    QNetworkReply *reply = network.sendCustomRequest(request, method, device);
    device->setParent(reply);
    return reply;
}

void startBounded(QNetworkReply &reply, qint64 readBufferBytes, const std::function<void()> &afterStart)
{
    if (!overHttp(reply.request().url())) {
        reply.setReadBufferSize(readBufferBytes);
        return;
    }
    // Had Qt started the transfer already, the size still follows at once.
    startHeld(reply, readBufferBytes, afterStart);
    // A redirect is a new request on the network thread, which knows nothing of the
    // size: Qt has queued it by the time it tells of the redirect, so it is taken up
    // the same way.
    QNetworkReply *const bounded = &reply;
    QObject::connect(bounded, &QNetworkReply::redirected, bounded,
                     [bounded, readBufferBytes] { startHeld(*bounded, readBufferBytes, {}); });
}

QNetworkReply *sendBounded(QNetworkAccessManager &network, const QNetworkRequest &request, const QByteArray &method,
                           qint64 readBufferBytes, const QByteArray &body)
{
    QNetworkReply *reply = makeHeldTransfer(network, request, method, body);
    startBounded(*reply, readBufferBytes);
    return reply;
}

QCoro::Task<std::optional<QByteArray>> receiveCapped(QNetworkReply &reply, qint64 maxBytes)
{
    QNetworkReply *const watched = &reply;
    QByteArray received;
    bool tooLarge = false;
    // The abort resumes this frame at once, from inside the handler: nothing of the frame
    // is touched after it.
    const auto take = [watched, &received, &tooLarge, maxBytes] {
        if (tooLarge)
            return;
        received += watched->readAll();
        if (received.size() > maxBytes) {
            tooLarge = true;
            watched->abort();
        }
    };
    const ScopedConnection reading{QObject::connect(watched, &QNetworkReply::readyRead, watched, take)};
    // Qt tells of new data only once the interface thread has caught up with every piece
    // the network thread has handed over, so a network side that outruns a busy interface
    // thread can hold readyRead back while the answer piles up. The poll takes what has
    // come meanwhile, so the cap holds without the signal. It belongs to the reply: the
    // frame may end inside its own time-out.
    auto *poll = new QTimer(watched);
    poll->setInterval(kCapPollMs);
    QObject::connect(poll, &QTimer::timeout, watched, take);
    poll->start();
    const std::unique_ptr<QTimer, void (*)(QTimer *)> stopPoll(poll, [](QTimer *timer) {
        timer->stop();
        timer->deleteLater();
    });
    co_await watched;
    if (tooLarge)
        co_return std::nullopt;
    // An aborted or timed-out reply is closed, with nothing more to read.
    if (watched->isOpen())
        received += watched->readAll();
    if (received.size() > maxBytes)
        co_return std::nullopt;
    co_return received;
}

bool failedInTransport(QNetworkReply::NetworkError error)
{
    using E = QNetworkReply;
    if (error == E::NoError)
        return false;
    const bool fromStatus = (error >= E::ContentAccessDenied && error <= E::UnknownContentError)
        || error == E::ProtocolInvalidOperationError
        || (error >= E::InternalServerError && error <= E::UnknownServerError);
    return !fromStatus;
}

} // namespace dv
