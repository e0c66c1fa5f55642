/*
 * Saves, reads and removes entities through a LocalRepository on an open LocalStore, including
 * objects linked by relations. save() writes the new id back into the object it is given, and
 * later steps use that id to read, update, remove or link. The store also answers who the current
 * user is, and that answer has to follow the saves.
 */
#include "StoreFixture.h"

#include "store/LocalRepository.h"
#include "store/LocalStore.h"

#include <gtest/gtest.h>

using namespace dv;
using namespace dv::test;

namespace {

class AnyRepository : public LocalRepository {
public:
    using LocalRepository::LocalRepository;
};

} // namespace

class BoxOperations : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        hub.open();
    }
    LocalStore hub;
    // Holds on to hub, so it must stay declared after it: members are built in this order and
    // destroyed in reverse.
    AnyRepository repo{hub};
};

TEST_F(BoxOperations, GetByIdOfAnIdNotStoredGivesNone)
{
    // 0 is the id of an object that has not been stored, so asking for it must give none rather
    // than fail.
    EXPECT_EQ(repo.getById<Note>(0), std::nullopt);
    EXPECT_EQ(repo.getById<Note>(12345), std::nullopt);
    Note note;
    note.title = QStringLiteral("یک");
    const ObjectId id = repo.save(note);
    ASSERT_TRUE(repo.getById<Note>(id));
    EXPECT_EQ(repo.getById<Note>(id)->title, QStringLiteral("یک"));
}

TEST_F(BoxOperations, RemoveByIdTellsWhetherSomethingWasRemoved)
{
    Task task;
    repo.save(task);
    EXPECT_FALSE(repo.removeById<Task>(task.id + 100));
    EXPECT_EQ(repo.box<Task>().count(), 1u);
    EXPECT_TRUE(repo.removeById<Task>(task.id));
    EXPECT_FALSE(repo.removeById<Task>(task.id));
}

TEST_F(BoxOperations, NewUserIsStoredAfterItsNewContactDetailsAndPosition)
{
    User user;
    auto info = std::make_shared<PersonalInfo>();
    info->mobile1 = QStringLiteral("09120000000");
    user.info.setTarget(info);
    user.location.setTarget(Location{0, 35.7, 51.4});
    const ObjectId id = repo.save(user);
    // The relation shares this object instead of copying it, so the id given during save() is
    // visible here.
    EXPECT_GT(info->id, 0);
    const auto stored = repo.getById<User>(id);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->info.targetId(), info->id);
    ASSERT_TRUE(stored->info.target());
    EXPECT_EQ(stored->info.target()->mobile1, QStringLiteral("09120000000"));
    ASSERT_TRUE(stored->location.target());
    EXPECT_EQ(stored->location.target()->lat, 35.7);
}

TEST_F(BoxOperations, ChangedDetailsOfAStoredUserAreStoredWithIt)
{
    User user;
    PersonalInfo info;
    info.phone1 = QStringLiteral("021-1");
    user.info.setTarget(info);
    repo.save(user);

    auto stored = repo.getById<User>(user.id);
    ASSERT_TRUE(stored);
    stored->info.target()->phone1 = QStringLiteral("021-2");
    stored->info.target()->phone2 = QStringLiteral("021-3");
    repo.save(*stored);
    const auto again = repo.getById<User>(user.id);
    EXPECT_EQ(again->info.target()->phone1, QStringLiteral("021-2"));
    EXPECT_EQ(again->info.target()->phone2, QStringLiteral("021-3"));
    // Still one row: the edited details kept their id and were updated in place, not inserted
    // again.
    EXPECT_EQ(repo.box<PersonalInfo>().count(), 1u);
}

TEST_F(BoxOperations, SavingAnyUserReadsTheCurrentUserAgain)
{
    User current;
    current.fullName = QStringLiteral("جاری");
    current.current = true;
    current.userType = UserType::user;
    repo.save(current);
    ASSERT_TRUE(hub.currentUser());
    EXPECT_EQ(hub.currentUser()->id, current.id);

    User other;
    other.fullName = QStringLiteral("دیگری");
    repo.save(other);
    EXPECT_EQ(hub.currentUser()->id, current.id);
    EXPECT_EQ(hub.currentUser()->fullName, QStringLiteral("جاری"));

    current.fullName = QStringLiteral("نام تازه");
    // current carries the id from its first save, so this updates the same row, and the hub must
    // show the new name without being reopened.
    repo.save(current);
    EXPECT_EQ(hub.currentUser()->fullName, QStringLiteral("نام تازه"));
}

TEST_F(BoxOperations, BrokenUniqueIndexFailsThePutAndKeepsWhatWasSavedBefore)
{
    Note first, second;
    first.serverId = second.serverId = QStringLiteral("n-1");
    repo.save(first);
    EXPECT_THROW(repo.save(second), StoreError);
    // A refused put leaves the id at 0, so the object still counts as not stored.
    EXPECT_EQ(second.id, 0);
    EXPECT_EQ(repo.box<Note>().count(), 1u);

    City taken;
    taken.serverId = QStringLiteral("c-1");
    repo.save(taken);
    User user;
    user.info.setTarget(PersonalInfo{});
    City clash;
    clash.serverId = QStringLiteral("c-1");
    user.city.setTarget(clash); // stored with the user, and refused
    EXPECT_THROW(repo.save(user), StoreError);
    // A failed save is not undone as a whole. The contact details were stored before the city was
    // refused, so their row stays although the user was never written.
    EXPECT_EQ(repo.box<User>().count(), 0u);
    EXPECT_EQ(repo.box<PersonalInfo>().count(), 1u);
}

TEST_F(BoxOperations, CurrentAccountIsTheAccountOfTheCurrentUser)
{
    EXPECT_EQ(repo.currentUser(), std::nullopt);
    EXPECT_EQ(repo.currentAccount(), std::nullopt);

    User account;
    account.userType = UserType::user;
    account.fullName = QStringLiteral("حساب");
    repo.save(account);
    User agent;
    agent.userType = UserType::agent;
    agent.current = true;
    // The account is saved first because the link needs its id. With the agent as current user,
    // currentAccount() follows this link to the parent.
    agent.parent.setTargetId(account.id);
    repo.save(agent);

    ASSERT_TRUE(repo.currentUser());
    EXPECT_EQ(repo.currentUser()->id, agent.id);
    ASSERT_TRUE(repo.currentAccount());
    EXPECT_EQ(repo.currentAccount()->fullName, QStringLiteral("حساب"));
    // A user of type user is its own account, while an agent without a parent has none.
    EXPECT_EQ(repo.currentAccount(account)->id, account.id);
    User orphan;
    orphan.userType = UserType::agent;
    EXPECT_EQ(repo.currentAccount(orphan), std::nullopt);
}
