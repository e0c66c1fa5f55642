#include "LocalServer.h"

#include <boost/json.hpp>

#include <gtest/gtest.h>

namespace json = boost::json;
using dv::test::LocalServer;
using dv::test::LocalServerTest;

namespace {

QList<std::pair<QByteArray, QByteArray>> bearer(const char *token)
{
    return {{QByteArrayLiteral("Authorization"), QByteArray("Bearer ") + token}};
}

} // namespace

TEST(LocalServerFixture, StartsOnAFreePortAndStops)
{
    LocalServer a;
    LocalServer b;
    QString error;
    ASSERT_TRUE(a.start(false, &error)) << error.toStdString();
    ASSERT_TRUE(b.start(false, &error)) << error.toStdString();
    EXPECT_NE(a.port(), b.port());
    EXPECT_EQ(a.send("GET", QStringLiteral("__control/requests")).status, 200);
    a.stop();
    EXPECT_FALSE(a.isRunning());
    EXPECT_TRUE(b.isRunning());
}

TEST_F(LocalServerTest, AnswersInTheEnvelopeOnVersionedPaths)
{
    const auto answer = server.send("POST", QStringLiteral("v2/test/open/x?a=1"));
    ASSERT_EQ(answer.status, 200);
    const auto body = answer.json().as_object();
    for (const char *key : {"statusCode", "message", "data", "timestamp"})
        EXPECT_TRUE(body.contains(key)) << key;
    EXPECT_EQ(body.at("statusCode"), 200);
    EXPECT_EQ(body.at("data").at("version"), 2);
    EXPECT_EQ(body.at("data").at("path"), "test/open/x");
    EXPECT_EQ(body.at("data").at("query").at("a"), "1");
}

TEST_F(LocalServerTest, GatedRoutesNeedASeededBearerToken)
{
    ASSERT_TRUE(server.seed(json::parse(R"({"accounts":[{"_id":"u1","mobile":"0912","access_token":"tok-1"}]})")));
    struct Case { const char *token; int status; };
    const Case cases[] = {{nullptr, 401}, {"wrong", 401}, {"tok-1", 200}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.token ? c.token : "none");
        const auto answer = server.send("GET", QStringLiteral("v1/test/echo"), nullptr, c.token ? bearer(c.token) : QList<std::pair<QByteArray, QByteArray>>{});
        EXPECT_EQ(answer.status, c.status);
        EXPECT_EQ(answer.json().at("statusCode"), c.status);
    }
}

TEST_F(LocalServerTest, ControlRoundTrip)
{
    // A planned failure answers once, then the route works again.
    ASSERT_TRUE(server.fail(json::parse(R"({"path":"test/open","status":503,"message":"down"})")));
    EXPECT_EQ(server.send("GET", QStringLiteral("v1/test/open")).status, 503);
    EXPECT_EQ(server.send("GET", QStringLiteral("v1/test/open")).status, 200);

    const json::value body = json::parse(R"({"name":"خانه","n":5})");
    server.send("PUT", QStringLiteral("v1/test/open/y"), &body);
    const auto log = server.requests();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[2].at("method"), "PUT");
    EXPECT_EQ(log[2].at("path"), "test/open/y");
    EXPECT_EQ(log[2].at("body"), body);

    ASSERT_TRUE(server.reset());
    EXPECT_TRUE(server.requests().empty());
}

class DemoServerTest : public LocalServerTest {
    bool demo() const override { return true; }
};

TEST_F(DemoServerTest, SeedsTheDemoAgencyAndPrintsTheLoginCode)
{
    const auto state = server.send("GET", QStringLiteral("__control/state")).json();
    // The manager, two agents, and a person with an account of his own who is also a
    // vice-manager of the agency (his account and his membership).
    EXPECT_EQ(state.at("accounts").as_array().size(), 5u);
    // Six characters: the code step has six boxes.
    EXPECT_TRUE(server.output().contains(QStringLiteral("LOGIN CODE 123456\n")));
}
