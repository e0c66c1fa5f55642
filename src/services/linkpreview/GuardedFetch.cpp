/*
 * Fetches one web address with a small HTTP/1.1 client of its own, so that the address it connects
 * to is the very one it has checked. Control runs from start to hop, which finds the addresses, to
 * connectTo, which checks them and opens the socket, and to sendRequest; readAvailable then feeds
 * the bytes to takeHead and takeBody. A redirect goes back to hop with the same object and the
 * same byte count. Every ending but cancel and destruction passes through finish, which sets
 * m_finished and reports later from the event loop; handlers test that flag first because signals
 * can still arrive.
 */
#include "services/linkpreview/GuardedFetch.h"

#include "server/WebAddress.h"

#include <QtCore/QDebug>
#include <QtCore/QTimer>
#include <QtNetwork/QHostInfo>
#include <QtNetwork/QNetworkInterface>
#include <QtNetwork/QNetworkProxy>
#include <QtNetwork/QSslSocket>

using namespace Qt::Literals::StringLiterals;

namespace dv {

namespace {

// Qt keeps no more than this of a connection unread: the cap is counted on what we take.
constexpr qint64 kSocketBufferBytes = 64 * 1024;
// Bounds a head that does not end, and in takeBody a chunk size line that does not end.
constexpr qsizetype kMostHeadBytes = 64 * 1024;

// Expects the address in host byte order, as toIPv4Address gives it.
bool isPublicIpv4(quint32 address)
{
    // A network as its first address and the length of its prefix. The length must stay above 0,
    // since shifting a 32-bit value by 32 is undefined.
    struct Range {
        quint32 base;
        int bits;
    };
    static constexpr Range kRefused[] = {
        {0x00000000, 8},  // "this" network
        {0x0A000000, 8},  // private
        {0x64400000, 10}, // shared, behind a carrier's NAT
        {0x7F000000, 8},  // loopback
        {0xA9FE0000, 16}, // link-local (cloud metadata services live here)
        {0xAC100000, 12}, // private
        {0xC0000000, 24}, // protocol assignments
        {0xC0000200, 24}, // documentation
        {0xC0586300, 24}, // 6to4 relays
        {0xC0A80000, 16}, // private
        {0xC6120000, 15}, // benchmarking
        {0xC6336400, 24}, // documentation
        {0xCB007100, 24}, // documentation
        {0xE0000000, 4},  // multicast
        {0xF0000000, 4},  // reserved and broadcast
    };
    for (const Range &range : kRefused) {
        if ((address >> (32 - range.bits)) == (range.base >> (32 - range.bits)))
            return false;
    }
    return true;
}

// Joins four bytes, the highest first; from may be 12 at most in the 16-byte address.
quint32 ipv4At(const Q_IPV6ADDR &address, int from)
{
    return quint32(address[from]) << 24 | quint32(address[from + 1]) << 16 | quint32(address[from + 2]) << 8
           | quint32(address[from + 3]);
}

// The end is not included: 0 to 10 tests bytes 0 through 9.
bool zeroes(const Q_IPV6ADDR &address, int from, int to)
{
    for (int i = from; i < to; ++i)
        if (address[i] != 0)
            return false;
    return true;
}

bool isPublicIpv6(const Q_IPV6ADDR &a)
{
    // ::ffff:a.b.c.d and 64:ff9b::a.b.c.d reach the IPv4 address they carry.
    if (zeroes(a, 0, 10) && a[10] == 0xFF && a[11] == 0xFF)
        return isPublicIpv4(ipv4At(a, 12));
    if (a[0] == 0x00 && a[1] == 0x64 && a[2] == 0xFF && a[3] == 0x9B && zeroes(a, 4, 12))
        return isPublicIpv4(ipv4At(a, 12));
    // Only global unicast (2000::/3); this leaves out ::, ::1, the IPv4-compatible
    // range, unique-local fc00::/7, link- and site-local fe80::/9 and multicast ff00::/8.
    if ((a[0] & 0xE0) != 0x20)
        return false;
    // 2001::/23 holds Teredo (2001::/32) and other protocol assignments.
    if (a[0] == 0x20 && a[1] == 0x01 && a[2] < 0x02)
        return false;
    if (a[0] == 0x20 && a[1] == 0x01 && a[2] == 0x0D && a[3] == 0xB8) // documentation
        return false;
    if (a[0] == 0x20 && a[1] == 0x02) // 6to4 carries an IPv4 address
        return isPublicIpv4(ipv4At(a, 2));
    return true;
}

int defaultPortOf(const QUrl &url)
{
    return url.scheme() == u"https" ? 443 : 80;
}

int portOf(const QUrl &url)
{
    return url.port(defaultPortOf(url));
}

bool isRedirect(int status)
{
    // Other 3xx codes, such as 304, are no redirect here and end as notFound in takeHead.
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// A header's value from the head's lines ("Name: value"), case-insensitive, the first.
QByteArray headerOf(const QList<QByteArray> &lines, const QByteArray &name)
{
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0 && lines[i].left(colon).trimmed().toLower() == name)
            return lines[i].mid(colon + 1).trimmed();
    }
    return {};
}

// Returns a socket that is already connecting, owned by parent, or null when TLS is asked for and
// Qt has no support for it.
QTcpSocket *ourSocket(const QHostAddress &address, quint16 port, bool tls, const QString &peerName, QObject *parent)
{
    QTcpSocket *socket = nullptr;
    if (tls) {
        if (!QSslSocket::supportsSsl())
            return nullptr;
        auto *secure = new QSslSocket(parent);
        // The certificate must name the address's host; nothing is ignored.
        secure->setPeerVerifyName(peerName);
        secure->setPeerVerifyMode(QSslSocket::VerifyPeer);
        // The socket connects as plain TCP to a bare address, so the TLS handshake has to be
        // started by hand once it is up.
        QObject::connect(secure, &QAbstractSocket::connected, secure, [secure] { secure->startClientEncryption(); });
        socket = secure;
    } else {
        socket = new QTcpSocket(parent);
    }
    // A proxy would look the name up again, or reach what we did not check.
    socket->setProxy(QNetworkProxy::NoProxy);
    socket->setReadBufferSize(kSocketBufferBytes);
    // Takes the checked address, not the host name: a second look-up could answer with a different
    // one.
    socket->connectToHost(address, port);
    return socket;
}

} // namespace

const char *fetchFailureName(FetchFailure failure)
{
    switch (failure) {
    case FetchFailure::none: return "none";
    case FetchFailure::notWeb: return "not a web address";
    case FetchFailure::refusedAddress: return "refused address";
    case FetchFailure::unknownHost: return "unknown host";
    case FetchFailure::connectFailed: return "no connection";
    case FetchFailure::tooManyRedirects: return "too many redirects";
    case FetchFailure::badAnswer: return "bad answer";
    case FetchFailure::notFound: return "not found";
    case FetchFailure::cut: return "cut short";
    case FetchFailure::timedOut: return "timed out";
    }
    return "?";
}

bool isPublicAddress(const QHostAddress &address)
{
    switch (address.protocol()) {
    case QAbstractSocket::IPv4Protocol: return isPublicIpv4(address.toIPv4Address());
    case QAbstractSocket::IPv6Protocol: return isPublicIpv6(address.toIPv6Address());
    // An address that was never set has neither protocol and is refused too.
    default: return false;
    }
}

// Default ports are filled in before comparing, so https with an explicit 443 matches https
// without a port, while http and https on one host differ.
bool isSameOrigin(const QUrl &a, const QUrl &b)
{
    return isWebAddress(a) && isWebAddress(b) && a.scheme() == b.scheme()
           && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && portOf(a) == portOf(b);
}

bool mayConnectTo(const QUrl &url, const QHostAddress &address, const LinkFetchRules &rules)
{
    // The configured origin passes before its address is looked at, so it may sit in a private
    // network. Scheme, host and port must all match; another port on the same host gets the full
    // check.
    if (isSameOrigin(url, rules.agencyOrigin))
        return true;
    if (!isPublicAddress(address))
        return false;
    // A machine can hold a public address itself, which the range tables would let through.
    // Without a given list the interfaces are read anew at each check.
    const QList<QHostAddress> own = rules.ownAddresses ? *rules.ownAddresses : QNetworkInterface::allAddresses();
    return std::none_of(own.begin(), own.end(), [&](const QHostAddress &mine) {
        // The tolerant comparison makes an IPv4 address equal to its ::ffff: form.
        return mine.isEqual(address, QHostAddress::TolerantConversion);
    });
}

GuardedFetch::GuardedFetch(QUrl url, QByteArray accept, LinkFetchRules rules, LinkFetchNetwork network, Done done,
                           QObject *parent)
    : QObject(parent)
    , m_url(std::move(url))
    , m_accept(std::move(accept))
    , m_rules(std::move(rules))
    , m_network(std::move(network))
    , m_done(std::move(done))
{
}

// Ends the fetch without calling done.
GuardedFetch::~GuardedFetch()
{
    m_finished = true;
    if (m_lookup >= 0)
        QHostInfo::abortHostLookup(m_lookup);
    dropConnection();
}

void GuardedFetch::start()
{
    // From the event loop, so that done never runs inside start().
    QTimer::singleShot(0, this, [this] { hop(m_url); });
}

void GuardedFetch::cancel()
{
    m_finished = true;
    // A report that finish has already queued then finds no callback and does nothing.
    m_done = {};
    if (m_lookup >= 0)
        QHostInfo::abortHostLookup(m_lookup);
    m_lookup = -1;
    dropConnection();
}

void GuardedFetch::hop(const QUrl &url)
{
    if (m_finished)
        return;
    // A fragment is not part of an HTTP request, and m_current is also the address reported with
    // the answer.
    m_current = url.adjusted(QUrl::RemoveFragment);
    if (!isWebAddress(m_current))
        return finish(FetchFailure::notWeb);
    const QString host = m_current.host();
    // A host written as an IP address needs no look-up but goes through the same check in
    // connectTo.
    if (QHostAddress literal; literal.setAddress(host))
        return connectTo({literal});
    // A supplied look-up may answer after this object is gone, so the callback holds a guarded
    // pointer.
    QPointer<GuardedFetch> self(this);
    const auto landed = [self](const QList<QHostAddress> &addresses) {
        if (!self || self->m_finished)
            return;
        self->m_lookup = -1;
        self->connectTo(addresses);
    };
    if (m_network.lookUp) {
        m_network.lookUp(host, this, landed);
        return;
    }
    // The id is kept so that cancel and the destructor can abort the look-up. An error becomes an
    // empty list, which connectTo reports as unknownHost.
    m_lookup = QHostInfo::lookupHost(host, this, [landed](const QHostInfo &info) {
        landed(info.error() == QHostInfo::NoError ? info.addresses() : QList<QHostAddress>());
    });
}

void GuardedFetch::connectTo(const QList<QHostAddress> &addresses)
{
    if (m_finished)
        return;
    if (addresses.isEmpty())
        return finish(FetchFailure::unknownHost);
    for (const QHostAddress &address : addresses) {
        if (!mayConnectTo(m_current, address, m_rules)) {
            qInfo().noquote() << "link preview: refused" << m_current.host() << "at" << address.toString();
            return finish(FetchFailure::refusedAddress);
        }
    }
    const bool tls = m_current.scheme() == u"https";
    const auto port = quint16(portOf(m_current));
    const QString host = m_current.host();
    ++m_report.connections;
    m_socket = m_network.connect ? m_network.connect(addresses.front(), port, tls, host, this)
                                 : ourSocket(addresses.front(), port, tls, host, this);
    if (!m_socket)
        return finish(FetchFailure::connectFailed);
    // The object is reused after a redirect, so what was parsed from the last connection must go.
    // The byte count stays, which makes maxBytes a limit for all hops together.
    m_head.clear();
    m_headDone = false;
    m_body.clear();
    m_chunkBuffer.clear();
    m_chunkLeft = -1;
    if (tls) {
        auto *secure = qobject_cast<QSslSocket *>(m_socket.data());
        // A supplied connector has to return a QSslSocket for https; any other socket ends the
        // fetch here.
        if (!secure)
            return finish(FetchFailure::connectFailed);
        // Waiting for encrypted, not connected, keeps the request from being written before the
        // certificate has been verified.
        connect(secure, &QSslSocket::encrypted, this, &GuardedFetch::sendRequest);
    } else {
        connect(m_socket, &QAbstractSocket::connected, this, &GuardedFetch::sendRequest);
    }
    connect(m_socket, &QIODevice::readyRead, this, &GuardedFetch::readAvailable);
    connect(m_socket, &QAbstractSocket::disconnected, this, &GuardedFetch::closed);
    connect(m_socket, &QAbstractSocket::errorOccurred, this, &GuardedFetch::failed);
}

void GuardedFetch::sendRequest()
{
    if (m_finished || !m_socket)
        return;
    QByteArray target = m_current.path(QUrl::FullyEncoded).toLatin1();
    // A request line needs a path, and an address that is just a host has none.
    if (target.isEmpty())
        target = "/";
    if (m_current.hasQuery())
        target += '?' + m_current.query(QUrl::FullyEncoded).toLatin1();
    QByteArray host = m_current.host(QUrl::FullyEncoded).toLatin1();
    // An IPv6 host comes from QUrl without its brackets, and the Host header needs them to tell
    // the address from a port.
    if (host.contains(':'))
        host = '[' + host + ']';
    if (portOf(m_current) != defaultPortOf(m_current))
        host += ':' + QByteArray::number(m_current.port());
    // With identity asked for, takeHead can refuse any other encoding; closing the connection
    // marks the end of a body that has no length.
    const QByteArray request = "GET " + target + " HTTP/1.1\r\nHost: " + host
                               + "\r\nUser-Agent: Dravonel/7.2.3 (link preview)\r\nAccept: " + m_accept
                               + "\r\nAccept-Encoding: identity\r\nConnection: close\r\n\r\n";
    m_socket->write(request);
}

void GuardedFetch::readAvailable()
{
    // The conditions are tested on every round because handling the bytes can end the fetch or
    // drop the socket.
    while (!m_finished && m_socket && m_socket->bytesAvailable() > 0) {
        const qint64 room = m_rules.maxBytes - m_report.bytesRead;
        // One byte past the room tells that the answer goes on beyond the cap.
        QByteArray bytes = m_socket->read(std::min<qint64>(room + 1, kSocketBufferBytes));
        if (bytes.isEmpty())
            return;
        // Counts everything read, heads and chunk sizes included. With a cap of 1000 and 990 read,
        // up to 11 bytes are asked for; if 11 come, the count is 1001, one byte is chopped and the
        // count goes back to 1000.
        m_report.bytesRead += bytes.size();
        const bool over = m_report.bytesRead > m_rules.maxBytes;
        if (over) {
            bytes.chop(m_report.bytesRead - m_rules.maxBytes);
            m_report.bytesRead = m_rules.maxBytes;
        }
        // After a redirect m_socket may already be the next connection, so this loop must not go
        // on.
        if (!take(bytes))
            return;
        if (over) {
            // At the cap an unfinished head is worthless, while a body that has begun is still
            // handed over as cut.
            if (!m_headDone || isRedirect(m_status))
                return finish(FetchFailure::badAnswer);
            return finish(FetchFailure::cut);
        }
    }
}

// False, here and in takeHead and takeBody, means that the fetch has ended or moved on to another
// hop; true means that more bytes are welcome.
bool GuardedFetch::take(const QByteArray &bytes)
{
    if (m_headDone)
        return takeBody(bytes);
    m_head += bytes;
    return takeHead();
}

bool GuardedFetch::takeHead()
{
    qsizetype end = m_head.indexOf("\r\n\r\n");
    qsizetype gap = 4;
    // Bare line feeds are accepted as well, but just when no blank line with carriage returns is
    // found.
    if (end < 0) {
        end = m_head.indexOf("\n\n");
        gap = 2;
    }
    if (end < 0) {
        if (m_head.size() > kMostHeadBytes) {
            finish(FetchFailure::badAnswer);
            return false;
        }
        return true;
    }
    // The bytes past the blank line were already taken from the socket and belong to the body, or
    // to the next head after an interim answer.
    const QByteArray rest = m_head.mid(end + gap);
    QList<QByteArray> lines = m_head.left(end).split('\n');
    // Removes the carriage return that splitting at the line feed leaves behind.
    for (QByteArray &line : lines)
        line = line.trimmed();
    const QList<QByteArray> status = lines.front().split(' ');
    bool ok = false;
    // "HTTP/1.1 200 OK" gives 200. Any other start leaves ok false and ends as a bad answer.
    m_status = status.size() >= 2 && status.front().startsWith("HTTP/1.") ? status.at(1).toInt(&ok) : 0;
    if (!ok || m_status < 100) {
        finish(FetchFailure::badAnswer);
        return false;
    }
    if (m_status < 200) {
        // An interim answer: the real one follows.
        m_head = rest;
        return takeHead();
    }
    m_headDone = true;
    // Comes before the success test, since a redirect would fail it; its body is not read.
    if (isRedirect(m_status)) {
        redirectTo(headerOf(lines, "location"));
        return false;
    }
    if (m_status < 200 || m_status > 299) {
        finish(FetchFailure::notFound);
        return false;
    }
    const QByteArray encoding = headerOf(lines, "content-encoding").toLower();
    // Nothing here decompresses, so an encoded body would reach the caller unreadable.
    if (!encoding.isEmpty() && encoding != "identity") {
        finish(FetchFailure::badAnswer);
        return false;
    }
    m_contentType = headerOf(lines, "content-type");
    const QByteArray length = headerOf(lines, "content-length");
    // Chunked is tested first because HTTP lets it override a Content-Length sent beside it.
    if (headerOf(lines, "transfer-encoding").toLower().contains("chunked")) {
        m_bodyMode = Body::chunked;
    } else if (!length.isEmpty()) {
        m_length = length.toLongLong(&ok);
        if (!ok || m_length < 0) {
            finish(FetchFailure::badAnswer);
            return false;
        }
        m_bodyMode = Body::length;
    } else {
        m_bodyMode = Body::untilClose;
    }
    m_head.clear();
    // Has to run even when rest is empty: a Content-Length of 0 is complete now and may bring no
    // further bytes.
    return takeBody(rest);
}

bool GuardedFetch::takeBody(const QByteArray &bytes)
{
    switch (m_bodyMode) {
    case Body::untilClose: m_body += bytes; return true;
    case Body::length:
        // Bytes past the announced length are dropped.
        m_body += bytes.left(m_length - m_body.size());
        if (m_body.size() >= m_length) {
            finish(FetchFailure::none);
            return false;
        }
        return true;
    case Body::chunked:
        m_chunkBuffer += bytes;
        while (true) {
            // m_chunkLeft holds the state between calls: -1 waits for a size line, a positive
            // value is the data still to come, and 0 waits for the line break after the data. For
            // "5", "hello", "0" on their lines it goes -1, 5, 0, -1, and the size 0 ends the body.
            if (m_chunkLeft < 0) {
                const qsizetype line = m_chunkBuffer.indexOf("\r\n");
                if (line < 0 && m_chunkBuffer.size() > kMostHeadBytes) {
                    finish(FetchFailure::badAnswer);
                    return false;
                }
                if (line < 0)
                    return true;
                bool ok = false;
                // Sizes are hexadecimal and may carry an extension after a semicolon: "1a;x=y"
                // means 26.
                const qint64 size = m_chunkBuffer.left(line).split(';').front().trimmed().toLongLong(&ok, 16);
                if (!ok || size < 0) {
                    finish(FetchFailure::badAnswer);
                    return false;
                }
                m_chunkBuffer.remove(0, line + 2);
                if (size == 0) {
                    // The trailers are not read.
                    finish(FetchFailure::none);
                    return false;
                }
                m_chunkLeft = size;
            }
            if (m_chunkLeft > 0) {
                // A chunk can be spread over several reads, so just what has arrived is moved and
                // the rest is left for the next call.
                const qsizetype part = qsizetype(std::min<qint64>(m_chunkLeft, m_chunkBuffer.size()));
                m_body += m_chunkBuffer.left(part);
                m_chunkBuffer.remove(0, part);
                m_chunkLeft -= part;
                if (m_chunkLeft > 0)
                    return true;
            }
            // The line break after the chunk's data.
            if (m_chunkBuffer.size() < 2)
                return true;
            m_chunkBuffer.remove(0, 2);
            m_chunkLeft = -1;
        }
    }
    return true;
}

void GuardedFetch::redirectTo(const QByteArray &location)
{
    // Dropped first, so that late signals from the old socket cannot reach the next hop.
    dropConnection();
    // With a limit of 3 the fourth redirect fails.
    if (m_report.redirects >= m_rules.maxRedirects)
        return finish(FetchFailure::tooManyRedirects);
    ++m_report.redirects;
    if (location.trimmed().isEmpty())
        return finish(FetchFailure::badAnswer);
    // A relative location is resolved against the current address: "/b" stays on the same host.
    const QUrl next = m_current.resolved(QUrl(QString::fromLatin1(location.trimmed())));
    // Each hop is checked as the first one was, on its own look-up.
    hop(next);
}

void GuardedFetch::closed()
{
    if (m_finished)
        return;
    // What Qt still holds was sent before the close.
    readAvailable();
    if (m_finished)
        return;
    // No byte at all counts as no connection, a partial head as a bad answer.
    if (!m_headDone)
        return finish(m_report.bytesRead == 0 ? FetchFailure::connectFailed : FetchFailure::badAnswer);
    // Without an announced length the close is the regular end. The other two modes finish inside
    // takeBody, so arriving here with one of them means that bytes are lacking.
    if (m_bodyMode == Body::untilClose)
        return finish(FetchFailure::none);
    finish(FetchFailure::cut);
}

void GuardedFetch::failed()
{
    if (m_finished || !m_socket)
        return;
    // Qt reports the peer's ordinary close as an error as well, and it must not count as a
    // failure.
    if (m_socket->error() == QAbstractSocket::RemoteHostClosedError)
        return closed();
    if (!m_headDone)
        return finish(FetchFailure::connectFailed);
    // With the head complete, the bytes that arrived before the error are still used, as after a
    // close.
    closed();
}

// The first call decides the outcome; later ones return at once.
void GuardedFetch::finish(FetchFailure failure)
{
    if (m_finished)
        return;
    m_finished = true;
    dropConnection();
    m_report.failure = failure;
    std::optional<FetchedAnswer> answer;
    // A cut body is still an answer: its flag travels with it and the report's failure is reset to
    // none, so a reported failure always comes without an answer.
    if (failure == FetchFailure::none || failure == FetchFailure::cut)
        answer = FetchedAnswer{m_current, m_contentType, std::move(m_body), failure == FetchFailure::cut};
    if (failure == FetchFailure::cut)
        m_report.failure = FetchFailure::none;
    // From the event loop: whoever called in here is still on the stack.
    QTimer::singleShot(0, this, [this, answer = std::move(answer)]() mutable {
        // The callback is emptied before it is called, so it runs at most once.
        if (auto done = std::exchange(m_done, {}))
            done(std::move(answer), m_report);
    });
}

void GuardedFetch::dropConnection()
{
    if (QTcpSocket *socket = m_socket.data()) {
        // Cleared and disconnected before the abort, because abort can emit disconnected and would
        // lead back into closed. The deletion is deferred since this may run inside one of the
        // socket's own signals.
        m_socket = nullptr;
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
}

} // namespace dv
