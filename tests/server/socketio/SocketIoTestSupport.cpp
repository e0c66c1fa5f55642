/*
 * Shared helpers that turn the client's signals into a timed list, run the event loop until a
 * condition holds, and start clients against the local server with short delays. Sockets, timers
 * and answers make progress only while that loop runs, so tests start something, call waitUntil()
 * and then read the recorder or result.
 */
#include "SocketIoTestSupport.h"

#include <QtTest/QTest>

namespace dv::test {

using namespace std::chrono_literals;

SocketIoRecorder::SocketIoRecorder(SocketIoClient &client)
{
    // Record times count from here, so a recorder made before connectToServer() also measures the
    // connecting.
    m_clock.start();
    using Kind = SocketIoRecord::Kind;
    QObject::connect(&client, &SocketIoClient::connected, &client, [this] { m_records.push_back({Kind::connected, elapsed()}); });
    QObject::connect(&client, &SocketIoClient::disconnected, &client, [this](SocketIoDisconnectReason reason) {
        m_records.push_back({Kind::disconnected, elapsed(), reason});
    });
    QObject::connect(&client, &SocketIoClient::reconnectAttempt, &client, [this](int attempt) {
        // Attempt and error are set by name because the third initializer is the disconnect
        // reason.
        SocketIoRecord record{Kind::attempt, elapsed()};
        record.attempt = attempt;
        m_records.push_back(record);
    });
    QObject::connect(&client, &SocketIoClient::reconnectFailed, &client, [this] { m_records.push_back({Kind::failed, elapsed()}); });
    QObject::connect(&client, &SocketIoClient::errorOccurred, &client, [this](const SocketIoError &error) {
        SocketIoRecord record{Kind::error, elapsed()};
        record.error = error;
        m_records.push_back(record);
    });
}

int SocketIoRecorder::count(SocketIoRecord::Kind kind) const
{
    return static_cast<int>(std::count_if(m_records.begin(), m_records.end(), [kind](const auto &r) { return r.kind == kind; }));
}

// Searches from the newest record and gives nullptr if there is none. The pointer leads into
// m_records, so read it before running the event loop again.
const SocketIoRecord *SocketIoRecorder::last(SocketIoRecord::Kind kind) const
{
    for (auto it = m_records.rbegin(); it != m_records.rend(); ++it)
        if (it->kind == kind)
            return &*it;
    return nullptr;
}

std::vector<SocketIoError> SocketIoRecorder::errors() const
{
    std::vector<SocketIoError> out;
    for (const auto &r : m_records)
        if (r.kind == SocketIoRecord::Kind::error)
            out.push_back(r.error);
    return out;
}

// The result is shared with the callback, which may run long after this returns. Counting calls
// tells an empty answer from no call yet, and shows a second call.
std::shared_ptr<AckResult> emitWithAck(SocketIoClient &client, const QString &event, const SocketIoArgs &args,
                                       std::chrono::milliseconds timeout)
{
    auto result = std::make_shared<AckResult>();
    const auto sent = client.emit(
        event, args,
        [result](std::optional<SocketIoArgs> answer) {
            ++result->calls;
            result->answer = std::move(answer);
        },
        timeout);
    EXPECT_EQ(sent, SocketIoClient::EmitResult::sent) << event.toStdString();
    return result;
}

// An empty return can mean an empty answer or none in time; only the latter fails the test here.
std::optional<SocketIoArgs> call(SocketIoClient &client, const QString &event, const SocketIoArgs &args)
{
    const auto result = emitWithAck(client, event, args);
    EXPECT_TRUE(waitUntil([&] { return result->called(); })) << "no answer to " << event.toStdString();
    return result->answer;
}

// Keeps processing events while it polls, and returns false if the condition still fails after ms.
bool waitUntil(const std::function<bool()> &condition, int ms) { return QTest::qWaitFor(condition, ms); }

QStringList SocketIoServerTest::serverArguments() const
{
    return {QStringLiteral("--ping-interval"), QStringLiteral("200"), QStringLiteral("--ping-timeout"), QStringLiteral("200")};
}

SocketIoOptions SocketIoServerTest::options() const
{
    SocketIoOptions options;
    options.url = QUrl(server.baseUrl());
    options.reconnectionDelay = 100ms;
    options.reconnectionDelayMax = 400ms;
    // Without spread the delays are exact: 100, 200, then 400 ms.
    options.randomizationFactor = 0;
    options.connectTimeout = 5000ms;
    return options;
}

std::unique_ptr<SocketIoClient> SocketIoServerTest::connectedClient(SocketIoOptions options)
{
    auto client = std::make_unique<SocketIoClient>(std::move(options));
    client->connectToServer();
    // EXPECT is used since ASSERT cannot return a value, so the client is returned even if it
    // never connected.
    EXPECT_TRUE(waitUntil([&] { return client->isConnected(); })) << server.output().toStdString();
    return client;
}

boost::json::array SocketIoServerTest::socketConnects() const
{
    boost::json::array out;
    // The key is checked first, as at() throws when it is missing.
    for (const auto &request : server.requests())
        if (request.is_object() && request.as_object().contains("method") && request.at("method") == "SOCKET")
            out.push_back(request);
    return out;
}

boost::json::array SocketIoServerTest::serverDisconnects() const
{
    const auto answer = server.send("GET", QStringLiteral("v1/socketio-test/disconnects")).json();
    return answer.is_object() && answer.at("data").is_array() ? answer.at("data").as_array() : boost::json::array();
}

} // namespace dv::test
