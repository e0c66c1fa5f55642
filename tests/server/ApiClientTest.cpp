/*
 * Runs ApiClient against a local test server and checks both ends of a call: what the server
 * logged, and what the client handed to its callbacks. A test usually prepares the server with
 * seed, fail or hold, makes a call, then compares the request log with the recorded messages,
 * token pairs, timestamps and sign-outs. These records outlive a single call, so the looping tests
 * clear the ones they count before each case. The later tests block a thread on purpose, to show
 * that the limit on an answer's size holds without help from that thread's event loop. The last
 * ones cover a client destroyed in mid-call, the log output, and ApiSession as the owner of a
 * client.
 */
#include "ServerTestSupport.h"
#include "TestHelpers.h"

#include "platform/EnvConfig.h"
#include "server/ApiSession.h"
#include "server/BoundedTransfer.h"
#include "server/JsonFields.h"

#include <QtCore/QLoggingCategory>
#include <QtCore/QThread>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>
#include <QtNetwork/QTcpSocket>
#include <QtTest/QTest>

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

namespace json = boost::json;
using namespace dv;
using namespace Qt::StringLiterals;
using dv::test::ApiServerTest;

namespace {

using dv::test::u8;
// The text must hold an object at its top level. Malformed JSON makes parse throw, which fails the
// test using it instead of quietly testing an empty object.
json::object obj(const char *text) { return json::parse(text).as_object(); }
// Taken from the client's own constants, so rewording them needs no change here. The texts with
// code 101 in FailuresShowTheirTexts are spelled out and would need one.
const QString kOffline = ApiClient::kOfflineText.toString();
const QString kConnection = ApiClient::kConnectionErrorText.toString();

} // namespace

TEST_F(ApiServerTest, BaseAddressComesFromTheEnvSetting)
{
    EXPECT_EQ(client->baseUrl(), server.baseUrl());
    // The new base has no trailing slash. The client is made again after the change and is
    // expected to add the slash, since version and path are appended straight to the base.
    EnvConfig::instance().set(QString::fromUtf16(kEnvApiBaseUrl), QStringLiteral("https://api.example.com/base"));
    makeClient();
    EXPECT_EQ(client->baseUrl(), QStringLiteral("https://api.example.com/base/"));
    // Only builds the address and sends nothing: base/ + v1/ + initial/sync, then the number 5 as
    // the text timestamp=5.
    EXPECT_EQ(client->addressOf(QStringLiteral("initial/sync"), 1, obj(R"({"timestamp":5})")).toString(),
              QStringLiteral("https://api.example.com/base/v1/initial/sync?timestamp=5"));
}

TEST_F(ApiServerTest, AddressAndQueryReachTheServerAsBuilt)
{
    struct Case {
        const char *path;
        int version;
        const char *query;
        const char *url;         // what the server saw
        const char *decoded;     // the query as the server decoded it
    };
    // Leading and doubled slashes collapse to one. A query already in the path is kept, and the
    // other one joins it with &, so x=1 and y=2 give ?x=1&y=2. Numbers and booleans travel as text
    // and null as an empty text. Persian and Arabic digits become ASCII in names as well as
    // values, while the letters beside them stay.
    const Case cases[] = {
        {"initial/sync", 1, R"({"timestamp":5})", "/v1/initial/sync?timestamp=5", R"({"timestamp":"5"})"},
        {"/test/open//a///b", 1, "{}", "/v1/test/open/a/b", "{}"},
        {"test/open?x=1", 2, R"({"y":"2"})", "/v2/test/open?x=1&y=2", R"({"x":"1","y":"2"})"},
        {"test/open", 1, R"({"q":"a+b&c=d /e","r":1.5,"f":true,"n":null})", nullptr,
         R"({"q":"a+b&c=d /e","r":"1.5","f":"true","n":""})"},
        {"test/open", 1, R"({"word":"خانه ۱۲","۳":"٤"})", nullptr, R"({"word":"خانه 12","3":"4"})"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        // The log must be emptied for each case, since log[0] below is taken to be this case's
        // request.
        ASSERT_TRUE(server.clearRequests());
        call(u8(c.path), c.version, {}, obj(c.query), QStringLiteral("tok-1"), QStringLiteral("ref-1"), QStringLiteral("GET"));
        const auto log = server.requests();
        ASSERT_EQ(log.size(), 1u);
        const auto &request = log[0].as_object();
        // Where url is null the exact escaping is left open. The decoded query then has to prove
        // that characters such as & and + inside a value did not split or change it.
        if (c.url) {
            EXPECT_EQ(text(request.at("url")), u8(c.url));
        }
        EXPECT_EQ(request.at("version"), c.version);
        EXPECT_EQ(request.at("query"), json::parse(c.decoded));
        EXPECT_EQ(request.at("method"), "GET");
        // A plain GET: no body, at most an empty length.
        EXPECT_TRUE(request.at("body").is_null());
        EXPECT_EQ(header(request, "transfer-encoding"), QStringLiteral("<none>"));
        const QString length = header(request, "content-length");
        // Either form is accepted because both say that there is no body.
        EXPECT_TRUE(length == u"<none>" || length == u"0") << length.toStdString();
    }
}

TEST_F(ApiServerTest, BearerTokenOnlyWherePathNeedsIt)
{
    struct Case {
        const char *path;
        std::optional<QString> token;
        const char *authorization;
    };
    // The same token goes in for the first four paths, so the difference comes from the path
    // alone: test/echo carries it, while the test/open/ paths and version/check drop it.
    const Case cases[] = {
        {"test/echo", QStringLiteral("tok-1"), "Bearer tok-1"},
        {"test/open/province/list", QStringLiteral("tok-1"), "<none>"},
        {"test/open/version", QStringLiteral("tok-1"), "<none>"},
        {"version/check", QStringLiteral("tok-1"), "<none>"},
        // Ungated but authorised: sent with an empty bearer when nobody is signed in.
        // (the wire drops the trailing space)
        {"auth/request-code", std::nullopt, "Bearer"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        ASSERT_TRUE(server.clearRequests());
        // A body is passed in each case, so the JSON content type is expected even where the token
        // is withheld.
        call(u8(c.path), 1, obj(R"({"mobile":"09120000000"})"), {}, c.token, std::nullopt);
        const auto log = server.requests();
        ASSERT_EQ(log.size(), 1u);
        // Trimmed on this side too, so the empty bearer compares equal whether or not its trailing
        // space survived the trip.
        EXPECT_EQ(header(log[0].as_object(), "authorization").trimmed(), u8(c.authorization));
        EXPECT_EQ(header(log[0].as_object(), "content-type"), QStringLiteral("application/json"));
    }
}

TEST_F(ApiServerTest, OnlineGateStopsGatedCallsWhileTheChannelIsNotJoined)
{
    // sentOffline says whether the path passes the gate while the channel is not joined. Once it
    // is joined, each of the paths must go out.
    struct Case {
        const char *path;
        bool sentOffline;
    };
    // The near misses matter most here. "channel/" passes but "channel" and "channel/abc" do not,
    // and "initial/sync" passes but "initial/sync/more" does not, so these two are whole paths
    // rather than prefixes.
    const Case cases[] = {
        {"channel/", true},
        {"channel/abc", false},
        {"channel", false},
        {"test/echo", false},
        {"version/check", true},
        {"test/open/province", true},
        {"auth/request-code", true},
        {"initial/sync", true},
        {"initial/sync/more", false},
    };
    for (bool joined : {false, true}) {
        channel.joined = joined;
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.path) + (joined ? " joined" : " offline"));
            ASSERT_TRUE(server.clearRequests());
            messages.clear();
            call(u8(c.path));
            // With joined false, test/echo expects 0 logged requests and the offline text; with
            // joined true it expects 1. A refused call must end before anything reaches the
            // network.
            const bool sent = joined || c.sentOffline;
            EXPECT_EQ(server.requests().size(), sent ? 1u : 0u);
            if (!sent) {
                EXPECT_EQ(messages, QStringList{kOffline});
            } else {
                // Other texts are allowed here, because the server may answer some of these paths
                // with an error. Only the gate's own text would be wrong.
                EXPECT_FALSE(messages.contains(kOffline));
            }
        }
    }
}

TEST_F(ApiServerTest, WithoutARealtimeServiceGatedCallsAreRefused)
{
    // Built with null for its three collaborators. With no channel to ask, the gate must treat the
    // client as not joined instead of letting calls through or dereferencing null.
    ApiClient bare(nullptr, nullptr, nullptr);
    QStringList shown;
    // This client is separate from the fixture's, so its texts need a list of their own; the
    // fixture's messages would stay empty whatever happened here.
    bare.onMessage = [&](const QString &t) { shown.append(t); };
    EXPECT_FALSE(QCoro::waitFor(bare.request(ApiRequest(QStringLiteral("test/echo")))));
    EXPECT_EQ(shown, QStringList{kOffline});
    EXPECT_TRUE(QCoro::waitFor(bare.request(ApiRequest(QStringLiteral("initial/sync"), {QStringLiteral("tok-1"), QStringLiteral("ref-1")})
                                                 .withMethod(QStringLiteral("GET")))));
    // One request in the log means that initial/sync passed the gate and test/echo never left the
    // client.
    EXPECT_TRUE(server.requests().size() == 1u);
}

TEST_F(ApiServerTest, DigitsInBodyAndQueryAreNormalisedAndNothingElse)
{
    // Mixes what must change with what must not. Persian and Arabic digits are replaced in names,
    // values and nested arrays, while spaces, words and the Persian thousands separator stay. The
    // numbers 5 and 2.5, true and null keep their JSON types.
    const auto data = obj(R"({"mobile":"۰۹۱۲ ۳۴۵ ۶۷۸۹","٣key":"١٢","price":"۱۲٬۰۰۰ تومان","n":5,"r":2.5,
                             "nested":{"a":["۵",true,null]},"plain":"abc"})");
    const auto query = obj(R"({"۱":"٢"})");
    const auto answer = call(QStringLiteral("test/echo"), 1, data, query);
    ASSERT_TRUE(answer);
    const auto log = server.requests();
    ASSERT_EQ(log.size(), 1u);
    // Compared as text because equality of two JSON objects ignores the order of their members.
    // The text also pins that order, so rewriting a name such as "٣key" to "3key" must leave it in
    // its place.
    EXPECT_EQ(json::serialize(log[0].at("body")),
              json::serialize(json::parse(R"({"mobile":"0912 345 6789","3key":"12","price":"12٬000 تومان","n":5,"r":2.5,
                             "nested":{"a":["5",true,null]},"plain":"abc"})")));
    EXPECT_EQ(log[0].at("query"), json::parse(R"({"1":"2"})"));
}

TEST_F(ApiServerTest, RefusedCallRenewsOnceAndRepeatsWithTheNewPair)
{
    // Version and method vary because both the renewal and the repeat have to take something over
    // from the refused call.
    struct Case {
        int version;
        const char *method;
    };
    const Case cases[] = {{1, "POST"}, {2, "PUT"}, {1, "GET"}, {1, "DELETE"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.version) + c.method);
        makeClient(); // a fresh session: this one has renewed ref-live before
        // Renewing spends the refresh token on the server, so ref-live has to be made known again
        // for each case.
        ASSERT_TRUE(server.seed(json::parse(R"({"refreshTokens":{"ref-live":"u1"}})")));
        ASSERT_TRUE(server.clearRequests());
        // The pairs pile up over the cases, and renewedPairs[0] below must be the one from this
        // case.
        renewedPairs.clear();
        spentTokens.clear();
        const auto answer = call(QStringLiteral("test/echo/x"), c.version, obj(R"({"a":"۱"})"), obj(R"({"q":"1"})"),
                                 QStringLiteral("stale"), QStringLiteral("ref-live"), u8(c.method));
        ASSERT_TRUE(answer);
        // The account comes from the seed, where ref-live belongs to u1. Finding it in the answer
        // shows that the repeat was accepted under the renewed token, not under some default.
        EXPECT_EQ(answer->at("data").at("account"), "u1");

        const auto log = server.requests();
        // Exactly three requests in this order: the refused call, the renewal, the repeat. A
        // fourth would mean a second renewal or a second repeat.
        ASSERT_EQ(log.size(), 3u);
        const auto &first = log[0].as_object();
        const auto &renewal = log[1].as_object();
        const auto &repeat = log[2].as_object();
        EXPECT_EQ(header(first, "authorization"), QStringLiteral("Bearer stale"));
        // The renewal is a POST whatever the refused call's method was, but it goes to the same
        // API version. It carries both old tokens in its body and no bearer header, since the
        // access token has just been refused.
        EXPECT_EQ(renewal.at("path"), "auth/refresh");
        EXPECT_EQ(renewal.at("method"), "POST");
        EXPECT_EQ(renewal.at("version"), c.version);
        EXPECT_EQ(header(renewal, "authorization"), QStringLiteral("<none>"));
        EXPECT_EQ(renewal.at("body"), json::parse(R"({"access_token":"stale","refresh_token":"ref-live"})"));

        ASSERT_EQ(renewedPairs.size(), 1u);
        EXPECT_EQ(spentTokens, QStringList{QStringLiteral("ref-live")});
        // The token on the wire must be the one given to the callback. If they differed, the
        // stored pair would not be the one in use.
        EXPECT_EQ(header(repeat, "authorization"), QStringLiteral("Bearer ") + renewedPairs[0].first);
        EXPECT_EQ(repeat.at("path"), first.at("path"));
        EXPECT_EQ(repeat.at("version"), c.version);
        EXPECT_EQ(repeat.at("method"), first.at("method"));
        EXPECT_EQ(repeat.at("query"), first.at("query"));
        // The first body has already had its digits normalised ("۱" to "1"), so equality also
        // shows that the repeat sends the prepared body and not the caller's raw one.
        EXPECT_EQ(repeat.at("body"), first.at("body"));
        EXPECT_EQ(renewalFailures, 0);
        EXPECT_TRUE(messages.isEmpty());
    }
}

TEST_F(ApiServerTest, RepeatRefusedAgainEndsAfterOneRenewal)
{
    // A count of 2 refuses both the first try and the repeat: 401, renewal, 401 again, then the
    // end. Without a stop after the first repeat the client could go on renewing for as long as
    // the server refuses.
    ASSERT_TRUE(server.fail(json::parse(R"({"path":"test/echo","status":401,"message":"Unauthorized","count":2})")));
    const auto answer = call(QStringLiteral("test/echo"));
    EXPECT_FALSE(answer);
    EXPECT_EQ(received(QStringLiteral("test/echo")).size(), 2u);
    EXPECT_EQ(received(QStringLiteral("auth/refresh")).size(), 1u);
    EXPECT_EQ(renewedPairs.size(), 1u);
    // The renewal itself worked, so the second 401 is no reason to sign out. It is treated as an
    // ordinary failure and its text is shown.
    EXPECT_EQ(renewalFailures, 0);
    EXPECT_EQ(messages, QStringList{QStringLiteral("Unauthorized")});
}

TEST_F(ApiServerTest, RenewalRefusedSignsOutQuietly)
{
    // The server does not know ref-unknown, so both the call and the renewal are refused. That
    // counts as the end of the sign-in, which is why one failure is recorded and the callback is
    // told which token was refused.
    const auto answer = call(QStringLiteral("test/echo"), 1, {}, {}, QStringLiteral("stale"), QStringLiteral("ref-unknown"));
    EXPECT_FALSE(answer);
    EXPECT_EQ(renewalFailures, 1);
    EXPECT_EQ(refusedTokens, QStringList{QStringLiteral("ref-unknown")});
    // No text is shown, because the sign-out is the visible result. The call is not repeated
    // either: there is no new token to repeat it with.
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_TRUE(renewedPairs.empty());
    EXPECT_EQ(received(QStringLiteral("test/echo")).size(), 1u);
}

TEST_F(ApiServerTest, RenewalThatCannotBeReadDoesNotSignOut)
{
    // A broken renewal answer is a fault of the moment, not a refusal.
    struct Case {
        const char *plan;
    };
    const Case cases[] = {
        {R"({"path":"auth/refresh","status":502,"body":"<html>bad gateway</html>"})"},
        {R"({"path":"auth/refresh","status":200,"body":{"statusCode":200,"data":{"access_token":5}}})"},
        {R"({"path":"auth/refresh","status":500,"body":{"statusCode":500,"message":"x","data":null}})"},
        // Empty texts are no pair: stored, they would be sent as if signed in.
        {R"({"path":"auth/refresh","status":200,"body":{"statusCode":200,"data":{"access_token":"","refresh_token":""}}})"},
        {R"({"path":"auth/refresh","status":200,"body":{"statusCode":200,"data":{"access_token":"a","refresh_token":""}}})"},
        // Blank texts are empty ones too.
        {R"({"path":"auth/refresh","status":200,"body":{"statusCode":200,"data":{"access_token":" ","refresh_token":"r"}}})"},
        {R"({"path":"auth/refresh","status":200,"body":{"statusCode":200,"data":{"access_token":"\t","refresh_token":"r"}}})"},
        {R"({"path":"auth/refresh","status":200,"body":{"statusCode":200,"data":{"access_token":"a","refresh_token":" \n"}}})"},
        {R"({"path":"auth/refresh","status":200,"body":{"statusCode":200,"data":{"access_token":"\t ","refresh_token":"  "}}})"},
    };
    // The same client and the same ref-1 serve each case, so a broken renewal must not be
    // remembered as a refusal; the next call with that token would then end without the connection
    // text.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.plan);
        messages.clear();
        ASSERT_TRUE(server.fail(json::parse(c.plan)));
        // The stale access token causes the first 401 by itself, so the plan above is needed only
        // for the renewal's answer.
        EXPECT_FALSE(call(QStringLiteral("test/echo"), 1, {}, {}, QStringLiteral("stale"), QStringLiteral("ref-1")));
        EXPECT_EQ(renewalFailures, 0);
        EXPECT_EQ(messages, QStringList{kConnection});
        // Neither this list nor renewalFailures is cleared between the cases: both have to stay
        // untouched over the whole run.
        EXPECT_TRUE(renewedPairs.empty());
    }
}

// A renewed token is sent after "Bearer " on every later call: one holding a line break,
// another control character or anything a bearer token cannot hold is refused like a
// blank one (nothing stored, nobody signed out, the call not repeated), so no header of
// the server's choosing reaches the next request. Tokens of the bearer characters pass.
TEST_F(ApiServerTest, RenewedTokensOutsideTheBearerCharactersAreRefusedLikeBlankOnes)
{
    // taken says whether the renewed pair is accepted. Both halves are checked, so a good access
    // token does not save a pair with a bad refresh token.
    struct Case {
        std::string access;
        std::string refresh;
        bool taken;
    };
    // The text with the zero byte is given its length of 3, since a plain literal would end at
    // that byte and test just "a". An equals sign is allowed only as padding at the end: "a=b" and
    // "=" are refused, while the last pair, ending in == and =, passes.
    const Case cases[] = {
        {"a\r\nX-Injected: 1", "r", false},
        {"a\nX-Injected: 1", "r", false},
        {"a\rX-Injected: 1", "r", false},
        {"a", "r\r\nX-Injected: 1", false},
        {std::string("a\0b", 3), "r", false},
        {"a\u007fb", "r", false},
        {"a b", "r", false},
        {"a\tb", "r", false},
        {"a,b", "r", false},
        {"a=b", "r", false},
        {"ت", "r", false},
        {"=", "r", false},
        {"eyJhbGciOi.J9-eyJ_zdWIi~OiIx+/w==", "rt-0f3a.b_c~d+e/f=", true},
    };
    for (const auto &c : cases) {
        // Serialised so that line breaks and control characters appear escaped in the trace.
        SCOPED_TRACE(json::serialize(json::string(c.access)));
        makeClient();
        messages.clear();
        renewedPairs.clear();
        ASSERT_TRUE(server.clearRequests());
        // An accepted token is used for the repeat, so the server has to know it; otherwise the
        // repeat would be refused as well and the case would fail for the wrong reason.
        if (c.taken) {
            ASSERT_TRUE(server.seed(json::object{{"tokens", json::object{{c.access, "u1"}}}}));
        }
        const json::object data{{"access_token", c.access}, {"refresh_token", c.refresh}};
        // Two plans work together: the first refuses the call once, the second answers the renewal
        // with this case's tokens. The repeat meets no plan and gets the normal answer of its
        // route.
        ASSERT_TRUE(server.fail(json::object{{"path", "test/echo"}, {"status", 401}, {"message", "Unauthorized"}}));
        ASSERT_TRUE(server.fail(json::object{
            {"path", "auth/refresh"}, {"status", 200}, {"body", json::object{{"statusCode", 200}, {"data", data}}}}));
        const auto answer = call(QStringLiteral("test/echo"), 1, {}, {}, QStringLiteral("stale"), QStringLiteral("ref-1"));
        EXPECT_EQ(answer.has_value(), c.taken);
        EXPECT_EQ(renewalFailures, 0);
        // Searches each logged request, not just the repeat, because a split header could turn up
        // on whichever request follows. The names are looked up in lower case.
        for (const auto &request : server.requests())
            EXPECT_FALSE(request.at("headers").as_object().contains("x-injected")) << json::serialize(request);
        if (c.taken) {
            ASSERT_EQ(renewedPairs.size(), 1u);
            EXPECT_EQ(renewedPairs[0].first, QString::fromStdString(c.access));
            EXPECT_EQ(received(QStringLiteral("test/echo")).size(), 2u);
            // Index 0 is the refused call and index 1 the repeat, which must carry the token
            // unchanged, padding included.
            EXPECT_EQ(header(received(QStringLiteral("test/echo"))[1], "authorization"), u"Bearer "_s + QString::fromStdString(c.access));
            continue;
        }
        EXPECT_TRUE(renewedPairs.empty()) << "nothing stored";
        EXPECT_EQ(received(QStringLiteral("test/echo")).size(), 1u) << "not repeated";
        EXPECT_EQ(messages, QStringList{kConnection});
    }
    // The check is also asked directly, with an ordinary token and with an empty text, which is no
    // token at all.
    EXPECT_TRUE(ApiClient::isBearerToken(u"tok-1"));
    EXPECT_FALSE(ApiClient::isBearerToken(u""));
}

TEST_F(ApiServerTest, PathsWithoutAuthorizationTreatA401AsAnAnswer)
{
    // This path sends no bearer token, so its 401 cannot mean that one has run out. Renewing would
    // spend the refresh token for nothing; the server's text is shown instead.
    ASSERT_TRUE(server.fail(json::parse(R"({"path":"version/check","status":401,"message":"نسخه قدیمی"})")));
    EXPECT_FALSE(call(QStringLiteral("version/check")));
    EXPECT_TRUE(received(QStringLiteral("auth/refresh")).empty());
    EXPECT_EQ(messages, QStringList{u8("نسخه قدیمی")});
    EXPECT_EQ(renewalFailures, 0);
}

TEST_F(ApiServerTest, FailuresShowTheirTexts)
{
    struct Case {
        const char *path;
        const char *plan;      // the server's answer
        const char *message;   // nullptr: no text
        bool answered;
    };
    // A message from the server is shown as it is, and a list as its JSON text. Without a message,
    // or with an answer that cannot be read as an envelope, the text with code 101 appears. A
    // statusCode of "200" or a timestamp of "now" has the wrong type and makes the whole envelope
    // unreadable, whereas a missing statusCode still counts as an answer.
    const Case cases[] = {
        {"test/echo", R"({"status":400,"body":{"statusCode":400,"message":"شماره نامعتبر است"}})", "شماره نامعتبر است", false},
        {"test/echo", R"({"status":200,"body":{"statusCode":422,"message":["a","b"]}})", R"(["a","b"])", false},
        {"test/echo", R"({"status":500,"body":{"statusCode":500}})", "خطایی در ارتباط با سرور رخ داد (کد 101)", false},
        {"test/echo", R"({"status":200,"body":""})", "خطایی در ارتباط با سرور رخ داد (کد 101)", false},
        {"test/echo", R"({"status":204,"body":""})", "خطایی در ارتباط با سرور رخ داد (کد 101)", false},
        {"test/echo", R"({"status":200,"body":"null"})", "خطایی در ارتباط با سرور رخ داد (کد 101)", false},
        {"test/echo", R"({"status":200,"body":"not json"})", "خطایی در ارتباط با سرور رخ داد (کد 101)", false},
        {"test/echo", R"({"status":200,"body":[1,2]})", "خطایی در ارتباط با سرور رخ داد (کد 101)", false},
        {"test/echo", R"({"status":200,"body":{"statusCode":"200"}})", "خطایی در ارتباط با سرور رخ داد (کد 101)", false},
        {"test/echo", R"({"status":200,"body":{"statusCode":200,"timestamp":"now"}})", "خطایی در ارتباط با سرور رخ داد (کد 101)", false},
        // A status below 400 in the envelope is an answer, whatever the HTTP status.
        {"test/echo", R"({"status":500,"body":{"statusCode":200,"data":1}})", nullptr, true},
        {"test/echo", R"({"status":200,"body":{"data":1}})", nullptr, true},
        // Ungated paths: no text for an unreadable answer, but one for an empty body.
        {"initial/agent", R"({"status":200,"body":"not json"})", nullptr, false},
        {"initial/agent", R"({"status":200,"body":""})", "خطایی در ارتباط با سرور رخ داد (کد 101)", false},
        {"initial/agent", R"({"status":400,"body":{"statusCode":400,"message":"x"}})", "x", false},
        // The renewal path never shows a text.
        {"auth/refresh", R"({"status":400,"body":{"statusCode":400,"message":"x"}})", nullptr, false},
        {"auth/refresh", R"({"status":200,"body":""})", nullptr, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + c.plan);
        messages.clear();
        auto plan = json::parse(c.plan).as_object();
        // The path is added here so that the plan and the call cannot name different ones.
        plan["path"] = c.path;
        ASSERT_TRUE(server.fail(plan));
        const auto answer = call(u8(c.path));
        EXPECT_EQ(answer.has_value(), c.answered);
        // An empty list is expected where no text is due, so a surplus text fails the case just as
        // a missing one does.
        EXPECT_EQ(messages, c.message ? QStringList{u8(c.message)} : QStringList{});
    }
}

TEST_F(ApiServerTest, NoConnectionShowsTheTextOnlyForGatedPaths)
{
    const QString gone = server.baseUrl();
    server.stop();
    // A new client is made after the stop, so it cannot reuse a connection left open by the old
    // one. The next check confirms that it still aims at the address where nothing listens any
    // more.
    makeClient();
    EXPECT_EQ(client->baseUrl(), gone);
    EXPECT_FALSE(call(QStringLiteral("test/echo")));
    EXPECT_EQ(messages, QStringList{kConnection});
    messages.clear();
    // The ungated paths fail just as surely but stay quiet, so the caller has to judge by the
    // empty result.
    EXPECT_FALSE(call(QStringLiteral("initial/property")));
    EXPECT_FALSE(call(QStringLiteral("auth/refresh")));
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(ApiServerTest, TimestampGoesToTheCallbackForGatedPathsOnly)
{
    // reported tells whether the callback runs at all; value is what it receives. An empty value
    // with reported true means a call without a timestamp, which is not the same as no call.
    struct Case {
        const char *path;
        const char *body;
        bool reported;
        std::optional<qint64> value;
    };
    // On a gated path a missing or null timestamp still calls back, with no value. The ungated
    // paths and the failed envelope do not call back, even though they carry the value 7.
    const Case cases[] = {
        {"test/echo", R"({"statusCode":200,"data":{},"timestamp":1700000000123})", true, 1700000000123},
        {"test/echo", R"({"statusCode":200,"data":{}})", true, std::nullopt},
        {"test/echo", R"({"statusCode":200,"data":{},"timestamp":null})", true, std::nullopt},
        {"initial/sync", R"({"statusCode":200,"data":{},"timestamp":7})", false, std::nullopt},
        {"channel/", R"({"statusCode":200,"data":{},"timestamp":7})", false, std::nullopt},
        {"test/echo", R"({"statusCode":400,"message":"x","timestamp":7})", false, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + c.body);
        timestamps.clear();
        json::object plan{{"path", c.path}, {"status", 200}, {"body", json::parse(c.body)}};
        ASSERT_TRUE(server.fail(plan));
        const auto answer = call(u8(c.path));
        if (c.reported) {
            ASSERT_TRUE(answer);
            // The caller gets the envelope unchanged, so the timestamp stays in it after being
            // reported.
            EXPECT_EQ(*answer, json::parse(c.body).as_object());
            ASSERT_EQ(timestamps.size(), 1u);
            EXPECT_EQ(timestamps[0], c.value);
        } else {
            EXPECT_TRUE(timestamps.empty());
        }
    }
}

TEST_F(ApiServerTest, ATimestampCarriesTheSessionItsCallStartedIn)
{
    // Made before sessionTag is set, so this call is reported under session 0.
    ASSERT_TRUE(call(QStringLiteral("test/echo")));
    quint64 session = 7;
    client->sessionTag = [&session] { return session; };
    ASSERT_TRUE(call(QStringLiteral("test/echo")));
    // The session moves on while the answer is on its way: the call keeps its own.
    auto late = client->request(ApiRequest(QStringLiteral("test/echo"), {QStringLiteral("tok-1"), QStringLiteral("ref-1")}));
    // Changed after the call has started and before its answer is taken in. A client that read the
    // tag only on arrival would report 8 here.
    session = 8;
    ASSERT_TRUE(QCoro::waitFor(std::move(late)));
    // One entry for each call: 0 without a tag, then 7, then 7 again for the late one.
    EXPECT_EQ(timestampSessions, (std::vector<quint64>{0, 7, 7}));
}

TEST_F(ApiServerTest, OverlappingCallsKeepTheirOwnTokens)
{
    ASSERT_TRUE(server.seed(json::parse(R"({"refreshTokens":{"ref-a":"u1","ref-b":"u1"}})")));
    // Two refused calls renew independently; a call without tokens stays without.
    auto a = client->request(ApiRequest(QStringLiteral("test/echo/a"), {QStringLiteral("stale-a"), QStringLiteral("ref-a")}));
    // The four calls are started before the first wait, so their refusals and renewals overlap on
    // one event loop. Waiting for each in turn would hide a token shared by mistake.
    auto b = client->request(ApiRequest(QStringLiteral("test/echo/b"), {QStringLiteral("stale-b"), QStringLiteral("ref-b")}));
    auto open = client->request(ApiRequest(QStringLiteral("test/open/province")));
    auto good = client->request(ApiRequest(QStringLiteral("test/echo/c"), {QStringLiteral("tok-1"), QStringLiteral("ref-1")}));
    const auto ra = QCoro::waitFor(a);
    const auto rb = QCoro::waitFor(b);
    const auto ro = QCoro::waitFor(open);
    const auto rg = QCoro::waitFor(good);
    ASSERT_TRUE(ra && rb && ro && rg);

    const auto renewals = received(QStringLiteral("auth/refresh"));
    ASSERT_EQ(renewals.size(), 2u);
    QStringList renewedWith;
    for (const auto &r : renewals)
        renewedWith.append(text(r.at("body").at("refresh_token")));
    // Which renewal reaches the server first is not fixed, so the tokens are sorted before they
    // are compared.
    renewedWith.sort();
    EXPECT_EQ(renewedWith, (QStringList{QStringLiteral("ref-a"), QStringLiteral("ref-b")}));
    ASSERT_EQ(renewedPairs.size(), 2u);
    QStringList newAccess{renewedPairs[0].first, renewedPairs[1].first};

    for (const char *path : {"test/echo/a", "test/echo/b"}) {
        SCOPED_TRACE(path);
        const auto seen = received(u8(path));
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_TRUE(header(seen[0], "authorization").startsWith(QStringLiteral("Bearer stale-")));
        // "Bearer " is 7 characters long, so mid(7) leaves the bare token.
        const QString repeatToken = header(seen[1], "authorization").mid(7);
        EXPECT_TRUE(newAccess.contains(repeatToken)) << repeatToken.toStdString();
    }
    // The check in the loop would pass if both repeats used the same new token. This one makes
    // sure that each call got the pair from its own renewal.
    EXPECT_NE(header(received(QStringLiteral("test/echo/a"))[1], "authorization"),
              header(received(QStringLiteral("test/echo/b"))[1], "authorization"));
    EXPECT_EQ(header(received(QStringLiteral("test/open/province"))[0], "authorization"), QStringLiteral("<none>"));
    EXPECT_EQ(header(received(QStringLiteral("test/echo/c"))[0], "authorization"), QStringLiteral("Bearer tok-1"));
}

TEST_F(ApiServerTest, OverlappingCallsRefusedWithOnePairShareOneRenewal)
{
    // The server spends a refresh token when it renews it: a second renewal with the same
    // token is refused, which would sign the user out in the middle of ordinary work.
    struct Case {
        const char *refresh;
        bool known; // the server still knows the refresh token
    };
    const Case cases[] = {{"ref-x", true}, {"ref-gone", false}};
    // The hold plan below spells out the same number as its count, so the two must change
    // together. A larger count there would keep the renewal waiting for refusals that never come.
    constexpr int kCalls = 5;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.refresh);
        ASSERT_TRUE(server.clearRequests());
        renewedPairs.clear();
        renewalFailures = 0;
        if (c.known) {
            ASSERT_TRUE(server.seed(json::object{{"refreshTokens", json::object{{c.refresh, "u1"}}}}));
        }
        // The renewal is answered only once all five calls have been refused, so every
        // one of them is under way while it is on the wire.
        ASSERT_TRUE(server.hold(json::parse(R"({"path":"auth/refresh","until":{"path":"test/echo","count":5}})")));
        std::vector<QCoro::Task<std::optional<Envelope>>> calls;
        for (int i = 0; i < kCalls; ++i) {
            // Each body carries its own n, which later shows whether an answer went to the call
            // that asked for it.
            calls.push_back(client->request(ApiRequest(QStringLiteral("test/echo"), {QStringLiteral("stale"), u8(c.refresh)})
                                                .withData({{"n", i}})));
        }
        std::vector<std::optional<Envelope>> answers;
        // Waiting in order loses nothing, since the other calls go on in the same event loop while
        // one is awaited.
        for (auto &call : calls)
            answers.push_back(QCoro::waitFor(call));

        EXPECT_EQ(received(QStringLiteral("auth/refresh")).size(), 1u);
        EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
        if (c.known) {
            EXPECT_EQ(renewalFailures, 0);
            ASSERT_EQ(renewedPairs.size(), 1u);
            // Five refused tries and five repeats make 10 requests, against a single renewal.
            EXPECT_EQ(received(QStringLiteral("test/echo")).size(), 2u * kCalls);
            for (int i = 0; i < kCalls; ++i) {
                SCOPED_TRACE(i);
                ASSERT_TRUE(answers[i]);
                // The route echoes the body, so call 3 must find n = 3 in its answer, and its
                // bearer must be the shared new token.
                EXPECT_EQ(answers[i]->at("data").at("body").at("n"), i);
                EXPECT_EQ(text(answers[i]->at("data").at("authorization")), QStringLiteral("Bearer ") + renewedPairs[0].first);
            }
        } else {
            EXPECT_EQ(renewalFailures, 1); // one sign-out, not five
            EXPECT_TRUE(renewedPairs.empty());
            // Five requests only: with the shared renewal refused, none of the waiting calls may
            // be repeated.
            EXPECT_EQ(received(QStringLiteral("test/echo")).size(), size_t(kCalls));
            for (const auto &answer : answers)
                EXPECT_FALSE(answer);
        }
    }
}

TEST_F(ApiServerTest, ACallHoldingAnAlreadyRenewedPairRepeatsWithTheNewestPairAndARefusedOneEnds)
{
    ASSERT_TRUE(server.seed(json::parse(R"({"refreshTokens":{"ref-x":"u1"}})")));
    ASSERT_TRUE(call(QStringLiteral("test/echo"), 1, {}, {}, QStringLiteral("stale"), QStringLiteral("ref-x")));
    ASSERT_EQ(renewedPairs.size(), 1u);

    // Set out with the old pair before the new one reached the store.
    const auto late = call(QStringLiteral("test/echo"), 1, {}, {}, QStringLiteral("stale"), QStringLiteral("ref-x"));
    ASSERT_TRUE(late);
    EXPECT_EQ(text(late->at("data").at("authorization")), QStringLiteral("Bearer ") + renewedPairs[0].first);
    EXPECT_EQ(received(QStringLiteral("auth/refresh")).size(), 1u);

    // The new pair is renewed in its turn; the first pair now leads to the newest.
    ASSERT_TRUE(call(QStringLiteral("test/echo"), 1, {}, {}, QStringLiteral("stale-2"), renewedPairs[0].second));
    ASSERT_EQ(renewedPairs.size(), 2u);
    // The client has to follow the chain: ref-x was replaced by the first pair, whose refresh
    // token was replaced by the second. Stopping after one step would repeat the call with an
    // outdated token.
    const auto later = call(QStringLiteral("test/echo"), 1, {}, {}, QStringLiteral("stale"), QStringLiteral("ref-x"));
    ASSERT_TRUE(later);
    EXPECT_EQ(text(later->at("data").at("authorization")), QStringLiteral("Bearer ") + renewedPairs[1].first);
    // Still 2 after four calls: the two that held ref-x late were served from what the client
    // remembers, without asking the server.
    EXPECT_EQ(received(QStringLiteral("auth/refresh")).size(), 2u);
    EXPECT_EQ(renewalFailures, 0);
    // Each new pair names the refresh token it replaced.
    EXPECT_EQ(spentTokens, (QStringList{QStringLiteral("ref-x"), renewedPairs[0].second}));

    // A refused pair signs out once; a call that still holds it just ends.
    for (int i = 0; i < 2; ++i)
        EXPECT_FALSE(call(QStringLiteral("test/echo"), 1, {}, {}, QStringLiteral("stale"), QStringLiteral("ref-gone")));
    // Two renewals from before plus one for ref-gone. Its second use must not ask again, or the
    // user would be signed out twice for one refused token.
    EXPECT_EQ(received(QStringLiteral("auth/refresh")).size(), 3u);
    EXPECT_EQ(renewalFailures, 1);
    EXPECT_EQ(refusedTokens, QStringList{QStringLiteral("ref-gone")});
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(ApiServerTest, AnAnswerPastTheSizeCapEndsAsAConnectionFailure)
{
    ApiClient::Limits limits;
    // 1 << 20 is 1048576 bytes. The cases stand on both sides of it: an answer of exactly that
    // size passes and one byte more is cut, so the cap itself is still allowed.
    limits.maxAnswerBytes = 1 << 20;
    client->setLimits(limits);
    struct Case {
        const char *path;
        const char *query;
        bool answered;
    };
    const Case cases[] = {
        {"test/sized", R"({"bytes":1048576})", true},
        {"test/sized", R"({"bytes":1048577})", false},
        // Chunked, with no length announced and no end: cut at the cap, not read for ever.
        {"test/endless", "{}", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.path) + c.query);
        messages.clear();
        const auto answer = call(u8(c.path), 1, {}, obj(c.query), QStringLiteral("tok-1"), QStringLiteral("ref-1"),
                                 QStringLiteral("GET"));
        EXPECT_EQ(answer.has_value(), c.answered);
        EXPECT_EQ(messages, c.answered ? QStringList{} : QStringList{kConnection});
    }
    // The client held the endless answer back while it read, instead of taking in all
    // the server could send until the cap was noticed.
    const auto state = server.send("GET", QStringLiteral("__control/state")).json();
    // 32 << 20 is 32 times the cap. The wide margin leaves room for data that the sockets take in
    // before the reading stops, and would still be passed by a client that reads without a bound.
    EXPECT_LT(state.at("data").at("endlessSent").to_number<std::int64_t>(), 32 << 20);
}

namespace {

// How long a hold of the interface thread lasts at most: longer than the network side
// needs to take in far more than the cap, were it unbounded.
constexpr int kHoldMs = 500;

// Waits until the server meets a condition of /__control/await, or for ms, over a blocking
// socket, so that no event loop of this thread runs meanwhile. Whether it was met.
bool serverMetWithin(const test::LocalServer &server, json::object condition, int ms)
{
    // The condition is a copy, so the time limit can be added to it without touching the caller's
    // object.
    condition["ms"] = ms;
    const QByteArray body = QByteArray::fromStdString(json::serialize(condition));
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, quint16(server.port()));
    if (!socket.waitForConnected(ms + 5000))
        return false;
    // Written by hand because QNetworkAccessManager would need a running event loop. Connection:
    // close matters: the server's closing is what ends the read loop below, instead of a full wait
    // for the guard time.
    socket.write("POST /__control/await HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                 "Content-Type: application/json\r\nContent-Length: "
                 + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    // The server answers when the condition is met or ms have passed; the rest is a guard.
    QByteArray answer;
    while (socket.waitForReadyRead(ms + 5000))
        answer += socket.readAll();
    // Picks up whatever is still buffered once the waiting has ended.
    answer += socket.readAll();
    // Looks for the text in the raw answer, so it relies on the server writing the field without a
    // space after the colon. False also covers a connection that failed part-way.
    return answer.contains("\"met\":true");
}

// Whether the server logged a request on path within ms.
bool serverSaw(const test::LocalServer &server, const QByteArray &path, int ms)
{
    return serverMetWithin(server, {{"path", path.toStdString()}}, ms);
}

// Whether the server sent at least bytes of its endless answer within ms.
bool serverSentWithin(const test::LocalServer &server, std::int64_t bytes, int ms)
{
    // The key is the dotted path of the counter in the server's state, the same endlessSent that
    // the tests read from __control/state.
    return serverMetWithin(server, {{"key", "data.endlessSent"}, {"atLeast", bytes}}, ms);
}

} // namespace

TEST_F(ApiServerTest, TheSizeCapHoldsWhileTheInterfaceThreadIsHeld)
{
    ApiClient::Limits limits;
    limits.maxAnswerBytes = 1 << 20;
    client->setLimits(limits);
    // The three moments at which the thread is blocked: before the transfer is started, right
    // after its start, and when the headers have arrived.
    enum class Held { asTheReplyIsMade, asTheTransferStarts, asTheHeadersCome };
    struct Case {
        const char *path;
        const char *query;
        const char *method;
        Held held;
        bool answered;
    };
    const Case cases[] = {
        {"test/endless", "{}", "GET", Held::asTheReplyIsMade, false},
        {"test/endless", "{}", "POST", Held::asTheReplyIsMade, false},
        // Started with no bound yet: the network side reads unbounded until the size comes.
        {"test/endless", "{}", "GET", Held::asTheTransferStarts, false},
        {"test/endless", "{}", "POST", Held::asTheTransferStarts, false},
        // A sender as fast as memory: nothing to count on but the bound.
        {"test/flood", "{}", "GET", Held::asTheTransferStarts, false},
        {"test/flood", "{}", "GET", Held::asTheHeadersCome, false},
        {"test/endless", "{}", "GET", Held::asTheHeadersCome, false},
        {"test/endless", "{}", "POST", Held::asTheHeadersCome, false},
        // A redirect is a new request on the network side: bounded as well.
        {"test/moved", "{}", "GET", Held::asTheHeadersCome, false},
        {"test/moved", "{}", "POST", Held::asTheHeadersCome, false},
        {"test/sized", R"({"bytes":1048576})", "GET", Held::asTheReplyIsMade, true},
    };
    for (const auto &c : cases) {
        const char *heldAt = c.held == Held::asTheReplyIsMade ? " made" : c.held == Held::asTheTransferStarts ? " started" : " headers";
        SCOPED_TRACE(std::string(c.method) + " " + c.path + c.query + heldAt);
        // Each hold lasts until the harm it could let in is there, or for kHoldMs: before the
        // bound, until the request reaches the server, which it must not; after, until the
        // server has sent more than the network side may take in.
        bool leftUnbounded = false;
        const QByteArray path(c.path);
        // Both hooks refer to locals of this pass of the loop, so they are valid only until it
        // ends. The next pass sets both again before it makes its call.
        client->afterReplyMade = [held = c.held, &path, &leftUnbounded, this](QNetworkReply &reply) {
            if (held == Held::asTheReplyIsMade) {
                leftUnbounded = serverSaw(server, path, kHoldMs);
            } else if (held == Held::asTheHeadersCome) {
                // The slot runs on the thread that owns the reply and blocks it there, so the
                // network side has to keep to the bound alone. The result is not kept, because the
                // server's count is checked after the call.
                QObject::connect(&reply, &QNetworkReply::metaDataChanged, &reply,
                                 [this] { serverSentWithin(server, 32 << 20, kHoldMs); });
            }
        };
        client->afterTransferStarted = [held = c.held, &path, &leftUnbounded, this](QNetworkReply &) {
            if (held == Held::asTheTransferStarts)
                leftUnbounded = serverSaw(server, path, kHoldMs);
        };
        messages.clear();
        ASSERT_TRUE(server.clearRequests());
        const auto answer = call(u8(c.path), 1, {}, obj(c.query), QStringLiteral("tok-1"), QStringLiteral("ref-1"),
                                 u8(c.method));
        EXPECT_EQ(answer.has_value(), c.answered);
        EXPECT_EQ(messages, c.answered ? QStringList{} : QStringList{kConnection});
        EXPECT_FALSE(leftUnbounded);
        const auto log = server.requests();
        const bool redirected = u8(c.path) == u"test/moved";
        // The redirect is logged as two requests, first test/moved and then test/endless; the
        // other paths must not be sent twice.
        ASSERT_EQ(log.size(), redirected ? 2u : 1u);
        EXPECT_EQ(log[0].as_object().at("method"), c.method);
        if (redirected) {
            EXPECT_EQ(log[1].as_object().at("path"), "test/endless");
        }
        // Checked for the cut answers only: the sized one is meant to arrive whole.
        if (!c.answered) {
            const auto state = server.send("GET", QStringLiteral("__control/state")).json();
            EXPECT_LT(state.at("data").at("endlessSent").to_number<std::int64_t>(), 32 << 20);
        }
    }
}

// The first download starts its transfers on a thread of its own.
TEST_F(ApiServerTest, ATransferStartedOffTheMainThreadWaitsForItsBoundToo)
{
    // Both results start with values that fail the checks below, so a thread that never ran its
    // body cannot pass the test.
    bool leftUnbounded = true;
    std::optional<QByteArray> received = QByteArray("not run");
    const std::unique_ptr<QThread> thread(QThread::create([&] {
        // Made inside the thread because network objects belong to the thread that creates them.
        // The reply is declared after the manager, so it is destroyed first.
        QNetworkAccessManager network;
        const QNetworkRequest request(QUrl(server.baseUrl() + QStringLiteral("v1/test/flood")));
        const std::unique_ptr<QNetworkReply> reply(makeHeldTransfer(network, request, "GET"));
        // The hold runs inside the start and blocks this thread, as the hooks do in the test
        // above. The request must not reach the server during that time.
        startBounded(*reply, kAnswerReadBufferBytes, [&] { leftUnbounded = serverSaw(server, "test/flood", kHoldMs); });
        // The wait runs an event loop in this thread, which has none of its own. The answer has no
        // end, so passing the cap of 1 << 20 has to give an empty result.
        received = QCoro::waitFor(receiveCapped(*reply, 1 << 20));
    }));
    thread->start();
    // The results are written by the other thread and may be read only once it has ended. The
    // limit keeps a transfer that hangs from stopping the whole run.
    ASSERT_TRUE(thread->wait(QDeadlineTimer(60000)));
    EXPECT_FALSE(leftUnbounded);
    EXPECT_FALSE(received.has_value());
    const auto state = server.send("GET", QStringLiteral("__control/state")).json();
    EXPECT_LT(state.at("data").at("endlessSent").to_number<std::int64_t>(), 32 << 20);
}

TEST_F(ApiServerTest, AStalledAnswerEndsAfterTheTransferTimeOut)
{
    ApiClient::Limits limits;
    // Short, so that the silent server is given up on quickly; the two cases cover silence in the
    // middle of an answer and before it begins.
    limits.transferTimeoutMs = 200;
    client->setLimits(limits);
    struct Case {
        const char *path;
        const char *plan; // nullptr: the route itself
    };
    const Case cases[] = {
        {"test/stall", nullptr},                                  // half an answer, then silence
        {"test/echo", R"({"path":"test/echo","hang":true})"},     // no answer at all
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        messages.clear();
        if (c.plan) {
            ASSERT_TRUE(server.fail(json::parse(c.plan)));
        }
        EXPECT_FALSE(call(u8(c.path)));
        // A time-out is shown like a lost connection, with the same text and no result.
        EXPECT_EQ(messages, QStringList{kConnection});
    }
}

TEST_F(ApiServerTest, DestroyingTheClientEndsItsCallsWithNothing)
{
    // One call stalls in its transfer; two refused calls wait on a renewal that the
    // server holds.
    ASSERT_TRUE(server.seed(json::parse(R"({"refreshTokens":{"ref-x":"u1"}})")));
    // No request is ever made to the path "never", so the renewal stays unanswered for the rest of
    // the test.
    ASSERT_TRUE(server.hold(json::parse(R"({"path":"auth/refresh","until":{"path":"never","count":1}})")));
    const TokenPair stale{QStringLiteral("stale"), QStringLiteral("ref-x")};
    auto stalled = client->request(ApiRequest(QStringLiteral("test/stall")));
    auto first = client->request(ApiRequest(QStringLiteral("test/echo"), stale));
    auto second = client->request(ApiRequest(QStringLiteral("test/echo"), stale));
    // The client may go only once the renewal is on the wire; destroyed earlier, it would leave
    // the waiting for a renewal untested. The wait also keeps the event loop running, so that the
    // calls can get that far.
    ASSERT_TRUE(QTest::qWaitFor([&] { return received(QStringLiteral("auth/refresh")).size() == 1u; }, 30000));

    // The tasks outlive the client here, so their coroutines must not touch it when they are
    // ended.
    client.reset();
    for (auto *task : {&stalled, &first, &second}) {
        // Checked before the event loop runs again: the destructor itself has to finish the calls.
        // One left waiting could never be resumed.
        ASSERT_TRUE(task->isReady());
        EXPECT_FALSE(QCoro::waitFor(*task));
    }
    EXPECT_TRUE(messages.isEmpty());
    // A renewal cut off in this way says nothing about the token, so it must not sign anyone out
    // or report a pair.
    EXPECT_EQ(renewalFailures, 0);
    EXPECT_TRUE(renewedPairs.empty());
}

namespace {

// Qt takes a plain function pointer as message handler, which cannot carry state, so the lines are
// kept in a static list. It lives as long as the program and has to be cleared before use.
struct CapturedLog {
    static QStringList &lines()
    {
        static QStringList all;
        return all;
    }
    static void handler(QtMsgType, const QMessageLogContext &, const QString &message) { lines().append(message); }
};

} // namespace

TEST_F(ApiServerTest, LogsCarryNoTokenNoCodeAndNoAuthBody)
{
    QLoggingCategory::setFilterRules(QStringLiteral("dv.*=true"));
    CapturedLog::lines().clear();
    // The earlier handler is put back before the checks, so a failing check cannot leave the
    // capture in place for later tests.
    const QtMessageHandler previous = qInstallMessageHandler(&CapturedLog::handler);
    call(QStringLiteral("auth/verify-code"), 1, obj(R"({"mobile":"09120000000","code":"98765"})"), {},
         QStringLiteral("secret-access"), QStringLiteral("secret-refresh"));
    // The stale token forces a renewal, which brings a pair made by the server through the client
    // as well. The prefixes at- and rt- in the list below watch for that pair, whose full texts
    // are not known in advance.
    call(QStringLiteral("test/echo"), 1, obj(R"({"note":"body-text"})"), {}, QStringLiteral("stale-secret"),
         QStringLiteral("ref-1"));
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());

    // Needed as a guard: with an empty log, the searches for secrets below would all pass without
    // proving anything.
    ASSERT_FALSE(CapturedLog::lines().isEmpty()); // the calls are logged, by path
    const QString all = CapturedLog::lines().join(QLatin1Char('\n'));
    EXPECT_TRUE(all.contains(QStringLiteral("auth/verify-code")));
    for (const char *secret : {"98765", "secret-access", "secret-refresh", "stale-secret", "ref-1", "at-", "rt-",
                               "body-text", "09120000000"})
        EXPECT_FALSE(all.contains(u8(secret))) << secret;
}

TEST_F(ApiServerTest, SessionPassesTheClientsCallbacksOn)
{
    int renewalFailed = 0;
    std::vector<std::pair<QString, QString>> renewed;
    std::vector<std::optional<qint64>> stamps;
    // Only three of the callbacks record something: the refused renewal, the renewed pair and the
    // timestamp. The empty ones are not expected to matter in this test.
    ApiSession session([] {}, [&](const QString &) { ++renewalFailed; }, [] {}, [] {},
                       [&](const TokenPair &pair, const QString &) { renewed.emplace_back(pair.accessToken, pair.refreshToken); },
                       &channel, [&](std::optional<qint64> t, quint64) { stamps.push_back(t); });
    auto &api = session.client();

    // Texts are dropped until the start-up sets the message callback.
    channel.joined = false;
    // The gate refuses the call while no message callback is set, so the client must cope with
    // having nobody to tell. The same call is then made again with the callback in place, and
    // shown holds one text, not two.
    EXPECT_FALSE(QCoro::waitFor(api.request(ApiRequest(QStringLiteral("test/echo")))));
    QStringList shown;
    session.onMessage = [&](const QString &t) { shown.append(t); };
    EXPECT_FALSE(QCoro::waitFor(api.request(ApiRequest(QStringLiteral("test/echo")))));
    EXPECT_EQ(shown, QStringList{kOffline});

    channel.joined = true;
    // One refused call passes through the whole chain: the renewal reports a pair, and the
    // repeat's answer reports a timestamp. A single stamp shows that the refused first try
    // reported none.
    ASSERT_TRUE(QCoro::waitFor(api.request(ApiRequest(QStringLiteral("test/echo"), {QStringLiteral("stale"), QStringLiteral("ref-1")}))));
    ASSERT_EQ(renewed.size(), 1u);
    EXPECT_TRUE(renewed[0].first.startsWith(QStringLiteral("at-")));
    ASSERT_EQ(stamps.size(), 1u);
    EXPECT_TRUE(stamps[0].has_value());

    EXPECT_FALSE(QCoro::waitFor(api.request(ApiRequest(QStringLiteral("test/echo"), {QStringLiteral("stale"), QStringLiteral("ref-unknown")}))));
    EXPECT_EQ(renewalFailed, 1);

    // Without a timestamp callback the value is dropped.
    session.onTimestamp = {};
    // Uses the pair just renewed, so the call is accepted at once. The count of stamps stays at 1
    // because the cleared callback is looked up when the answer comes.
    EXPECT_TRUE(QCoro::waitFor(api.request(ApiRequest(QStringLiteral("test/echo"), {renewed[0].first, renewed[0].second}))));
    EXPECT_EQ(stamps.size(), 1u);
}
