#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <QtNetwork/QHostAddress>

#include <functional>
#include <optional>

class QTcpSocket;

namespace dv {

// The answer of one fetch is read up to this many bytes, head and redirects included.
inline constexpr qint64 kGuardedFetchBytes = 1024 * 1024;

// Whether an address may be reached for somebody's link: not this machine (loopback,
// unspecified), a private, shared, link-local or unique-local network, a documentation,
// benchmarking or reserved range, multicast or broadcast. An IPv4 address carried in
// IPv6 (mapped, NAT64, 6to4) is judged as that IPv4 address; Teredo is refused.
bool isPublicAddress(const QHostAddress &address);
// Same scheme, host and port, the port being the scheme's own where none is written.
bool isSameOrigin(const QUrl &a, const QUrl &b);

struct LinkFetchRules {
    // The agency's server: its origin is fetched wherever it runs (the demo's on this
    // machine), and no other address on this machine or a private network is.
    QUrl agencyOrigin;
    qint64 maxBytes = kGuardedFetchBytes;
    int maxRedirects = 3;
    // This machine's addresses beside loopback; its interfaces' when unset.
    std::optional<QList<QHostAddress>> ownAddresses;
};

// Whether a fetch of url may connect to address under the rules.
bool mayConnectTo(const QUrl &url, const QHostAddress &address, const LinkFetchRules &rules);

// How a fetch reaches the network. Tests replace the look-up, and watch or refuse the
// connections; the product leaves both empty.
struct LinkFetchNetwork {
    using Addresses = std::function<void(const QList<QHostAddress> &addresses)>;
    // The addresses of a host name, handed to `done` on the caller's thread (an empty
    // list when the name is unknown), never after `context` is gone; QHostInfo's when
    // empty.
    std::function<void(const QString &host, QObject *context, Addresses done)> lookUp;
    // A socket of `parent` connecting to that address and port, as TLS with the
    // certificate checked against peerName when tls is set; our own sockets when empty.
    // Null refuses the connection.
    std::function<QTcpSocket *(const QHostAddress &address, quint16 port, bool tls, const QString &peerName,
                               QObject *parent)>
        connect;
};

enum class FetchFailure {
    none,
    notWeb,           // the address or a redirect is not http or https with a host
    refusedAddress,   // the host is on this machine or a private network
    unknownHost,
    connectFailed,    // refused, unreachable, or TLS that does not verify
    tooManyRedirects,
    badAnswer,        // not HTTP, a head past the cap, an encoding we do not read
    notFound,         // a status other than 2xx or a redirect
    cut,              // the cap or the closing connection ended an answer that must be whole
    timedOut,
};

// A word for the log.
const char *fetchFailureName(FetchFailure failure);

struct FetchedAnswer {
    QUrl url;             // where the answer came from, after the redirects
    QByteArray contentType;
    QByteArray body;
    bool cut = false;     // the cap, or a connection closed early, ended the body
};

// What a fetch did, for the log and the tests.
struct FetchReport {
    FetchFailure failure = FetchFailure::none;
    qint64 bytesRead = 0;
    int redirects = 0;
    int connections = 0;
};

// One GET of a web address that reaches only the addresses it has checked. Each hop
// looks its host up once, checks every address the name gives (one refused refuses
// the hop: a name that mixes a private address in is not trusted), and connects to the
// checked address itself, with the Host header and the TLS peer name of the address's
// host and no proxy, so that no second look-up stands between the check and the
// connection. At most maxRedirects redirects, each checked as the first address; at
// most maxBytes read in all. It has no deadline of its own: its owner cancels it.
//
// Lifetime: it lives on the thread that made it and works on that thread's event loop
// without blocking. It may be destroyed at any moment, also from its done callback:
// destruction aborts the look-up and the connection, and done is then never called.
// done is called once, from the event loop, never inside start() or cancel().
class GuardedFetch : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(std::optional<FetchedAnswer> answer, FetchReport report)>;

    // accept: the Accept header (a page's or a picture's).
    GuardedFetch(QUrl url, QByteArray accept, LinkFetchRules rules, LinkFetchNetwork network, Done done,
                 QObject *parent = nullptr);
    ~GuardedFetch() override;

    void start();
    // Stops now; done is not called.
    void cancel();

private:
    void hop(const QUrl &url);
    void connectTo(const QList<QHostAddress> &addresses);
    void sendRequest();
    void readAvailable();
    void closed();
    void failed();
    // Reads what came; false once the answer is complete or broken.
    bool take(const QByteArray &bytes);
    bool takeHead();
    bool takeBody(const QByteArray &bytes);
    void redirectTo(const QByteArray &location);
    void finish(FetchFailure failure);
    void dropConnection();

    QUrl m_url;
    QUrl m_current;
    QByteArray m_accept;
    LinkFetchRules m_rules;
    LinkFetchNetwork m_network;
    Done m_done;
    FetchReport m_report;
    int m_lookup = -1;
    QPointer<QTcpSocket> m_socket;
    bool m_finished = false;

    // The answer being read.
    enum class Body { length, chunked, untilClose };
    QByteArray m_head;
    bool m_headDone = false;
    int m_status = 0;
    QByteArray m_contentType;
    Body m_bodyMode = Body::untilClose;
    qint64 m_length = 0;
    QByteArray m_chunkBuffer;
    qint64 m_chunkLeft = -1; // bytes of the current chunk still to come; -1 reads a size line
    QByteArray m_body;
};

} // namespace dv
