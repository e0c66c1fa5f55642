/*
 * Exercises how a LocalStore opens, closes, reopens and resets its folder on disk, with the
 * db_version preference deciding whether an existing database survives an open. Several tests
 * stage a state through one hub in an inner scope, so that hub is gone before a second one opens
 * the same folder. The outcome is then read back through boxes, preferences and captured console
 * lines. The lifecycle group starts from a hub that is already open and has a current user loaded.
 */
#include "MessageLog.h"
#include "StoreFixture.h"

#include "store/LocalRepository.h"
#include "store/LocalStore.h"
#include "store/SettingsStore.h"

#include "platform/KnownFolders.h"
#include "platform/Preferences.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <gtest/gtest.h>

using namespace dv;
using namespace dv::test;

namespace {

Preferences &prefs() { return Preferences::instance(); }

// Puts the record straight into the box. Tests that read currentUser() afterwards either call
// reloadCurrentUser() or open a hub later, since loading the user is a step of its own.
void putCurrentUser(LocalStore &hub, const QString &name)
{
    User user;
    user.fullName = name;
    user.current = true;
    user.userType = UserType::user;
    hub.store().box<User>().put(user);
}

QString supportPath(const QString &name) { return QDir(KnownFolders::applicationSupport()).filePath(name); }

} // namespace

class LocalStoreOpen : public StoreFixture {};

TEST_F(LocalStoreOpen, FirstRunRemovesAnOldFolderAndWritesTheFirstRunSettings)
{
    // Planted before any open, so its absence later shows that the folder was deleted and made
    // anew, not opened in place.
    QDir().mkpath(supportPath(QStringLiteral("obx")));
    QFile leftover(supportPath(QStringLiteral("obx/leftover.mdb")));
    ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    leftover.close();

    LocalStore hub;
    hub.open();
    EXPECT_TRUE(hub.isOpen());
    EXPECT_EQ(hub.store().folder(), supportPath(QStringLiteral("obx")));
    EXPECT_EQ(localStoreFolder(), supportPath(QStringLiteral("obx")));
    EXPECT_FALSE(QFile::exists(supportPath(QStringLiteral("obx/leftover.mdb"))));
    EXPECT_EQ(prefs().getInt(QStringLiteral("db_version")), 4);
    EXPECT_EQ(hub.store().box<Settings>().count(), 1u);
    EXPECT_EQ(hub.store().box<FileItemTemplate>().count(), 1u);
    EXPECT_EQ(hub.currentUser(), std::nullopt);
    EXPECT_EQ(hub.store().model().entities.size(), 28u);
}

TEST_F(LocalStoreOpen, AnyOtherSchemaVersionDiscardsTheDatabase)
{
    // 3 and 5 lie on both sides of 4, so the check must be for equality, not for a minimum. The
    // text "4" and the real 4.0 look equal to 4 but have another type, and count as a mismatch
    // too.
    struct Case { const char *name; std::function<void()> setVersion; };
    const Case cases[] = {
        {"3", [] { prefs().setInt(QStringLiteral("db_version"), 3); }},
        {"5", [] { prefs().setInt(QStringLiteral("db_version"), 5); }},
        {"text 4", [] { prefs().setString(QStringLiteral("db_version"), QStringLiteral("4")); }},
        {"real 4.0", [] { prefs().setDouble(QStringLiteral("db_version"), 4.0); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        {
            LocalStore hub;
            hub.open();
            putCurrentUser(hub, QStringLiteral("old"));
        }
        // Has to come after the first hub's open, which leaves db_version at 4 itself.
        c.setVersion();
        // Starts after the first hub is gone, so that hub's own lines cannot satisfy or spoil the
        // checks below.
        MessageLog log;
        LocalStore hub;
        ASSERT_NO_THROW(hub.open());
        EXPECT_EQ(hub.store().box<User>().count(), 0u);
        EXPECT_EQ(hub.currentUser(), std::nullopt);
        EXPECT_EQ(hub.store().box<Settings>().count(), 1u);
        EXPECT_EQ(prefs().getInt(QStringLiteral("db_version")), 4);
        EXPECT_FALSE(log.contains(QStringLiteral("✅ ObjectBox store initialized")));
        // True for "text 4" and "real 4.0", false for "3" and "5". Comparing with EXPECT_EQ also
        // demands that the warning stays away for a readable integer.
        const bool unreadable = QByteArray(c.name).startsWith("text") || QByteArray(c.name).startsWith("real");
        EXPECT_EQ(log.contains(QStringLiteral("db_version is not an integer")), unreadable);
    }
}

TEST_F(LocalStoreOpen, VersionFourOpensTheDatabaseAsItIs)
{
    {
        LocalStore hub;
        hub.open();
        putCurrentUser(hub, QStringLiteral("مدیر"));
    }
    MessageLog log;
    LocalStore hub;
    hub.open();
    EXPECT_TRUE(log.contains(QStringLiteral("✅ ObjectBox store initialized")));
    ASSERT_TRUE(hub.currentUser());
    EXPECT_EQ(hub.currentUser()->fullName, QStringLiteral("مدیر"));
    EXPECT_EQ(hub.store().box<FileItemTemplate>().count(), 1u); // no defaults written again
}

TEST_F(LocalStoreOpen, WithoutTheCheckNoPreferenceIsReadOrWritten)
{
    {
        LocalStore hub;
        hub.open();
        putCurrentUser(hub, QStringLiteral("u"));
    }
    // With the check on, this version would wipe the folder; the surviving user below shows it was
    // never consulted.
    prefs().setInt(QStringLiteral("db_version"), 3);
    QFile file(prefs().filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Comparing the raw bytes of the preference file catches a write to any key, not just to
    // db_version.
    const QByteArray before = file.readAll();
    file.close();

    LocalStore worker;
    worker.open(false);
    EXPECT_EQ(worker.store().box<User>().count(), 1u); // not wiped despite version 3
    ASSERT_TRUE(worker.currentUser());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
}

TEST_F(LocalStoreOpen, FailureOnTheVersionFourPathIsPrintedAndEndsTheOpenWithIt)
{
    {
        LocalStore hub;
        hub.open();
    }
    // Something that is not a store folder where the store should be.
    QDir(supportPath(QStringLiteral("obx"))).removeRecursively();
    // db_version is still 4 from the first open, so the next open tries the folder as it is
    // instead of deleting it, and meets a plain file.
    QFile blocker(supportPath(QStringLiteral("obx")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.write("not a folder");
    blocker.close();

    MessageLog log;
    LocalStore hub;
    EXPECT_THROW(hub.open(), StoreError);
    ASSERT_GE(log.lines().size(), 2);
    EXPECT_TRUE(log.lines()[0].startsWith(QStringLiteral("❌ Error initializing ObjectBox: ")));
    // Longer than the bare prefix, so some reason must follow it.
    EXPECT_GT(log.lines()[0].size(), QStringLiteral("❌ Error initializing ObjectBox: ").size());
    EXPECT_FALSE(log.contains(QStringLiteral("✅")));
    EXPECT_FALSE(hub.isOpen());
    EXPECT_THROW(hub.store(), StoreError);
    EXPECT_THROW(SettingsStore(hub).reload(), StoreError);

    // A reset clears the way and opens an empty store.
    EXPECT_TRUE(hub.reset());
    EXPECT_TRUE(hub.isOpen());
}

TEST_F(LocalStoreOpen, DeletingAMissingFolderSucceeds)
{
    // Guards the precondition: with a folder present, the test would say nothing about a missing
    // one.
    ASSERT_FALSE(QFile::exists(supportPath(QStringLiteral("obx"))));
    EXPECT_NO_THROW(deleteLocalStoreFiles());
    EXPECT_FALSE(QFile::exists(supportPath(QStringLiteral("obx"))));
}

class LocalStoreLifecycle : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        hub.open();
        putCurrentUser(hub, QStringLiteral("first"));
        hub.reloadCurrentUser();
    }
    // The factory makes a new RepositorySet at each call, so tests can compare addresses to see
    // whether the hub has rebuilt it.
    LocalStore hub{[](LocalStore &) { return std::make_shared<RepositorySet>(); }};
};

TEST_F(LocalStoreLifecycle, ClosedStoreGivesStoreErrorsAndReopenRebuildsWhatDependsOnIt)
{
    const RepositorySet *repositoriesBefore = &hub.repositorySet();
    // Made before the close and used after the reopen, so it must reach the store through the hub
    // each time and not hold on to the closed one.
    SettingsStore settings(hub);
    hub.closeOrReopen(false);
    hub.closeOrReopen(false); // a second close changes nothing
    EXPECT_FALSE(hub.isOpen());
    EXPECT_THROW(hub.store(), StoreError);
    EXPECT_THROW(settings.getById<User>(1), StoreError);
    EXPECT_THROW(settings.removeById<User>(1), StoreError);
    User someone;
    EXPECT_THROW(settings.save(someone), StoreError);
    // A failed save must not leave an id behind, or the object would look as if it were stored.
    EXPECT_EQ(someone.id, 0);
    EXPECT_THROW(hub.reloadCurrentUser(), StoreError);
    ASSERT_TRUE(hub.currentUser()); // kept, stale, while closed

    hub.closeOrReopen(true);
    EXPECT_TRUE(hub.isOpen());
    EXPECT_NE(&hub.repositorySet(), repositoriesBefore);
    ASSERT_TRUE(hub.currentUser());
    EXPECT_EQ(hub.currentUser()->fullName, QStringLiteral("first"));
    const RepositorySet *repositoriesNow = &hub.repositorySet();
    hub.closeOrReopen(true); // open already: nothing happens
    EXPECT_EQ(&hub.repositorySet(), repositoriesNow);
    // A repository made before the close works again through the hub.
    EXPECT_TRUE(settings.getById<User>(hub.currentUser()->id));
}

TEST_F(LocalStoreLifecycle, SecondHubWorksOnTheFolderWhileTheFirstIsClosed)
{
    // The first hub gives up the folder before the worker opens it, and the worker closes before
    // the first hub returns. Reopening must load the user again, or "first" would still be shown.
    hub.closeOrReopen(false);
    {
        LocalStore worker;
        worker.open(false);
        worker.store().box<User>().removeAll();
        putCurrentUser(worker, QStringLiteral("downloaded"));
        worker.closeOrReopen(false);
    }
    hub.closeOrReopen(true);
    ASSERT_TRUE(hub.currentUser());
    EXPECT_EQ(hub.currentUser()->fullName, QStringLiteral("downloaded"));
}

TEST_F(LocalStoreLifecycle, ResetEmptiesTheDatabaseAndTheVersionsButWritesNoDefaults)
{
    prefs().setInt(QStringLiteral("assets_version"), 7);
    prefs().setInt(QStringLiteral("form_version"), 8);
    prefs().setInt(QStringLiteral("wallpapers_version"), 9);
    prefs().setBool(QStringLiteral("night_mode"), true);
    // Fills in the settings that later SettingsStore objects load, so the template target is known
    // to be set before the reset clears it.
    SettingsStore(hub).reload();
    ASSERT_TRUE(SettingsStore(hub).load()->fileItemTemplate.hasTarget());

    EXPECT_TRUE(hub.reset());
    EXPECT_TRUE(hub.isOpen());
    EXPECT_EQ(hub.store().box<User>().count(), 0u);
    EXPECT_EQ(hub.store().box<Settings>().count(), 0u);
    EXPECT_EQ(hub.store().box<FileItemTemplate>().count(), 0u);
    EXPECT_EQ(hub.currentUser(), std::nullopt);
    // The schema version stays at 4 while the other versions drop to -1, so the next checked open
    // does not discard the database again.
    EXPECT_EQ(prefs().getInt(QStringLiteral("db_version")), 4);
    EXPECT_EQ(prefs().getInt(QStringLiteral("assets_version")), -1);
    EXPECT_EQ(prefs().getInt(QStringLiteral("form_version")), -1);
    EXPECT_EQ(prefs().getInt(QStringLiteral("wallpapers_version")), -1);
    EXPECT_EQ(prefs().getBool(QStringLiteral("night_mode")), false);
    // The settings no longer point at the card look that is gone, so the start-up check
    // writes the defaults again.
    EXPECT_FALSE(SettingsStore(hub).load()->fileItemTemplate.hasTarget());
}

TEST_F(LocalStoreLifecycle, ResetOfAHubNeverOpenedFails)
{
    // Unlike the hub above whose open failed and which could still be reset, this one has never
    // had open() called.
    LocalStore fresh;
    EXPECT_THROW(fresh.reset(), StoreError);
    EXPECT_THROW(fresh.preferences(), StoreError);
}
