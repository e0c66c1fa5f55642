/*
 * Checks the media item value, the byte size texts, and the tile widget that shows one item and
 * its upload. Most tile tests build a shared item, a MediaUploadController as the link, and a
 * MediaTile that joins the two. Upload reports enter through the link, which passes them to its
 * current tile, and the tile writes the new state into the item. The tests hold their own shared
 * pointers, so item and link can still be inspected once the tile is gone.
 */
#include "KitTestEnvironment.h"

#include "common/controls/TapArea.h"
#include "common/media/MediaItem.h"
#include "common/media/MediaTile.h"
#include "common/media/MediaUploadController.h"

#include <QtTest/QTest>

#include <boost/json/serialize.hpp>

#include <gtest/gtest.h>

#include <vector>

namespace dv {
namespace {

QString u(const char *text) { return QString::fromUtf8(text); }

// The texts are compared as a whole, so key order counts as well as content. An unset field must
// appear as null instead of being left out.
TEST(MediaItem, JsonHasItsFourKeysInOrderWithNulls)
{
    MediaItem picked;
    picked.localUrl = u("/tmp/a.jpg");
    // The bytes and the deletable flag are set to show that they stay out of the JSON.
    picked.bytes = QByteArray("xyz");
    picked.deletable = true;
    EXPECT_EQ(boost::json::serialize(picked.toJson()),
              R"({"placeHolder":null,"localUrl":"/tmp/a.jpg","url":null,"isImage":true})");
    MediaItem channel;
    channel.placeHolder = u("assets/image/general/img_channel.png");
    channel.url = u("https://cdn/x.mp4");
    channel.isImage = false;
    EXPECT_EQ(boost::json::serialize(channel.toJson()),
              R"({"placeHolder":"assets/image/general/img_channel.png","localUrl":null,"url":"https://cdn/x.mp4","isImage":false})");
}

TEST(MediaItem, EqualByLocalPathAndAddressOnly)
{
    MediaItem a;
    a.localUrl = u("/p/1.jpg");
    // The copy then differs in its flag, upload state and kind, none of which may count in the
    // comparison.
    MediaItem b = a;
    b.deletable = true;
    b.uploadState = MediaItem::kSent;
    b.isImage = false;
    EXPECT_EQ(a, b);
    b.url = u("https://cdn/1.jpg");
    EXPECT_NE(a, b);
    // Shares its address with b but has no local path, so one matching field is not enough for
    // equality.
    MediaItem c;
    c.url = u("https://cdn/1.jpg");
    EXPECT_NE(b, c);
    EXPECT_EQ(MediaItem(), MediaItem());
}

TEST(FormatByteSize, TheLargestUnitWithTwoDecimals)
{
    struct Case {
        qint64 value;
        const char *text;
    };
    // The unit is chosen before rounding: 1048575 is one byte short of a Mb, so it stays in Kb and
    // 1023.999 rounds up to 1024. 1100 / 1024 is 1.074, shown as 1.07, and trailing zeros are
    // dropped, as in 1.5Kb. There is no unit above Gb, so larger values keep growing in it.
    const Case cases[] = {
        {0, "0"},
        {512, "512"},
        {1023, "1023"},
        {1024, "1Kb"},
        {1536, "1.5Kb"},
        {1100, "1.07Kb"},
        {1048575, "1024Kb"},
        {1048576, "1Mb"},
        {5767168, "5.5Mb"}, // 5.5 × 1048576
        {1073741824, "1Gb"},
        {2LL * 1024 * 1024 * 1024 * 1024, "2048Gb"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(formatByteSize(c.value), u(c.text));
    }
    EXPECT_EQ(formatByteSize(3 * 1048576, 1048576), u("3Mb"));
    EXPECT_EQ(uploadProgressText(0, 1), u("0/1"));
    // Each side picks its own unit, so the two numbers of one text may differ in scale.
    EXPECT_EQ(uploadProgressText(1536, 1048576), u("1.5Kb/1Mb"));
}

// Builds a shared item in one expression, so a table row can hold a configured item without a
// named variable for it.
MediaItemRef item(std::function<void(MediaItem &)> fill)
{
    auto made = std::make_shared<MediaItem>();
    fill(*made);
    return made;
}

// For pictures the order is address, local file, bytes, placeholder, and an empty path or
// placeholder counts as absent. An item that is not an image is shown as a video whatever else it
// has, and carries no badge even when sent.
TEST(MediaTile, ShowsTheFirstPictureSourceThereIs)
{
    struct Case {
        const char *name;
        MediaItemRef item;
        MediaTile::PictureSource source;
        MediaTile::Badge badge;
    };
    const std::vector<Case> cases = {
        {"nothing", item([](MediaItem &) {}), MediaTile::PictureSource::none, MediaTile::Badge::none},
        {"address first", item([](MediaItem &i) {
             i.url = u("https://cdn/a.jpg");
             i.localUrl = u("/p/a.jpg");
             i.uploadState = MediaItem::kSent;
         }),
         MediaTile::PictureSource::network, MediaTile::Badge::sent},
        {"local file", item([](MediaItem &i) {
             i.localUrl = u("/p/a.jpg");
             i.bytes = QByteArray("b");
             i.uploadState = MediaItem::kSending;
         }),
         MediaTile::PictureSource::localFile, MediaTile::Badge::waiting},
        {"empty path falls to the bytes", item([](MediaItem &i) {
             i.localUrl = QString();
             i.bytes = QByteArray("b");
             i.placeHolder = u("assets/x.png");
         }),
         MediaTile::PictureSource::bytes, MediaTile::Badge::none},
        {"placeholder", item([](MediaItem &i) { i.placeHolder = u("assets/image/general/img_channel.png"); }),
         MediaTile::PictureSource::placeHolder, MediaTile::Badge::none},
        {"empty placeholder", item([](MediaItem &i) { i.placeHolder = QString(); }), MediaTile::PictureSource::none,
         MediaTile::Badge::none},
        {"video, also once sent", item([](MediaItem &i) {
             i.isImage = false;
             i.url = u("https://cdn/v.mp4");
             i.uploadState = MediaItem::kSent;
         }),
         MediaTile::PictureSource::video, MediaTile::Badge::none},
        {"failed", item([](MediaItem &i) {
             i.localUrl = u("/p/a.jpg");
             i.uploadState = MediaItem::kFailed;
         }),
         MediaTile::PictureSource::localFile, MediaTile::Badge::none},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        MediaTile tile({c.item});
        EXPECT_EQ(tile.pictureSource(), c.source);
        EXPECT_EQ(tile.badge(), c.badge);
        // Failure and progress follow straight from the item's upload state, so they are derived
        // here instead of being listed in each row.
        EXPECT_EQ(tile.showsFailure(), c.item->uploadState == MediaItem::kFailed);
        EXPECT_EQ(tile.showsProgress(), c.item->uploadState == MediaItem::kSending);
    }
}

TEST(MediaTile, ProgressLayerRisesWithTheBytesSent)
{
    struct Case {
        qint64 sent;
        double top;
        double radius;
    };
    // The top edge is the share still to send, scaled to the tile's size of 100: 950 of 1000
    // leaves 5. The top corners are square at 900 and rounded beyond it, with 15 times the share
    // sent: 15 × 0.95 is 14.25, and a full layer has 15.
    const Case cases[] = {{950, 5, 14.25}, {900, 10, 0}, {0, 100, 0}, {1000, 0, 15}};
    auto shown = item([](MediaItem &i) { i.localUrl = u("/p/a.jpg"); });
    auto link = std::make_shared<MediaUploadController>();
    MediaTile tile({shown, link, 100});
    tile.setUploadState(MediaItem::kSending);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sent);
        // The report goes to the link, not to the tile, so this also checks that the link passes
        // progress on.
        link->onProgress(c.sent, 1000);
        EXPECT_NEAR(tile.progressRect().top(), c.top, 1e-9);
        EXPECT_DOUBLE_EQ(tile.progressRect().bottom(), 100);
        EXPECT_NEAR(tile.progressTopRadius(), c.radius, 1e-9);
    }
    // Still holds the last row of the table. 1000 is below 1024, so neither number has a unit.
    EXPECT_EQ(tile.progressText(), u("1000/1000"));
    MediaTile round({shown, nullptr, 100, {}, MediaTile::Shape::circle});
    // The same numbers gave 14.25 above; a circle keeps its layer's top square. There is no link
    // here, so the progress is set on the tile directly.
    round.setProgress(950, 1000);
    EXPECT_EQ(round.progressTopRadius(), 0);
}

TEST(MediaTile, UploadStateAndFlagChangeOnlyThroughTheShownTile)
{
    auto shown = item([](MediaItem &i) { i.localUrl = u("/p/a.jpg"); });
    auto link = std::make_shared<MediaUploadController>();
    std::vector<std::optional<QString>> results;
    // Keeps what the upload's caller is told, in order; an empty optional stands for an upload
    // that gave no address.
    const MediaUploadResult record = [&](const std::optional<QString> &a) { results.push_back(a); };
    {
        // The inner scope ends the tile's life while the item and the link live on.
        MediaTile tile({shown, link, 100});
        EXPECT_EQ(link->tile(), &tile);
        tile.setUploadState(MediaItem::kSending);
        EXPECT_TRUE(shown->uploading);
        link->onDone(u("https://cdn/a.jpg"), record);
        EXPECT_EQ(shown->uploadState, MediaItem::kSent);
        EXPECT_FALSE(shown->uploading);
        // A finished upload without an address counts as a failure.
        link->onDone(std::nullopt, record);
        EXPECT_EQ(shown->uploadState, MediaItem::kFailed);
        // Leaves the item in a state that a failure report would change, so the check after the
        // scope can tell whether the late report still touched it.
        tile.setUploadState(MediaItem::kSending);
    }
    // The tile is gone: the report still reaches the caller, the item stays as it was.
    link->onError(record);
    EXPECT_EQ(shown->uploadState, MediaItem::kSending);
    EXPECT_EQ(results, (std::vector<std::optional<QString>>{u("https://cdn/a.jpg"), std::nullopt, std::nullopt}));
}

TEST(MediaTile, DeletingDuringTheUploadCancelsItSilently)
{
    auto shown = item([](MediaItem &i) {
        i.localUrl = u("/p/a.jpg");
        i.deletable = true;
    });
    auto link = std::make_shared<MediaUploadController>();
    int deletes = 0;
    std::vector<std::optional<QString>> results;
    const MediaUploadResult record = [&](const std::optional<QString> &a) { results.push_back(a); };
    // Made with new because the test must delete the tile halfway, while the link is still in use.
    auto *tile = new MediaTile({shown, link, 100});
    QObject::connect(tile, &MediaTile::deleteTapped, [&] { ++deletes; });
    tile->setUploadState(MediaItem::kSending);
    ASSERT_TRUE(tile->showsDeleteButton());
    // The button is 24 wide and lies 5 from the top and right edges: 100 - 5 - 24 puts its left
    // side at 71.
    EXPECT_EQ(tile->deleteButton()->geometry(), QRect(100 - 5 - 24, 5, 24, 24));
    QTest::mouseClick(tile->deleteButton(), Qt::LeftButton);
    EXPECT_EQ(deletes, 1);
    EXPECT_TRUE(shown->cancelled);
    EXPECT_TRUE(link->isCancelled());
    // After the cancel, a failure report must neither mark the tile as failed nor reach the
    // caller. The empty results at the end cover this call and the late success below.
    link->onError(record);
    EXPECT_FALSE(tile->showsFailure());
    // The owner drops the tile; the upload still hears that it is cancelled.
    delete tile;
    EXPECT_TRUE(link->isCancelled());
    link->onDone(u("https://cdn/late.jpg"), record);
    EXPECT_TRUE(results.empty());

    // Deleting an item that is not uploading does not cancel anything.
    auto idle = item([](MediaItem &i) { i.deletable = true; });
    // The item is deletable but was never set to sending, so the tap is reported and the cancelled
    // flag stays unset. The counter is shared with the first tile, hence 2 in the end.
    MediaTile still({idle, nullptr, 100});
    QObject::connect(&still, &MediaTile::deleteTapped, [&] { ++deletes; });
    QTest::mouseClick(still.deleteButton(), Qt::LeftButton);
    EXPECT_FALSE(idle->cancelled);
    EXPECT_EQ(deletes, 2);
}

TEST(MediaTile, TappingTheFailureRetriesOnlyWithAnUploadedCallback)
{
    auto failed = item([](MediaItem &i) {
        i.localUrl = u("/p/missing.mp4");
        i.isImage = false;
        i.uploadState = MediaItem::kFailed;
    });
    std::vector<QString> steps;
    // A link without an upload service: the retried upload fails at once.
    auto link = std::make_shared<MediaUploadController>();
    // The fourth value of the configuration is the callback for the upload's result, and its
    // presence is what lets a tap on the failure start a retry.
    MediaTile tile({failed, link, 100, [&](const std::optional<QString> &a) { steps.push_back(a ? *a : u("nothing")); }});
    QObject::connect(&tile, &MediaTile::retryTapped, [&] { steps.push_back(u("retry")); });
    QTest::mouseClick(&tile, Qt::LeftButton, {}, QPoint(50, 50));
    // The failure comes back in an event turn, however long that takes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return steps.size() >= 2; }, 15000));
    // The order matters: the retry signal comes before the result of the new attempt.
    EXPECT_EQ(steps, (std::vector<QString>{u("retry"), u("nothing")}));
    EXPECT_TRUE(tile.showsFailure());

    // The item is in the failed state again after the retry, so this tile differs from the first
    // in having no callback.
    MediaTile silent({failed, link, 100});
    QObject::connect(&silent, &MediaTile::retryTapped, [&] { steps.push_back(u("retry")); });
    QTest::mouseClick(&silent, Qt::LeftButton, {}, QPoint(50, 50));
    // Gives a wrongly started retry the chance to deliver its result before the steps are counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(steps.size(), 2u);
}

TEST(MediaTile, ANewConfigurationTakesTheNewItemAndLink)
{
    auto first = item([](MediaItem &i) { i.localUrl = u("/p/1.jpg"); });
    auto second = item([](MediaItem &i) { i.url = u("https://cdn/2.jpg"); });
    auto oldLink = std::make_shared<MediaUploadController>();
    auto newLink = std::make_shared<MediaUploadController>();
    MediaTile tile({first, oldLink, 100});
    EXPECT_EQ(tile.localFilePath(), u("/p/1.jpg"));
    // The same widget is reused, so nothing of the first item may remain: the new link must know
    // this tile and the second item, and the local path must be empty because the second item has
    // only an address.
    tile.setConfiguration({second, newLink, 100});
    EXPECT_EQ(newLink->tile(), &tile);
    EXPECT_EQ(newLink->item(), second);
    EXPECT_EQ(tile.localFilePath(), QString());
    EXPECT_EQ(tile.pictureSource(), MediaTile::PictureSource::network);
}

} // namespace
} // namespace dv
