/*
 * Checks the text codec, the argument list with its attachments, the handshake parser and the
 * reconnect delay as plain calls, without a socket or an event loop. Rows of constant tables drive
 * the larger tests, and a SCOPED_TRACE names the failing row. The packet table is used in both
 * directions: a row is built and encoded to its wire text, then that text is decoded and compared
 * with the row. The other tables pair an input with the value expected or with a refusal.
 */
#include "server/socketio/EngineIoHandshake.h"
#include "server/socketio/SocketIoArgs.h"
#include "server/socketio/SocketIoBackoff.h"
#include "server/socketio/SocketIoPacket.h"

#include <boost/json.hpp>

#include <gtest/gtest.h>

namespace dv {
namespace {

using Type = SocketIoPacket::Type;
using namespace std::chrono_literals;

boost::json::value json(std::string_view text) { return boost::json::parse(text); }

// One packet and its text. The wire order is type digit, attachment count with a dash, namespace
// with a comma unless it is "/", id, payload. So 61-15["bar",…] is type 6 with one attachment, the
// root namespace and id 15.
struct EncodeCase {
    Type type;
    const char *nsp;
    // Zero is a real id, written out as in 2/admin,0["bar"], so a missing id has to be nullopt and
    // not 0.
    std::optional<std::int64_t> id;
    const char *data; // nullptr: no payload
    int attachments;
    const char *wire;
};

// encode() is compared with wire as exact text, so key order and spacing in data must match those
// in wire. The type is a single digit, which is why 212["foo",1,null] reads as type 2 with id 12.
const EncodeCase kEncodeCases[] = {
    {Type::connect, "/", std::nullopt, nullptr, 0, "0"},
    {Type::connect, "/", std::nullopt, R"({"token":"abc"})", 0, R"(0{"token":"abc"})"},
    {Type::connect, "/admin", std::nullopt, R"({"sid":"x"})", 0, R"(0/admin,{"sid":"x"})"},
    {Type::disconnect, "/", std::nullopt, nullptr, 0, "1"},
    {Type::disconnect, "/admin", std::nullopt, nullptr, 0, "1/admin,"},
    {Type::event, "/", std::nullopt, R"(["foo"])", 0, R"(2["foo"])"},
    {Type::event, "/", 12, R"(["foo",1,null])", 0, R"(212["foo",1,null])"},
    {Type::event, "/admin", 0, R"(["bar"])", 0, R"(2/admin,0["bar"])"},
    {Type::ack, "/admin", 13, R"(["bar"])", 0, R"(3/admin,13["bar"])"},
    {Type::connectError, "/", std::nullopt, R"({"message":"Not authorized"})", 0, R"(4{"message":"Not authorized"})"},
    {Type::binaryEvent, "/", std::nullopt, R"(["baz",{"_placeholder":true,"num":0}])", 1, R"(51-["baz",{"_placeholder":true,"num":0}])"},
    {Type::binaryEvent, "/admin", std::nullopt, R"(["baz",{"_placeholder":true,"num":0},{"_placeholder":true,"num":1}])", 2,
     R"(52-/admin,["baz",{"_placeholder":true,"num":0},{"_placeholder":true,"num":1}])"},
    {Type::binaryAck, "/", 15, R"(["bar",{"_placeholder":true,"num":0}])", 1, R"(61-15["bar",{"_placeholder":true,"num":0}])"},
};

TEST(SocketIoPacket, EncodesAndDecodesTheWireFormat)
{
    for (const auto &c : kEncodeCases) {
        SCOPED_TRACE(c.wire);
        SocketIoPacket packet{c.type, c.nsp, c.id, std::nullopt, c.attachments};
        // A null data pointer must not reach json(), whose string_view would read through it. The
        // packet then keeps its empty payload.
        if (c.data)
            packet.data = json(c.data);
        EXPECT_EQ(packet.encode(), c.wire);

        std::string error;
        const auto decoded = SocketIoPacket::decode(c.wire, &error);
        // The lines below dereference decoded, so a refusal has to end the test here.
        ASSERT_TRUE(decoded) << error;
        EXPECT_EQ(decoded->type, c.type);
        EXPECT_EQ(decoded->nsp, c.nsp);
        EXPECT_EQ(decoded->id, c.id);
        EXPECT_EQ(decoded->attachments, c.attachments);
        EXPECT_EQ(decoded->data.has_value(), c.data != nullptr);
        // The check above only records a mismatch and goes on, so both sides are tested again
        // before the payload is dereferenced.
        if (c.data && decoded->data) {
            EXPECT_EQ(*decoded->data, json(c.data));
        }
    }
}

// The decoder takes more than the encoder writes: encode() gives "1/admin,", yet the namespace may
// also run to the end of the text.
TEST(SocketIoPacket, DecodesNamespaceWithoutTrailingComma)
{
    const auto packet = SocketIoPacket::decode("1/admin");
    ASSERT_TRUE(packet);
    EXPECT_EQ(packet->type, Type::disconnect);
    EXPECT_EQ(packet->nsp, "/admin");
}

// Integers must stay int64 and not pass into double, which is why 1 and 1.5 are checked for their
// stored kind. 9007199254740991 is 2^53 - 1, and the last element checks that non-ASCII text comes
// through unchanged.
TEST(SocketIoPacket, KeepsNumberTypesAndText)
{
    const auto packet = SocketIoPacket::decode(R"(2["e",1,1.5,9007199254740991,-3,"سلام ۱۲۳"])");
    ASSERT_TRUE(packet);
    const auto &array = packet->data->as_array();
    EXPECT_TRUE(array[1].is_int64());
    EXPECT_TRUE(array[2].is_double());
    EXPECT_EQ(array[3].as_int64(), 9007199254740991);
    EXPECT_EQ(array[4].as_int64(), -3);
    EXPECT_EQ(array[5].as_string(), "سلام ۱۲۳");
}

// Decoding sees only the text, before any binary frame, so placeholders are checked against the
// announced count: with 51- only num 0 is valid. The last row hides its placeholder in an array
// inside an object, so the check has to reach nested values.
const char *const kMalformed[] = {
    "",
    "7",
    "x[]",
    "2",                                            // event without payload
    "2[",                                           // broken JSON
    R"(2["a"]x)",                                   // trailing garbage
    R"(2{"a":1})",                                  // event payload must be an array
    "2[]",                                          // … with a name
    "2[1]",                                         // … that is text
    R"(3["a"])",                                    // ack without id
    R"(1["a"])",                                    // disconnect carries nothing
    R"(0["a"])",                                    // connect carries an object
    "4",                                            // connect error without reason
    R"(21234567890123456["a"])",                     // id beyond what survives the server
    R"(5-["a",{"_placeholder":true,"num":0}])",       // no attachment count
    R"(50-["a"])",                                  // zero attachments
    R"(51["a",{"_placeholder":true,"num":0}])",      // count without dash
    R"(5999-["a",{"_placeholder":true,"num":0}])",   // more attachments than anything real
    R"(51-["a",{"_placeholder":true,"num":1}])",     // placeholder without attachment
    R"(51-["a",{"_placeholder":true,"num":"0"}])",   // placeholder with a bad index
    R"(51-["a",{"x":[{"_placeholder":true,"num":-1}]}])",
};

TEST(SocketIoPacket, RefusesMalformedText)
{
    for (const char *text : kMalformed) {
        SCOPED_TRACE(text);
        std::string error;
        EXPECT_FALSE(SocketIoPacket::decode(text, &error));
        // A refusal must also give a reason. The error pointer may be left out, as other tests
        // here do.
        EXPECT_FALSE(error.empty());
    }
}

TEST(SocketIoPacket, RefusesJsonNestedWithoutBound)
{
    // The brackets are balanced and the array is valid JSON, so its depth is the only ground for
    // refusing it.
    const std::string deep = "2[\"e\"," + std::string(10000, '[') + std::string(10000, ']') + "]";
    EXPECT_FALSE(SocketIoPacket::decode(deep));
}

TEST(SocketIoArgs, PlaceholdersReferToAttachments)
{
    SocketIoArgs args{"name"};
    // The length is passed because the data starts with a zero byte, where a plain C string would
    // end.
    args.appendBinary(QByteArray("\x00\x01", 2));
    // binary() stores the bytes and hands back the placeholder, so an attachment can sit at any
    // depth. Its num is 1 because appendBinary() took 0.
    args.append(boost::json::object{{"file", args.binary(QByteArrayLiteral("abc"))}});
    EXPECT_EQ(boost::json::serialize(args.values),
              R"(["name",{"_placeholder":true,"num":0},{"file":{"_placeholder":true,"num":1}}])");
    // bytesAt() takes a position in values, not an attachment number: position 0 is the name, and
    // position 1 holds attachment 0. Position 7, past the end, gives nullptr too.
    EXPECT_EQ(args.bytesAt(0), nullptr);
    ASSERT_NE(args.bytesAt(1), nullptr);
    EXPECT_EQ(*args.bytesAt(1), QByteArray("\x00\x01", 2));
    ASSERT_NE(args.bytesOf(args.values[2].as_object().at("file")), nullptr);
    EXPECT_EQ(*args.bytesOf(args.values[2].as_object().at("file")), QByteArrayLiteral("abc"));
    EXPECT_EQ(args.bytesAt(7), nullptr);
    // A placeholder with no attachment behind it is just an object.
    EXPECT_EQ(args.bytesOf(socketIoPlaceholder(5)), nullptr);
}

struct HandshakeCase {
    const char *json;
    bool valid;
    qint64 interval, timeout, maxPayload;
};

// A missing maxPayload reads as 0, but a negative one refuses the whole handshake. Whole numbers
// may be written as 300.0, while a quoted number or one too large, such as 1e300, is refused.
const HandshakeCase kHandshakes[] = {
    {R"({"sid":"lv_VI97HAXpY6yYWAAAC","upgrades":[],"pingInterval":25000,"pingTimeout":20000,"maxPayload":1000000})", true, 25000, 20000,
     1000000},
    {R"({"sid":"a","pingInterval":300,"pingTimeout":200})", true, 300, 200, 0},
    {R"({"sid":"a","pingInterval":300.0,"pingTimeout":200,"maxPayload":5})", true, 300, 200, 5},
    {R"({"pingInterval":300,"pingTimeout":200})", false, 0, 0, 0},
    {R"({"sid":"","pingInterval":300,"pingTimeout":200})", false, 0, 0, 0},
    {R"({"sid":7,"pingInterval":300,"pingTimeout":200})", false, 0, 0, 0},
    {R"({"sid":"a","pingInterval":0,"pingTimeout":200})", false, 0, 0, 0},
    {R"({"sid":"a","pingInterval":300,"pingTimeout":-1})", false, 0, 0, 0},
    {R"({"sid":"a","pingInterval":"300","pingTimeout":200})", false, 0, 0, 0},
    {R"({"sid":"a","pingInterval":1e300,"pingTimeout":200})", false, 0, 0, 0},
    {R"({"sid":"a","pingInterval":300,"pingTimeout":200,"maxPayload":-5})", false, 0, 0, 0},
    {R"(["sid"])", false, 0, 0, 0},
    {R"({"sid":"a")", false, 0, 0, 0},
};

TEST(EngineIoHandshake, ReadsTheOpenPacket)
{
    for (const auto &c : kHandshakes) {
        SCOPED_TRACE(c.json);
        const auto handshake = EngineIoHandshake::parse(c.json);
        ASSERT_EQ(handshake.has_value(), c.valid);
        // Refused rows end here, so their zeros are only fillers.
        if (!handshake)
            continue;
        EXPECT_FALSE(handshake->sid.isEmpty());
        EXPECT_EQ(handshake->pingInterval.count(), c.interval);
        EXPECT_EQ(handshake->pingTimeout.count(), c.timeout);
        EXPECT_EQ(handshake->maxPayload, c.maxPayload);
    }
}

struct BackoffCase {
    int attempt;
    double factor;
    double random;
    qint64 expected;
};

// The expected delay is 100 * 2^attempt, moved by up to factor either way and cut at 500. For {1,
// 0.5, 0.75} that is 200 * (1 + 0.5 * (2 * 0.75 - 1)) = 250. Attempts 60 and 100000 would overflow
// a plain 64-bit doubling and must still give 500. A factor of 7 counts as 1, and a random of 9 as
// 1.
const BackoffCase kBackoff[] = {
    {0, 0, 0.3, 100}, {1, 0, 0.3, 200}, {2, 0, 0.3, 400}, {3, 0, 0.3, 500}, {60, 0, 0.3, 500}, {100000, 0, 0.3, 500},
    {0, 0.5, 0.0, 50}, {0, 0.5, 0.5, 100}, {0, 0.5, 1.0, 150}, {1, 0.5, 0.75, 250},
    // Spread above the maximum is cut at the maximum.
    {3, 0.5, 1.0, 500}, {2, 0.5, 1.0, 500}, {2, 0.5, 0.0, 200},
    // Out-of-range inputs stay within the bounds.
    {-4, 0, 0.5, 100}, {0, 7.0, 1.0, 200}, {0, 0.5, 9.0, 150},
};

TEST(SocketIoBackoff, DoublesFromTheMinimumUpToTheMaximumWithSpread)
{
    for (const auto &c : kBackoff) {
        SCOPED_TRACE(testing::Message() << "attempt " << c.attempt << " factor " << c.factor << " random " << c.random);
        // The random number is an argument, so the spread can be checked exactly.
        EXPECT_EQ(socketIoReconnectDelay(c.attempt, 100ms, 500ms, c.factor, c.random).count(), c.expected);
    }
}

} // namespace
} // namespace dv
