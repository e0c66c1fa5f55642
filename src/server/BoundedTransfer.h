#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QtGlobal>
#include <QtNetwork/QNetworkReply>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QNetworkAccessManager;
class QNetworkRequest;

namespace dv {

// Transfers whose answer Qt's network thread holds back at a bounded read buffer from
// the first byte, however busy this thread is.
//
// Why the plain road is not enough: the network thread learns a reply's read buffer
// size only through a queued call, which it takes into account once it has taken up
// the request; a size sent before that is dropped, and one sent late leaves the thread
// reading without a bound meanwhile. It then tells of the data only once this thread
// has caught up with all that came, so a cap checked on readyRead is seen far too late
// and the thread takes in all that a broken server sends. get() hands the request over
// at once, and a caller held before it sets the size loses the race.
//
// So a transfer is made with a body device (empty for a GET, which then goes out as a
// plain GET with "Content-Length: 0"): Qt hands such a request over only from the event
// loop. startBounded() hands it over itself, holds the network thread at the start and
// sends the size before letting it go, so the request leaves with its bound however long
// this thread is kept from the size.

// The read buffer of an answer that is read as it comes: the network side holds no more
// than this beyond what has been taken.
inline constexpr qint64 kAnswerReadBufferBytes = 1024 * 1024;

// Made, not yet started. The body device belongs to the reply; the caller owns the reply.
QNetworkReply *makeHeldTransfer(QNetworkAccessManager &network, const QNetworkRequest &request, const QByteArray &method,
                                const QByteArray &body = {});
// Starts a transfer made by makeHeldTransfer() now, with its read buffer bounded.
// afterStart (tests only) runs between the start and the bound, where a preempted
// interface thread holds the request back.
void startBounded(QNetworkReply &reply, qint64 readBufferBytes, const std::function<void()> &afterStart = {});
// Both at once.
QNetworkReply *sendBounded(QNetworkAccessManager &network, const QNetworkRequest &request, const QByteArray &method,
                           qint64 readBufferBytes, const QByteArray &body = {});

// Awaits the end of a transfer, taking its body as it comes: the byte past maxBytes
// aborts it there, so an answer that never ends is cut at the cap (and, started bounded,
// the network side has taken in no more than its read buffer beyond it). The whole body,
// or nothing past the cap; the status and the error are the caller's to read.
QCoro::Task<std::optional<QByteArray>> receiveCapped(QNetworkReply &reply, qint64 maxBytes);

// Whether a reply failed on the way rather than with an HTTP status: refused, reset,
// timed out, aborted, broken framing, even when a status line had already come. The
// errors Qt derives from a status still count as answers.
bool failedInTransport(QNetworkReply::NetworkError error);

} // namespace dv
