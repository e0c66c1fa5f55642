/*
 * Sends logins straight to the local server's v1/auth/login route, with no page or session in
 * between, and checks which mixes of ids, mobile, code and bearer it accepts. The fixture seeds an
 * agency owner, a person and that person's membership under the owner, with known tokens. One test
 * compares status codes over a table; the other reads the body of a successful membership login. A
 * membership is named by user_id (the agency) together with agent_id (the person), while its own
 * row id, mm4, is not sent.
 */
#include "LocalServer.h"

#include <boost/json/parse.hpp>

namespace json = boost::json;

namespace dv {
namespace {

// The local server's sign-in routes refuse what a real agency server must refuse: a
// login that names an account the code or the bearer does not belong to.
class AuthRoutesTest : public test::LocalServerTest {
protected:
    void SetUp() override
    {
        LocalServerTest::SetUp();
        // p4 and mm4 share a mobile but hold different tokens, so the table can tell the person's
        // own bearer from the membership's.
        ASSERT_TRUE(server.seed(json::parse(R"({"loginCode": "123456", "accounts": [
            {"_id": "m1", "mobile": "09120000001", "access_token": "at-m1", "refresh_token": "rt-m1"},
            {"_id": "p4", "mobile": "09120000004", "access_token": "at-p4", "refresh_token": "rt-p4"},
            {"_id": "mm4", "person_ref": "p4", "mobile": "09120000004", "parent_ref": "m1", "type": 2,
             "access_token": "at-mm4", "refresh_token": "rt-mm4"}]})")));
    }
    int login(const char *body, const char *bearer)
    {
        const json::value data = json::parse(body);
        QList<std::pair<QByteArray, QByteArray>> headers;
        // A null bearer leaves the header out altogether, which is not the same as sending one
        // with an empty token.
        if (bearer)
            headers.append({"Authorization", QByteArray("Bearer ") + bearer});
        return server.send("POST", QStringLiteral("v1/auth/login"), &data, headers).status;
    }
};

TEST_F(AuthRoutesTest, LoginNeedsTheRightCodeOrThatAccountsOwnPair)
{
    struct Case {
        const char *name;
        const char *body;
        const char *bearer;
        int status;
    };
    // Refused rows are built so that one thing is wrong. In the last one the mobile is m1's and
    // the code is right, so the missing membership of m1 under p4 is what remains to refuse.
    const Case cases[] = {
        {"owner with code", R"({"user_id": "m1", "mobile": "09120000001", "code": "123456"})", nullptr, 200},
        {"owner with a wrong code", R"({"user_id": "m1", "mobile": "09120000001", "code": "000000"})", nullptr, 400},
        {"owner with the code of another number", R"({"user_id": "m1", "mobile": "09120000004", "code": "123456"})",
         nullptr, 400},
        {"owner without code, own pair", R"({"user_id": "m1", "mobile": "09120000001"})", "at-m1", 200},
        {"owner without code, another's pair", R"({"user_id": "m1", "mobile": ""})", "at-p4", 400},
        {"owner without code or pair", R"({"user_id": "m1", "mobile": "09120000001"})", nullptr, 400},
        {"membership with code", R"({"user_id": "m1", "agent_id": "p4", "mobile": "09120000004", "code": "123456"})",
         nullptr, 200},
        {"membership without code, its pair", R"({"user_id": "m1", "agent_id": "p4", "mobile": ""})", "at-mm4", 200},
        {"membership without code, the person's own pair", R"({"user_id": "m1", "agent_id": "p4", "mobile": ""})",
         "at-p4", 400},
        {"membership of an agency it is not in", R"({"user_id": "p4", "agent_id": "m1", "mobile": "09120000001",
         "code": "123456"})", nullptr, 400},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(login(c.body, c.bearer), c.status);
    }
}

TEST_F(AuthRoutesTest, AMembershipAnswersWithThePersonAndTheAgency)
{
    const json::value body = json::parse(R"({"user_id": "m1", "agent_id": "p4", "mobile": "09120000004", "code": "123456"})");
    const auto answer = server.send("POST", QStringLiteral("v1/auth/login"), &body);
    ASSERT_EQ(answer.status, 200);
    const auto data = answer.json().at("data").as_object();
    // The account is the person, p4, and not the membership row mm4.
    EXPECT_EQ(data.at("account").at("_id"), "p4");
    EXPECT_EQ(data.at("agent").at("user_ref").at("_id"), "m1");
    EXPECT_EQ(data.at("agent").at("type"), 2);
    // The new tokens sit at the top of data, beside the account.
    EXPECT_FALSE(data.at("account").as_object().contains("access_token"));
    EXPECT_TRUE(data.at("access_token").is_string());
}

} // namespace
} // namespace dv
