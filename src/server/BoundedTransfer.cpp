#include "BoundedTransfer.h"

#include <QtCore/QBuffer>
#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QUrl>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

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

void startBounded(QNetworkReply &reply, qint64 readBufferBytes)
{
    if (!overHttp(reply.request().url())) {
        reply.setReadBufferSize(readBufferBytes);
        return;
    }
    // The start Qt queued for the event loop is this reply's only queued call yet:
    // run it here, then send the size straight behind it. Had Qt started the transfer
    // already, the size still follows at once.
    QCoreApplication::sendPostedEvents(&reply, QEvent::MetaCall);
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

} // namespace dv
