#pragma once

#include <QtCore/QBuffer>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtGui/QImage>
#include <QtNetwork/QSslConfiguration>
#include <QtNetwork/QSslServer>
#include <QtNetwork/QSslSocket>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

#include <map>
#include <memory>
#include <optional>

namespace dv::test {

// A picture as the PNG bytes a page serves.
inline QByteArray pngOf(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}
inline QByteArray pngOf(QSize size, QColor color)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    return pngOf(image);
}

// Web pages on loopback for the link previews: each path answers as it was told (a page,
// a redirect, a status, an answer held without end or one that never ends), over plain
// HTTP or, given a certificate, TLS. It keeps what it was asked and how its connections
// ended. It lives on the test's thread and answers while the test waits with QTRY_*.
class PageServer : public QObject {
public:
    enum class Mode { answer, hold, endless };
    struct Page {
        QByteArray head; // status line and headers, without the blank line
        QByteArray body;
        Mode mode = Mode::answer;
    };

    explicit PageServer(std::optional<QSslConfiguration> tls = std::nullopt) : m_tls(tls.has_value())
    {
        if (tls) {
            auto *secure = new QSslServer(this);
            secure->setSslConfiguration(*tls);
            m_server = secure;
            connect(secure, &QSslServer::startedEncryptionHandshake, this, [this](QSslSocket *) { ++m_connections; });
            // A client that refuses the certificate ends the handshake: nothing is asked.
            connect(secure, &QSslServer::errorOccurred, this, [](QSslSocket *, QAbstractSocket::SocketError) {});
        } else {
            m_server = new QTcpServer(this);
        }
        connect(m_server, &QTcpServer::pendingConnectionAvailable, this, [this] {
            while (QTcpSocket *socket = m_server->nextPendingConnection())
                take(socket);
        });
        m_server->listen(QHostAddress::LocalHost, 0);
    }

    quint16 port() const { return m_server->serverPort(); }
    QString origin() const
    {
        return QStringLiteral("%1://127.0.0.1:%2").arg(m_tls ? u"https" : u"http").arg(port());
    }
    QString url(const QString &path) const { return origin() + path; }

    void set(const QByteArray &path, Page page) { m_pages[path] = std::move(page); }
    void page(const QByteArray &path, const QByteArray &body, const QByteArray &contentType = "text/html; charset=utf-8")
    {
        set(path, {"HTTP/1.1 200 OK\r\nContent-Type: " + contentType + "\r\nContent-Length: "
                       + QByteArray::number(body.size()),
                   body});
    }
    void redirect(const QByteArray &path, const QByteArray &location, int status = 302)
    {
        set(path, {"HTTP/1.1 " + QByteArray::number(status) + " Moved\r\nLocation: " + location + "\r\nContent-Length: 0", {}});
    }

    // Connections taken, the head of every request in order, and the paths asked.
    int connections() const { return m_tls ? m_connections : m_accepted; }
    const QList<QByteArray> &requests() const { return m_requests; }
    QList<QByteArray> paths() const
    {
        QList<QByteArray> out;
        for (const QByteArray &request : m_requests)
            out.append(request.split(' ').value(1));
        return out;
    }
    // The connections that the other side closed while this one still held or sent.
    int closedByClient() const { return m_closedByClient; }
    // Bytes sent of answers that never end.
    qint64 endlessBytesSent() const { return m_endlessSent; }

private:
    static constexpr qint64 kEndlessBlock = 64 * 1024;

    void take(QTcpSocket *socket)
    {
        ++m_accepted;
        auto buffer = std::make_shared<QByteArray>();
        auto answered = std::make_shared<bool>(false);
        connect(socket, &QIODevice::readyRead, this, [this, socket, buffer, answered] {
            *buffer += socket->readAll();
            if (*answered || !buffer->contains("\r\n\r\n"))
                return;
            *answered = true;
            answer(socket, buffer->left(buffer->indexOf("\r\n\r\n")));
        });
        connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
    }

    void answer(QTcpSocket *socket, const QByteArray &request)
    {
        m_requests.append(request);
        const QByteArray path = request.split(' ').value(1);
        const auto found = m_pages.find(path);
        if (found == m_pages.end()) {
            socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
            socket->disconnectFromHost();
            return;
        }
        const Page &page = found->second;
        socket->write(page.head + "\r\n\r\n" + page.body);
        if (page.mode == Mode::answer) {
            socket->disconnectFromHost();
            return;
        }
        auto done = std::make_shared<bool>(false);
        connect(socket, &QAbstractSocket::disconnected, this, [this, done] {
            if (!std::exchange(*done, true))
                ++m_closedByClient;
        });
        if (page.mode == Mode::hold)
            return;
        const QByteArray block(kEndlessBlock, 'x');
        const auto more = [this, socket, block] {
            while (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < 4 * kEndlessBlock) {
                socket->write(block);
                m_endlessSent += block.size();
            }
        };
        connect(socket, &QIODevice::bytesWritten, this, more);
        more();
    }

    QTcpServer *m_server = nullptr;
    std::map<QByteArray, Page> m_pages;
    QList<QByteArray> m_requests;
    bool m_tls = false;
    int m_accepted = 0;
    int m_connections = 0;
    int m_closedByClient = 0;
    qint64 m_endlessSent = 0;
};

} // namespace dv::test
