/*
 * Checks how home-page records are read from JSON and written back, and how choosing a wallpaper
 * changes the stored rows and the settings. The record tests compare whole serialized strings, so
 * the order of the keys counts as much as their values. The wallpaper tests share a fixture that
 * starts a session and empties its store, and each test gets a fixture of its own, so rows do not
 * carry over.
 */
#include "home/HomeCounts.h"
#include "home/WallpaperService.h"
#include "home/WardrobePageArgs.h"
#include "platform/TokenProtection.h"
#include "repositories/ServiceLocator.h"
#include "repositories/WallpaperRepository.h"
#include "server/JsonFields.h"
#include "services/announcements/Announcement.h"
#include "shell/SessionManager.h"
#include "shell/SettingsRepository.h"

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include <gtest/gtest.h>

using namespace dv;
namespace json = boost::json;

TEST(HomeRecordsTest, AnnouncementsKeepEveryKeyAndTheirOrder)
{
    struct Case {
        const char *record;
        const char *written;
    };
    // The written order is fixed whatever order came in, and absent keys are written as null. The
    // exception is sha256, which appears only when the record had it. Fractions are cut, not
    // rounded: type 2.9 becomes 2.
    const Case cases[] = {
        {R"({"_id":"a1","url":"https://x/u.zip","image":"https://x/i.png","lottie":"https://x/l.json","unseen":true,"type":1,"force":false,"version":225,"platform":64})",
         R"({"_id":"a1","url":"https://x/u.zip","image":"https://x/i.png","lottie":"https://x/l.json","unseen":true,"type":1,"force":false,"version":225,"platform":64})"},
        {R"({"platform":64.0,"type":2.9,"_id":"a2"})",
         R"({"_id":"a2","url":null,"image":null,"lottie":null,"unseen":null,"type":2,"force":null,"version":null,"platform":64})"},
        {R"({"url":"https://x/u.zip","type":1,"sha256":"AB12"})",
         R"({"_id":null,"url":"https://x/u.zip","image":null,"lottie":null,"unseen":null,"type":1,"force":null,"version":null,"platform":null,"sha256":"AB12"})"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.record);
        const Announcement announcement = Announcement::fromJson(json::parse(c.record).as_object());
        EXPECT_EQ(json::serialize(announcement.toJson()), c.written);
        // Reading the written form must give an equal record, so an explicit null has to mean the
        // same as an absent key.
        EXPECT_EQ(Announcement::fromJson(announcement.toJson()), announcement);
    }
    // A number held in a string is refused, not converted.
    EXPECT_THROW(Announcement::fromJson(json::parse(R"({"type":"1"})").as_object()), JsonTypeError);
}

TEST(HomeRecordsTest, OnlyAnAddressedTypeOneArchiveIsAnUpdate)
{
    struct Case {
        const char *record;
        bool shown;
        bool update;
    };
    // An address alone makes an announcement visible; an update also needs type 1 and an address
    // that ends in .zip. In app.zip.html the .zip is not at the end, so that one is shown but is
    // no update.
    const Case cases[] = {
        {R"({"url":"https://x/app.zip","type":1})", true, true},
        {R"({"url":"https://x/app.zip.html","type":1})", true, false},
        {R"({"url":"https://x/app.zip","type":2})", true, false},
        {R"({"url":"https://x/app.zip"})", true, false},
        {R"({"type":1})", false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.record);
        const Announcement announcement = Announcement::fromJson(json::parse(c.record).as_object());
        EXPECT_EQ(announcement.isShown(), c.shown);
        EXPECT_EQ(announcement.isUpdateArchive(), c.update);
    }
}

TEST(HomeRecordsTest, TheAnnouncementListAndTheCountsReadTheirAnswers)
{
    // An answer without data gives no list at all, which callers can tell from an empty one.
    EXPECT_FALSE(announcementsFromAnswer(json::parse(R"({"statusCode":200})").as_object()));
    const auto list = announcementsFromAnswer(json::parse(R"({"data":[{"_id":"a"},{"_id":"b"}]})").as_object());
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 2u);
    // The first 17 characters reach just past the opening quote of the id, enough to fix the data
    // wrapper and _id as the first key.
    EXPECT_EQ(json::serialize(announcementListToJson(*list)).substr(0, 17), R"({"data":[{"_id":")");
    // One element that is not an object fails the whole list.
    EXPECT_THROW(announcementsFromAnswer(json::parse(R"({"data":[1]})").as_object()), JsonTypeError);

    // The count 7.8 is cut to 7, and the missing task stays unset and is written as null, not as
    // 0.
    const HomeCounts counts = HomeCounts::fromJson(json::parse(R"({"conversation":7.8})").as_object());
    EXPECT_EQ(counts.conversation, 7);
    EXPECT_FALSE(counts.task);
    EXPECT_EQ(json::serialize(counts.toJson()), R"({"task":null,"conversation":7})");
}

TEST(HomeRecordsTest, TheWardrobeEditorsArgumentWritesTheIdOnlyWhenSet)
{
    EXPECT_EQ(json::serialize(WardrobePageArgs{.firstShelves = true}.toJson()), R"({"first_shelves":true})");
    EXPECT_EQ(json::serialize(WardrobePageArgs{.firstShelves = false, .shelvesId = 12}.toJson()),
              R"({"first_shelves":false,"shelves_id":12})");
    // The route carries the same JSON as one string under the key query.
    EXPECT_EQ(WardrobePageArgs{.firstShelves = true}.toRouteArguments().value(QStringLiteral("query")).toString(),
              QStringLiteral("{\"first_shelves\":true}"));
}

namespace {

class WallpaperServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The sealer is installed before the session starts and, in TearDown, removed after the
        // session is gone, so it covers the session's whole life.
        TokenProtection::install(std::make_shared<TokenSealer>(QByteArray(TokenSealer::kKeySize, 'k')));
        session = std::make_unique<SessionManager>(SessionManager::Handlers{}, QStringLiteral("http://127.0.0.1:9/"));
        QCoro::waitFor(session->start(DeviceRecord()));
        session->store().reset();
    }
    void TearDown() override
    {
        session.reset();
        TokenProtection::uninstall();
    }
    qint64 add(bool active)
    {
        Wallpapers wallpaper;
        wallpaper.active = active;
        ServiceLocator::get<WallpaperRepository>(session->store())->put(wallpaper);
        // The id is read after put, because a new row gets its id when it is stored.
        return wallpaper.id;
    }
    std::vector<bool> actives() const
    {
        std::vector<bool> out;
        for (const Wallpapers &w : WallpaperService(session->store()).all())
            out.push_back(w.active);
        return out;
    }

    std::unique_ptr<SessionManager> session;
};

} // namespace

TEST_F(WallpaperServiceTest, ChoosingAWallpaperMakesItTheOnlyActiveOne)
{
    WallpaperService wallpapers(session->store());
    EXPECT_EQ(wallpapers.count(), 0);
    // With no rows there is no active id, rather than an id of 0.
    EXPECT_FALSE(wallpapers.activeWallpaperId());
    const qint64 first = add(false);
    const qint64 second = add(true);
    const qint64 third = add(false);
    EXPECT_EQ(wallpapers.count(), 3);
    EXPECT_EQ(wallpapers.activeWallpaperId(), second);

    wallpapers.setActive(third);
    EXPECT_EQ(actives(), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(wallpapers.activeWallpaperId(), third);
    // Going back to the first row shows that the flag is cleared on later rows as well as on
    // earlier ones.
    wallpapers.setActive(first);
    EXPECT_EQ(actives(), (std::vector<bool>{true, false, false}));
}

TEST_F(WallpaperServiceTest, TheWallpaperAndItsColourAreSavedInTheSettings)
{
    const SettingsRepository settings(*session);
    settings.setWallpaper(5);
    settings.setWallpaperColor(9);
    settings.reloadSettings();
    EXPECT_EQ(settings.settings()->wallpaper, 5);
    EXPECT_EQ(settings.settings()->wallpaperColor, 9);
}
