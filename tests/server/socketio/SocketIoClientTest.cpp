/*
 * Runs the Socket.IO client against a real test server and checks connecting, events,
 * acknowledgements, binary data, limits, reconnection and destruction. A test tells the server
 * what to do through events such as "test-echo", "test-drop" or "test-raw", then turns the event
 * loop with waitUntil until the expected result shows. A recorder attached to a client from
 * connectedClient() misses the first connection, so a "connected" it counts is a reconnection.
 * That something does not happen is shown by a fixed wait or by a further round trip.
 */
#include "SocketIoTestSupport.h"

#include <QtCore/QTimer>
#include <QtNetwork/QTcpServer>
#include <QtTest/QTest>

#include <boost/json.hpp>

namespace dv::test {
namespace {

using namespace std::chrono_literals;
using Kind = SocketIoRecord::Kind;
using Reason = SocketIoDisconnectReason;
using EmitResult = SocketIoClient::EmitResult;

// Each byte value once, zero and bytes that are not valid UTF-8 included, so that any treatment of
// the data as text would show.
QByteArray allBytes()
{
    QByteArray bytes;
    for (int i = 0; i < 256; ++i)
        bytes.append(static_cast<char>(i));
    return bytes;
}

// The lower-case form in which the server describes bytes it has received.
std::string hex(const QByteArray &bytes) { return bytes.toHex().toStdString(); }

using SocketIoClientTest = SocketIoServerTest;

TEST_F(SocketIoClientTest, HandshakeCarriesHeadersQueryAndAuth)
{
    auto options = this->options();
    options.headers = {{"Version", "1"}, {"X-Device-Name", "desk 7"}};
    // Characters with a meaning of their own in a query, plus non-Latin letters. A plus left bare
    // could be read back as a space, so both are in the text.
    const QString awkward = QStringLiteral("a+b&c=d %/? دستگاه");
    options.query = {{QStringLiteral("device"), awkward}, {QStringLiteral("EIO"), QStringLiteral("3")}};
    options.auth = boost::json::object{{"token", "t-1"}};
    auto client = connectedClient(options);
    ASSERT_TRUE(client->isConnected());

    ASSERT_TRUE(client->handshake());
    EXPECT_FALSE(client->handshake()->sid.isEmpty());
    EXPECT_EQ(client->handshake()->pingInterval, 200ms);
    EXPECT_EQ(client->handshake()->pingTimeout, 200ms);
    EXPECT_EQ(client->handshake()->maxPayload, 1000000);
    EXPECT_FALSE(client->sid().isEmpty());

    const auto connects = socketConnects();
    ASSERT_EQ(connects.size(), 1u);
    const auto &seen = connects[0].as_object();
    // The server reports header names in lower case, so "Version" is looked up as "version".
    EXPECT_EQ(seen.at("headers").at("version"), "1");
    EXPECT_EQ(seen.at("headers").at("x-device-name"), "desk 7");
    EXPECT_EQ(seen.at("query").at("device").as_string(), awkward.toStdString());
    // The protocol's own parameters cannot be overridden.
    EXPECT_EQ(seen.at("query").at("EIO"), "4");
    EXPECT_EQ(seen.at("query").at("transport"), "websocket");
    EXPECT_EQ(seen.at("auth"), (boost::json::object{{"token", "t-1"}}));
}

TEST_F(SocketIoClientTest, StaysConnectedAcrossHeartbeats)
{
    auto client = connectedClient(options());
    SocketIoRecorder recorder(*client);
    const QString sid = client->sid();
    // Five ping rounds: the server closes a client that does not answer its pings.
    ASSERT_TRUE(waitUntil([&] {
        // Asks the server itself how many pongs it has counted. At a ping interval of 200 ms, five
        // of them take about a second.
        const auto pongs = call(*client, QStringLiteral("test-pongs"));
        return pongs && !pongs->values.empty() && pongs->values.at(0).to_number<int>() >= 5;
    }));
    EXPECT_TRUE(client->isConnected());
    // The same id and an empty record rule out a loss with a quick reconnection in between, which
    // isConnected() alone would not reveal.
    EXPECT_EQ(client->sid(), sid);
    EXPECT_TRUE(recorder.records().empty());
}

TEST_F(SocketIoClientTest, AcknowledgementBringsTheServersAnswer)
{
    auto client = connectedClient(options());
    // Covers no arguments at all, each simple JSON kind, nesting with an empty object, and 2^53 -
    // 1, up to which a peer that keeps numbers as doubles has every integer exact.
    const SocketIoArgs cases[] = {
        {},
        {1, 2.5, "متن فارسی ۱۲۳", nullptr, true, false},
        {boost::json::object{{"a", boost::json::array{1, 2, boost::json::object{{"b", "c"}}}}, {"empty", boost::json::object()}}},
        {std::int64_t(9007199254740991), -42, 0.125, ""},
    };
    for (const auto &args : cases) {
        SCOPED_TRACE(boost::json::serialize(args.values));
        const auto answer = call(*client, QStringLiteral("test-echo"), args);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->values, args.values);
        EXPECT_TRUE(answer->binaries.isEmpty());
    }
}

TEST_F(SocketIoClientTest, EventsArriveAtTheirListenersInOrder)
{
    auto client = connectedClient(options());
    std::vector<std::string> seen;
    client->on(QStringLiteral("echo"), [&](const SocketIoArgs &args, const SocketIoReply &reply) {
        // The event was sent without asking for an acknowledgement, so there is nothing to answer
        // and send() reports false.
        EXPECT_FALSE(reply.requested());
        EXPECT_FALSE(reply.send());
        seen.push_back("first " + boost::json::serialize(args.values));
    });
    // on() returns the number that off() takes later; listeners for one event run in the order
    // they were added.
    const int second = client->on(QStringLiteral("echo"), [&](const SocketIoArgs &args, const SocketIoReply &) {
        seen.push_back("second " + boost::json::serialize(args.values));
    });
    client->on(QStringLiteral("other"), [&](const SocketIoArgs &, const SocketIoReply &) { seen.push_back("other"); });

    EXPECT_EQ(client->emit(QStringLiteral("test-echo"), {"x", 1}), EmitResult::sent);
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 2; }));
    EXPECT_EQ(seen, (std::vector<std::string>{R"(first ["x",1])", R"(second ["x",1])"}));

    client->off(second);
    seen.clear();
    EXPECT_EQ(client->emit(QStringLiteral("test-echo"), {"y"}), EmitResult::sent);
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 1; }));
    // The round trip of a second echo proves no late second listener call.
    ASSERT_TRUE(call(*client, QStringLiteral("test-echo")));
    // A "test-echo" that asks for an acknowledgement is answered through it and raises no "echo"
    // event, so the round trip above adds no entry.
    EXPECT_EQ(seen, (std::vector<std::string>{R"(first ["y"])"}));
}

TEST_F(SocketIoClientTest, AnswersWhenTheServerAsksForAnAcknowledgement)
{
    auto client = connectedClient(options());
    std::optional<SocketIoArgs> question;
    // A default-made reply, overwritten by a copy of the real one; the copy stays usable after the
    // handler has returned.
    SocketIoReply saved;
    client->on(QStringLiteral("question"), [&](const SocketIoArgs &args, const SocketIoReply &reply) {
        question = args;
        saved = reply;
        EXPECT_TRUE(reply.requested());
    });
    std::optional<boost::json::value> answer;
    client->on(QStringLiteral("test-answer"), [&](const SocketIoArgs &args, const SocketIoReply &) { answer = args.values.at(0); });

    ASSERT_TRUE(call(*client, QStringLiteral("test-ask"), {boost::json::object{{"event", "question"}, {"args", {1, "x"}}}}));
    // The acknowledgement of "test-ask" does not mean that the question has arrived, so that is
    // waited for separately.
    ASSERT_TRUE(waitUntil([&] { return question.has_value(); }));
    EXPECT_EQ(question->values, (boost::json::array{1, "x"}));

    // Answered later, from outside the handler, and only once.
    SocketIoArgs reply{"answer", 42};
    reply.appendBinary(QByteArrayLiteral("\x01\x02"));
    EXPECT_TRUE(saved.send(reply));
    // The first send used up the reply, and this second one must not reach the server.
    EXPECT_FALSE(saved.send({"again"}));
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
    // The server reports the answer as a list in which bytes appear as an object with their hex
    // text.
    EXPECT_EQ(*answer, boost::json::parse(R"(["answer",42,{"buffer":"0102"}])"));
}

TEST_F(SocketIoClientTest, BinaryTravelsBothWays)
{
    auto client = connectedClient(options());
    // 256 bytes 40 times over, 10240 in all.
    const QByteArray big = allBytes().repeated(40);
    SocketIoArgs args;
    args.appendBinary(allBytes());
    // binary() gives a value that stands for the bytes, so they can sit deep inside an argument;
    // appendBinary() adds them as an argument of their own.
    args.append(boost::json::object{{"file", args.binary(big)}, {"name", "x.jpg"}});
    args.append("text");
    // Empty bytes must still arrive as an attachment and not vanish or turn into null, which would
    // also change the argument count.
    args.appendBinary(QByteArray());

    const auto described = call(*client, QStringLiteral("test-describe"), args);
    ASSERT_TRUE(described);
    boost::json::array expected{boost::json::object{{"buffer", hex(allBytes())}},
                                boost::json::object{{"file", boost::json::object{{"buffer", hex(big)}}}, {"name", "x.jpg"}}, "text",
                                boost::json::object{{"buffer", ""}}};
    // The server returns its whole description as one list, hence the comparison with the first
    // value alone.
    EXPECT_EQ(described->values.at(0), expected);

    const auto echoed = call(*client, QStringLiteral("test-echo"), args);
    ASSERT_TRUE(echoed);
    ASSERT_EQ(echoed->size(), 4u);
    ASSERT_NE(echoed->bytesAt(0), nullptr);
    EXPECT_EQ(*echoed->bytesAt(0), allBytes());
    // bytesOf() resolves a value found anywhere in the arguments, while bytesAt() takes an
    // argument's position; both give a null pointer where there are no bytes.
    const auto *file = echoed->bytesOf(echoed->values[1].as_object().at("file"));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(*file, big);
    EXPECT_EQ(echoed->values[2], "text");
    ASSERT_NE(echoed->bytesAt(3), nullptr);
    EXPECT_TRUE(echoed->bytesAt(3)->isEmpty());

    // A server event whose payload is bytes, as the realtime events are.
    std::optional<SocketIoArgs> event;
    client->on(QStringLiteral("bin"), [&](const SocketIoArgs &a, const SocketIoReply &) { event = a; });
    // An argument written as an object with "hex" tells the server to send those bytes as a binary
    // attachment.
    ASSERT_TRUE(call(*client, QStringLiteral("test-emit"),
                     {boost::json::object{{"event", "bin"}, {"args", {boost::json::object{{"hex", "1f8b0800"}}, 5}}}}));
    ASSERT_TRUE(waitUntil([&] { return event.has_value(); }));
    ASSERT_NE(event->bytesAt(0), nullptr);
    EXPECT_EQ(*event->bytesAt(0), QByteArray::fromHex("1f8b0800"));
    EXPECT_EQ(event->values.at(1), 5);
}

TEST_F(SocketIoClientTest, RefusesReservedNamesAndEmitsOnlyWhileConnected)
{
    SocketIoClient client(options());
    EXPECT_EQ(client.emit(QStringLiteral("anything")), EmitResult::notConnected);
    bool answered = false;
    // The callback is not called with an empty answer either: the return value is the whole report
    // of a refusal.
    EXPECT_EQ(client.emit(QStringLiteral("anything"), {}, [&](auto) { answered = true; }), EmitResult::notConnected);
    client.connectToServer();
    ASSERT_TRUE(waitUntil([&] { return client.isConnected(); }));
    // Tried while connected, so that a refusal can come from the name and not from the missing
    // connection.
    for (const char *name : {"connect", "connect_error", "disconnect", "disconnecting", "newListener", "removeListener"})
        EXPECT_EQ(client.emit(QString::fromLatin1(name)), EmitResult::reservedName) << name;
    // A refused emit's callback, had it been kept, would have run by the time a later
    // request has been to the server and back.
    EXPECT_TRUE(call(client, QStringLiteral("test-echo")));
    EXPECT_FALSE(answered);
}

TEST_F(SocketIoClientTest, AcknowledgementTimesOut)
{
    auto client = connectedClient(options());
    QElapsedTimer clock;
    clock.start();
    // Both requests wait at the same time, each with its own deadline: the first is never answered
    // and ends after 150 ms, the second is answered after about 50 ms, well within its 2000.
    const auto result = emitWithAck(*client, QStringLiteral("test-never-ack"), {}, 150ms);
    const auto answered = emitWithAck(*client, QStringLiteral("test-slow-ack"), {50, "late"}, 2000ms);
    ASSERT_TRUE(waitUntil([&] { return result->called(); }));
    // Ten milliseconds below the timeout, to allow for the coarseness of timers.
    EXPECT_GE(clock.elapsed(), 140);
    // A timeout calls the callback without an answer, so called() and answer have to be checked
    // apart.
    EXPECT_FALSE(result->answer);
    ASSERT_TRUE(waitUntil([&] { return answered->called(); }));
    ASSERT_TRUE(answered->answer);
    EXPECT_EQ(answered->answer->values, (boost::json::array{"late"}));
    EXPECT_TRUE(client->isConnected());
    // The end of the connection fails every request still waiting: not one that timed out.
    client->close();
    EXPECT_EQ(result->calls, 1);
}

// The same fixture with a server that announces a payload limit of 2000 bytes in its handshake.
class SocketIoSmallPayloadTest : public SocketIoServerTest {
protected:
    QStringList serverArguments() const override
    {
        return SocketIoServerTest::serverArguments() << QStringLiteral("--max-payload") << QStringLiteral("2000");
    }
};

TEST_F(SocketIoSmallPayloadTest, RefusesToSendAboveTheServersLimit)
{
    auto client = connectedClient(options());
    ASSERT_TRUE(client->handshake());
    EXPECT_EQ(client->handshake()->maxPayload, 2000);

    // 1500 characters plus the event name and framing stay below 2000.
    const auto fits = call(*client, QStringLiteral("test-echo"), {std::string(1500, 'a')});
    ASSERT_TRUE(fits);
    EXPECT_EQ(fits->values.at(0).as_string().size(), 1500u);

    EXPECT_EQ(client->emit(QStringLiteral("test-echo"), {std::string(2500, 'a')}), EmitResult::tooLarge);
    SocketIoArgs bytes;
    // The limit holds for attachments as well; the text part of this packet alone would be small
    // enough.
    bytes.appendBinary(QByteArray(2500, 'b'));
    EXPECT_EQ(client->emit(QStringLiteral("test-echo"), bytes), EmitResult::tooLarge);
    // Nothing went out: the connection is still there and works.
    EXPECT_TRUE(client->isConnected());
    EXPECT_TRUE(call(*client, QStringLiteral("test-echo"), {"still here"}));

    // A cap of our own below the server's.
    auto capped = options();
    // The smaller of the two limits counts: 1500 characters would pass the server's 2000 but not
    // this 1000, while 900 pass both.
    capped.maxPayload = 1000;
    auto second = connectedClient(capped);
    EXPECT_EQ(second->emit(QStringLiteral("test-echo"), {std::string(1500, 'a')}), EmitResult::tooLarge);
    EXPECT_TRUE(call(*second, QStringLiteral("test-echo"), {std::string(900, 'a')}));
}

TEST_F(SocketIoClientTest, ServerDisconnectEndsWithoutReconnection)
{
    auto client = connectedClient(options());
    SocketIoRecorder recorder(*client);
    // No timeout is given, so this request can only end with the connection.
    const auto pending = emitWithAck(*client, QStringLiteral("test-never-ack"));
    EXPECT_EQ(client->emit(QStringLiteral("test-disconnect")), EmitResult::sent);
    ASSERT_TRUE(waitUntil([&] { return recorder.count(Kind::disconnected) == 1; }));
    EXPECT_EQ(recorder.last(Kind::disconnected)->reason, Reason::serverDisconnect);
    EXPECT_EQ(socketIoReasonText(Reason::serverDisconnect), QStringLiteral("io server disconnect"));
    // The unanswered request learns that no answer comes.
    EXPECT_TRUE(pending->called());
    EXPECT_FALSE(pending->answer);

    // Long enough for a retry to show: elsewhere in these tests the first one follows a loss after
    // about 100 ms. A disconnection that the server asked for must not start one.
    QTest::qWait(500);
    EXPECT_EQ(client->state(), SocketIoClient::State::disconnected);
    EXPECT_EQ(recorder.count(Kind::attempt), 0);
    EXPECT_EQ(socketConnects().size(), 1u);

    // It connects again when asked.
    client->connectToServer();
    EXPECT_TRUE(waitUntil([&] { return client->isConnected(); }));
}

TEST_F(SocketIoClientTest, LostConnectionReconnectsAfterTheDelay)
{
    auto client = connectedClient(options());
    SocketIoRecorder recorder(*client);
    const QString firstSid = client->sid();
    SocketIoReply oldReply;
    client->on(QStringLiteral("question"), [&](const SocketIoArgs &, const SocketIoReply &reply) { oldReply = reply; });
    ASSERT_TRUE(call(*client, QStringLiteral("test-ask"), {boost::json::object{{"event", "question"}}}));
    // A default-made reply reports false here, so true means that the handler has stored the real
    // one.
    ASSERT_TRUE(waitUntil([&] { return oldReply.requested(); }));

    // Unlike "test-disconnect", this cuts the transport without a goodbye, which the client treats
    // as a loss to recover from.
    EXPECT_EQ(client->emit(QStringLiteral("test-drop")), EmitResult::sent);
    ASSERT_TRUE(waitUntil([&] { return recorder.count(Kind::connected) == 1; }));
    ASSERT_EQ(recorder.count(Kind::disconnected), 1);
    EXPECT_EQ(recorder.last(Kind::disconnected)->reason, Reason::transportClose);
    ASSERT_EQ(recorder.count(Kind::attempt), 1);
    EXPECT_EQ(recorder.last(Kind::attempt)->attempt, 1);
    // The delay is 100 ms, with 10 ms allowed for timer coarseness.
    EXPECT_GE(recorder.last(Kind::attempt)->at - recorder.last(Kind::disconnected)->at, 90);
    // The new connection is a new session for the server; anything tied to the old id has ended.
    EXPECT_NE(client->sid(), firstSid);
    EXPECT_EQ(socketConnects().size(), 2u);

    // An answer owed on the old connection is not sent on the new one.
    EXPECT_FALSE(oldReply.send({"stale"}));
    EXPECT_TRUE(call(*client, QStringLiteral("test-echo"), {"after"}));
}

TEST_F(SocketIoClientTest, SilentServerIsNoticedWithinIntervalPlusTimeout)
{
    auto client = connectedClient(options());
    SocketIoRecorder recorder(*client);
    // The request is still answered, so the silence begins at a known point just before the clock
    // starts.
    ASSERT_TRUE(call(*client, QStringLiteral("test-silence")));
    QElapsedTimer clock;
    clock.start();
    // Our own traffic must not pass for a sign of life from the server.
    QTimer chatter;
    // The client is the context object, so this connection ends with it and cannot call into a
    // deleted client.
    QObject::connect(&chatter, &QTimer::timeout, client.get(), [&] { client->emit(QStringLiteral("test-echo"), {"ping?"}); });
    chatter.start(30);
    ASSERT_TRUE(waitUntil([&] { return recorder.count(Kind::disconnected) == 1; }, 3000));
    chatter.stop();
    const qint64 noticed = clock.elapsed();
    EXPECT_EQ(recorder.last(Kind::disconnected)->reason, Reason::pingTimeout);
    // interval + timeout = 400 ms after the last ping, which came at most one interval before.
    EXPECT_GE(noticed, 150);
    EXPECT_LE(noticed, 400 + 600);
    // The next connection is not silenced.
    EXPECT_TRUE(waitUntil([&] { return client->isConnected(); }));
}

TEST_F(SocketIoClientTest, CloseEndsEverythingAndPreventsReconnection)
{
    auto client = connectedClient(options());
    SocketIoRecorder recorder(*client);
    // The server would answer after 300 ms, which falls inside the 500 ms wait below; by then the
    // request has already been ended by close() and must not be called again.
    const auto pending = emitWithAck(*client, QStringLiteral("test-slow-ack"), {300});
    client->close();
    // Reported at once, before close returns.
    ASSERT_EQ(recorder.count(Kind::disconnected), 1);
    EXPECT_EQ(recorder.last(Kind::disconnected)->reason, Reason::clientDisconnect);
    EXPECT_TRUE(pending->called());
    EXPECT_FALSE(pending->answer);
    EXPECT_EQ(client->state(), SocketIoClient::State::disconnected);
    EXPECT_EQ(client->emit(QStringLiteral("test-echo")), EmitResult::notConnected);
    // Closing twice changes nothing: the count of disconnections below is still one.
    client->close();
    // The server learns that the client left on purpose.
    ASSERT_TRUE(waitUntil([&] { return !serverDisconnects().empty(); }));
    // This reason shows that a disconnect packet was sent; a bare cut of the transport would be
    // reported differently.
    EXPECT_EQ(serverDisconnects(), (boost::json::array{"client namespace disconnect"}));
    QTest::qWait(500);
    EXPECT_EQ(recorder.count(Kind::attempt), 0);
    EXPECT_EQ(recorder.count(Kind::disconnected), 1);
    EXPECT_EQ(pending->calls, 1);

    // Closed is not finished: it connects again when asked.
    client->connectToServer();
    ASSERT_TRUE(waitUntil([&] { return client->isConnected(); }));
    EXPECT_TRUE(call(*client, QStringLiteral("test-echo"), {"again"}));
}

TEST_F(SocketIoClientTest, CloseDuringTheReconnectionWaitStopsIt)
{
    auto options = this->options();
    // Longer than the usual delay, so that the waiting state can be observed and close() surely
    // falls inside it.
    options.reconnectionDelay = 400ms;
    auto client = connectedClient(options);
    SocketIoRecorder recorder(*client);
    EXPECT_EQ(client->emit(QStringLiteral("test-drop")), EmitResult::sent);
    ASSERT_TRUE(waitUntil([&] { return recorder.count(Kind::disconnected) == 1; }));
    EXPECT_EQ(client->state(), SocketIoClient::State::reconnectWait);
    client->close();
    EXPECT_EQ(client->state(), SocketIoClient::State::disconnected);
    // Twice the delay, so an attempt still scheduled would have been recorded by now.
    QTest::qWait(800);
    EXPECT_EQ(recorder.count(Kind::attempt), 0);
    EXPECT_EQ(recorder.count(Kind::connected), 0);
    // The loss has been reported already; giving up the wait is not a second disconnection.
    EXPECT_EQ(recorder.count(Kind::disconnected), 1);
    EXPECT_EQ(socketConnects().size(), 1u);
}

TEST_F(SocketIoClientTest, UnreachableServerBacksOffUntilTheAttemptsRunOut)
{
    // A port that refuses at once.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    // Read while the socket still listens, as a closed QTcpServer reports port 0.
    const quint16 port = probe.serverPort();
    probe.close();

    auto options = this->options();
    options.url = QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port));
    options.reconnectionAttempts = 3;
    SocketIoClient client(options);
    SocketIoRecorder recorder(client);
    client.connectToServer();
    ASSERT_TRUE(waitUntil([&] { return recorder.count(Kind::failed) == 1; }));

    std::vector<qint64> waits;
    qint64 lastError = -1;
    // Walks the records in order and measures each wait from the error before it to the attempt
    // that follows, which leaves out the time the connection itself took to fail.
    for (const auto &record : recorder.records()) {
        if (record.kind == Kind::error) {
            EXPECT_EQ(record.error.kind, SocketIoError::Kind::transport);
            lastError = record.at;
        } else if (record.kind == Kind::attempt) {
            // Attempts are numbered from 1, and the waits collected so far give the number
            // expected next.
            EXPECT_EQ(record.attempt, static_cast<int>(waits.size()) + 1);
            waits.push_back(record.at - lastError);
        }
    }
    ASSERT_EQ(waits.size(), 3u);
    // One error for the first connection, which is not counted as an attempt, and one for each of
    // the three retries.
    EXPECT_EQ(recorder.count(Kind::error), 4);
    EXPECT_EQ(recorder.count(Kind::connected), 0);
    // The delay doubles from 100 ms to 200 and 400; each bound is 5 ms lower to allow for the
    // timers.
    EXPECT_GE(waits[0], 95);
    EXPECT_GE(waits[1], 195);
    EXPECT_GE(waits[2], 395);
    EXPECT_LT(waits[0], waits[2]);
    EXPECT_EQ(client.state(), SocketIoClient::State::disconnected);
}

TEST_F(SocketIoClientTest, RefusedNamespaceReportsTheReasonAndStops)
{
    auto options = this->options();
    options.nsp = QStringLiteral("/test-refuse");
    SocketIoClient client(options);
    SocketIoRecorder recorder(client);
    client.connectToServer();
    ASSERT_TRUE(waitUntil([&] { return recorder.count(Kind::error) == 1; }));
    const auto error = recorder.errors().front();
    EXPECT_EQ(error.kind, SocketIoError::Kind::connectRefused);
    EXPECT_EQ(error.message, QStringLiteral("refused by test"));
    // The refusal can carry data of the server's own, which is passed on unchanged beside the
    // message.
    EXPECT_EQ(error.data, (boost::json::object{{"code", 7}}));
    // A refused namespace is a decision by the server and not a lost connection, so the client
    // must not try again by itself.
    QTest::qWait(400);
    EXPECT_EQ(recorder.count(Kind::attempt), 0);
    EXPECT_EQ(recorder.count(Kind::connected), 0);
    EXPECT_EQ(client.state(), SocketIoClient::State::disconnected);
}

TEST_F(SocketIoClientTest, NamespaceWithAuthentication)
{
    struct Case {
        const char *token;
        bool admitted;
    };
    for (const Case c : {Case{"secret", true}, Case{"wrong", false}}) {
        SCOPED_TRACE(c.token);
        auto options = this->options();
        // Written without the leading slash, unlike "/test-refuse" above; both forms must reach
        // their namespace.
        options.nsp = QStringLiteral("test-auth");
        options.auth = boost::json::object{{"token", c.token}};
        SocketIoClient client(options);
        SocketIoRecorder recorder(client);
        client.connectToServer();
        // Either outcome ends the wait, so that a wrong one fails at the check below and not by
        // running out of time.
        ASSERT_TRUE(waitUntil([&] { return recorder.count(Kind::connected) + recorder.count(Kind::error) > 0; }));
        EXPECT_EQ(client.isConnected(), c.admitted);
        if (c.admitted) {
            const auto answer = call(client, QStringLiteral("test-echo"), {"in /test-auth"});
            ASSERT_TRUE(answer);
            EXPECT_EQ(answer->values, (boost::json::array{"in /test-auth"}));
        } else {
            EXPECT_EQ(recorder.errors().front().message, QStringLiteral("bad token"));
        }
    }
}

// One malformed exchange: a string among the frames is sent as a text frame, an object with "hex"
// as a binary one.
struct RawCase {
    const char *name;
    boost::json::array frames;
};

TEST_F(SocketIoClientTest, MalformedPacketIsAnErrorAndTheClientRecovers)
{
    // The leading digit is the packet type: 2 for an event, 3 for an acknowledgement, 5 for a
    // binary event followed by its number of attachments; 9 is no type. So "51-" announces one
    // attachment while num 3 points at a fourth, and "52-" awaits two but gets text after the
    // first.
    const RawCase cases[] = {
        {"broken json", {"2[\"a\",{"}},
        {"unknown type", {"9[\"a\"]"}},
        {"event not a list", {"2{\"a\":1}"}},
        {"event without name", {"2[]"}},
        {"ack without id", {"3[1]"}},
        {"placeholder beyond attachments", {"51-[\"a\",{\"_placeholder\":true,\"num\":3}]", boost::json::object{{"hex", "00"}}}},
        {"binary frame without packet", {boost::json::object{{"hex", "0102"}}}},
        {"text while attachments awaited", {"52-[\"a\",{\"_placeholder\":true,\"num\":0},{\"_placeholder\":true,\"num\":1}]",
                                            boost::json::object{{"hex", "00"}}, "2[\"b\"]"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto client = connectedClient(options());
        SocketIoRecorder recorder(*client);
        int events = 0;
        // Some of the broken packets name the event "a", so a handler that runs would mean that a
        // half-read packet had been delivered.
        client->on(QStringLiteral("a"), [&](const SocketIoArgs &, const SocketIoReply &) { ++events; });
        EXPECT_EQ(client->emit(QStringLiteral("test-raw"), {c.frames}), EmitResult::sent);
        ASSERT_TRUE(waitUntil([&] { return recorder.count(Kind::disconnected) == 1; }));
        EXPECT_EQ(recorder.last(Kind::disconnected)->reason, Reason::parseError);
        // Exactly one error for each case, even where several frames were sent: nothing more is
        // processed after the first fault.
        ASSERT_EQ(recorder.errors().size(), 1u);
        EXPECT_EQ(recorder.errors().front().kind, SocketIoError::Kind::protocol);
        EXPECT_EQ(events, 0);
        // A fresh connection follows.
        EXPECT_TRUE(waitUntil([&] { return client->isConnected(); }));
        EXPECT_TRUE(call(*client, QStringLiteral("test-echo"), {"ok"}));
    }
}

// Where a test destroys the client; a failure here is a crash or a use after free.
enum class DestroyAt { connecting, inConnected, inEvent, inAck, inDisconnected, inError, inReconnectAttempt, withAckPending, duringWait };

// Runs one client for each moment and deletes it there, often from inside its own callback. Each
// handler first calls afterwards(), so any callback that still runs once the client is gone is
// counted, and the count must stay zero.
TEST_F(SocketIoClientTest, DestroyingTheClientAtAnyMomentIsSafe)
{
    const DestroyAt moments[] = {DestroyAt::connecting,     DestroyAt::inConnected, DestroyAt::inEvent,
                                 DestroyAt::inAck,          DestroyAt::inDisconnected, DestroyAt::inError,
                                 DestroyAt::inReconnectAttempt, DestroyAt::withAckPending, DestroyAt::duringWait};
    for (const DestroyAt at : moments) {
        SCOPED_TRACE(static_cast<int>(at));
        // A plain pointer, because the handlers delete the client themselves; an owner in this
        // scope would delete it again.
        auto *client = new SocketIoClient(options());
        // Becomes null when the client is destroyed, so it can be asked afterwards, unlike the
        // plain pointer.
        QPointer<SocketIoClient> watch(client);
        int callsAfter = 0;
        bool gone = false;
        auto destroy = [&] {
            // Set before the delete, so that callbacks run from within the destructor are counted
            // too.
            gone = true;
            delete client;
        };
        // Called before destroy() in each handler, so the call that destroys the client is not
        // counted itself.
        auto afterwards = [&] {
            if (gone)
                ++callsAfter;
        };
        QObject::connect(client, &SocketIoClient::connected, client, [&] {
            afterwards();
            if (at == DestroyAt::inConnected)
                destroy();
        });
        QObject::connect(client, &SocketIoClient::disconnected, client, [&](Reason) {
            afterwards();
            if (at == DestroyAt::inDisconnected)
                destroy();
        });
        QObject::connect(client, &SocketIoClient::errorOccurred, client, [&](const SocketIoError &) {
            afterwards();
            if (at == DestroyAt::inError)
                destroy();
        });
        QObject::connect(client, &SocketIoClient::reconnectAttempt, client, [&](int) {
            afterwards();
            if (at == DestroyAt::inReconnectAttempt)
                destroy();
        });
        client->on(QStringLiteral("echo"), [&](const SocketIoArgs &, const SocketIoReply &) {
            afterwards();
            if (at == DestroyAt::inEvent)
                destroy();
        });

        client->connectToServer();
        // Deletes the client straight after the start, before the event loop has had a chance to
        // finish the connection.
        if (at == DestroyAt::connecting) {
            // For inConnected the wait below is left out, since the handler deletes the client
            // while the loop runs and the condition would then read a dangling pointer.
            destroy();
        } else if (at != DestroyAt::inConnected) {
            ASSERT_TRUE(waitUntil([&] { return client->isConnected(); }));
        }

        switch (at) {
        case DestroyAt::inEvent:
            // Two events in one go: the second must not reach a destroyed client.
            client->emit(QStringLiteral("test-echo"), {1});
            client->emit(QStringLiteral("test-echo"), {2});
            break;
        case DestroyAt::inAck:
            client->emit(QStringLiteral("test-echo"), {1}, [&](auto) {
                afterwards();
                destroy();
            });
            // Still unanswered when the first callback deletes the client; its callback must be
            // dropped and not called with an empty answer.
            client->emit(QStringLiteral("test-echo"), {2}, [&](auto) { afterwards(); });
            break;
        case DestroyAt::inDisconnected:
            // A request that the disconnection ends. Its callback may run before the client is
            // deleted in the disconnected handler, but not after it.
            client->emit(QStringLiteral("test-never-ack"), {}, [&](auto) { afterwards(); });
            client->emit(QStringLiteral("test-disconnect"));
            break;
        case DestroyAt::inError:
            client->emit(QStringLiteral("test-never-ack"), {}, [&](auto) { afterwards(); });
            // The first frame is broken and raises the error, in which the client is deleted; the
            // second is a valid "echo" event that must no longer be delivered.
            client->emit(QStringLiteral("test-raw"), {boost::json::array{"2[", "2[\"echo\"]"}});
            break;
        case DestroyAt::inReconnectAttempt:
        // Both start with a lost connection: one waits for the retry signal, the other is deleted
        // further down during the delay before it.
        case DestroyAt::duringWait:
            client->emit(QStringLiteral("test-drop"));
            break;
        case DestroyAt::withAckPending:
            // The answer is due after 100 ms, when the client is gone, and falls within the 400 ms
            // wait at the end.
            client->emit(QStringLiteral("test-slow-ack"), {100}, [&](auto) { afterwards(); });
            destroy();
            break;
        default:
            break;
        }
        if (at == DestroyAt::duringWait) {
            // No handler deletes the client in this case, so its state can be polled until the
            // delay has begun.
            ASSERT_TRUE(waitUntil([&] { return client->state() == SocketIoClient::State::reconnectWait; }));
            destroy();
        }
        // Waits on the flag and not on the client, which may already be deleted at this point.
        EXPECT_TRUE(waitUntil([&] { return gone; }));
        // Whatever was under way has had time to come back.
        QTest::qWait(400);
        EXPECT_TRUE(watch.isNull());
        EXPECT_EQ(callsAfter, 0);
    }
}

} // namespace
} // namespace dv::test
