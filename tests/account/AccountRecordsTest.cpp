/*
 * Checks how account records and server replies are read from JSON and written back. The fixtures
 * are JSON texts that go through parsed and then a fromJson; the tests compare the resulting
 * fields, the JSON written again, or the JsonTypeError thrown for a refused record. The later
 * tests cover LoginAnswer: how an agent's values replace those of the account, which answers are
 * refused as a whole, and whether an answer belongs to the account that was asked for. Most of
 * them run a table of cases, with a trace that identifies the failing one.
 */
#include "services/account/AccountRecords.h"
#include "server/JsonFields.h"

#include <gtest/gtest.h>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

namespace json = boost::json;

namespace dv {
namespace {

// A malformed fixture makes json::parse throw its own error, not a JsonTypeError, so a typing slip
// cannot pass for an expected refusal.
json::object parsed(const char *text)
{
    return json::parse(text).as_object();
}

// An absent value is written as null and its key is kept. Boost's object holds its keys in the
// order of insertion, so walking it tests the order too.
TEST(AccountRecord, WritesEveryKeyInOrderWithNullsForWhatIsAbsent)
{
    Account account;
    account.id = QStringLiteral("a1");
    account.mobile = QStringLiteral("09120000001");
    const json::object written = account.toJson();
    const std::vector<std::string> keys = {
        "_id", "localId", "profile_image", "mobile", "city_ref", "province_ref", "name_family", "business_name",
        "union_code", "map", "info", "desc", "device", "type", "user_ref", "status", "country_code", "setting",
        "access", "offline", "date", "reset", "login_popup", "national_code", "email_verified"};
    // Has to stop the test on a mismatch: the loop below indexes keys without a check of its own.
    ASSERT_EQ(written.size(), keys.size());
    int nulls = 0;
    size_t i = 0;
    for (const auto &entry : written) {
        EXPECT_EQ(std::string(entry.key()), keys[i++]);
        nulls += entry.value().is_null() ? 1 : 0;
    }
    // There are 25 keys, of which _id and mobile were set, leaving 23 nulls.
    EXPECT_EQ(nulls, 23);
}

TEST(AccountRecord, ReadsAndWritesBackTheSameRecord)
{
    // Fills the keys in the order in which toJson writes them, with user_ref as the one null at
    // the top level.
    const json::object source = parsed(R"({
        "_id": "m1", "localId": 4, "profile_image": "p.jpg", "mobile": "09120000001", "city_ref": "c1",
        "province_ref": "pr1", "name_family": "مهدی رحیمی", "business_name": "آفتاب", "union_code": "12",
        "map": {"lat": 35.7, "lng": 51.4},
        "info": {"email": "e", "site": "s", "address": "ad", "mobile_1": "m1", "mobile_2": "m2", "phone_1": "p1",
                 "phone_2": "p2", "telegram": "t", "instagram": "i", "whatsapp": "w"},
        "desc": "d",
        "device": [{"_id": "d1", "app": "x", "model": "m", "os": "o", "ip": "1.2.3.4", "token": "tk",
                    "current_version": "7", "last_seen": 9, "notification_token": "n", "platform": 64}],
        "type": 2, "user_ref": null, "status": {"type": 1, "text": "فعال"}, "country_code": 98,
        "setting": {"form": "[]", "rent_rate": 3}, "access": 255, "offline": false,
        "date": {"create": 1, "edit": 2, "colleague": 3}, "reset": [64, 32], "login_popup": true,
        "national_code": "001", "email_verified": 2})");
    const Account account = Account::fromJson(source);
    // Compared as texts because the order of the keys then counts; comparing two Boost objects
    // would ignore it.
    EXPECT_EQ(json::serialize(account.toJson()), json::serialize(source));
    EXPECT_EQ(Account::fromJson(account.toJson()), account);
}

// A record needs _id and mobile as texts. The optional fields tried here may be missing or null,
// but a value of the wrong type refuses the whole record. This reaches into nested values too: a
// text inside reset, or an agency in user_ref without its _id.
TEST(AccountRecord, ReadingRules)
{
    struct Case {
        const char *name;
        const char *record;
        bool fails;
    };
    const Case cases[] = {
        {"minimal", R"({"_id": "a", "mobile": "09"})", false},
        {"missing _id", R"({"mobile": "09"})", true},
        {"_id not a text", R"({"_id": 5, "mobile": "09"})", true},
        {"missing mobile", R"({"_id": "a"})", true},
        {"country_code as a text", R"({"_id": "a", "mobile": "09", "country_code": "98"})", true},
        {"offline as a number", R"({"_id": "a", "mobile": "09", "offline": 1})", true},
        {"desc as a number", R"({"_id": "a", "mobile": "09", "desc": 5})", true},
        {"map as a list", R"({"_id": "a", "mobile": "09", "map": []})", true},
        {"reset element a text", R"({"_id": "a", "mobile": "09", "reset": ["64"]})", true},
        {"agency without _id", R"({"_id": "a", "mobile": "09", "user_ref": {"mobile": "09"}})", true},
        {"nulls everywhere", R"({"_id": "a", "mobile": "09", "desc": null, "map": null, "reset": null})", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.fails)
            EXPECT_THROW(Account::fromJson(parsed(c.record)), JsonTypeError);
        else
            EXPECT_NO_THROW(Account::fromJson(parsed(c.record)));
    }
}

TEST(AccountRecord, IntegersTakeTheWholePartOfAnyNumber)
{
    struct Case {
        const char *value;
        qint64 expected;
    };
    const Case cases[] = {{"12.9", 12}, {"-12.9", -12}, {"7", 7}, {"0.2", 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        // The value is pasted into the text, so the parser itself decides whether it is an
        // integer, as for 7, or a double, as for 12.9.
        const auto account = Account::fromJson(parsed(
            (std::string(R"({"_id": "a", "mobile": "09", "localId": )") + c.value + "}").c_str()));
        EXPECT_EQ(account.localId, c.expected);
    }
    // 1e300 lies far outside the range of qint64, so it is refused and not clamped.
    EXPECT_THROW(Account::fromJson(parsed(R"({"_id": "a", "mobile": "09", "localId": 1e300})")), JsonTypeError);
    EXPECT_FALSE(Account::fromJson(parsed(R"({"_id": "a", "mobile": "09"})")).desc.has_value());
}

// The replies keep their data and drop the rest of the envelope: statusCode and message are read
// past, and writing the reply gives back one key.
TEST(AccountReplies, ReadOnlyTheirData)
{
    const auto bundle = AccountBundleReply::fromJson(parsed(R"({"statusCode": 200, "message": "x", "data": {
        "account": {"_id": "p", "mobile": "09"},
        "agent": [{"type": 0, "agent_ref": {"_id": "p", "mobile": "09"}, "user_ref": {"_id": "m", "mobile": "08"}}]}})"));
    ASSERT_TRUE(bundle.data);
    EXPECT_EQ(bundle.data->account->id, QStringLiteral("p"));
    // Asserted before the first element is used below.
    ASSERT_EQ(bundle.data->agent->size(), 1u);
    EXPECT_EQ((*bundle.data->agent)[0].userRef->id, QStringLiteral("m"));
    const json::object written = bundle.toJson();
    EXPECT_EQ(written.size(), 1u);
    EXPECT_TRUE(written.contains("data"));

    // A reply without data is valid and has none, while an empty data object is present with its
    // fields unset.
    EXPECT_FALSE(AccountBundleReply::fromJson(parsed(R"({"statusCode": 200})")).data);
    const auto empty = AccountListReply::fromJson(parsed(R"({"data": {}})"));
    ASSERT_TRUE(empty.data);
    EXPECT_FALSE(empty.data->account);
    EXPECT_FALSE(empty.data->agent);
    // A wrong element inside the list refuses the whole reply, just as data of the wrong type
    // does.
    EXPECT_THROW(AccountListReply::fromJson(parsed(R"({"data": {"account": [5]}})")), JsonTypeError);
    EXPECT_THROW(AccountBundleReply::fromJson(parsed(R"({"data": true})")), JsonTypeError);
    // The type of data depends on the reply: true is a value here but was refused for the bundle
    // just above.
    EXPECT_EQ(CodeRequestReply::fromJson(parsed(R"({"data": true})")).data, true);
    EXPECT_THROW(CodeRequestReply::fromJson(parsed(R"({"data": "yes"})")), JsonTypeError);
}

// The account as it came, and an agent whose values replace the account's.
constexpr const char *kAccount = R"({"_id": "p", "mobile": "09", "device": [{"_id": "own"}], "reset": [1],
    "access": 1, "type": 9, "date": {"create": 1}, "status": {"type": 0}, "desc": "kept"})";

// An agent counts only when its _id is set; otherwise the account stays as it came. Then reset,
// access, type, date and status come from the agent even where it lacks them, which turns them
// into null. The device list is the exception: without one in the agent the account keeps its own,
// while an empty list does replace it. user_ref is added, and _id, mobile and desc stay the
// account's.
TEST(LoginAnswer, AgentOverride)
{
    struct Case {
        const char *name;
        const char *agent;
        const char *expected; // the account after the override
    };
    const Case cases[] = {
        {"no agent", "null", kAccount},
        {"agent with a null _id", R"({"_id": null, "user_ref": {"_id": "m", "mobile": "08"}, "access": 5})", kAccount},
        {"agent without device keeps the account's",
         R"({"_id": "l", "user_ref": {"_id": "m", "mobile": "08"}, "reset": null, "access": 5, "type": 0,
             "date": null, "status": {"type": 1}})",
         R"({"_id": "p", "mobile": "09", "device": [{"_id": "own"}], "reset": null, "access": 5, "type": 0,
             "date": null, "status": {"type": 1}, "desc": "kept", "user_ref": {"_id": "m", "mobile": "08"}})"},
        {"agent with device and missing keys",
         R"({"_id": "l", "user_ref": {"_id": "m", "mobile": "08"}, "device": []})",
         R"({"_id": "p", "mobile": "09", "device": [], "reset": null, "access": null, "type": null,
             "date": null, "status": null, "desc": "kept", "user_ref": {"_id": "m", "mobile": "08"}})"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string data = std::string(R"({"account": )") + kAccount + R"(, "agent": )" + c.agent
                                 + R"(, "access_token": "at", "refresh_token": "rt"})";
        const LoginAnswer answer = LoginAnswer::fromJson(parsed(data.c_str()));
        // Comparing the objects ignores the order of their keys, so the expected texts may list
        // them in another order.
        EXPECT_EQ(answer.accountWithAgentOverride(), parsed(c.expected));
        EXPECT_EQ(answer.accessToken, QStringLiteral("at"));
        EXPECT_EQ(answer.refreshToken, QStringLiteral("rt"));
    }
}

// A single bad part refuses the whole answer, so the caller does not end up with an account
// without usable tokens.
TEST(LoginAnswer, ReadsWholeOrNotAtAll)
{
    // In order: no account, an account without _id, no refresh token, a number as token, a list as
    // agent, and a text as user_ref. The last four hold tokens with a line break inside, a line
    // break at the end, a space, and no characters.
    const char *broken[] = {
        R"({"agent": null, "access_token": "a", "refresh_token": "r"})",
        R"({"account": {"mobile": "09"}, "access_token": "a", "refresh_token": "r"})",
        R"({"account": {"_id": "p", "mobile": "09"}, "access_token": "a"})",
        R"({"account": {"_id": "p", "mobile": "09"}, "access_token": 5, "refresh_token": "r"})",
        R"({"account": {"_id": "p", "mobile": "09"}, "agent": [], "access_token": "a", "refresh_token": "r"})",
        R"({"account": {"_id": "p", "mobile": "09"}, "agent": {"_id": "l", "user_ref": "m"}, "access_token": "a", "refresh_token": "r"})",
        // Tokens that would break out of their header.
        R"({"account": {"_id": "p", "mobile": "09"}, "access_token": "a\r\nX-Injected: 1", "refresh_token": "r"})",
        R"({"account": {"_id": "p", "mobile": "09"}, "access_token": "a", "refresh_token": "r\n"})",
        R"({"account": {"_id": "p", "mobile": "09"}, "access_token": "a b", "refresh_token": "r"})",
        R"({"account": {"_id": "p", "mobile": "09"}, "access_token": "", "refresh_token": "r"})",
    };
    for (const char *data : broken) {
        // These cases have no names, so the record itself identifies a failure.
        SCOPED_TRACE(data);
        EXPECT_THROW(LoginAnswer::fromJson(parsed(data)), JsonTypeError);
    }
}

// For a personal answer the user id has to be the account's _id, with no agent id asked. For a
// membership the user id is matched with the agent's user_ref and the agent id with the account's
// _id, here "m" and "p".
TEST(LoginAnswer, IsTakenOnlyForTheChosenAccount)
{
    const auto personal = LoginAnswer::fromJson(parsed(
        R"({"account": {"_id": "p", "mobile": "09"}, "agent": null, "access_token": "a", "refresh_token": "r"})"));
    const auto membership = LoginAnswer::fromJson(parsed(
        R"({"account": {"_id": "p", "mobile": "09"}, "agent": {"_id": "l", "user_ref": {"_id": "m", "mobile": "08"}},
            "access_token": "a", "refresh_token": "r"})"));
    struct Case {
        const char *name;
        const LoginAnswer *answer;
        const char *userId;
        std::optional<QString> agentId;
        bool chosen;
    };
    // The refused cases change one id at a time or ask for the other kind of account, so a test
    // that looked at one id alone would let some of them through.
    const Case cases[] = {
        {"own account", &personal, "p", std::nullopt, true},
        {"another owner", &personal, "x", std::nullopt, false},
        {"a membership asked, own account given", &personal, "m", QStringLiteral("p"), false},
        {"the membership", &membership, "m", QStringLiteral("p"), true},
        {"another agency", &membership, "x", QStringLiteral("p"), false},
        {"another person", &membership, "m", QStringLiteral("x"), false},
        {"own account asked, membership given", &membership, "p", std::nullopt, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.answer->isAccountChosen(QString::fromUtf8(c.userId), c.agentId), c.chosen);
    }
}

} // namespace
} // namespace dv
