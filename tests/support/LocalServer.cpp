/*
 * Runs a Node server as a child process and talks to it over loopback HTTP, blocking the calling
 * test until each step is done. Starting launches the process and reads its merged output until a
 * line gives the port, from which every request address is then built. Control calls and request
 * queries all pass through one send function, so they need a successful start first. Stopping ends
 * the process and zeroes the port, and both the destructor and a new start go through it.
 */
#include "LocalServer.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QEventLoop>
#include <QtCore/QStandardPaths>
#include <QtCore/QTimer>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

#include <boost/json.hpp>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/prctl.h>
#endif

namespace dv::test {

// Parses with an error code, so malformed or empty text gives a JSON null instead of an exception.
// A caller cannot tell that from a body that is literally null.
boost::json::value LocalServer::Answer::json() const
{
    boost::system::error_code error;
    auto value = boost::json::parse(std::string_view(body.constData(), static_cast<size_t>(body.size())), error);
    return error ? boost::json::value() : value;
}

LocalServer::~LocalServer() { stop(); }

bool LocalServer::start(bool demo, QString *error) { return start(QStringList(), demo, error); }

bool LocalServer::start(const QStringList &extraArguments, bool demo, QString *error)
{
    stop();
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    if (node.isEmpty()) {
        if (error)
            *error = QStringLiteral("node is not installed");
        return false;
    }
    m_process = std::make_unique<QProcess>();
    // Error output lands in m_output too, so it shows up in the failure text below.
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    // server.js is passed as a relative name, so it is found only from this directory.
    m_process->setWorkingDirectory(QStringLiteral(DV_LOCAL_SERVER_DIR));
#ifdef Q_OS_LINUX
    // Also when the test process dies without running destructors.
    m_process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
#endif
    QStringList args{QStringLiteral("server.js"), QStringLiteral("--port"), QStringLiteral("0")};
    if (demo)
        args << QStringLiteral("--demo");
#ifdef DV_DEMO_ARCHIVES_DIR
    args << QStringLiteral("--archives") << QStringLiteral(DV_DEMO_ARCHIVES_DIR);
#endif
    args << extraArguments;
    m_process->start(node, args);
    if (!m_process->waitForStarted(10000)) {
        if (error)
            *error = QStringLiteral("the server did not start: ") + m_process->errorString();
        return false;
    }
    // This limit is separate from the ten seconds allowed for launching, so a start can block for
    // about 25 seconds.
    QDeadlineTimer deadline(15000);
    while (!deadline.hasExpired()) {
        if (!m_process->waitForReadyRead(static_cast<int>(qMax<qint64>(1, deadline.remainingTime())))) {
            // A child that has exited ends the wait at once; one that is merely quiet is waited
            // for until the deadline.
            if (m_process->state() != QProcess::Running)
                break;
            continue;
        }
        m_output += m_process->readAll();
        const auto at = m_output.indexOf("PORT ");
        const auto end = m_output.indexOf('\n', at);
        // The newline must have arrived too, or a number split across two reads would be cut
        // short. With "PORT 4567\n", at is 0 and end is 9, so four characters from index 5 give
        // 4567.
        if (at >= 0 && end > at) {
            m_port = m_output.mid(at + 5, end - at - 5).trimmed().toInt();
            // Keep collecting what it prints without blocking the test.
            QObject::connect(m_process.get(), &QProcess::readyRead, m_process.get(), [this] { m_output += m_process->readAll(); });
            return m_port > 0;
        }
    }
    if (error)
        *error = QStringLiteral("the server did not report its port: ") + QString::fromUtf8(m_output);
    stop();
    return false;
}

void LocalServer::stop()
{
    if (!m_process)
        return;
    if (m_process->state() != QProcess::NotRunning) {
        // Asks politely first and kills after three seconds, so this blocks for about six at most.
        m_process->terminate();
        if (!m_process->waitForFinished(3000)) {
            m_process->kill();
            m_process->waitForFinished(3000);
        }
    }
    // Deleting the process also drops its readyRead connection. m_output stays, so the text can
    // still be read after a stop.
    m_process.reset();
    m_port = 0;
}

bool LocalServer::isRunning() const
{
    return m_process && m_process->state() == QProcess::Running;
}

QString LocalServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1/").arg(m_port);
}

// Waits in a nested event loop, so other events of this thread are still handled meanwhile. Status
// stays 0 when no HTTP response came, as on a refused connection.
LocalServer::Answer LocalServer::send(const QByteArray &method, const QString &path, const boost::json::value *body,
                                      const QList<std::pair<QByteArray, QByteArray>> &headers) const
{
    QNetworkAccessManager manager;
    // The base address ends in a slash, so one leading slash is dropped: "/a" and "a" reach the
    // same address.
    QNetworkRequest request(QUrl(baseUrl() + (path.startsWith(QLatin1Char('/')) ? path.mid(1) : path)));
    QByteArray payload;
    if (body) {
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        payload = QByteArray::fromStdString(boost::json::serialize(*body));
    }
    // Set after the content type, so a caller's header of that name replaces the default.
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);
    QNetworkReply *reply = manager.sendCustomRequest(request, method, payload);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(15000, &loop, &QEventLoop::quit);
    loop.exec();
    Answer answer;
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.body = reply->readAll();
    reply->deleteLater();
    return answer;
}

namespace {

// Only 200 counts as success; even another 2xx status gives false.
bool post(const LocalServer &server, const char *what, const boost::json::value &body)
{
    return server.send("POST", QStringLiteral("__control/") + QLatin1String(what), &body).status == 200;
}

} // namespace

bool LocalServer::seed(const boost::json::value &data) const { return post(*this, "seed", data); }
bool LocalServer::reset() const { return post(*this, "reset", boost::json::object()); }
bool LocalServer::fail(const boost::json::value &plan) const { return post(*this, "fail", plan); }
bool LocalServer::hold(const boost::json::value &plan) const { return post(*this, "hold", plan); }
bool LocalServer::emit(const boost::json::value &event) const { return post(*this, "emit", event); }
bool LocalServer::clearRequests() const { return send("DELETE", QStringLiteral("__control/requests")).status == 200; }

// A failed request or an answer that is no array also yields an empty array, so empty alone does
// not prove that nothing was asked.
boost::json::array LocalServer::requests() const
{
    const auto value = send("GET", QStringLiteral("__control/requests")).json();
    return value.is_array() ? value.as_array() : boost::json::array();
}

QStringList LocalServer::sent(const std::string &method, bool nullBodyIsNone) const
{
    QStringList out;
    for (const boost::json::value &entry : requests()) {
        const boost::json::object &request = entry.as_object();
        if (request.at("method").as_string() != method)
            continue;
        const boost::json::value *body = request.if_contains("body");
        // By default a null body is written out, as in "POST /a null"; with nullBodyIsNone the
        // same entry becomes "POST /a " with its trailing space.
        const bool none = !body || (nullBodyIsNone && body->is_null());
        out.append(QString::fromStdString(std::string(request.at("path").as_string()) + " " +
                                          (none ? std::string() : boost::json::serialize(*body))));
    }
    return out;
}

void LocalServerTest::SetUp()
{
    QString error;
    // The virtual hooks are read here, not in a constructor, so a derived fixture's overrides
    // apply. A failed start is fatal, and the test body is then skipped.
    ASSERT_TRUE(server.start(serverArguments(), demo(), &error)) << error.toStdString();
}

} // namespace dv::test
