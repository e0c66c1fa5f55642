/*
 * Drives the map's bloc without a page: each test starts a bloc on services whose callbacks write
 * into the fixture, adds events, and reads the resulting state straight afterwards. The fixture's
 * lists of statuses, searches and toasts outlive a single bloc, so a test that starts several
 * blocs collects from all of them until it clears a list. Files and users come from the store,
 * while place searches get a canned answer. The delayed camera move after a start runs on the
 * clock that the test advances.
 */
#include "MapTestFixture.h"

#include "common/map/MapGeometry.h"
#include "common/map/MapPageArgs.h"
#include "map/MapBloc.h"
#include "repositories/AccountRepository.h"
#include "repositories/UserRepository.h"

#include <boost/json/serialize.hpp>

#include <set>

using namespace dv;
using namespace dv::test;
using namespace Qt::Literals::StringLiterals;

namespace {

class MapBlocTest : public MapTest {
protected:
    // Place searches are answered by the fixture's own lambda and the rest is read from the store,
    // so these tests do without the test server.
    bool needsServer() const override { return false; }
    // Replaces the previous bloc, if there is one. The status lambda is connected before
    // MapStarted is added, so the list also holds what the start itself signals; tests that
    // compare the whole list clear it after this call.
    MapBloc &start(const QString &query = u"{}"_s, std::optional<PendingRouteResult> picked = std::nullopt)
    {
        MapServices services{hub(), *api, [this] {
                                 ++cityReads;
                                 return AccountRepository(*api, hub()).loadCities();
                             },
                             [this](QString text) -> QCoro::Task<std::optional<std::vector<PlaceSearchResult>>> {
                                 searched.push_back(text);
                                 // The answer is read when the search runs, so a test can change
                                 // it between two searches. The coroutine finishes without
                                 // suspending, which lets the tests check the end of a search
                                 // right after add().
                                 co_return answer;
                             },
                             [this](const QString &text) { toasts.append(text); }};
        bloc = std::make_unique<MapBloc>(std::move(services), std::move(picked));
        // The bloc is the sender, so the connection ends with it when a later start() replaces it.
        QObject::connect(bloc.get(), &BlocBase::changed, [this] { statuses.push_back(bloc->state().status); });
        bloc->add(MapStarted{query});
        return *bloc;
    }
    const MapState &state() const { return bloc->state(); }
    // Returns a set because the tests fix which files are shown, not the order they come in.
    std::set<qint64> shownIds() const
    {
        std::set<qint64> ids;
        for (const MapFileItem &item : state().fileItems)
            ids.insert(item.fileId);
        return ids;
    }
    static FilterCriterion code(const char *key, const char *value, const char *title = nullptr)
    {
        FilterCriterion c = FilterCriterion::make(QString::fromUtf8(key), QString::fromUtf8(value));
        if (title)
            c.title = QString::fromUtf8(title);
        return c;
    }

    std::unique_ptr<MapBloc> bloc;
    std::vector<MapStatus> statuses;
    int cityReads = 0;
    std::vector<QString> searched;
    // An empty list is a search that found nothing; std::nullopt is a search that failed, which
    // ends in a toast.
    std::optional<std::vector<PlaceSearchResult>> answer = std::vector<PlaceSearchResult>{};
    QStringList toasts;
};

// Latitude in x and longitude in y, the order of the points throughout these tests.
const QPointF kTap(35.76, 51.41);

TEST_F(MapBlocTest, StartingGivesTheCityTheControllersAndThePlaceAfterAPause)
{
    // The query gives longitude first, as GeoJSON does, so [51.5,35.8] has to arrive as the point
    // (35.8, 51.5).
    start(uR"({"selectable":false,"place":{"coordinates":[51.5,35.8]}})"_s);
    EXPECT_EQ(state().status, MapStatus::open);
    EXPECT_TRUE(state().started());
    ASSERT_TRUE(state().mapController && state().searchController);
    EXPECT_EQ(state().cityTitle, text("تهران"));
    EXPECT_EQ(state().place, QPointF(35.8, 51.5));
    ASSERT_TRUE(state().currentUser);
    EXPECT_EQ(state().currentUser->user()->serverId, owner.serverId);
    // The map is laid out first; then the camera goes to the place.
    EXPECT_FALSE(state().mapController->hasMoved());
    // 20 ms short of the delay nothing has moved yet; the next 40 ms end 20 ms past it.
    clock.advance(MapBloc::kPlaceMoveDelayMs - 20);
    EXPECT_FALSE(state().mapController->hasMoved());
    clock.advance(40);
    EXPECT_EQ(state().mapController->camera(), (MapController::Camera{35.8, 51.5, 14}));
}

TEST_F(MapBlocTest, AQueryThatIsNoObjectStillStartsTheMap)
{
    // An array, text that is no JSON, and a null string: each falls back to a map that is not
    // selectable and has no place.
    for (const QString &query : {u"[1]"_s, u"nonsense"_s, QString()}) {
        SCOPED_TRACE(query.toStdString());
        start(query);
        EXPECT_TRUE(state().started());
        EXPECT_FALSE(state().selectable);
        EXPECT_FALSE(state().place);
    }
}

TEST_F(MapBlocTest, ATapShowsTheOffersWithinTwoKilometresEdgesIncluded)
{
    const QPointF south = destinationPoint(kTap, 180);
    const QPointF west = destinationPoint(kTap, 270);
    const QPointF north = destinationPoint(kTap, 0);
    const qint64 near = fileAt(1, 50, QPointF(35.761, 51.411)).id;
    // The southern point's latitude with the tap's own longitude lies right on the edge of the
    // box, so the comparison has to include equality. The western file does the same for
    // longitude.
    const qint64 onSouth = fileAt(2, 50, QPointF(south.x(), kTap.y())).id;
    const qint64 onWest = fileAt(3, 50, QPointF(kTap.x(), west.y())).id;
    // A millionth of a degree of latitude is about 11 cm, enough to fall outside.
    fileAt(1, 50, QPointF(north.x() + 1e-6, kTap.y()));          // just north of the box
    fileAt(5, 50, QPointF(35.761, 51.411));                       // a request
    fileAt(1, 50, std::nullopt);                                   // nowhere
    fileAt(1, 50, QPointF(35.70, 51.30));                          // far away
    start();
    bloc->add(MapTapped{kTap});
    EXPECT_EQ(state().status, MapStatus::normal);
    // Comparing the whole set also proves that the other four files stay out, each for a reason of
    // its own.
    EXPECT_EQ(shownIds(), (std::set<qint64>{near, onSouth, onWest}));
    EXPECT_EQ(state().lastTapPoint, kTap);
    // The camera does not follow a tap.
    EXPECT_FALSE(state().mapController->hasMoved());
}

TEST_F(MapBlocTest, AMarkerCarriesItsAmountsColourAndTheOwnerOnlyForThoseWhoMaySeeIt)
{
    const Contact customer = repo<ContactRepository>()->upsertFromJson(
        parseObject(R"({"_id":"c-1","name_family":"علی رضایی","mobile_1":"09121234567"})"));
    const File rent = fileAt(2, 50, QPointF(35.761, 51.411), [&](File &f) {
        f.customer.setTargetId(customer.id);
        f.price1 = 500000000;
        f.price2 = 12000000;
    });
    fileAt(1, 53, QPointF(35.762, 51.412), [](File &f) { f.price2 = -5; });
    start();
    bloc->add(MapTapped{kTap});
    ASSERT_EQ(state().fileItems.size(), 2u);
    // The order of the items is not fixed, so the rent file is found by its id. The size asserted
    // above keeps both indexes valid.
    const MapFileItem &item = state().fileItems[0].fileId == rent.id ? state().fileItems[0] : state().fileItems[1];
    const MapFileItem &other = state().fileItems[0].fileId == rent.id ? state().fileItems[1] : state().fileItems[0];
    EXPECT_EQ(item.ownerName, text("علی رضایی"));
    EXPECT_EQ(item.firstAmount, u"500,000,000"_s);
    EXPECT_EQ(item.secondAmount, u"12,000,000"_s);
    EXPECT_EQ(item.colour, QColor(0xFF, 0x57, 0x22));
    EXPECT_EQ(item.position, QPointF(35.761, 51.411));
    EXPECT_TRUE(item.isRent());
    EXPECT_EQ(other.secondAmount, QString()) << "a negative amount shows none";
    EXPECT_EQ(other.firstAmount, QString());
    EXPECT_EQ(other.colour, QColor(0x9C, 0x27, 0xB0));

    // An agent without the right to see the people of others' files sees no owner.
    signIn(agent);
    // The hub reloads its user before the new bloc starts, so the owner's name is decided by the
    // agent's rights. Both files still appear; only the names are gone.
    hub().reloadCurrentUser();
    start();
    bloc->add(MapTapped{kTap});
    ASSERT_EQ(state().fileItems.size(), 2u);
    for (const MapFileItem &shown : state().fileItems)
        EXPECT_EQ(shown.ownerName, QString());
}

TEST_F(MapBlocTest, MarkerColoursFollowTheTrade)
{
    // Trade 0 shares its colour with trade 5.
    const std::pair<qint64, QColor> cases[] = {
        {1, QColor(0x9C, 0x27, 0xB0)}, {2, QColor(0xFF, 0x57, 0x22)}, {3, QColor(0x00, 0xBC, 0xD4)},
        {4, QColor(0xFF, 0xEB, 0x3B)}, {5, QColor(0xF4, 0x43, 0x36)}, {0, QColor(0xF4, 0x43, 0x36)},
    };
    for (const auto &[trade, colour] : cases) {
        SCOPED_TRACE(trade);
        EXPECT_EQ(markerColourOfTrade(trade), colour);
    }
}

// Of two criteria with the key "trade", the first gives the trade and the second the property
// type: "1" then "50" means trade 1, property 50. Each change of the filters searches again around
// the last tap, so the shown files are checked after each step.
TEST_F(MapBlocTest, FiltersReloadAroundTheLastTapAndTheirChipsComeOffByTheRules)
{
    const qint64 sale = fileAt(1, 50, QPointF(35.761, 51.411)).id;
    const qint64 land = fileAt(1, 53, QPointF(35.761, 51.412)).id;
    const qint64 request = fileAt(5, 50, QPointF(35.762, 51.411)).id;
    start();
    // Before any tap a filter finds nothing: there is no point to look around.
    bloc->add(MapFiltersApplied{{code("trade", "1"), code("trade", "50")}});
    EXPECT_TRUE(state().fileItems.empty());
    EXPECT_EQ(state().tradeType, 1);
    bloc->add(FilterChipRemoved{0});
    EXPECT_TRUE(state().fileItems.empty());

    bloc->add(MapTapped{kTap});
    EXPECT_EQ(shownIds(), (std::set<qint64>{sale, land}));
    bloc->add(MapFiltersApplied{{code("trade", "1", "فروش"), code("trade", "50", "آپارتمان"),
                                 code("price.price_1", "", "بدون قیمت"), code("price.price_2", "0", "هر قیمت")}});
    EXPECT_EQ(state().status, MapStatus::normal);
    EXPECT_EQ(state().tradeType, 1);
    EXPECT_EQ(state().propertyType, 50);
    EXPECT_EQ(shownIds(), (std::set<qint64>{sale}));
    // The chips are the trade, the property type and then one for each criterion, which is why two
    // titles appear twice. From index 2 on, chip n stands for criterion n - 2, so removing chip 5
    // drops filters[3] and leaves three.
    EXPECT_EQ(state().chipTitles(), (QStringList{text("فروش"), text("آپارتمان"), text("فروش"), text("آپارتمان"),
                                                 text("بدون قیمت"), text("هر قیمت")}));
    // A criterion's chip takes that criterion away.
    bloc->add(FilterChipRemoved{5});
    EXPECT_EQ(state().filters.size(), 3u);
    EXPECT_EQ(state().filters.back().title, text("بدون قیمت"));
    // The property type's chip takes every criterion with it and keeps the trade.
    bloc->add(FilterChipRemoved{1});
    EXPECT_FALSE(state().propertyType);
    EXPECT_TRUE(state().filters.empty());
    EXPECT_EQ(state().tradeType, 1);
    // The trade's title survives although the criterion it came from is gone, so it cannot be
    // looked up in the filters at this point.
    EXPECT_EQ(state().chipTitles(), QStringList{text("فروش")});
    EXPECT_EQ(shownIds(), (std::set<qint64>{sale, land}));
    // The trade's chip takes everything.
    bloc->add(FilterChipRemoved{0});
    EXPECT_FALSE(state().tradeType);
    EXPECT_TRUE(state().chipTitles().isEmpty());
    // With no trade set, the request of trade 5 still stays out, while the explicit trade 0 below
    // lets it in. An unset trade and trade 0 are therefore not interchangeable.
    EXPECT_EQ(shownIds(), (std::set<qint64>{sale, land}));

    // A trade criterion without a number is trade 0: every trade.
    bloc->add(MapFiltersApplied{{code("trade", ""), code("trade", "x")}});
    EXPECT_EQ(state().tradeType, 0);
    EXPECT_EQ(state().propertyType, 0);
    EXPECT_EQ(shownIds(), (std::set<qint64>{sale, land, request}));
    EXPECT_EQ(state().chipTitles().mid(0, 2), (QStringList{QString(), QString()}));
    // The map type changes nothing else.
    const auto items = state().fileItems;
    bloc->add(MapTypeChanged{MapType::satellite});
    EXPECT_EQ(state().mapType, MapType::satellite);
    EXPECT_EQ(state().fileItems, items);
    // Still four: the trade, the property type and the two criteria.
    EXPECT_EQ(state().chipTitles().size(), 4);
}

TEST_F(MapBlocTest, TheCityDialogOpensEveryTimeFromOneReadOfTheStore)
{
    start();
    statuses.clear();
    bloc->add(CityPickRequested{});
    bloc->add(CityPickRequested{});
    // The status is the same twice in a row, yet the change has to be signalled both times, or a
    // listener would not open the dialog again. The second request reuses the cities already
    // loaded, hence the single read.
    EXPECT_EQ(statuses, (std::vector<MapStatus>{MapStatus::selectCity, MapStatus::selectCity}));
    EXPECT_EQ(cityReads, 1);
    ASSERT_EQ(state().cities.size(), 2u);
    bloc->add(MapCitySelected{text("کرج")});
    EXPECT_EQ(state().status, MapStatus::normal);
    EXPECT_EQ(state().cityTitle, text("کرج"));
}

TEST_F(MapBlocTest, TheSearchPutsTheCityFirstAndAFailureStopsTheRingWithAMessage)
{
    start();
    state().searchController->setText(text("ونک"));
    answer = std::vector<PlaceSearchResult>{PlaceSearchResult{u"35.7575"_s, u"51.4098"_s, text("ونک"), {}}};
    statuses.clear();
    bloc->add(MapSearchSubmitted{});
    EXPECT_EQ(searched.back(), text("تهران ونک"));
    EXPECT_EQ(statuses, (std::vector<MapStatus>{MapStatus::searchLoading, MapStatus::searchResult}));
    ASSERT_TRUE(state().searchResults);
    EXPECT_EQ(state().searchResults->size(), 1u);

    bloc->add(PlaceChosen{QPointF(35.7575, 51.4098)});
    EXPECT_EQ(state().status, MapStatus::normal);
    EXPECT_FALSE(state().searchResults);
    // Unlike the place given at the start, a chosen place moves the camera at once: the clock is
    // not advanced here.
    EXPECT_EQ(state().mapController->camera(), (MapController::Camera{35.7575, 51.4098, 14}));
    EXPECT_TRUE(state().fileItems.empty()) << "choosing a place loads no files";

    // Without a city the text goes alone, with no leading blank; an empty box is searched too.
    owner.city.setTargetId(0);
    // Save, reload, start: a new bloc sees the user without a city only if the hub has read the
    // saved user first.
    repo<UserRepository>()->save(owner);
    hub().reloadCurrentUser();
    start();
    EXPECT_FALSE(state().cityTitle);
    state().searchController->setText(text("ونک"));
    bloc->add(MapSearchSubmitted{});
    EXPECT_EQ(searched.back(), text("ونک"));
    state().searchController->clear();
    bloc->add(MapSearchSubmitted{});
    EXPECT_EQ(searched.back(), QString());
    answer.reset();
    statuses.clear();
    bloc->add(MapSearchSubmitted{});
    EXPECT_EQ(statuses, (std::vector<MapStatus>{MapStatus::searchLoading, MapStatus::normal}));
    // The toasts were not cleared since the test began, so the single entry also shows that the
    // earlier searches, the empty one included, raised none.
    EXPECT_EQ(toasts, QStringList{MapBloc::kSearchFailedText.toString()});
}

TEST_F(MapBlocTest, ThePickerHandsOverExactlyTheTappedPointOnceAndLoadsNoFiles)
{
    // This file lies less than a kilometre from the point tapped below, so the empty list there
    // comes from the picker mode and not from the distance.
    fileAt(1, 50, QPointF(35.761, 51.411));
    std::vector<QVariant> handed;
    start(uR"({"selectable":true,"place":{"coordinates":[51.4,35.7]}})"_s,
          PendingRouteResult([&](const QVariant &value) { handed.push_back(value); }));
    EXPECT_TRUE(state().selectable);
    // Ten decimals, so that a point rounded to fewer on its way would not compare equal.
    const QPointF tapped(35.7612345678, 51.4187654321);
    bloc->add(MapTapped{tapped});
    EXPECT_EQ(state().status, MapStatus::select);
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed[0], QVariant(tapped));
    EXPECT_TRUE(state().fileItems.empty());
    EXPECT_TRUE(state().chipTitles().isEmpty());
    // The first tap used up the waiting result; a second one finds nobody to hand its point to.
    bloc->add(MapTapped{QPointF(1, 2)});
    EXPECT_EQ(handed.size(), 1u);
    // Nobody waiting: the point is dropped and the page still closes.
    start(uR"({"selectable":true})"_s);
    bloc->add(MapTapped{tapped});
    EXPECT_EQ(state().status, MapStatus::select);
}

} // namespace
