/*
 * Covers the look-up of repositories through an open hub, the way users and accounts are resolved,
 * and the rights that follow from them. Tests that need people call makeAgency first and then
 * signIn, since the repositories work out the account, file ownership and default rights from
 * whoever is current. A later signIn therefore changes the answers of a repository object already
 * in hand. The same rights can be asked of AccessRights, which is given its user and the user
 * repository directly.
 */
#include "RepositoryFixture.h"

#include "repositories/AccessRights.h"
#include "repositories/BinderPositionRepository.h"
#include "repositories/BinderRepository.h"
#include "repositories/CityRepository.h"
#include "repositories/ContactRepository.h"
#include "repositories/DistrictRepository.h"
#include "repositories/FileNoteRepository.h"
#include "repositories/FileRepository.h"
#include "repositories/FormCardRepository.h"
#include "repositories/HashtagRepository.h"
#include "repositories/NoteRepository.h"
#include "repositories/ShelfRepository.h"
#include "repositories/TaskRepository.h"
#include "repositories/WallpaperRepository.h"
#include "store/AgentAccess.h"
#include "store/SettingsStore.h"

#include <set>

using namespace dv;
using namespace dv::test;

namespace {

using ServiceLocatorTest = RepositoryTest;
using AccessRulesTest = RepositoryTest;

// It derives from LocalRepository and inherits its constructors, so only its absence from the
// table can make LocatedRepository refuse it.
class StrangerRepository : public LocalRepository {
public:
    using LocalRepository::LocalRepository;
};

// A class outside the table does not compile; the base class is no repository of its own.
static_assert(!LocatedRepository<StrangerRepository>);
static_assert(!LocatedRepository<LocalRepository>);
// The match is on the exact type: adding const is enough to be refused.
static_assert(!LocatedRepository<const FileRepository>);

} // namespace

TEST_F(ServiceLocatorTest, HandsOutOneInstanceOfEachOfTheFifteenRepositories)
{
    // Pointers to the base class let the different types share one array. The order matters,
    // because FileRepository is checked again below as index 2 and BinderPositionRepository as
    // index 14; an entry inserted earlier would shift both.
    const std::shared_ptr<LocalRepository> all[] = {
        repo<ContactRepository>(), repo<DistrictRepository>(), repo<FileRepository>(), repo<FileNoteRepository>(),
        repo<UserRepository>(),    repo<HashtagRepository>(),  repo<FormCardRepository>(), repo<NoteRepository>(),
        repo<BinderRepository>(),  repo<ShelfRepository>(),    repo<SettingsStore>(),      repo<CityRepository>(),
        repo<TaskRepository>(),    repo<WallpaperRepository>(), repo<BinderPositionRepository>(),
    };
    std::set<const LocalRepository *> distinct;
    for (const auto &repository : all) {
        ASSERT_NE(repository, nullptr);
        EXPECT_EQ(&repository->hub(), &hub());
        distinct.insert(repository.get());
    }
    // The set drops repeated addresses, so two types served by one object would leave fewer than
    // 15.
    EXPECT_EQ(distinct.size(), 15u);
    // Made once per opening: a second look-up gives the same instance.
    EXPECT_EQ(repo<FileRepository>(), all[2]);
    EXPECT_EQ(repo<BinderPositionRepository>(), all[14]);
    // The linked repositories share the hub's one user repository.
    EXPECT_EQ(&repo<FileRepository>()->users(), repo<UserRepository>().get());
}

TEST_F(ServiceLocatorTest, AReopenedStoreHasNewRepositories)
{
    // Kept until the end of the test, so the new repository cannot sit at the same address and the
    // inequality below means a new object.
    const auto before = repo<FileRepository>();
    hub().closeOrReopen(false);
    EXPECT_THROW(before->box<File>().count(), StoreError);
    hub().closeOrReopen(true);
    const auto after = repo<FileRepository>();
    EXPECT_NE(before.get(), after.get());
    // No file was ever added, so 0 is the right count; the point is that the call no longer
    // throws.
    EXPECT_EQ(after->box<File>().count(), 0u);
}

TEST_F(ServiceLocatorTest, WithNobodySignedInThereIsNoUserAndNoAccount)
{
    makeAgency();
    const auto files = repo<FileRepository>();
    EXPECT_FALSE(files->currentUser());
    // resolveUser() returns a plain User, not an optional, so with nobody signed in the caller
    // gets an unsaved blank one. It can be told by id 0 and by its unset type and server id.
    const User blank = files->resolveUser();
    EXPECT_EQ(blank.id, 0);
    EXPECT_FALSE(blank.userType);
    EXPECT_FALSE(blank.serverId);
    EXPECT_FALSE(files->currentAccount());
}

TEST_F(ServiceLocatorTest, TheAccountOfAnAgentIsItsParentAndOfTheOwnerItself)
{
    makeAgency();
    const auto files = repo<FileRepository>();
    signIn(agent);
    EXPECT_EQ(files->currentUser()->id, agent.id);
    EXPECT_EQ(files->currentAccount()->id, owner.id);
    signIn(owner);
    EXPECT_EQ(files->currentAccount()->id, owner.id);
    // A user passed in takes the place of the current one: the agent leads to its parent although
    // the owner is signed in.
    EXPECT_EQ(files->currentAccount(agent)->id, owner.id);
}

TEST_F(ServiceLocatorTest, FindUserTellsAgentsOfAnotherAccountApart)
{
    makeAgency();
    User otherOwner = makeUser("u-baran", "مشاور املاک باران", UserType::user);
    // Two agents now carry the server id "a-reza" under different owners, so that id alone does
    // not identify an agent.
    User sameIdElsewhere = makeUser("a-reza", "رضا محمدی", UserType::agent, &otherOwner);
    signIn(owner);
    const auto files = repo<FileRepository>();

    EXPECT_EQ(files->findUser(text("a-reza"), UserType::agent)->id, agent.id);
    // The third argument is the local id of the account to search. Without it the account of the
    // signed-in user is taken, which is why the line above finds the other record.
    EXPECT_EQ(files->findUser(text("a-reza"), UserType::agent, otherOwner.id)->id, sameIdElsewhere.id);
    EXPECT_FALSE(files->findUser(text("a-sara"), UserType::agent, otherOwner.id));
    // An owner is found whoever is signed in; its type must fit.
    signIn(otherOwner);
    EXPECT_EQ(files->findUser(text("u-aftab"), UserType::user)->id, owner.id);
    EXPECT_FALSE(files->findUser(text("u-aftab"), UserType::agent));
    EXPECT_FALSE(files->findUser(text("u-aftab"), UserType::unknown));
}

TEST_F(ServiceLocatorTest, HashtagLookUpWithoutIdFindsNothing)
{
    makeAgency();
    // Fetching the repository also happens after the close and must not raise; only reading data
    // would.
    hub().closeOrReopen(false);
    // The store is closed: a look-up that read it would raise.
    EXPECT_FALSE(repo<HashtagRepository>()->findByServerId(std::nullopt));
}

// A right may need more than one bit. 18 is 16 + 2: sensitiveInfo holds for 18 but not for 2, so
// the 16 is needed. Likewise 1000 is 992 + 8, and unknown holds for the first but not for the
// second, so it needs the 8.
TEST(AgentAccessBits, EveryBitOfTheRightMustBeSet)
{
    struct Case { AgentAccess right; qint64 bits; bool set; };
    const Case cases[] = {
        {AgentAccess::sensitiveInfo, 18, true}, {AgentAccess::add, 18, true},   {AgentAccess::edit, 18, false},
        {AgentAccess::sensitiveInfo, 2, false}, {AgentAccess::advancedSearch, 2048 | 4, true},
        {AgentAccess::phoneBook, 0, false},     {AgentAccess::unknown, 1000, true}, {AgentAccess::unknown, 992, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(isSetIn(c.right, c.bits), c.set) << bitValueOf(c.right) << " in " << c.bits;
}

TEST_F(AccessRulesTest, RolesFollowTypesParentsAndBits)
{
    makeAgency();
    // Of type user, yet not an account owner: having a parent rules that out, and with it the
    // manager role and the sensitive data.
    User userWithParent = makeUser("u-child", "کاربر فرعی", UserType::user, &owner);
    User plainWithSensitive = makeUser("a-mina", "مینا رستمی", UserType::agent, &owner, AgentType::agent, 18);
    User plainWithAdd = makeUser("a-omid", "امید صالحی", UserType::agent, &owner, AgentType::agent, 2);
    User phoneBook = makeUser("a-nasrin", "نسرین فرهادی", UserType::agent, &owner, AgentType::agent, 32);
    User viceWithoutBits = viceManager;
    User oddType;
    oddType.serverId = text("x-300");
    // 300 matches no known type. The row is saved and read back so that the table tests what the
    // store yields, and the assertion stops the test if that is not unknown.
    oddType.setDbUserType(300);
    repo<UserRepository>()->save(oddType);
    oddType = *repo<UserRepository>()->getById<User>(oddType.id);
    ASSERT_EQ(oddType.userType, UserType::unknown);

    struct Case {
        const char *name;
        User user;
        bool owner, manager, secretaryRole, sensitive;
    };
    // The flags stand for owner, manager, secretary and sensitive data, in that order. The
    // vice-manager's false, true, false, true means: not the owner, but a manager who sees
    // sensitive data. Access 18 opens the sensitive data without making the agent a manager.
    const Case cases[] = {
        {"owner", owner, true, true, false, true},
        {"user with a parent", userWithParent, false, false, false, false},
        {"agent", agent, false, false, false, false},
        {"secretary", secretary, false, false, true, false},
        {"vice-manager", viceWithoutBits, false, true, false, true},
        {"agent with access 18", plainWithSensitive, false, false, false, true},
        {"agent with access 2", plainWithAdd, false, false, false, false},
        {"stored type 300", oddType, false, false, false, false},
    };
    // A plain agent is current on purpose: the methods must judge the user passed in, and using
    // the current one instead would fail the owner's row at once.
    signIn(agent);
    const auto files = repo<FileRepository>();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(files->isAccountOwner(c.user), c.owner);
        EXPECT_EQ(files->isManagerOrViceManager(c.user), c.manager);
        EXPECT_EQ(files->isSecretary(c.user), c.secretaryRole);
        EXPECT_EQ(files->hasSensitiveInfoAccess(c.user), c.sensitive);
    }
    // The phone-book right asks whether the current user is a manager, then the bits of the one given.
    EXPECT_TRUE(files->hasPhoneBookRight(phoneBook));
    EXPECT_FALSE(files->hasPhoneBookRight(agent));
    signIn(viceManager);
    // The same agent was refused two lines above. Its bits have not changed; the answer turns
    // because a vice-manager is now the current user.
    EXPECT_TRUE(files->hasPhoneBookRight(agent));
}

TEST_F(AccessRulesTest, WithNobodySignedInEveryTestIsFalse)
{
    makeAgency();
    const auto files = repo<FileRepository>();
    // Called without a user, these methods judge the current one, and an absent user must give
    // false instead of failing.
    EXPECT_FALSE(files->isAccountOwner());
    EXPECT_FALSE(files->isManagerOrViceManager());
    EXPECT_FALSE(files->isSecretary());
    EXPECT_FALSE(files->hasSensitiveInfoAccess());
    EXPECT_FALSE(files->hasPhoneBookRight());
    const File file = addFile(1, 1);
    EXPECT_FALSE(files->isOwnFile(file));
    EXPECT_FALSE(files->canSeeSensitiveInfo(file));
    EXPECT_FALSE(files->canSeeSensitiveInfo(addFile(1, 1, [&](File &f) { f.agent.setTargetId(secretary.id); })))
        << "a secretary's file is open to the agency, not to nobody";
    EXPECT_FALSE(AccessRights(std::nullopt, repo<UserRepository>()).isAccountOwner());
}

TEST_F(AccessRulesTest, SensitiveDataOfAFileByRoleOwnershipAndRegistrar)
{
    makeAgency();
    User other = makeUser("a-leila", "لیلا نوری", UserType::agent, &owner);
    const File ofAgent = addFile(1, 1, [&](File &f) { f.agent.setTargetId(agent.id); });
    const File ofSecretary = addFile(1, 1, [&](File &f) { f.agent.setTargetId(secretary.id); });
    const File ofOther = addFile(1, 1, [&](File &f) { f.agent.setTargetId(other.id); });
    const File withoutAgent = addFile(1, 1);
    const auto files = repo<FileRepository>();
    // Reads the file back by id, so ownership is judged from the links as stored and not from the
    // object addFile returned.
    const auto stored = [&](const File &file) { return *files->getById<File>(file.id); };

    signIn(agent);
    EXPECT_TRUE(files->isOwnFile(stored(ofAgent)));
    EXPECT_TRUE(files->canSeeSensitiveInfo(stored(ofAgent)));
    EXPECT_TRUE(files->canSeeSensitiveInfo(stored(ofSecretary))) << "a secretary's file is the account's";
    EXPECT_FALSE(files->canSeeSensitiveInfo(stored(ofOther)));
    // A file with no agent is not shared with the account's agents, unlike a secretary's file.
    EXPECT_FALSE(files->canSeeSensitiveInfo(stored(withoutAgent)));

    // AccessRights gets its user as an argument, here the signed-in agent, and must reach the same
    // verdicts as the repository.
    const AccessRights rights(files->currentUser(), repo<UserRepository>());
    EXPECT_TRUE(rights.canSeeSensitiveInfo(stored(ofAgent)));
    EXPECT_FALSE(rights.canSeeSensitiveInfo(stored(ofOther)));

    signIn(owner);
    // The owner's own files are those it owns, whoever the agent is.
    EXPECT_TRUE(files->isOwnFile(stored(ofOther)));
    EXPECT_TRUE(files->canSeeSensitiveInfo(stored(ofOther)));
    // Here the owner is passed directly, without going through currentUser().
    EXPECT_TRUE(AccessRights(owner, repo<UserRepository>()).isManagerOrViceManager());
}
