#include "TestHelpers.h"

#include "repositories/AccountLocalSource.h"
#include "repositories/ServiceLocator.h"
#include "repositories/UserRepository.h"
#include "server/JsonFields.h"

#include "platform/TokenProtection.h"
#include "platform/TokenSealer.h"
#include "store/LocalStore.h"
#include "store/entities/City.h"
#include "store/entities/FormToggle.h"
#include "store/entities/Location.h"
#include "store/entities/PersonalInfo.h"

#include <boost/json/parse.hpp>

#include <gtest/gtest.h>

namespace json = boost::json;
using namespace dv;

namespace {

using dv::test::u8;

json::object record(const char *text) { return json::parse(text).as_object(); }

// An open store with a city and two form toggles, and the people readers over it.
class AccountRecordsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TokenProtection::install(std::make_shared<TokenSealer>(QByteArray(TokenSealer::kKeySize, 'k')));
        hub.open();
        City tehran;
        tehran.serverId = u8("c-teh");
        tehran.title = u8("تهران");
        users().put(tehran);
        for (const auto &[key, parent] : {std::pair{7, "room"}, std::pair{9, "floor"}}) {
            FormToggle toggle;
            toggle.key = key;
            toggle.parentKey = u8(parent);
            users().put(toggle);
        }
    }
    void TearDown() override { TokenProtection::uninstall(); }

    UserRepository &users() { return *ServiceLocator::get<UserRepository>(hub); }
    std::vector<User> all() { return users().getAll<User>(); }
    User byId(qint64 id) { return *users().getById<User>(ObjectId(id)); }

    // The owner "o1" signed in, as after its login.
    User signInOwner()
    {
        return users().upsertFromJson(record(R"({"_id":"o1","mobile":"0912"})"), u8("ref"), u8("acc"), true);
    }

    static std::vector<qint64> toggleKeys(const User &user)
    {
        std::vector<qint64> keys;
        for (const FormToggle &toggle : user.invisibleToggles)
            keys.push_back(toggle.key.value_or(-1));
        return keys;
    }

    LocalStore hub{makeRepositories};
};

TEST_F(AccountRecordsTest, LoginStoresTheSignedInCurrentAccountWithItsTokens)
{
    User earlier;
    earlier.serverId = u8("o0");
    earlier.userType = UserType::user;
    earlier.current = earlier.loggedIn = true;
    users().save(earlier);

    const User user = users().upsertFromJson(record(R"({"_id":"o1","mobile":"09121111111","name_family":"سارا",
        "national_code":"001","sms_active":true,"email_verified":1,"city_ref":"c-teh","union_code":"u9",
        "map":{"lat":35.7,"lng":51}, "info":{"email":"a@b.ir","telegram":null},"description":"d",
        "profile_image":"p.jpg","status":{"type":3},
        "setting":{"form":"[{\"key\":7,\"parent_key\":\"room\"},{\"key\":8,\"parent_key\":\"room\"}]"}})"),
        u8("ref-1"), u8("acc-1"), true);

    const User stored = byId(user.id);
    EXPECT_EQ(stored.userType, UserType::user);
    EXPECT_FALSE(stored.parent.hasTarget());
    EXPECT_EQ(stored.accessToken, u8("acc-1"));
    EXPECT_EQ(stored.refreshToken, u8("ref-1"));
    EXPECT_TRUE(stored.loggedIn);
    EXPECT_TRUE(stored.current);
    EXPECT_EQ(stored.mobile, u8("09121111111"));
    EXPECT_EQ(stored.fullName, u8("سارا"));
    EXPECT_EQ(stored.identityVerified, true);
    EXPECT_EQ(stored.sms_active, true);
    EXPECT_EQ(stored.email_verified, 1);
    ASSERT_TRUE(stored.city.target());
    EXPECT_EQ(stored.city.target()->title, u8("تهران"));
    EXPECT_EQ(stored.unionCode, u8("u9"));
    ASSERT_TRUE(stored.location.target());
    EXPECT_EQ(stored.location.target()->lat, 35.7);
    EXPECT_EQ(stored.location.target()->lng, 51.0);
    ASSERT_TRUE(stored.info.target());
    EXPECT_EQ(stored.info.target()->email, u8("a@b.ir"));
    EXPECT_EQ(stored.info.target()->telegram, std::nullopt);
    EXPECT_EQ(stored.image, u8("p.jpg"));
    EXPECT_EQ(stored.status, 3);
    EXPECT_EQ(toggleKeys(stored), (std::vector<qint64>{7})); // 8 is not in the form
    EXPECT_FALSE(byId(earlier.id).current);
    EXPECT_TRUE(byId(earlier.id).loggedIn);
    ASSERT_TRUE(hub.currentUser());
    EXPECT_EQ(hub.currentUser()->id, user.id);
}

TEST_F(AccountRecordsTest, ARecordWithItsOwnerStoresTheOwnerAndTheAgentUnderIt)
{
    const char *membership = R"({"_id":"g1","mobile":"0935","access":1024,"type":2,
        "user_ref":{"_id":"o1","mobile":"0912","name_family":"آفتاب"}})";
    const User agent = users().upsertFromJson(record(membership), u8("r"), u8("a"), true);
    // Read again, the same rows are found.
    users().upsertFromJson(record(membership), u8("r2"), u8("a2"), true);

    ASSERT_EQ(all().size(), 2u);
    const User stored = byId(agent.id);
    EXPECT_EQ(stored.userType, UserType::agent);
    EXPECT_EQ(stored.agentType, AgentType::viceManager);
    EXPECT_EQ(stored.access, 1024);
    EXPECT_EQ(stored.accessToken, u8("a2"));
    ASSERT_TRUE(stored.parent.target());
    const User owner = *stored.parent.target();
    EXPECT_EQ(owner.serverId, u8("o1"));
    EXPECT_EQ(owner.userType, UserType::user);
    EXPECT_EQ(owner.fullName, u8("آفتاب"));
    // The owner is read without tokens and is not the one signing in.
    EXPECT_EQ(owner.accessToken, std::nullopt);
    EXPECT_FALSE(owner.current);
    EXPECT_FALSE(owner.loggedIn);
}

TEST_F(AccountRecordsTest, ResetListsClearTheSyncFlagOnlyForThisPlatform)
{
    struct Case {
        const char *reset;
        bool synced;
    };
    const Case cases[] = {{"[64]", false}, {"[32]", true}, {"[32,64]", false}, {"[]", true}, {"null", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.reset);
        User user = signInOwner();
        user.syncData = true;
        users().save(user);
        const std::string text = std::string(R"({"_id":"o1","mobile":"0912","reset":)") + c.reset + "}";
        users().upsertFromJson(record(text.c_str()), QString(), QString(), false);
        EXPECT_EQ(byId(user.id).syncData, c.synced);
    }
}

TEST_F(AccountRecordsTest, EveryCopyOfThePersonShowsTheNewPicture)
{
    const User owner = signInOwner();
    // The same person is an agent of another agency, stored under it.
    User elsewhere;
    elsewhere.serverId = u8("o1");
    elsewhere.userType = UserType::agent;
    elsewhere.image = u8("old.jpg");
    users().save(elsewhere);

    users().upsertFromJson(record(R"({"_id":"o1","mobile":"0912","profile_image":"new.jpg"})"), QString(), QString(),
                           false);
    EXPECT_EQ(byId(owner.id).image, u8("new.jpg"));
    EXPECT_EQ(byId(elsewhere.id).image, u8("new.jpg"));
}

TEST_F(AccountRecordsTest, ABrokenRecordStoresNothing)
{
    const User owner = signInOwner();
    const auto before = all().size();
    const char *broken[] = {
        R"({"_id":"g1","user_ref":{"_id":"o9","mobile":"0999"}})", // the agent has no mobile
        R"({"_id":"o1","mobile":7})",
        R"({"_id":"o1","mobile":"0912","status":{"type":"2"}})",
        R"({"_id":"o1","mobile":"0912","setting":{"form":"not json"}})",
        R"({"_id":"o1","mobile":"0912","user_ref":"o0"})",
    };
    for (const char *text : broken) {
        SCOPED_TRACE(text);
        EXPECT_THROW(users().upsertFromJson(record(text), u8("x"), u8("y"), true), JsonTypeError);
        EXPECT_EQ(all().size(), before);
        EXPECT_EQ(byId(owner.id).accessToken, u8("acc"));
        ASSERT_TRUE(hub.currentUser());
        EXPECT_EQ(hub.currentUser()->id, owner.id);
    }
}

TEST_F(AccountRecordsTest, AnAgentRecordJoinsTheCurrentAccount)
{
    const User owner = signInOwner();
    const User agent = users().upsertAgentFromJson(record(R"({"_id":"g1","mobile":"0935","name_family":"رضا",
        "access":3,"type":1,"status":{"type":2},"map":{"lat":1,"lng":2},"info":{"phone_1":"021"},
        "setting":{"form":"[{\"key\":9,\"parent_key\":\"floor\"}]"}})"));
    User stored = byId(agent.id);
    EXPECT_EQ(stored.userType, UserType::agent);
    EXPECT_EQ(stored.agentType, AgentType::secretary);
    EXPECT_EQ(stored.access, 3);
    EXPECT_EQ(stored.status, 2);
    ASSERT_TRUE(stored.parent.target());
    EXPECT_EQ(stored.parent.target()->id, owner.id);
    EXPECT_EQ(toggleKeys(stored), (std::vector<qint64>{9}));

    // Again without "map", "info", "setting", "access" and "type": the position goes, the
    // contact details and the role stay, the hidden toggles go.
    users().upsertAgentFromJson(record(R"({"_id":"g1","mobile":"0935"})"));
    ASSERT_EQ(all().size(), 2u);
    stored = byId(agent.id);
    EXPECT_FALSE(stored.location.hasTarget());
    ASSERT_TRUE(stored.info.target());
    EXPECT_EQ(stored.info.target()->phone1, u8("021"));
    EXPECT_EQ(stored.agentType, AgentType::secretary);
    EXPECT_EQ(stored.access, 3);
    EXPECT_EQ(stored.fullName, std::nullopt);
    EXPECT_TRUE(toggleKeys(stored).empty());
}

TEST_F(AccountRecordsTest, AgentUpdatesReachOnlyTheAccountsAgent)
{
    signInOwner();
    const User agent = users().upsertAgentFromJson(record(R"({"_id":"g1","mobile":"0935","access":3,"type":1})"));
    struct Case {
        const char *record;
        bool found;
        std::optional<qint64> access;
        AgentType type;
        qint64 status;
    };
    const Case cases[] = {
        {R"({"agent_ref":{"_id":"g1"},"access":5,"type":2,"status":{"type":3}})", true, 5, AgentType::viceManager, 3},
        {R"({"agent_ref":{"_id":"g1"},"access":null,"type":7})", true, std::nullopt, AgentType::unknown, 0},
        {R"({"agent_ref":{"_id":"g2"},"access":1,"type":0})", false, std::nullopt, AgentType::unknown, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.record);
        const auto updated = users().updateAgentFromJson(record(c.record));
        ASSERT_EQ(updated.has_value(), c.found);
        if (!c.found)
            continue;
        const User stored = byId(agent.id);
        EXPECT_EQ(stored.access, c.access);
        EXPECT_EQ(stored.agentType, c.type);
        EXPECT_EQ(stored.status, c.status);
    }
    EXPECT_THROW(users().updateAgentFromJson(record(R"({"agent_ref":{"_id":"g1"}})")), JsonTypeError);
}

TEST_F(AccountRecordsTest, AnEditedAccountChangesEveryRowOfItsServerId)
{
    const User owner = signInOwner();
    User elsewhere;
    elsewhere.serverId = u8("o1");
    elsewhere.userType = UserType::agent;
    users().save(elsewhere);

    users().updateFromJson(record(R"({"_id":"o1","mobile":"0999","business_name":"املاک","status":{"type":4}})"));
    for (const qint64 id : {owner.id, elsewhere.id}) {
        const User stored = byId(id);
        EXPECT_EQ(stored.mobile, u8("0999"));
        EXPECT_EQ(stored.businessName, u8("املاک"));
        EXPECT_EQ(stored.status, 4);
    }
    EXPECT_EQ(hub.currentUser()->mobile, u8("0999"));
}

TEST_F(AccountRecordsTest, AnAgencyReplacementHandsTheAgentsWorkOver)
{
    signInOwner();
    const User leaving = users().upsertAgentFromJson(record(R"({"_id":"g1","mobile":"0935","type":0})"));
    AccountLocalSource account(hub);
    const json::object append = record(R"({"agent_ref":{"_id":"g2","mobile":"0936"},"user_ref":{"_id":"o1"},
        "access":8,"type":0,"status":{"type":1}})");
    account.replaceAgent(&append, record(R"({"agent_ref":{"_id":"g1"},"type":0})"));

    EXPECT_FALSE(users().getById<User>(ObjectId(leaving.id)));
    const auto added = users().findUser(u8("g2"), UserType::agent);
    ASSERT_TRUE(added);
    EXPECT_EQ(added->access, 8);

    // The append record must carry its "user_ref": nothing changes without it.
    const json::object broken = record(R"({"agent_ref":{"_id":"g3","mobile":"0937"}})");
    EXPECT_THROW(account.replaceAgent(&broken, record(R"({"agent_ref":{"_id":"g2"},"type":0})")), JsonTypeError);
    EXPECT_TRUE(users().findUser(u8("g2"), UserType::agent));
    EXPECT_FALSE(users().findUser(u8("g3"), UserType::agent));
}

} // namespace
