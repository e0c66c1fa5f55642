#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QProcess>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <boost/json/value.hpp>

#include <gtest/gtest.h>

#include <memory>

namespace dv::test {

// The local agency server in a child process on a free port. Stopped by the
// destructor, so a failing test never leaves it running.
class LocalServer {
public:
    struct Answer {
        int status = 0;
        QByteArray body;
        boost::json::value json() const;
    };

    LocalServer() = default;
    ~LocalServer();
    LocalServer(const LocalServer &) = delete;
    LocalServer &operator=(const LocalServer &) = delete;

    // Starts the server and waits until it listens. Returns false with a reason.
    bool start(bool demo = false, QString *error = nullptr);
    // The same with more command-line arguments for server.js (e.g. "--ping-interval", "200").
    bool start(const QStringList &extraArguments, bool demo = false, QString *error = nullptr);
    void stop();
    bool isRunning() const;

    int port() const { return m_port; }
    // "http://127.0.0.1:<port>/": the API base address for the client under test.
    QString baseUrl() const;
    // Everything the server printed, for failure messages.
    QString output() const { return QString::fromUtf8(m_output); }

    // Plain HTTP to the server, waiting for the answer (tests only).
    Answer send(const QByteArray &method, const QString &path, const boost::json::value *body = nullptr,
                const QList<std::pair<QByteArray, QByteArray>> &headers = {}) const;

    // The control interface.
    bool seed(const boost::json::value &data) const;
    bool reset() const;
    bool fail(const boost::json::value &plan) const;
    // {"path", "until": {"path", "count"}}: the next request on path waits until the
    // server has seen count requests on until.path, then runs as usual.
    bool hold(const boost::json::value &plan) const;
    bool emit(const boost::json::value &event) const;
    bool clearRequests() const;
    boost::json::array requests() const;
    // The requests of that method, each as "path body"; an absent body is nothing after the
    // space, and so is a null one where nullBodyIsNone.
    QStringList sent(const std::string &method, bool nullBodyIsNone = false) const;

private:
    std::unique_ptr<QProcess> m_process;
    QByteArray m_output;
    int m_port = 0;
};

// A fixture that gives each test a running local server.
class LocalServerTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override { server.stop(); }
    virtual bool demo() const { return false; }
    // Extra command-line arguments for the server.
    virtual QStringList serverArguments() const { return {}; }

    LocalServer server;
};

} // namespace dv::test
