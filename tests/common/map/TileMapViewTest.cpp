/*
 * Tests the tile map against a local server and, separately, its gestures without any tiles. The
 * first fixture opens views on a known corner of four tiles, waits for the loader to settle, then
 * compares the server's request log, the files on disk and the pixels of a grabbed picture.
 * Seeding the server changes how it answers, so seeds come before the view that should meet them.
 * The gesture fixture has no tile address and moves time with a test clock.
 */
#include "LocalServer.h"
#include "PeakMemory.h"
#include "TestClock.h"
#include "TestHelpers.h"

#include "common/map/MapGeometry.h"
#include "common/map/MapPreviewBox.h"
#include "common/map/TileMapView.h"

#include "platform/KnownFolders.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtTest/QTest>

#include <boost/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace dv;
using dv::test::kPatience;
namespace json = boost::json;

namespace {

// The ground colour of a tile of the local server.
QColor groundOf(MapType type, int z, int x, int y)
{
    // The remainders give neighbouring tiles different colours, so a tile drawn in the wrong cell
    // is noticed. For x = 10530, y = 6474 and z = 14 they are 2, 2 and 4: (54, 64, 100) for
    // satellite and (212, 212, 240) for the normal layer. The formula must match the one the
    // server paints with.
    if (type == MapType::satellite)
        return QColor(30 + 12 * (x % 8), 40 + 12 * (y % 8), 60 + 10 * (z % 5));
    return QColor(236 - 12 * (x % 8), 236 - 12 * (y % 8), 200 + 10 * (z % 5));
}

// A view of 500 × 500 whose centre is the corner of four tiles of zoom 14 near Tehran: the
// tiles (kX − 1 … kX, kY − 1 … kY), each with a quarter in view.
constexpr int kX = 10530;
constexpr int kY = 6474;
// Half of it, 250, is less than a tile's 256 pixels, so a view centred on a tile corner touches
// exactly four tiles.
constexpr int kSide = 500;

// The same place on earth at any zoom: the corner's world pixel at zoom 14 is scaled by a power of
// two. At zoom 20 the factor is 2^6 = 64.
QPointF cornerPoint(double zoom = 14) { return pointOfWorldPixel(QPointF(kX * 256.0, kY * 256.0) * std::exp2(zoom - 14), zoom); }

// Where the pixel (200, 200) of a tile of the four lies in the view.
QPoint insideTile(int x, int y) { return QPoint(kSide / 2 + (x - kX) * 256 + 200, kSide / 2 + (y - kY) * 256 + 200); }

// Keeps the controllers and views it opens until the test ends, so tests can work with plain
// pointers.
class TileMapViewTest : public test::LocalServerTest {
protected:
    void SetUp() override
    {
        test::LocalServerTest::SetUp();
        folder = KnownFolders::applicationSupport() + QStringLiteral("/cache/tiles");
        cache = std::make_unique<TileCache>(folder);
    }
    void TearDown() override
    {
        // The views go before the cache, because they were given a raw pointer to it; the server
        // fixture is taken down last.
        views.clear();
        cache.reset();
        test::LocalServerTest::TearDown();
    }

    // Opens a shown view centred on the four-tile corner. A cache passed in replaces the fixture's
    // own, which lets a test play a later run with empty memory over the same folder.
    TileMapView *open(double zoom = 14, MapType type = MapType::normal, TileCache *with = nullptr)
    {
        TileMapView::Options options;
        options.cache = with ? with : cache.get();
        options.urls = TileUrlBuilder(server.baseUrl());
        options.type = type;
        options.attribution = false;
        auto controller = std::make_unique<MapController>();
        // The camera is placed before the view exists, so the first requests are already for this
        // spot.
        controller->moveTo(cornerPoint(zoom), zoom);
        auto view = std::make_unique<TileMapView>(controller.get(), options);
        view->resize(kSide, kSide);
        view->show();
        // Taken before the unique pointer is moved away; the view itself stays at the same address
        // in the vector.
        TileMapView *shown = view.get();
        controllers.push_back(std::move(controller));
        views.push_back(std::move(view));
        return shown;
    }
    // Every tile it wants has arrived or failed.
    static bool settle(TileMapView *view)
    {
        // Runs the event loop while waiting, which the answers need in order to be handled. False
        // means that the patience ran out.
        return QTest::qWaitFor([view] { return view->loader().pending() == 0; }, kPatience);
    }
    std::vector<json::object> tileRequests() const
    {
        std::vector<json::object> out;
        for (const auto &request : server.requests()) {
            const auto &r = request.as_object();
            // Only tile paths contain this part, so other calls in the server's log are left out.
            if (r.at("path").as_string().find("/vt/") != json::string::npos)
                out.push_back(r);
        }
        return out;
    }
    // A multiset keeps repeats, so a tile that was fetched twice counts as two.
    std::multiset<std::string> addresses() const
    {
        std::multiset<std::string> out;
        for (const auto &r : tileRequests())
            out.insert(std::string(r.at("url").as_string()));
        return out;
    }
    static std::string tilePath(int x, int y, int z, MapType type = MapType::normal)
    {
        return TileUrlBuilder(QStringLiteral("http://h")).address(x, y, z, type).mid(8).toStdString();
    }
    // An assertion in a helper leaves only the helper, so a failed seed is reported but the test
    // body goes on. An empty object brings back the ordinary answers.
    void seedTiles(json::object tiles) { ASSERT_TRUE(server.seed(json::object{{"data", {{"tiles", std::move(tiles)}}}})); }
    // Each call renders the view again; tests that read several pixels grab once and keep the
    // picture. The position is in image pixels, which equal widget coordinates at a device pixel
    // ratio of 1.
    static QColor pixel(TileMapView *view, QPoint at) { return view->grab().toImage().pixelColor(at); }

    QString folder;
    std::unique_ptr<TileCache> cache;
    std::vector<std::unique_ptr<MapController>> controllers;
    std::vector<std::unique_ptr<TileMapView>> views;
};

TEST_F(TileMapViewTest, TheFirstViewAsksForItsTilesOnlyWithTheUserAgentAndEachCellShowsItsOwnTile)
{
    TileMapView *view = open();
    ASSERT_TRUE(settle(view));
    std::multiset<std::string> expected;
    for (int y = kY - 1; y <= kY; ++y)
        for (int x = kX - 1; x <= kX; ++x)
            expected.insert(tilePath(x, y, 14));
    EXPECT_EQ(addresses(), expected);
    for (const auto &request : tileRequests()) {
        const auto &headers = request.at("headers").as_object();
        EXPECT_EQ(headers.at("user-agent").as_string(), "DravonelTileView ()");
        // Requests for tiles must carry no credentials of any kind.
        EXPECT_FALSE(headers.contains("authorization"));
        EXPECT_FALSE(headers.contains("cookie"));
    }
    const QImage picture = view->grab().toImage();
    for (int y = kY - 1; y <= kY; ++y) {
        for (int x = kX - 1; x <= kX; ++x) {
            SCOPED_TRACE(testing::Message() << x << "/" << y);
            EXPECT_EQ(picture.pixelColor(insideTile(x, y)), groundOf(MapType::normal, 14, x, y));
        }
    }
    // Each answer is kept on disk under its layer and z/x/y.
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/m/14/%1/%2").arg(kX).arg(kY)));
    // Once the tile is stored under its final name, no partial file may remain beside it.
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/m/14/%1/%2.part").arg(kX).arg(kY)));
}

TEST_F(TileMapViewTest, TheSameAreaAgainComesFromDiskWithoutARequest)
{
    // The first view is only there to fill the disk; the log is then cleared so that any request
    // seen later belongs to the second view.
    ASSERT_TRUE(settle(open()));
    ASSERT_TRUE(server.clearRequests());
    // Another run: memory is empty, the disk is the same.
    TileCache later(folder);
    TileMapView *view = open(14, MapType::normal, &later);
    // Waits for one tile to be available from the new cache and then for the rest, so the log is
    // read only after the whole view is done.
    ASSERT_TRUE(QTest::qWaitFor([&] { return later.find(TileKey{MapType::normal, 14, kX, kY}) != nullptr; }, kPatience));
    ASSERT_TRUE(settle(view));
    EXPECT_TRUE(tileRequests().empty());
    EXPECT_EQ(pixel(view, insideTile(kX - 1, kY)), groundOf(MapType::normal, 14, kX - 1, kY));
}

TEST_F(TileMapViewTest, AFailingTileStaysBackgroundBesideTheDrawnOnesWithoutARetry)
{
    // The key is layer, zoom, x and y, here "m/14/10530/6473"; only this tile fails, and the other
    // three are answered as usual.
    seedTiles({{"tile", {{QStringLiteral("m/14/%1/%2").arg(kX).arg(kY - 1).toStdString(), {{"status", 503}}}}}});
    TileMapView *view = open();
    ASSERT_TRUE(settle(view));
    const QImage picture = view->grab().toImage();
    EXPECT_EQ(picture.pixelColor(insideTile(kX, kY - 1)), TileMapView::kBackground);
    EXPECT_EQ(picture.pixelColor(insideTile(kX - 1, kY - 1)), groundOf(MapType::normal, 14, kX - 1, kY - 1));
    EXPECT_EQ(picture.pixelColor(insideTile(kX, kY)), groundOf(MapType::normal, 14, kX, kY));
    // Moving within the same tiles asks for nothing again.
    controllers.back()->moveTo(view->pointAt(QPointF(kSide / 2 + 3, kSide / 2 + 3)), 14);
    // A move of three pixels each way brings the far edges to 253 of 256 pixels, still within the
    // same four tiles. The failed one therefore stays wanted, and its count must remain at one.
    ASSERT_TRUE(settle(view));
    EXPECT_EQ(addresses().count(tilePath(kX, kY - 1, 14)), 1u);
}

TEST_F(TileMapViewTest, ATileThatIsNoPictureIsNotKeptAndIsFetchedAgain)
{
    const std::string name = QStringLiteral("m/14/%1/%2").arg(kX - 1).arg(kY).toStdString();
    // The answer succeeds but its body is no image, so this failure shows up in decoding and not
    // in the status.
    seedTiles({{"tile", {{name, {{"notPng", true}}}}}});
    TileMapView *view = open();
    ASSERT_TRUE(settle(view));
    EXPECT_EQ(pixel(view, insideTile(kX - 1, kY)), TileMapView::kBackground);
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/m/14/%1/%2").arg(kX - 1).arg(kY)));
    // The server mends it; the reset signal brings every tile again.
    seedTiles(json::object{});
    TileReset reset;
    // The view has to know the source before the signal is fired, or nothing would be fetched
    // again.
    view->setResetSource(&reset);
    reset.fire();
    ASSERT_TRUE(settle(view));
    // The log was not cleared in between: one request got the bad answer, the second the good one.
    EXPECT_EQ(addresses().count(tilePath(kX - 1, kY, 14)), 2u);
    EXPECT_EQ(pixel(view, insideTile(kX - 1, kY)), groundOf(MapType::normal, 14, kX - 1, kY));
}

TEST_F(TileMapViewTest, AStoredTileThatDoesNotDecodeIsDeletedAndFetchedAgain)
{
    ASSERT_TRUE(settle(open()));
    const QString broken = folder + QStringLiteral("/m/14/%1/%2").arg(kX).arg(kY);
    {
        // The inner scope closes the file, so the damaged content is on disk before the new cache
        // reads it.
        QFile file(broken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("half a picture");
    }
    ASSERT_TRUE(server.clearRequests());
    TileCache later(folder);
    TileMapView *view = open(14, MapType::normal, &later);
    ASSERT_TRUE(QTest::qWaitFor([&] { return later.find(TileKey{MapType::normal, 14, kX, kY}) != nullptr; }, kPatience));
    ASSERT_TRUE(settle(view));
    // Only the damaged tile is requested; the three others still come from disk.
    EXPECT_EQ(addresses(), (std::multiset<std::string>{tilePath(kX, kY, 14)}));
    EXPECT_EQ(pixel(view, insideTile(kX, kY)), groundOf(MapType::normal, 14, kX, kY));
    // The damaged file had 14 bytes, so a size above 100 shows that the fetched picture has
    // replaced it.
    EXPECT_GT(QFile(broken).size(), 100);
}

TEST_F(TileMapViewTest, ZoomTwentyEnlargesTheTilesOfNineteen)
{
    TileMapView *view = open(20);
    ASSERT_TRUE(settle(view));
    // Tiles stop at zoom 19; beyond that the camera zooms on and the tiles are drawn larger.
    EXPECT_EQ(view->tileZoom(), 19);
    const auto asked = addresses();
    ASSERT_FALSE(asked.empty());
    for (const auto &address : asked)
        EXPECT_NE(address.find("&z=19&"), std::string::npos) << address;
    // The view's middle is the corner of four zoom-19 tiles, each 512 px wide now.
    const int x = kX * 32;
    // Five levels lie between 14 and 19, so tile numbers grow by 2^5 = 32: the corner becomes
    // 336960 / 207168.
    const int y = kY * 32;
    EXPECT_EQ(pixel(view, QPoint(kSide / 2 + 200, kSide / 2 + 200)), groundOf(MapType::normal, 19, x, y));
    EXPECT_EQ(pixel(view, QPoint(kSide / 2 - 200, kSide / 2 + 200)), groundOf(MapType::normal, 19, x - 1, y));
}

TEST_F(TileMapViewTest, TheSatelliteLayerAsksForItsOwnTiles)
{
    TileMapView *view = open();
    ASSERT_TRUE(settle(view));
    // Without clearing, the four requests of the normal layer would be mixed with those expected
    // here.
    ASSERT_TRUE(server.clearRequests());
    view->setMapType(MapType::satellite);
    ASSERT_TRUE(settle(view));
    std::multiset<std::string> expected;
    for (int y = kY - 1; y <= kY; ++y)
        for (int x = kX - 1; x <= kX; ++x)
            expected.insert(tilePath(x, y, 14, MapType::satellite));
    EXPECT_EQ(addresses(), expected);
    EXPECT_EQ(pixel(view, insideTile(kX, kY)), groundOf(MapType::satellite, 14, kX, kY));
    // Each layer has its own folder, so tiles with the same z/x/y do not overwrite one another.
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/s/14/%1/%2").arg(kX).arg(kY)));
}

TEST_F(TileMapViewTest, ATileThatLeftTheViewBeforeItsAnswerIsDropped)
{
    // The server holds every answer for a minute; the test never waits for it.
    seedTiles({{"delayMs", 60000}});
    TileMapView *view = open();
    // Waits for the server's log, so that all four requests are really under way before the map
    // moves.
    ASSERT_TRUE(QTest::qWaitFor([&] { return tileRequests().size() == 4; }, kPatience));
    EXPECT_EQ(view->loader().fetching(), 4);
    // Far away: the four answers are no longer wanted, and their requests end at once.
    controllers.back()->moveTo(QPointF(-33.9, 151.2), 14);
    // Checked without running the event loop in between: the old requests are given up within the
    // move itself.
    EXPECT_EQ(view->loader().fetching(), 0) << "the new place's tiles are looked for on disk first";
    // Giving up is not failing. A tile marked as failed would not be asked for again when the map
    // comes back.
    for (int y = kY - 1; y <= kY; ++y)
        for (int x = kX - 1; x <= kX; ++x)
            EXPECT_FALSE(view->loader().hasFailed(TileKey{MapType::normal, 14, x, y}));
    std::set<std::string> away;
    for (const TileKey &key : view->visibleTiles())
        away.insert(tilePath(key.x, key.y, key.z));
    // What is on the way now is the new place's tiles, a few at a time.
    ASSERT_TRUE(QTest::qWaitFor([&] { return tileRequests().size() >= 4 + std::min<size_t>(away.size(), 4); }, kPatience));
    // The first four entries are the old place's requests; whatever follows must belong to the new
    // view.
    for (std::size_t i = 4; i < tileRequests().size(); ++i)
        EXPECT_TRUE(away.count(std::string(tileRequests()[i].at("url").as_string()))) << tileRequests()[i].at("url");
}

// A tile is at most a tile's size: a small file whose header declares 5000 × 5000 is refused
// from the header, before a pixel is decoded (whole, sixteen of them took 600 MB), and is
// neither drawn nor kept.
TEST_F(TileMapViewTest, ATileWhoseHeaderDeclaresMoreThanATilesSizeIsNeverDecoded)
{
    seedTiles({{"huge", 5000}});
    // The peak is reset before the baseline is read and the view is opened, so that memory used by
    // earlier tests does not count. The result tells whether resetting worked.
    const bool measured = dv::test::resetPeakMemory();
    const qint64 before = dv::test::statusKiB("VmRSS:");
    TileMapView *view = open();
    // Half of 1000 is 500, which needs two tiles on each side of the corner: four by four, sixteen
    // in all.
    view->resize(1000, 1000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tileRequests().size() == 16; }, kPatience));
    ASSERT_TRUE(settle(view));
    // The workers have to be finished before the peak is read, or a decode still running would be
    // missed.
    cache->waitForWorkers();
    const qint64 peak = dv::test::statusKiB("VmHWM:");
    EXPECT_EQ(view->visibleTiles().size(), 16u);
    for (const TileKey &key : view->visibleTiles()) {
        SCOPED_TRACE(key.path().toStdString());
        EXPECT_TRUE(view->loader().hasFailed(key));
        EXPECT_FALSE(QFile::exists(cache->filePath(key)));
    }
    EXPECT_EQ(pixel(view, QPoint(500, 500)), TileMapView::kBackground);
    // Checked only where the figures could be read. The bound is 64 MiB, and a single 5000 × 5000
    // picture at four bytes a pixel takes about 95 MiB, so even one full decode would break it.
    if (measured && before > 0 && peak > 0) {
        EXPECT_LT(peak - before, 64 * 1024) << "KiB held above the start";
    }
}

// The bound holds for each side, from the header alone, on the network's road and the disk's.
TEST_F(TileMapViewTest, TheLargestTileSideIsAThousandAndTwentyFourPixels)
{
    struct Case {
        QSize size;
        bool decoded;
    };
    // 1024 itself is allowed. The last two cases have only 1025 pixels each, which shows that the
    // side is limited and not the area.
    const Case cases[] = {{{256, 256}, true}, {{512, 512}, true}, {{1024, 1024}, true}, {{1025, 1}, false}, {{1, 1025}, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.width() << "x" << c.size.height());
        QImage picture(c.size, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && picture.save(&buffer, "PNG"));
        EXPECT_EQ(!TileCache::decode(bytes, QSize(256, 256)).isNull(), c.decoded);
    }
    // The server's ordinary tile decodes, so the refusal further down is due to the declared size
    // alone.
    const auto plain = server.send("GET", QStringLiteral("/tiles/14/1/1.png"));
    ASSERT_EQ(plain.status, 200);
    EXPECT_FALSE(TileCache::decode(plain.body, QSize(256, 256)).isNull());
    seedTiles({{"huge", 5000}});
    const auto declared = server.send("GET", QStringLiteral("/tiles/14/1/1.png"));
    ASSERT_EQ(declared.status, 200);
    EXPECT_LT(declared.body.size(), 200 * 1024) << "small on the wire";
    EXPECT_TRUE(TileCache::decode(declared.body, QSize(256, 256)).isNull());

    // Now the disk's road: the same bytes are placed where the cache would keep this tile.
    const TileKey stored{MapType::normal, 14, 1, 1};
    const QString path = cache->filePath(stored);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(declared.body);
    // Closed first, so that reading finds the complete content and the refusal does not come from
    // a short file.
    file.close();
    EXPECT_TRUE(cache->readFile(stored, QSize(256, 256)).image.isNull());
    EXPECT_FALSE(QFile::exists(path)) << "gone, to be fetched again";
}

// Silence is not the only bound: a server that drips its tiles a byte at a time would hold
// every fetch slot for ever. Each fetch ends at its deadline, and the tiles queued behind
// the dripping ones then come from a server that answers.
TEST_F(TileMapViewTest, DrippingTilesEndAtTheirDeadlineAndTheOthersArrive)
{
    // Deadlines are reached by advancing this clock, while the waits for the server still take
    // real time.
    test::TestClock clock;
    seedTiles({{"drip", true}, {"dripMs", 200}});
    TileMapView *view = open();
    // The corner stays in the middle: four columns by two rows, eight tiles, more than the loader
    // fetches at once.
    view->resize(1000, 500);
    const std::vector<TileKey> tiles = view->visibleTiles();
    ASSERT_EQ(tiles.size(), 8u);
    // The loader's count and the server's log are both awaited, because the dripping tiles are
    // read from the log below.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->loader().fetching() == TileLoader::kParallel; }, kPatience));
    ASSERT_TRUE(QTest::qWaitFor([&] { return tileRequests().size() == std::size_t(TileLoader::kParallel); }, kPatience));
    // Answers already begun go on dripping; only requests made from now on are served normally.
    seedTiles(json::object{});
    std::set<std::string> dripping;
    for (const auto &request : tileRequests())
        dripping.insert(std::string(request.at("url").as_string()));

    // Stops one second short of the deadline to show that the fetches do not end early; the next
    // step goes one frame past it.
    clock.advance(TileLoader::kDeadlineMs - 1000);
    EXPECT_EQ(view->loader().fetching(), TileLoader::kParallel) << "still on their way";
    clock.advance(1000 + test::TestClock::kFrameMs);
    for (const TileKey &key : tiles) {
        if (!dripping.count(tilePath(key.x, key.y, key.z)))
            continue;
        SCOPED_TRACE(key.path().toStdString());
        EXPECT_TRUE(view->loader().hasFailed(key)) << "given up at the deadline";
    }
    // The freed slots go to the waiting tiles, and each of those must end up with an image.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return std::all_of(tiles.begin(), tiles.end(), [&](const TileKey &key) {
                return dripping.count(tilePath(key.x, key.y, key.z)) || view->loader().image(key);
            });
        },
        kPatience));
    // One request per tile: those given up at the deadline are not tried again.
    EXPECT_EQ(tileRequests().size(), tiles.size());
}

// ---- gestures, without tiles

class TileGestureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TileMapView::Options options;
        // A builder without a base address is not valid, so the view has nowhere to fetch tiles
        // from.
        options.urls = TileUrlBuilder();
        options.attribution = false;
        controller.moveTo(QPointF(35.7, 51.4), 14);
        view = std::make_unique<TileMapView>(&controller, options);
        view->resize(600, 400);
        view->show();
    }

    // Members are destroyed in reverse order, so the view goes before the controller it points to
    // and the clock goes last.
    test::TestClock clock;
    MapController controller;
    std::unique_ptr<TileMapView> view;
};

TEST_F(TileGestureTest, ADragMovesTheMapUnderThePointerAndATapComesAfterTheDoubleClickTime)
{
    std::vector<QPointF> taps;
    QObject::connect(view.get(), &TileMapView::tapped, [&](QPointF p) { taps.push_back(p); });
    // The place on earth under the pointer is remembered; after the drag the same place must lie
    // under the pointer's new position.
    const QPointF grabbed = view->pointAt(QPointF(300, 200));
    QTest::mousePress(view.get(), Qt::LeftButton, {}, QPoint(300, 200));
    QTest::mouseMove(view.get(), QPoint(340, 220));
    QTest::mouseMove(view.get(), QPoint(400, 250));
    QTest::mouseRelease(view.get(), Qt::LeftButton, {}, QPoint(400, 250));
    const QPointF under = view->pointAt(QPointF(400, 250));
    EXPECT_NEAR(under.x(), grabbed.x(), 1e-9);
    EXPECT_NEAR(under.y(), grabbed.y(), 1e-9);
    // Waits well past the double-click time, so that a delayed tap would have shown itself.
    clock.advance(1000);
    EXPECT_TRUE(taps.empty()) << "a drag is no tap";

    const QPointF target = view->pointAt(QPointF(100, 50));
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, QPoint(100, 50));
    // A single click is held back at first, as it might be the first half of a double click.
    EXPECT_TRUE(taps.empty());
    clock.advance(TileMapView::kDoubleTapMs + 20);
    ASSERT_EQ(taps.size(), 1u);
    EXPECT_NEAR(taps[0].x(), target.x(), 1e-9);
    EXPECT_NEAR(taps[0].y(), target.y(), 1e-9);
}

TEST_F(TileGestureTest, TheWheelAndADoubleClickZoomAboutThePointer)
{
    std::vector<QPointF> taps;
    QObject::connect(view.get(), &TileMapView::tapped, [&](QPointF p) { taps.push_back(p); });
    const QPoint at(450, 120);
    const QPointF under = view->pointAt(at);
    // An angle of 240 is two notches of 120, hence the two zoom steps expected below.
    QWheelEvent wheel(at, view->mapToGlobal(at), QPoint(), QPoint(0, 240), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
    QCoreApplication::sendEvent(view.get(), &wheel);
    EXPECT_DOUBLE_EQ(controller.camera().zoom, 14 + 2 * TileMapView::kWheelZoomStep);
    EXPECT_NEAR(view->pointAt(at).x(), under.x(), 1e-9);
    EXPECT_NEAR(view->pointAt(at).y(), under.y(), 1e-9);

    QTest::mouseDClick(view.get(), Qt::LeftButton, {}, at);
    // The double click zooms in an animation; the clock has to pass its end before the final zoom
    // is read.
    clock.advance(TileMapView::kDoubleClickZoomMs + 50);
    EXPECT_DOUBLE_EQ(controller.camera().zoom, 16);
    EXPECT_NEAR(view->pointAt(at).x(), under.x(), 1e-9);
    EXPECT_TRUE(taps.empty()) << "a double click is no tap";

    // Never past the limits.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::sendEvent(view.get(), &wheel);
    // Repeated wheel turns stop exactly at the limit instead of passing it.
    EXPECT_DOUBLE_EQ(controller.camera().zoom, kMapMaxZoom);
}

TEST_F(TileGestureTest, TheTopmostMarkerIsTheOneTappedAndAShownOnlyMarkerLetsTheTapThrough)
{
    QPixmap icon(40, 40);
    icon.fill(Qt::red);
    const QPointF where = view->pointAt(QPointF(300, 200));
    // Centred on the point and not tappable, it covers y from 180 to 220; the two others stand on
    // the point and cover 160 to 200.
    TileMapView::Marker shownOnly{where, icon, QSizeF(40, 40), QPointF(0.5, 0.5), false};
    TileMapView::Marker first{where, icon, QSizeF(40, 40), QPointF(0.5, 1.0)};
    TileMapView::Marker second{where, icon, QSizeF(40, 40), QPointF(0.5, 1.0)};
    view->setMarkers({shownOnly, first, second});
    std::vector<int> tapped;
    std::vector<QPointF> taps;
    QObject::connect(view.get(), &TileMapView::markerTapped, [&](int index, QRectF) { tapped.push_back(index); });
    QObject::connect(view.get(), &TileMapView::tapped, [&](QPointF p) { taps.push_back(p); });
    // The anchor (0.5, 1.0) puts the point at the bottom middle: 300 − 20 = 280 and 200 − 40 =
    // 160.
    EXPECT_EQ(view->markerRect(2), QRectF(280, 160, 40, 40));
    // At y = 190 all three markers overlap, and the highest index among the tappable ones wins.
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, QPoint(300, 190));
    EXPECT_EQ(tapped, std::vector<int>{2}) << "at once, the later marker";
    // At y = 215 only the marker that is merely shown is hit, so the click goes to the map and
    // arrives after the double-click time.
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, QPoint(300, 215));
    clock.advance(TileMapView::kDoubleTapMs + 20);
    EXPECT_EQ(tapped.size(), 1u);
    EXPECT_EQ(taps.size(), 1u);
}

TEST_F(TileGestureTest, ThePreviewCannotBeMovedAndFollowsANewPointUnlessItKeepsItsCamera)
{
    int tapped = 0;
    MapController outside;
    MapPreviewBox::Options options;
    options.urls = TileUrlBuilder();
    options.onTap = [&] { ++tapped; };
    MapPreviewBox preview(QPointF(35.7, 51.4), &outside, options);
    preview.resize(400, 300);
    preview.show();
    EXPECT_EQ(preview.camera().centre(), QPointF(35.7, 51.4));
    EXPECT_EQ(preview.zoom(), 14);
    // A drag and a wheel turn that would move an ordinary map; here camera and zoom must stay as
    // they were.
    QTest::mousePress(&preview, Qt::LeftButton, {}, QPoint(200, 150));
    QTest::mouseMove(&preview, QPoint(300, 250));
    QTest::mouseRelease(&preview, Qt::LeftButton, {}, QPoint(300, 250));
    QWheelEvent wheel(QPointF(200, 150), preview.mapToGlobal(QPointF(200, 150)), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&preview, &wheel);
    EXPECT_EQ(preview.camera().centre(), QPointF(35.7, 51.4));
    EXPECT_EQ(preview.zoom(), 14);
    QTest::mouseClick(&preview, Qt::LeftButton, {}, QPoint(20, 20));
    // The drag's release gave the first tap, the click the second.
    EXPECT_EQ(tapped, 2) << "with no gestures, every press and release is a tap";

    preview.setPoint(QPointF(35.8, 51.5));
    EXPECT_EQ(preview.camera().centre(), QPointF(35.8, 51.5));
    // Moving the controller from outside changes the point, the camera and the marker together.
    outside.moveTo(QPointF(36, 52), 15);
    EXPECT_EQ(preview.point(), QPointF(36, 52));
    EXPECT_EQ(preview.camera().centre(), QPointF(36, 52));
    ASSERT_EQ(preview.markers().size(), 1u);
    EXPECT_EQ(preview.markers()[0].point, QPointF(36, 52));

    MapPreviewBox::Options keeping;
    keeping.urls = TileUrlBuilder();
    // With this option a new point moves the marker's place only, and the camera stays where it
    // was opened.
    keeping.keepsCamera = true;
    MapPreviewBox list(QPointF(35.7, 51.4), nullptr, keeping);
    list.setPoint(QPointF(35.8, 51.5));
    EXPECT_EQ(list.camera().centre(), QPointF(35.7, 51.4));
    EXPECT_EQ(list.point(), QPointF(35.8, 51.5));
    // Without a callback clicks pass through to what lies under it.
    MapPreviewBox plain(35.7, 51.4, nullptr);
    EXPECT_TRUE(plain.testAttribute(Qt::WA_TransparentForMouseEvents));
}

} // namespace
