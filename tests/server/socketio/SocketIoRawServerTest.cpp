/*
 * Each test writes the server's side of a connection as a JSON array and hands it to the endpoint
 * in the client's query. Strings in it are frames to send, objects are steps such as waiting for a
 * frame, sending binary data or closing. The client then runs while waitUntil() waits, and the
 * test checks the signals kept by a recorder, the events delivered or the endpoint's own log.
 * Recorders and event handlers are attached before connectToServer(), so nothing early is missed.
 */
#include "SocketIoTestSupport.h"

#include <QtTest/QTest>

#include <boost/json.hpp>

// Against a scripted websocket endpoint of the local server that sends what a real Socket.IO
// server never would: broken handshakes, oversized messages, silence from the start.

namespace dv::test {
namespace {

using namespace std::chrono_literals;
using Kind = SocketIoRecord::Kind;
using Reason = SocketIoDisconnectReason;

class SocketIoRawServerTest : public SocketIoServerTest {
protected:
    // A client of the raw endpoint that plays script; no reconnection unless asked for.
    std::unique_ptr<SocketIoClient> rawClient(const boost::json::array &script, SocketIoOptions options)
    {
        // The options are a copy, so setting path and query here leaves the caller's set unchanged
        // for the next client.
        options.path = QStringLiteral("/raw-eio/");
        options.query = {{QStringLiteral("script"), QString::fromStdString(boost::json::serialize(script))}};
        return std::make_unique<SocketIoClient>(options);
    }
    // Without reconnection the first failure is final, so a test can look at one error without
    // later attempts adding more.
    SocketIoOptions once() const
    {
        // The this-> is needed: the new variable already hides the member function of the same
        // name inside its own initializer.
        auto options = this->options();
        options.reconnection = false;
        return options;
    }
    boost::json::array rawLog() const
    {
        const auto answer = server.send("GET", QStringLiteral("v1/socketio-test/raw-log")).json();
        // An answer of another shape counts as an empty log, so a test that polls just asks again.
        return answer.is_object() && answer.at("data").is_array() ? answer.at("data").as_array() : boost::json::array();
    }
};

// Fields holds just the handshake values a test cares about. The endpoint has to fill in the rest,
// since the client refuses an open packet without a sid.
boost::json::object open(boost::json::object fields = {})
{
    return boost::json::object{{"open", std::move(fields)}};
}

// In "40" the 4 is an Engine.IO message and the 0 a Socket.IO connect. Waiting for it keeps the
// script from confirming the namespace before the client has asked for it.
const boost::json::value kAwaitConnect = boost::json::object{{"await", "40"}};
const boost::json::value kConnected = R"(40{"sid":"raw-sid"})";

// A ping is "2" and its answer "3" followed by the same data, so "2probe-data" must come back as
// "3probe-data". The last step of the script waits for that answer before the script ends.
TEST_F(SocketIoRawServerTest, AnswersPingsWithTheSameData)
{
    auto client = rawClient({open(), kAwaitConnect, kConnected, "2", "2probe-data", boost::json::object{{"await", "3probe"}}}, once());
    client->connectToServer();
    ASSERT_TRUE(waitUntil([&] { return client->isConnected(); }));
    EXPECT_EQ(client->sid(), QStringLiteral("raw-sid"));
    // The client can be connected before the pings have gone back and forth, so the log is polled
    // until all three frames are in. It may still be empty at first, hence the check before
    // log[0].
    ASSERT_TRUE(waitUntil([&] {
        const auto log = rawLog();
        return !log.empty() && log[0].at("received").as_array().size() >= 3;
    }));
    // The extra parentheses keep the macro from splitting the braces at their commas.
    EXPECT_EQ(rawLog()[0].at("received"), (boost::json::array{"40", "3", "3probe-data"}));
}

TEST_F(SocketIoRawServerTest, MalformedHandshakeIsAnError)
{
    // All but the last case go wrong before a valid open packet has arrived. The last opens
    // properly and fails one layer up, where the namespace connect carries no sid.
    const std::pair<const char *, boost::json::array> cases[] = {
        {"not json", {"0{bad"}},
        {"no session id", {"0{\"pingInterval\":100,\"pingTimeout\":100}"}},
        {"negative ping", {"0{\"sid\":\"x\",\"pingInterval\":-1,\"pingTimeout\":100}"}},
        {"ping before open", {"2"}},
        {"message before open", {"40{\"sid\":\"x\"}"}},
        {"empty frame", {""}},
        {"binary before open", {boost::json::object{{"binary", "00"}}}},
        {"namespace connect without sid", {open(), kAwaitConnect, "40{}"}},
    };
    for (const auto &[name, script] : cases) {
        SCOPED_TRACE(name);
        auto client = rawClient(script, once());
        SocketIoRecorder recorder(*client);
        client->connectToServer();
        ASSERT_TRUE(waitUntil([&] { return recorder.count(Kind::error) > 0; }));
        // The first error is the one that counts, and it must blame the protocol rather than the
        // transport or a timeout.
        EXPECT_EQ(recorder.errors().front().kind, SocketIoError::Kind::protocol);
        EXPECT_EQ(recorder.count(Kind::connected), 0);
        EXPECT_EQ(client->state(), SocketIoClient::State::disconnected);
    }
}

TEST_F(SocketIoRawServerTest, RefusesMessagesAboveTheLimit)
{
    const std::string big = R"(42["e",")" + std::string(3000, 'a') + R"("])";
    const boost::json::object chunk{{"binary", std::string(1200, 'f')}}; // 600 bytes each
    // All cases pass the limit of 1000 bytes in different ways: 3000 letters of text, 3000 hex
    // digits making 1500 bytes, and three chunks of 600 bytes. Each chunk alone is allowed, but
    // the second brings the sum to 1200, so attachments of one event must be counted together.
    const std::pair<const char *, boost::json::array> cases[] = {
        {"one text message", {open({{"maxPayload", 1000}}), kAwaitConnect, kConnected, big}},
        {"one binary message", {open({{"maxPayload", 1000}}), kAwaitConnect, kConnected, R"(451-["e",{"_placeholder":true,"num":0}])",
                                boost::json::object{{"binary", std::string(3000, 'f')}}}},
        {"attachments together",
         {open({{"maxPayload", 1000}}), kAwaitConnect, kConnected,
          R"(453-["e",{"_placeholder":true,"num":0},{"_placeholder":true,"num":1},{"_placeholder":true,"num":2}])", chunk, chunk, chunk}},
    };
    for (const auto &[name, script] : cases) {
        SCOPED_TRACE(name);
        auto client = rawClient(script, once());
        SocketIoRecorder recorder(*client);
        int events = 0;
        client->on(QStringLiteral("e"), [&](const SocketIoArgs &, const SocketIoReply &) { ++events; });
        client->connectToServer();
        ASSERT_TRUE(waitUntil([&] { return recorder.count(Kind::disconnected) > 0; }));
        EXPECT_EQ(recorder.last(Kind::disconnected)->reason, Reason::transportError);
        ASSERT_FALSE(recorder.errors().empty());
        EXPECT_EQ(recorder.errors().front().kind, SocketIoError::Kind::payloadTooLarge);
        // An event whose attachments were refused must not reach the handler in part.
        EXPECT_EQ(events, 0);
    }

    // A cap of our own replaces the handshake's limit for what comes in.
    auto options = once();
    options.maxPayload = 10000;
    auto client = rawClient({open({{"maxPayload", 1000}}), kAwaitConnect, kConnected, big}, options);
    std::optional<std::size_t> size;
    // Here values starts with the first argument; the event name is not in it.
    client->on(QStringLiteral("e"), [&](const SocketIoArgs &args, const SocketIoReply &) { size = args.values.at(0).as_string().size(); });
    client->connectToServer();
    ASSERT_TRUE(waitUntil([&] { return size.has_value(); }));
    EXPECT_EQ(*size, 3000u);
}

// A server stating a huge maxPayload in its handshake once let a 200 MB message
// in: the peer may lower what comes in, never raise it above our own cap.
TEST_F(SocketIoRawServerTest, TheHandshakeNeverRaisesTheIncomingCap)
{
    constexpr qint64 kMiB = 1024 * 1024;
    struct Case {
        const char *name;
        qint64 ownCap; // 0: the client's default
        qint64 size;
        bool accepted;
    };
    // The handshake states 262144000 bytes (250 MiB), more than any size here, so only the
    // client's cap can refuse a message. The first two rows place the default cap between 900000
    // bytes and 2 MiB.
    const Case cases[] = {
        {"default cap, small", 0, 900000, true},
        {"default cap, above it", 0, 2 * kMiB, false},
        {"own cap, below it", 8 * kMiB, 3 * kMiB, true},
        {"own cap, above it", 8 * kMiB, 9 * kMiB, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto options = once();
        options.maxPayload = c.ownCap;
        // The step names only a size, which keeps megabytes of text out of the query string.
        auto client = rawClient({open({{"maxPayload", 262144000}}), kAwaitConnect, kConnected, boost::json::object{{"large", c.size}}},
                                options);
        SocketIoRecorder recorder(*client);
        std::optional<std::size_t> size;
        client->on(QStringLiteral("e"), [&](const SocketIoArgs &args, const SocketIoReply &) { size = args.values.at(0).as_string().size(); });
        client->connectToServer();
        if (c.accepted) {
            ASSERT_TRUE(waitUntil([&] { return size.has_value(); }));
            EXPECT_EQ(*size, std::size_t(c.size));
            EXPECT_TRUE(client->isConnected());
        } else {
            // A refused message never sets size, so this branch waits for the disconnect instead.
            ASSERT_TRUE(waitUntil([&] { return recorder.count(Kind::disconnected) > 0; }));
            ASSERT_FALSE(recorder.errors().empty());
            EXPECT_EQ(recorder.errors().front().kind, SocketIoError::Kind::payloadTooLarge);
            EXPECT_FALSE(size);
        }
    }
}

TEST_F(SocketIoRawServerTest, ServerWithoutPingsTimesOut)
{
    auto client = rawClient({open({{"pingInterval", 150}, {"pingTimeout", 100}}), kAwaitConnect, kConnected}, once());
    SocketIoRecorder recorder(*client);
    client->connectToServer();
    ASSERT_TRUE(waitUntil([&] { return client->isConnected(); }));
    const qint64 connectedAt = recorder.elapsed();
    ASSERT_TRUE(waitUntil([&] { return recorder.count(Kind::disconnected) == 1; }, 3000));
    EXPECT_EQ(recorder.last(Kind::disconnected)->reason, Reason::pingTimeout);
    // Silence may last pingInterval plus pingTimeout, 150 + 100 = 250 ms; the other 300 ms are
    // slack for a slow machine.
    EXPECT_LE(recorder.last(Kind::disconnected)->at - connectedAt, 250 + 300);
}

TEST_F(SocketIoRawServerTest, ConnectTimeoutWhenTheNamespaceNeverAnswers)
{
    auto options = once();
    options.connectTimeout = 300ms;
    // The script stops after the open packet, so the transport is up but the namespace is never
    // confirmed. The connect timeout has to cover that stage too.
    auto client = rawClient({open()}, options);
    SocketIoRecorder recorder(*client);
    client->connectToServer();
    ASSERT_TRUE(waitUntil([&] { return recorder.count(Kind::error) == 1; }));
    EXPECT_EQ(recorder.errors().front().kind, SocketIoError::Kind::timeout);
    // The recorder's clock starts before connectToServer(), and 10 ms are left for a timer that
    // fires a little early.
    EXPECT_GE(recorder.last(Kind::error)->at, 290);
    EXPECT_EQ(recorder.count(Kind::connected), 0);
}

TEST_F(SocketIoRawServerTest, ClosedBeforeTheNamespaceConnectRetries)
{
    // Even an orderly close, with websocket code 1000 or an Engine.IO "1", counts as a failed
    // attempt while the namespace is not connected.
    const std::pair<const char *, boost::json::value> endings[] = {
        {"connection dropped", boost::json::object{{"terminate", true}}},
        {"close handshake", boost::json::object{{"close", 1000}}},
        {"Engine.IO close packet", "1"},
    };
    for (const auto &[name, ending] : endings) {
        SCOPED_TRACE(name);
        auto options = this->options();
        options.reconnectionAttempts = 2;
        // The log keeps entries from earlier clients, so only its growth is compared.
        const auto before = rawLog().size();
        auto client = rawClient({open(), kAwaitConnect, ending}, options);
        SocketIoRecorder recorder(*client);
        client->connectToServer();
        ASSERT_TRUE(waitUntil([&] { return recorder.count(Kind::failed) == 1; }));
        // Two retries follow the first connection: 2 attempt signals, but 3 errors and 3 new log
        // entries.
        EXPECT_EQ(recorder.count(Kind::attempt), 2);
        // Every failed attempt says why.
        EXPECT_EQ(recorder.count(Kind::error), 3);
        EXPECT_EQ(recorder.count(Kind::connected), 0);
        EXPECT_EQ(rawLog().size() - before, 3u);
    }
}

} // namespace
} // namespace dv::test
