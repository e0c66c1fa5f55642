#include "BoundedTransfer.h"

#include <QtCore/QBuffer>
#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

#include <QCoro/QCoroNetworkReply>

#include <memory>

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
    // The start Qt queued for the event loop is this reply's only queued call yet:
    // run it here, then send the size straight behind it. Had Qt started the transfer
    // already, the size still follows at once.
    QCoreApplication::sendPostedEvents(&reply, QEvent::MetaCall);
    // Should this thread be held right here, the network side reads without a bound until
    // the size comes. Qt's reader of a chunked answer then takes in all the socket holds
    // before it looks at its queue again, so the size arrives once the sender falls behind
    // the reader for a moment, as any real network does.
    if (afterStart)
        afterStart();
    reply.setReadBufferSize(readBufferBytes);
    // A redirect is a new request on the network thread, which knows nothing of the
    // size: Qt has queued it by the time it tells of the redirect, so it is taken up
    // the same way.
    QNetworkReply *const bounded = &reply;
    QObject::connect(bounded, &QNetworkReply::redirected, bounded, [bounded, readBufferBytes] {
        QCoreApplication::sendPostedEvents(bounded, QEvent::MetaCall);
        bounded->setReadBufferSize(readBufferBytes);
    });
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
