/*
 * Checks how SettingsStore loads, caches, saves and resets the program's settings in an opened
 * LocalStore. load() hands out the cached object if there is one, otherwise a fresh object read
 * from the stored row, and new unsaved settings if there is no row either. writeDefaults() and
 * reload() fill the cache from a stored row, and from then on callers share one object. The cache
 * belongs to the program and not to one SettingsStore, so it is cleared before each test.
 */
#include "StoreFixture.h"

#include "store/SettingsStore.h"

#include <gtest/gtest.h>

using namespace dv;
using namespace dv::test;

class SettingsStoreTest : public StoreFixture {
protected:
    void SetUp() override
    {
        // The base class goes first, so that the token protection is installed by the time the hub
        // opens.
        StoreFixture::SetUp();
        hub.open();
        // Start from an empty settings box and an empty cache.
        hub.store().box<Settings>().removeAll();
        hub.store().box<FileItemTemplate>().removeAll();
        // The base class cleared the cache before the hub was opened; doing it again here drops
        // anything cached since, whose row has just been removed.
        SettingsStore::forgetCache();
    }
    // Members are built in the order they are declared, and `settings` is made from `hub`, so
    // `hub` has to stay above it.
    LocalStore hub;
    SettingsStore settings{hub};
};

TEST_F(SettingsStoreTest, DefaultsAreTheFirstRunValuesWithTheBlueCardLook)
{
    settings.writeDefaults();
    const auto rows = hub.store().box<Settings>().getAll();
    ASSERT_EQ(rows.size(), 1u);
    const Settings &s = rows.front();
    EXPECT_FALSE(s.locked);
    EXPECT_FALSE(s.canUnlockUsingFingerprint);
    EXPECT_EQ(s.lockPassword, std::nullopt);
    EXPECT_EQ(s.autoLockTime, std::nullopt);
    EXPECT_TRUE(s.openStartingDoor);
    EXPECT_FALSE(s.largeFileItems);
    EXPECT_EQ(s.wallpaper, 17);
    EXPECT_FALSE(s.voiceCommand);
    EXPECT_TRUE(s.oldFiles);
    EXPECT_EQ(s.wallpaperColor, 1);
    EXPECT_EQ(s.numOfWallpapers, 18);
    EXPECT_EQ(s.chatColor, 0);
    EXPECT_TRUE(s.fileColor);
    EXPECT_EQ(s.dravonelListType, DravonelListType::normal);
    const auto look = s.fileItemTemplate.target();
    ASSERT_TRUE(look);
    // Listed from shade50 to shade900 in the same order as the expected colours, since the loop
    // compares them by index.
    const QString shades[] = {look->shade50, look->shade100, look->shade200, look->shade300, look->shade400,
                              look->shade500, look->shade600, look->shade700, look->shade800, look->shade900};
    const char *expected[] = {"#e3f2fd", "#bbdefb", "#90caf9", "#64b5f6", "#42a5f5",
                              "#2196f3", "#1e88e5", "#1976d2", "#1565c0", "#0d47a1"};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(shades[i], QLatin1String(expected[i]));
    EXPECT_EQ(look->textColor, QStringLiteral("#000000"));
    EXPECT_EQ(look->titleColor, QStringLiteral("#626365"));
    EXPECT_EQ(look->titleTextSize, 14);
    EXPECT_EQ(look->valueTextSize, 16);
    EXPECT_EQ(look->cornerRadius, 10);
    EXPECT_FALSE(look->isRow);
    EXPECT_TRUE(look->marquee);
    // The cache is the stored row itself.
    EXPECT_EQ(settings.load()->id, s.id);
    // load() returns a pointer, so equality here means one shared object and not just equal
    // values.
    EXPECT_EQ(settings.load(), settings.load());
}

// A second call keeps the settings at one row but stores another look. The first look stays in its
// box, and the row links to the later one.
TEST_F(SettingsStoreTest, DefaultsTwiceLeaveOneRowLinkedToTheSecondLook)
{
    settings.writeDefaults();
    settings.writeDefaults();
    const auto rows = hub.store().box<Settings>().getAll();
    ASSERT_EQ(rows.size(), 1u);
    const auto looks = hub.store().box<FileItemTemplate>().getAll();
    ASSERT_EQ(looks.size(), 2u);
    EXPECT_EQ(rows.front().fileItemTemplate.targetId(), looks.back().id);
}

TEST_F(SettingsStoreTest, WithoutRowAndCacheLoadGivesNewSettingsAndStoresNothing)
{
    const auto loaded = settings.load();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->wallpaper, 17);
    EXPECT_FALSE(loaded->fileItemTemplate.hasTarget());
    // Differs from writeDefaults(), which sets the list type to normal and links a card look;
    // plain new settings have neither.
    EXPECT_EQ(loaded->dravonelListType, std::nullopt);
    EXPECT_EQ(settings.cachedOrFirst(), nullptr);
    // With no row to read, reload() leaves the cache empty and does not write one.
    settings.reload();
    EXPECT_EQ(settings.cachedOrFirst(), nullptr);
    EXPECT_EQ(hub.store().box<Settings>().count(), 0u);
}

TEST_F(SettingsStoreTest, LoadGivesAFreshObjectUntilReloadCachesOne)
{
    Settings row;
    row.chatColor = 5;
    hub.store().box<Settings>().put(row);
    const auto a = settings.load();
    const auto b = settings.load();
    EXPECT_NE(a, b);
    EXPECT_EQ(a->chatColor, 5);
    EXPECT_EQ(b->chatColor, 5);
    a->chatColor = 6; // not saved: the next load does not see it
    EXPECT_EQ(settings.load()->chatColor, 5);

    settings.reload();
    const auto c = settings.load();
    EXPECT_EQ(c, settings.load());
    c->chatColor = 9; // seen by every holder at once, before it is saved
    // A second SettingsStore on the same hub gets the cached object and sees 9, although the
    // stored row still holds 5.
    EXPECT_EQ(SettingsStore(hub).load()->chatColor, 9);
}

TEST_F(SettingsStoreTest, SaveWritesTheCardLookOnlyWhenThereIsOne)
{
    Settings plain;
    settings.save(plain);
    EXPECT_GT(plain.id, 0);
    EXPECT_EQ(hub.store().box<FileItemTemplate>().count(), 0u);

    auto look = std::make_shared<FileItemTemplate>();
    look->shade50 = QStringLiteral("#fff3e0");
    // The look is shared with the settings and not yet stored. Saving the settings stores it and
    // writes its id into this same object.
    plain.fileItemTemplate.setTarget(look);
    settings.save(plain);
    EXPECT_GT(look->id, 0);
    // The look has its id by now, so the next save updates that row: the radius changes and the
    // count stays at 1.
    look->cornerRadius = 4;
    settings.save(plain);
    EXPECT_EQ(hub.store().box<FileItemTemplate>().get(look->id)->cornerRadius, 4);
    EXPECT_EQ(hub.store().box<FileItemTemplate>().count(), 1u);

    Wallpapers wallpaper;
    EXPECT_GT(settings.save(wallpaper), 0);
}

TEST_F(SettingsStoreTest, ACardLookWhoseRowIsGoneCountsAsNone)
{
    settings.writeDefaults();
    const auto cached = settings.load();
    ASSERT_TRUE(cached->fileItemTemplate.hasTarget());
    // Removes the look directly through its box while the cached settings still link to it. load()
    // has to notice that the row is gone and report no look.
    hub.store().box<FileItemTemplate>().removeAll();
    EXPECT_FALSE(settings.load()->fileItemTemplate.hasTarget());
}
