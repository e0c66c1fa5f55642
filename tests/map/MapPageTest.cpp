/*
 * Runs the whole map page in a window against the test server, which supplies the tiles and the
 * place search. Each test opens a page, clicks real widgets and checks the bloc's state, the drawn
 * pixels, the server's request log or the calls that reached the page's hooks. Two kinds of
 * waiting are mixed: fades, tap pauses and camera moves need the test clock advanced, while
 * answers from the server are awaited with qWaitFor. Several tests run once in light and once in
 * dark, and the request log is not cleared here between the two passes.
 */
#include "MapTestFixture.h"

#include "common/controls/AppSearchField.h"
#include "common/controls/Buttons.h"
#include "common/controls/Indicators.h"
#include "common/controls/TextController.h"
#include "common/map/MapGeometry.h"
#include "common/map/TileMapView.h"
#include "common/map/TileUrlBuilder.h"
#include "map/FileMapView.h"
#include "map/MapFileCard.h"
#include "map/MapPage.h"
#include "map/PlaceSearchClient.h"
#include "platform/EnvConfig.h"
#include "repositories/AccountRepository.h"

#include <QtWidgets/QVBoxLayout>

#include <boost/json.hpp>

using namespace dv;
using namespace dv::test;
using namespace Qt::Literals::StringLiterals;
namespace json = boost::json;

namespace {

// Points the process-wide settings at the test server for the length of a test, and owns the page
// under test.
class MapPageTest : public MapTest {
protected:
    void SetUp() override
    {
        MapTest::SetUp();
        // Saved in the order of kSettings, because TearDown() pairs old values and keys by index.
        // This has to come before the first set() below.
        for (const char16_t *key : kSettings)
            settingsBefore.push_back(EnvConfig::instance().value(QString::fromUtf16(key)));
        EnvConfig::instance().set(QString::fromUtf16(kEnvMapTileBaseUrl), server.baseUrl());
        EnvConfig::instance().set(QString::fromUtf16(kEnvPlaceSearchBaseUrl), server.baseUrl());
        EnvConfig::instance().set(QString::fromUtf16(kEnvMapAttribution), u"نقشه آزمایشی"_s);
        new QVBoxLayout(&window);
        window.layout()->setContentsMargins(0, 0, 0, 0);
    }
    void TearDown() override
    {
        // The page goes first, while the settings and the services of the base fixture that it was
        // built on are still in place.
        delete page;
        page = nullptr;
        // An empty setting is none: later tests see the settings as they were.
        for (qsizetype i = 0; i < settingsBefore.size(); ++i)
            EnvConfig::instance().set(QString::fromUtf16(kSettings[i]), settingsBefore[i]);
        MapTest::TearDown();
    }

    // Deletes the page of an earlier call, so pointers into it are dead afterwards. The place
    // search is left empty in the services, and searches then go to the test server. The final
    // clock step passes the delayed move to the starting place, so the camera is already there on
    // return.
    MapPage *open(const QString &query = u"{}"_s)
    {
        delete page;
        MapServices services{hub(), *api, [this] { return AccountRepository(*api, hub()).loadCities(); }, {},
                             [this](const QString &text) { toasts.append(text); }};
        MapView::Hooks hooks;
        hooks.openFile = [this](QWidget *, qint64 id) { openedFiles.push_back(id); };
        hooks.openFilter = [this](QWidget *, const json::object &args, PendingRouteResult) {
            filterArgs.push_back(args);
        };
        page = new MapPage(std::move(services), query, std::move(hooks));
        window.layout()->addWidget(page);
        clock.advance(MapBloc::kPlaceMoveDelayMs + 40);
        return page;
    }
    MapView *view() const { return page->view(); }
    TileMapView *map() const { return view()->fileMap()->map(); }
    // Every tile the map wants has arrived, been read from the cache or failed.
    bool tilesSettled() const
    {
        // Both counts have to be zero, since a tile may be waiting in the queue or already under
        // way.
        return QTest::qWaitFor([this] { return map()->loader().pending() == 0 && map()->loader().fetching() == 0; },
                               kPatience);
    }
    // A click on the map at a view position, heard once the double-click pause is over.
    void tapMap(QPoint at)
    {
        QTest::mouseClick(map(), Qt::LeftButton, {}, at);
        clock.advance(TileMapView::kDoubleTapMs + 20);
    }
    // Matches any part of the path and returns copies, so the result stays valid while further
    // requests come in. It holds the matches of earlier pages too, not just those of the current
    // one.
    std::vector<json::object> requestsTo(std::string_view part) const
    {
        std::vector<json::object> out;
        for (const auto &request : server.requests()) {
            if (request.at("path").as_string().find(part) != json::string::npos)
                out.push_back(request.as_object());
        }
        return out;
    }
    void search(const QString &text)
    {
        // The text goes in through the field's controller, and the Return key then submits it as a
        // user would.
        view()->searchField()->controller()->setText(text);
        QTest::keyClick(view()->searchField(), Qt::Key_Return);
    }
    // The files of the demo: around Vanak, of each kind of trade, one far away.
    void addFiles()
    {
        fileAt(1, 50, QPointF(35.7590, 51.4120), [](File &f) { f.price2 = 12'500'000'000; });
        fileAt(2, 68, QPointF(35.7560, 51.4070), [](File &f) {
            f.price1 = 400'000'000;
            f.price2 = 15'000'000;
        });
        fileAt(3, 53, QPointF(35.7610, 51.4050));
        fileAt(4, 51, QPointF(35.7540, 51.4140));
        // More than 15 km from the other four, so a tap near them must not show it.
        fileAt(1, 54, QPointF(35.9000, 51.6000));
    }

    static constexpr const char16_t *kSettings[] = {kEnvMapTileBaseUrl, kEnvPlaceSearchBaseUrl, kEnvMapAttribution};
    QStringList settingsBefore;
    MapPage *page = nullptr;
    QStringList toasts;
    std::vector<qint64> openedFiles;
    std::vector<json::object> filterArgs;
};

TEST_F(MapPageTest, TheTilesOfTheServerTheFilesAroundATapAndTheirCard)
{
    addFiles();
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        useAppearance(dark);
        open();
        // It opens on the work location at zoom 14, and draws the server's tiles there.
        EXPECT_EQ(map()->camera(), (MapController::Camera{kLat, kLng, 14}));
        ASSERT_TRUE(tilesSettled());
        EXPECT_FALSE(requestsTo("/vt/lyrs=m").empty());
        // The server paints each tile in a colour computed from its column, row and zoom, so one
        // pixel tells which tile was drawn. World pixels divided by 256 give the tile, with the
        // row taken 40 px below the centre to match the sampled pixel. A column and row with
        // remainders 3 and 5 by 8 give QColor(200, 176, 240) at zoom 14.
        const QPointF world = worldPixelOf(QPointF(kLat, kLng), 14);
        const QPoint centre(map()->width() / 2, map()->height() / 2);
        const QColor ground = map()->grab().toImage().pixelColor(centre + QPoint(3, 40));
        const int x = int(world.x() / 256);
        const int y = int((world.y() + 40) / 256);
        EXPECT_EQ(ground, QColor(236 - 12 * (x % 8), 236 - 12 * (y % 8), 200 + 10 * (14 % 5))) << x << " " << y;
        EXPECT_TRUE(map()->markers().empty());
        // A tap shows the four files near it, not the far one.
        tapMap(centre);
        ASSERT_EQ(page->bloc()->state().fileItems.size(), 4u);
        EXPECT_EQ(map()->markers().size(), 4u);
        // Icons load on their own time; a picture saved earlier could miss them.
        ASSERT_TRUE(waitForAssetPictures());
        saveScreen(&window, u"map_markers"_s);
        // The rent file's card, over the darkened page.
        int rent = -1;
        // The index found here serves for the markers as well, which relies on the map keeping
        // them in the order of the bloc's files.
        for (int i = 0; i < int(page->bloc()->state().fileItems.size()); ++i) {
            if (page->bloc()->state().fileItems[std::size_t(i)].tradeType == 2)
                rent = i;
        }
        ASSERT_GE(rent, 0);
        const QRectF marker = map()->markerRect(rent);
        // Clicked directly and not through tapMap(): a marker answers at once, without the
        // double-click pause.
        QTest::mouseClick(map(), Qt::LeftButton, {}, marker.center().toPoint());
        ASSERT_TRUE(view()->fileCard()->isOpen());
        clock.advance(MapFileCard::kFadeMs + 20);
        EXPECT_EQ(view()->fileCard()->item().tradeType, 2);
        EXPECT_EQ(view()->fileCard()->rowTexts(),
                  (QStringList{u"مالک : "_s, u"مبلغ رهن : 400,000,000 تومان"_s, u"مبلغ اجاره : 15,000,000 تومان"_s}));
        // The card stands where the marker's place on the page puts it.
        const QPointF onPage = map()->mapTo(page, marker.topLeft().toPoint());
        // The card covers the page and not just the map, so the marker's corner is first
        // translated to page coordinates. The true asks for the rent placement, which lies higher
        // than that of a sale.
        EXPECT_EQ(view()->fileCard()->card()->pos(),
                  MapFileCard::placement(QRectF(onPage, marker.size()), true).toPoint());
        saveScreen(&window, u"map_card"_s);
        QTest::mouseClick(view()->fileCard()->openButton(), Qt::LeftButton);
        EXPECT_FALSE(view()->fileCard()->isOpen());
        ASSERT_EQ(openedFiles.size(), 1u);
        EXPECT_EQ(openedFiles.back(), page->bloc()->state().fileItems[std::size_t(rent)].fileId);
        // Emptied for the dark pass, which again expects a single opened file.
        openedFiles.clear();
    }
}

TEST_F(MapPageTest, TheMapTypeButtonSwitchesToTheSatelliteTilesAndBack)
{
    open();
    ASSERT_TRUE(tilesSettled());
    // No satellite tile may be asked for before the switch; otherwise the count below would prove
    // nothing about the button.
    EXPECT_TRUE(requestsTo("/vt/lyrs=s").empty());
    QTest::mouseClick(view()->mapTypeButton(), Qt::LeftButton);
    EXPECT_EQ(map()->mapType(), MapType::satellite);
    ASSERT_TRUE(tilesSettled());
    const std::size_t satellite = requestsTo("/vt/lyrs=s").size();
    EXPECT_GT(satellite, 0u);
    const QPointF world = worldPixelOf(QPointF(kLat, kLng), 14);
    const QPoint centre(map()->width() / 2, map()->height() / 2);
    const int x = int(world.x() / 256);
    const int y = int((world.y() + 40) / 256);
    // The satellite tiles follow another colour formula, so this pixel cannot come from a
    // left-over normal tile. Remainders 3 and 5 give QColor(66, 100, 100) here.
    EXPECT_EQ(map()->grab().toImage().pixelColor(centre + QPoint(3, 40)),
              QColor(30 + 12 * (x % 8), 40 + 12 * (y % 8), 60 + 10 * (14 % 5)));
    saveScreen(&window, u"map_satellite"_s, false);
    QTest::mouseClick(view()->mapTypeButton(), Qt::LeftButton);
    EXPECT_EQ(map()->mapType(), MapType::normal);
}

TEST_F(MapPageTest, ASearchListsThePlacesWithTheCityFirstAndARowMovesTheMap)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        useAppearance(dark);
        open();
        search(u"ونک"_s);
        EXPECT_TRUE(view()->searchRing()->isVisible());
        // The answer comes over the network, so this waits in real time; the ring above is checked
        // before the event loop has run.
        ASSERT_TRUE(QTest::qWaitFor([this] { return page->bloc()->state().status == MapStatus::searchResult; },
                                    kPatience));
        EXPECT_FALSE(view()->searchRing()->isVisible());
        const auto searches = requestsTo("/search.php");
        ASSERT_FALSE(searches.empty());
        // The last entry is the one of this pass, as the log still holds the search of the light
        // pass.
        EXPECT_EQ(searches.back().at("query").at("q").as_string(), "تهران ونک");
        const auto &results = *page->bloc()->state().searchResults;
        ASSERT_FALSE(results.empty());
        ASSERT_EQ(view()->resultRows().size(), qsizetype(results.size()));
        EXPECT_TRUE(view()->resultList()->isVisible());
        ASSERT_TRUE(waitForAssetPictures());
        saveScreen(&window, u"map_search"_s);
        // Copied before the click: choosing a place clears the search results, and the reference
        // above must not be used after that.
        const QPointF chosen = *results.front().point();
        QTest::mouseClick(view()->resultRows().front(), Qt::LeftButton);
        EXPECT_FALSE(view()->resultList()->isVisible());
        EXPECT_EQ(page->bloc()->state().status, MapStatus::normal);
        // Gives a camera move that is animated the time to finish before its end is compared.
        clock.advance(1000);
        EXPECT_NEAR(map()->camera().lat, chosen.x(), 1e-9);
        EXPECT_NEAR(map()->camera().lng, chosen.y(), 1e-9);
    }
}

TEST_F(MapPageTest, NothingFoundIsAnEmptyCardAndAFailureEndsTheRingWithTheMessage)
{
    open();
    search(u"آتلانتیس"_s);
    ASSERT_TRUE(QTest::qWaitFor([this] { return page->bloc()->state().status == MapStatus::searchResult; },
                                kPatience));
    EXPECT_TRUE(view()->resultList()->isVisible());
    // Finding nothing is a result and not a failure: the list opens without rows, and no message
    // is expected.
    EXPECT_TRUE(view()->resultRows().isEmpty());
    EXPECT_GT(view()->resultList()->height(), 0);
    ASSERT_TRUE(waitForAssetPictures());
    saveScreen(&window, u"map_search_empty"_s, false);
    // A tap beside the card closes it.
    const QPoint beside = view()->fileMap()->mapTo(page, QPoint(view()->fileMap()->width() / 2, view()->fileMap()->height() - 80));
    // The click goes to whichever widget lies on top at that point, with the position translated
    // to it, as a real click would. Sending it straight to the map would pass even if something
    // covered it.
    QWidget *top = page->childAt(beside);
    ASSERT_TRUE(top);
    QTest::mouseClick(top, Qt::LeftButton, {}, top->mapFrom(page, beside));
    EXPECT_FALSE(view()->resultList()->isVisible());

    // Boost.JSON turns a braced list of key and value pairs into an object, so this seeds
    // data.placeSearch.status with 502 and makes the next search fail.
    ASSERT_TRUE(server.seed(json::object{{"data", {{"placeSearch", {{"status", 502}}}}}}));
    search(u"ونک"_s);
    EXPECT_TRUE(view()->searchRing()->isVisible());
    // Waits for the message and not for a status, because a failed search returns to normal, the
    // same status as before it.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !toasts.isEmpty(); }, kPatience));
    EXPECT_EQ(toasts, QStringList{MapBloc::kSearchFailedText.toString()});
    EXPECT_FALSE(view()->searchRing()->isVisible());
    EXPECT_FALSE(view()->resultList()->isVisible());
    EXPECT_EQ(page->bloc()->state().status, MapStatus::normal);
}

TEST_F(MapPageTest, ThePickerShowsThePlaceHasNoFilterAndHandsBackTheTappedPoint)
{
    addFiles();
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        useAppearance(dark);
        std::vector<QPointF> handed;
        // Has to be set before the page is opened, since opening takes it. The check after open()
        // shows that the slot is empty again, so a later page cannot pick up this result.
        pendingRouteResult() = routeResultOf<QPointF>([&](const QPointF &point) { handed.push_back(point); });
        open(uR"({"selectable":true,"place":{"coordinates":[51.4098,35.7575]}})"_s);
        EXPECT_FALSE(pendingRouteResult().has_value());
        EXPECT_FALSE(view()->filterButton()->isVisible());
        // The place's pin, and no files.
        ASSERT_EQ(map()->markers().size(), 1u);
        // A pin that took taps itself would swallow the one below, and no point would be handed
        // over.
        EXPECT_FALSE(map()->markers().front().tappable);
        ASSERT_TRUE(tilesSettled());
        ASSERT_TRUE(waitForAssetPictures());
        saveScreen(&window, u"map_picker"_s);
        const int before = window.wentBack;
        // A tap on the pin itself is a tap on the map.
        const QPoint at = map()->markerRect(0).center().toPoint() + QPoint(0, -4);
        // Read before the tap, so the expected point belongs to the camera as it stood when the
        // user clicked.
        const QPointF expected = map()->pointAt(at);
        tapMap(at);
        ASSERT_EQ(handed.size(), 1u);
        EXPECT_EQ(handed[0], expected);
        // Handing over the point also closes the page, with exactly one step back.
        EXPECT_EQ(window.wentBack, before + 1);
        EXPECT_TRUE(page->bloc()->state().fileItems.empty());
    }
}

TEST_F(MapPageTest, TheFilterButtonOpensTheFilterForItsCriteria)
{
    open();
    QTest::mouseClick(view()->filterButton(), Qt::LeftButton);
    ASSERT_EQ(filterArgs.size(), 1u);
    // The comparison is on text, so the order of the keys counts as well: Boost.JSON writes them
    // as they were inserted. The list is empty because no filter has been applied yet.
    EXPECT_EQ(json::serialize(filterArgs[0]), R"({"filters":[],"can_change_trade":true,"return_results":true})");
}

} // namespace
