/*
 * Checks how repositories come out of a store hub and how their look-ups and writes treat edge
 * cases. The fixture opens a hub built with makeRepositories, and a test then asks ServiceLocator
 * for the repository it needs, so what one repository saves another can read from the same store.
 * Closing the hub makes a held repository throw StoreError; reopening makes new instances and lets
 * the old pointers work again. Look-ups are probed with unset, empty and differently cased keys.
 */
#include "StoreFixture.h"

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
#include "repositories/ServiceLocator.h"
#include "repositories/SettingsLocalSource.h"
#include "repositories/ShelfRepository.h"
#include "repositories/TaskRepository.h"
#include "repositories/UserRepository.h"
#include "repositories/WallpaperRepository.h"
#include "store/SettingsStore.h"

#include <boost/json/parse.hpp>

#include <gtest/gtest.h>

using namespace dv;
using namespace dv::test;

class Repositories : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        // The hub member exists before SetUp runs but is closed until this call; a look-up on a
        // hub that was never opened throws StoreError.
        hub.open();
    }
    template <class T>
    std::shared_ptr<T> get()
    {
        return ServiceLocator::get<T>(hub);
    }
    LocalStore hub{makeRepositories};
};

// Addresses are compared because users() returns a reference: equal contents would not prove that
// a single UserRepository is shared.
TEST_F(Repositories, TheUserLinkedOnesShareTheHubsUserRepository)
{
    EXPECT_EQ(&get<ContactRepository>()->users(), get<UserRepository>().get());
    EXPECT_EQ(&get<BinderPositionRepository>()->users(), get<UserRepository>().get());
    EXPECT_EQ(&get<BinderRepository>()->users(), get<UserRepository>().get());
}

TEST_F(Repositories, AHubWithoutRepositoriesFailsAtOnce)
{
    hub.closeOrReopen(false);
    LocalStore bare;
    bare.open();
    // This hub is open but was built without makeRepositories, so there is nothing to hand out.
    // The look-up must throw here instead of returning a null pointer that fails later.
    EXPECT_THROW(ServiceLocator::get<UserRepository>(bare), std::logic_error);
    EXPECT_THROW(ServiceLocator::get<SettingsStore>(bare), std::logic_error);
    bare.closeOrReopen(false);
    // Made with them but never opened: the store is closed.
    LocalStore unopened{makeRepositories};
    EXPECT_THROW(ServiceLocator::get<UserRepository>(unopened), StoreError);
}

TEST_F(Repositories, ReopenReplacesThemAndOldHoldersKeepWorking)
{
    // Holding these pointers keeps the first set alive across the reopen, so the inequality checks
    // below cannot be upset by a new object reusing an old address.
    const auto oldCities = get<CityRepository>();
    const auto oldBinders = get<BinderRepository>();
    hub.closeOrReopen(false);
    EXPECT_THROW(oldCities->findByServerId(QStringLiteral("x")), StoreError);
    hub.closeOrReopen(true);
    EXPECT_NE(get<CityRepository>(), oldCities);
    EXPECT_NE(get<BinderRepository>(), oldBinders);
    EXPECT_EQ(oldCities->findByServerId(QStringLiteral("x")), std::nullopt);
    // The repositories an old one was made with are kept alive with it and work as well.
    get<ShelfRepository>()->upsertFromJson(boost::json::parse(R"({"_id": "s-1"})").as_object());
    // The shelf was saved through a new repository and the binder goes in through an old one, so
    // this works only if both act on the same reopened store.
    const auto binder = oldBinders->upsertFromJson(
        boost::json::parse(R"({"_id": "b-1", "trade_ref": 1, "property_ref": 1, "color": 2})").as_object(),
        QStringLiteral("s-1"));
    const auto shelf = get<ShelfRepository>()->findByServerId(QStringLiteral("s-1"));
    ASSERT_TRUE(shelf);
    // The first binder put on a shelf takes position 0.
    EXPECT_EQ(get<BinderPositionRepository>()->positionOf(shelf->id, binder.id), 0);
}

TEST_F(Repositories, CityByServerIdIsExact)
{
    const auto cities = get<CityRepository>();
    City tehran, nameless;
    tehran.serverId = QStringLiteral("abc");
    tehran.title = QStringLiteral("تهران");
    cities->save(tehran);
    EXPECT_EQ(cities->findByServerId(QStringLiteral("abc"))->title, QStringLiteral("تهران"));
    EXPECT_EQ(cities->findByServerId(QStringLiteral("ABC")), std::nullopt);
    EXPECT_EQ(cities->findByServerId(QString()), std::nullopt);
    // An id that is set but empty is a key like any other: the look-up that found nothing above
    // now returns this row. save() fills in nameless.id, which the comparison relies on.
    nameless.serverId = QString();
    cities->save(nameless);
    EXPECT_EQ(cities->findByServerId(QString())->id, nameless.id);
}

TEST_F(Repositories, DistrictByServerIdIsExactAndNoneForNoId)
{
    const auto districts = get<DistrictRepository>();
    District vanak;
    vanak.serverId = QStringLiteral("d-1");
    districts->save(vanak);
    // Stored without a server id, so a look-up by nullopt that compared unset fields would wrongly
    // find this row.
    District anonymous;
    districts->save(anonymous);
    EXPECT_EQ(districts->findByServerId(std::nullopt), std::nullopt);
    EXPECT_EQ(districts->findByServerId(QStringLiteral("D-1")), std::nullopt);
    EXPECT_EQ(districts->findByServerId(QStringLiteral("d-2")), std::nullopt);
    EXPECT_EQ(districts->findByServerId(QStringLiteral("d-1"))->id, vanak.id);
}

TEST_F(Repositories, FormLookupsByKeyAndParentKey)
{
    const auto forms = get<FormCardRepository>();
    // Unset and empty keys differ: the look-up with two empty strings must skip id 1, although it
    // is stored first, and return id 2.
    FormInput nullKeys, emptyKeys, area;
    nullKeys.id = 1;
    emptyKeys.id = 2;
    emptyKeys.key = emptyKeys.parentKey = QString();
    area.id = 3;
    area.key = QStringLiteral("area");
    area.parentKey = QStringLiteral("meter");
    for (auto *input : {&nullKeys, &emptyKeys, &area})
        forms->save(*input);
    EXPECT_EQ(forms->findInput(QString(), QString())->id, 2);
    EXPECT_EQ(forms->findInput(QStringLiteral("area"), QStringLiteral("meter"))->id, 3);
    EXPECT_EQ(forms->findInput(QStringLiteral("area"), QStringLiteral("info")), std::nullopt);

    for (const char *title : {"اول", "دوم"}) {
        FormToggle toggle;
        toggle.key = 2;
        toggle.parentKey = QStringLiteral("trade");
        toggle.title = QString::fromUtf8(title);
        forms->save(toggle);
    }
    // Both toggles share key 2 and parent "trade"; the one stored first wins.
    EXPECT_EQ(forms->findToggle(2, QStringLiteral("trade"))->title, QStringLiteral("اول"));
    EXPECT_EQ(forms->findToggle(2, QStringLiteral("property")), std::nullopt);
}

// The time is written to the account behind the current user. For an agent that is the parent's
// row, so the agent's own updatedDate stays 0.
TEST_F(Repositories, SyncTimeGoesToTheAccountOfTheCurrentUser)
{
    const auto users = get<UserRepository>();
    User account;
    account.userType = UserType::user;
    users->save(account);
    users->saveSyncTime(1000); // nobody is current: nothing is stored
    EXPECT_EQ(users->getById<User>(account.id)->updatedDate, 0);

    User agent;
    agent.userType = UserType::agent;
    agent.current = true;
    agent.parent.setTargetId(account.id);
    users->save(agent);
    EXPECT_EQ(users->findCurrentUser()->id, agent.id);

    users->saveSyncTime(2000);
    auto stored = users->getById<User>(account.id);
    EXPECT_EQ(stored->updatedDate, 2000);
    EXPECT_EQ(stored->syncData, false);
    EXPECT_EQ(users->getById<User>(agent.id)->updatedDate, 0);

    users->saveSyncTime(3000, true);
    // getById gave a copy, so the row must be read again after the write.
    stored = users->getById<User>(account.id);
    EXPECT_EQ(stored->updatedDate, 3000);
    EXPECT_EQ(stored->syncData, true);
    users->saveSyncTime(4000);
    EXPECT_EQ(users->getById<User>(account.id)->syncData, true); // left as it was
}

TEST_F(Repositories, SettingsLocalSourceLoadsAndReloadsThroughTheHub)
{
    SettingsLocalSource source(hub);
    // The cache is cleared through a static function and is not tied to this hub, so settings
    // loaded earlier could otherwise be returned here.
    SettingsStore::forgetCache();
    const auto a = source.settings();
    EXPECT_NE(a, source.settings()); // nothing cached yet
    // Until this call, two requests give two different objects; afterwards they share the cached
    // one.
    source.reloadSettings();
    const auto b = source.settings();
    EXPECT_EQ(b, source.settings());
    EXPECT_TRUE(b->fileItemTemplate.hasTarget()); // the first-run row
}
