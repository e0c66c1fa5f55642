/*
 * Exercises user rows from saving to logout: who is current, which rows a look-up or change may
 * reach, which stored token is chosen and where the sync time goes. The fixtures install a token
 * sealer and open a hub before each test, and the helpers store owners and agents linked to them
 * by parent. The hub also holds a current user, so tests compare the stored row with
 * hub.currentUser() to see that both stay in step. Switching the user takes two steps,
 * setCurrent() and then save(). A second fixture checks the city list, and the last tests cover
 * logout and session stamps.
 */
#include "TestHelpers.h"

#include "repositories/AccountLocalSource.h"
#include "repositories/AccountRepository.h"
#include "repositories/CityRepository.h"
#include "repositories/ServiceLocator.h"
#include "repositories/UserRepository.h"
#include "server/ApiSession.h"

#include "platform/TokenProtection.h"
#include "platform/TokenSealer.h"
#include "store/LocalStore.h"

#include <gtest/gtest.h>

#include <map>

using namespace dv;

namespace {

using dv::test::u8;

// An open store with the repositories, tokens sealed with a fixed key.
class UserRecordsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Installed before the hub opens, so it is in place for every user the tests save or read.
        TokenProtection::install(std::make_shared<TokenSealer>(QByteArray(TokenSealer::kKeySize, 'k')));
        hub.open();
    }
    // The sealer is installed through a static function and would otherwise carry over into the
    // next test. The hub member is destroyed only after this has run.
    void TearDown() override { TokenProtection::uninstall(); }

    // Looked up on each call, so it belongs to the hub's present opening. The temporary shared_ptr
    // ends here; the reference stays valid because the hub keeps the instance.
    UserRepository &users() { return *ServiceLocator::get<UserRepository>(hub); }

    // The returned copy carries the id given by save(), so it can serve as a parent or be changed
    // and saved again as the same row.
    User owner(const char *serverId, bool current = false)
    {
        User user;
        user.serverId = u8(serverId);
        user.userType = UserType::user;
        user.current = current;
        users().save(user);
        return user;
    }

    // The account must have been saved already, because the parent link refers to its id.
    User agent(const char *serverId, const User &account, bool current = false)
    {
        User user;
        user.serverId = u8(serverId);
        user.userType = UserType::agent;
        user.agentType = AgentType::agent;
        user.parent.setTarget(account);
        user.current = current;
        users().save(user);
        return user;
    }

    // Reads the row itself and not the hub's current user; empty once the row has been removed.
    std::optional<User> stored(qint64 id) { return users().getById<User>(ObjectId(id)); }

    LocalStore hub{makeRepositories};
};

} // namespace

TEST_F(UserRecordsTest, SetCurrentMovesTheMarkAndStoresOnlyThePreviousUser)
{
    const User before = owner("o1", true);
    User next;
    next.serverId = QStringLiteral("o2");
    // Only half of a switch: next is marked in memory and the previous user's stored mark is
    // cleared, but next is not written. Its id is still 0 and the store still has one row, so the
    // caller has to save it.
    users().setCurrent(next);
    EXPECT_TRUE(next.current);
    EXPECT_EQ(next.id, 0);
    EXPECT_FALSE(stored(before.id)->current);
    EXPECT_EQ(users().box<User>().count(), 1u);

    // The user that is current already keeps its mark.
    users().save(next);
    // Clearing the previous user without checking who it is would wipe the mark of this very row.
    users().setCurrent(next);
    EXPECT_TRUE(stored(next.id)->current);
    EXPECT_EQ(hub.currentUser()->id, next.id);
}

TEST_F(UserRecordsTest, FindsEveryUserOfAServerIdInIdOrder)
{
    const User a = owner("s");
    // Stored between the two matches to show that other server ids are left out. The matches are
    // an owner and an agent, so the type plays no part.
    owner("t");
    const User b = agent("s", a);
    AccountLocalSource local(hub);
    const auto found = local.findUsersByServerId(QStringLiteral("s"));
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].id, a.id);
    EXPECT_EQ(found[1].id, b.id);
    EXPECT_TRUE(local.findUsersByServerId(QStringLiteral("none")).empty());
}

TEST_F(UserRecordsTest, RemoveMediaLinkClearsOnlyThatPictureOfThatServerId)
{
    User current = owner("s1", true);
    current.image = QStringLiteral("https://media/x.jpg");
    current.accessToken = QStringLiteral("tok");
    users().save(current);
    User other = agent("s1", current);
    other.image = QStringLiteral("https://media/x.jpg");
    other.accessToken = QStringLiteral("tok");
    users().save(other);
    User otherPicture = agent("s1", current);
    otherPicture.image = QStringLiteral("https://media/y.jpg");
    otherPicture.accessToken = QStringLiteral("tok");
    users().save(otherPicture);
    User otherServerId = owner("s2");
    otherServerId.image = QStringLiteral("https://media/x.jpg");
    users().save(otherServerId);

    // An address nobody shows writes nothing: the sealed records stay byte for byte.
    std::map<qint64, QByteArray> records;
    // Keyed by the local id, because three of these users share the server id "s1".
    for (const auto &user : users().box<User>().getAll())
        records[user.id] = *users().box<User>().recordBytes(ObjectId(user.id));
    users().removeMediaLink(QStringLiteral("s1"), QStringLiteral("https://media/none.jpg"));
    for (const auto &[id, bytes] : records)
        EXPECT_EQ(*users().box<User>().recordBytes(ObjectId(id)), bytes) << id;

    // Server id and address must both match. The owner and the agent of "s1" showing x.jpg lose
    // it; the agent showing y.jpg and the owner "s2", which shows x.jpg, keep theirs.
    users().removeMediaLink(QStringLiteral("s1"), QStringLiteral("https://media/x.jpg"));
    EXPECT_EQ(stored(current.id)->image, QString());
    EXPECT_EQ(stored(other.id)->image, QString());
    EXPECT_EQ(stored(otherPicture.id)->image, QStringLiteral("https://media/y.jpg"));
    EXPECT_EQ(stored(otherServerId.id)->image, QStringLiteral("https://media/x.jpg"));
    // The row was rewritten to clear the picture, and its token must come through that unchanged.
    EXPECT_EQ(stored(current.id)->accessToken, QStringLiteral("tok"));
    ASSERT_TRUE(hub.currentUser());
    // The hub's own current user must show the change too, not just the stored row.
    EXPECT_EQ(hub.currentUser()->image, QString());
}

TEST_F(UserRecordsTest, AgentsAreChangedOnlyWithinTheCurrentAccount)
{
    const User account = owner("o1", true);
    const User elsewhere = owner("o2");
    const User mine = agent("g1", account);
    const User foreign = agent("g2", elsewhere);
    // Used through the base class to show that the agent methods belong to LocalRepository and are
    // not special to UserRepository.
    LocalRepository &repository = users();

    EXPECT_TRUE(repository.setAgentStatus(QStringLiteral("g1"), 3));
    EXPECT_EQ(stored(mine.id)->status, 3);
    // "g2" exists but sits under "o2" while "o1" is current, so the call returns false and the
    // status stays at 1, the value the row had from the start.
    EXPECT_FALSE(repository.setAgentStatus(QStringLiteral("g2"), 3));
    EXPECT_EQ(stored(foreign.id)->status, 1);

    EXPECT_FALSE(repository.removeAgent(QStringLiteral("g2")));
    EXPECT_TRUE(stored(foreign.id));
    EXPECT_FALSE(repository.removeAgent(QStringLiteral("o1"))); // an owner is no agent
    EXPECT_TRUE(repository.removeAgent(QStringLiteral("g1")));
    EXPECT_FALSE(stored(mine.id));
    // The row is gone by now, so a second removal reports false instead of failing.
    EXPECT_FALSE(repository.removeAgent(QStringLiteral("g1")));
}

TEST_F(UserRecordsTest, AnAgentManagesTheAgentsOfItsAccount)
{
    const User account = owner("o1");
    const User colleague = agent("g1", account);
    // The returned user is not needed; what counts is that this agent is now current. The account
    // is found through its parent, which puts "g1" in reach.
    agent("me", account, true);
    EXPECT_TRUE(users().setAgentStatus(QStringLiteral("g1"), 2));
    EXPECT_EQ(stored(colleague.id)->status, 2);
}

TEST_F(UserRecordsTest, FindUserMatchesTypeAndForAgentsTheAccount)
{
    const User account = owner("o1", true);
    const User elsewhere = owner("o2");
    const User foreign = agent("g", elsewhere);
    // With no account given, the search stays within the current one, "o1", and "g" belongs to
    // "o2".
    EXPECT_FALSE(users().findUser(QStringLiteral("g"), UserType::agent));
    ASSERT_TRUE(users().findUser(QStringLiteral("g"), UserType::agent, ObjectId(elsewhere.id)));
    EXPECT_EQ(users().findUser(QStringLiteral("g"), UserType::agent, ObjectId(elsewhere.id))->id, foreign.id);
    // For an owner the account argument does not narrow the search: "o2" is found although "o1" is
    // passed.
    EXPECT_EQ(users().findUser(QStringLiteral("o2"), UserType::user, ObjectId(account.id))->id, elsewhere.id);
    EXPECT_FALSE(users().findUser(QStringLiteral("o1"), UserType::unknown));
    EXPECT_FALSE(users().findUser(QStringLiteral("g"), UserType::user));
}

// For an agent the order is: the first record under the named owner, then the owner record with
// the same server id, then an agent record under another owner that has a token. For an owner it
// is the owner record, then an agent record. An unknown type gets nothing, even if a token is
// stored.
TEST_F(UserRecordsTest, StoredTokensFollowTheirOrderOfFallbacks)
{
    // Records are saved in the order listed. An owner must come before its agents, since
    // owners.at() throws for a parent not stored yet.
    struct Record {
        const char *serverId;
        UserType type;
        const char *parent; // the owner's server id, for agents
        const char *token;  // nullptr: none
    };
    // A null expected value means that neither an access nor a refresh token may be found.
    struct Case {
        const char *name;
        std::vector<Record> records;
        const char *serverId;
        UserType type;
        const char *parent;
        const char *expected;
    };
    // In "only the first record under the owner counts", "g" has two records under "o1". The first
    // has no token, and the second is not tried although it has one; the search moves on to the
    // owner record and returns "g-owner".
    const Case cases[] = {
        {"agent under the chosen owner",
         {{"o1", UserType::user, nullptr, "o1"}, {"o2", UserType::user, nullptr, "o2"},
          {"g", UserType::agent, "o2", "g-under-o2"}, {"g", UserType::agent, "o1", "g-under-o1"},
          {"g", UserType::user, nullptr, "g-owner"}},
         "g", UserType::agent, "o1", "g-under-o1"},
        {"agent without a token falls back to the owner record",
         {{"o1", UserType::user, nullptr, "o1"}, {"o2", UserType::user, nullptr, "o2"},
          {"g", UserType::agent, "o2", "g-under-o2"}, {"g", UserType::agent, "o1", nullptr},
          {"g", UserType::user, nullptr, "g-owner"}},
         "g", UserType::agent, "o1", "g-owner"},
        {"then to any agent record with a token",
         {{"o1", UserType::user, nullptr, "o1"}, {"o2", UserType::user, nullptr, "o2"},
          {"g", UserType::agent, "o1", nullptr}, {"g", UserType::user, nullptr, nullptr},
          {"g", UserType::agent, "o2", "g-under-o2"}},
         "g", UserType::agent, "o1", "g-under-o2"},
        {"only the first record under the owner counts",
         {{"o1", UserType::user, nullptr, "o1"}, {"o2", UserType::user, nullptr, "o2"},
          {"g", UserType::agent, "o1", nullptr}, {"g", UserType::agent, "o1", "second-under-o1"},
          {"g", UserType::user, nullptr, "g-owner"}},
         "g", UserType::agent, "o1", "g-owner"},
        {"no token anywhere",
         {{"o1", UserType::user, nullptr, "o1"}, {"g", UserType::agent, "o1", nullptr}},
         "g", UserType::agent, "o1", nullptr},
        {"owner record",
         {{"o1", UserType::user, nullptr, "o1"}, {"g", UserType::agent, "o1", "g-under-o1"},
          {"g", UserType::user, nullptr, "g-owner"}},
         "g", UserType::user, "", "g-owner"},
        {"owner without a token falls back to an agent record",
         {{"o1", UserType::user, nullptr, "o1"}, {"g", UserType::user, nullptr, nullptr},
          {"g", UserType::agent, "o1", "g-under-o1"}},
         "g", UserType::user, "", "g-under-o1"},
        {"unknown type",
         {{"g", UserType::user, nullptr, "g-owner"}}, "g", UserType::unknown, "", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Rows left from the previous case could supply a token as a fallback and hide a wrong
        // result.
        users().box<User>().removeAll();
        std::map<std::string, User> owners;
        for (const auto &r : c.records) {
            User user;
            user.serverId = u8(r.serverId);
            user.userType = r.type;
            if (r.parent)
                user.parent.setTarget(owners.at(r.parent));
            if (r.token) {
                // The two prefixes differ, so returning one kind of token in place of the other
                // fails the comparison.
                user.accessToken = QStringLiteral("access-") + u8(r.token);
                user.refreshToken = QStringLiteral("refresh-") + u8(r.token);
            }
            users().save(user);
            // Copied only after save(), because agents link to the id it assigns. Agents are left
            // out, as they are not used as parents.
            if (r.type == UserType::user)
                owners[r.serverId] = user;
        }
        ApiSession session({}, {}, {}, {}, {}, nullptr);
        AccountRepository accounts(session, hub);
        const auto access = accounts.storedAccessToken(u8(c.serverId), c.type, u8(c.parent));
        const auto refresh = accounts.storedRefreshToken(u8(c.serverId), c.type, u8(c.parent));
        if (c.expected) {
            EXPECT_EQ(access, QStringLiteral("access-") + u8(c.expected));
            EXPECT_EQ(refresh, QStringLiteral("refresh-") + u8(c.expected));
        } else {
            EXPECT_EQ(access, std::nullopt);
            EXPECT_EQ(refresh, std::nullopt);
        }
    }
}

TEST_F(UserRecordsTest, LastSyncTimeGoesToTheCurrentAccount)
{
    AccountLocalSource local(hub);
    local.saveLastSyncTime(99); // nobody signed in: nothing to store
    EXPECT_EQ(users().box<User>().count(), 0u);

    const User account = owner("o1");
    const User me = agent("g1", account, true);
    // The current user is an agent, so the time lands on its parent's row and its own stays at 0.
    local.saveLastSyncTime(1700000123);
    EXPECT_EQ(stored(account.id)->updatedDate, 1700000123);
    EXPECT_EQ(stored(me.id)->updatedDate, 0);
}

namespace dv {
namespace {

// Needs the same sealer and open hub as UserRecordsTest, but none of its user helpers.
class CityListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TokenProtection::install(std::make_shared<TokenSealer>(QByteArray(TokenSealer::kKeySize, 'k')));
        hub.open();
    }
    void TearDown() override { TokenProtection::uninstall(); }
    LocalStore hub{makeRepositories};
};

TEST_F(CityListTest, TheCityPickersGetEveryStoredCityInStoreOrder)
{
    ApiSession session({}, {}, {}, {}, {}, nullptr);
    AccountRepository accounts(session, hub);
    EXPECT_TRUE(accounts.loadCities().empty());
    const char *titles[] = {"تهران", "مشهد", "اصفهان"};
    for (const char *title : titles) {
        City city;
        city.serverId = QString::fromUtf8(title);
        city.title = QString::fromUtf8(title);
        ServiceLocator::get<CityRepository>(hub)->save(city);
    }
    const std::vector<City> cities = accounts.loadCities();
    // The size is asserted first because the loop indexes titles by position; a longer list would
    // read past the end of that array.
    ASSERT_EQ(cities.size(), 3u);
    for (size_t i = 0; i < cities.size(); ++i)
        EXPECT_EQ(cities[i].title, QString::fromUtf8(titles[i]));

    // A store reopened since is read, not a repository kept from before.
    hub.closeOrReopen(false);
    hub.closeOrReopen(true);
    // accounts was made before the close, so it has to fetch the city repository from the hub
    // anew. The three cities are still there because they live in the store.
    EXPECT_EQ(accounts.loadCities().size(), 3u);
}

} // namespace
} // namespace dv

namespace dv {
namespace {

// Logout clears both marks on the current row, then makes the first signed-in user in store order
// current. With three others, b0, b1 and b2, that is b0; with none, nobody is current.
TEST_F(UserRecordsTest, LogoutMakesTheFirstOtherSignedInUserCurrent)
{
    struct Case {
        const char *name;
        int signedInOthers;     // stored after the current one, signed in, not current
        int expectedNextIndex;  // -1: nobody is current afterwards
    };
    const Case cases[] = {{"two accounts", 1, 0}, {"one account", 0, -1}, {"three others", 3, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Signed-in users left from the previous case would come earlier in store order and be
        // picked as the next one. The list is fetched once, before the first removal.
        for (User user : users().getAll<User>())
            users().removeById<User>(ObjectId(user.id));
        User current = owner("a", true);
        // The helper does not set loggedIn, so the user is changed and saved a second time under
        // the same id.
        current.loggedIn = true;
        users().save(current);
        // One that is not signed in comes first in store order and must be passed over.
        owner("signed-out");
        std::vector<User> others;
        for (int i = 0; i < c.signedInOthers; ++i) {
            User other = owner(QByteArray("b").append(char('0' + i)).constData());
            other.loggedIn = true;
            users().save(other);
            others.push_back(other);
        }
        // Taken just before the logout, so changes made while setting up the case do not count.
        const quint64 generation = hub.sessionGeneration();
        users().logoutCurrentAccount();

        // Logging out keeps the row; only its marks change and the token field stays as it was.
        const auto before = stored(current.id);
        EXPECT_FALSE(before->loggedIn);
        EXPECT_FALSE(before->current);
        EXPECT_TRUE(before->accessToken == current.accessToken);
        if (c.expectedNextIndex < 0) {
            EXPECT_FALSE(hub.currentUser());
        } else {
            ASSERT_TRUE(hub.currentUser());
            EXPECT_EQ(hub.currentUser()->id, others[std::size_t(c.expectedNextIndex)].id);
            EXPECT_TRUE(stored(others[std::size_t(c.expectedNextIndex)].id)->loggedIn);
        }
        // The generation must move even in the "one account" case, where no other user takes over.
        EXPECT_NE(hub.sessionGeneration(), generation);
    }
    // Nobody current: nothing changes.
    for (User user : users().getAll<User>())
        users().removeById<User>(ObjectId(user.id));
    // Makes the hub read its current user again now that the rows are gone; the assertion confirms
    // the starting point for a logout with nobody signed in.
    hub.reloadCurrentUser();
    ASSERT_FALSE(hub.currentUser());
    const quint64 generation = hub.sessionGeneration();
    users().logoutCurrentAccount();
    EXPECT_EQ(hub.sessionGeneration(), generation);
}

TEST_F(UserRecordsTest, SessionStampHoldsOnlyWhileTheCurrentUserStays)
{
    User a = owner("a", true);
    // Ties the stamp to the session as it is now; isCurrent() later tells whether that session
    // still runs.
    const SessionStamp stamp(hub);
    // Saving the same current user again is no change of session.
    a.fullName = QStringLiteral("آفتاب");
    users().save(a);
    EXPECT_TRUE(stamp.isCurrent());

    User b = owner("b");
    // setCurrent() only marks b in memory, so the save that follows is needed to complete the
    // switch.
    users().setCurrent(b);
    users().save(b);
    EXPECT_FALSE(stamp.isCurrent());

    // A new stamp is needed: the first one is already out of date and would give false with or
    // without the reset.
    const SessionStamp afterSwitch(hub);
    hub.reset();
    EXPECT_FALSE(afterSwitch.isCurrent());
}

} // namespace
} // namespace dv
