/*
 * Drives the map page: each handler copies the current state, changes the copy and publishes it.
 * Files are searched in a box around the last tapped point, so a tap, an applied filter list and a
 * removed chip all go through loadFileItems(). onStarted() comes first, as it makes the
 * controllers that later states share by pointer and stores the rights that decide whether owner
 * names are filled in. The handlers that wait, for a delay or for a place search, check on
 * resuming that the bloc still exists and is open.
 */
#include "map/MapBloc.h"

#include "common/clock/KitSleep.h"
#include "common/map/MapGeometry.h"
#include "common/map/MapPageArgs.h"
#include "common/messages/AppToast.h"
#include "common/text/NumberTexts.h"
#include "common/theme/MaterialSwatch.h"
#include "map/PlaceSearchService.h"
#include "objectdb/StoreError.h"
#include "repositories/AccountRepository.h"
#include "repositories/FileRepository.h"
#include "services/files/FileLabels.h"
#include "services/files/FileService.h"
#include "shell/SessionManager.h"
#include "store/entities/Contact.h"
#include "store/entities/Location.h"

#include <QtCore/QPointer>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace dv {

namespace {
constexpr QStringView kStoreErrorText = u"خطایی رخ داده است (کد 102)";

QString amountText(std::optional<qint64> amount)
{
    // A missing or negative amount gives an empty text; 0 is formatted like any other number.
    if (!amount || *amount < 0)
        return {};
    return groupThousands(QString(), *amount);
}

// The integer a criterion's value_1 holds; 0 when it holds none.
qint64 codeOf(const FilterCriterion &criterion)
{
    bool ok = false;
    // Spaces around the number are accepted: " 7 " gives 7, while "7a" gives 0, which callers
    // cannot tell from a stored 0.
    const qint64 code = criterion.value.value1.value_or(QString()).trimmed().toLongLong(&ok);
    return ok ? code : 0;
}
} // namespace

QColor markerColourOfTrade(qint64 tradeType)
{
    switch (tradeType) {
    case 1: return MaterialSwatch::purple.shade(500);
    case 2: return MaterialSwatch::deepOrange.shade(500);
    case 3: return MaterialSwatch::cyan.shade(500);
    case 4: return MaterialSwatch::yellow.shade(500);
    default: return MaterialSwatch::red.shade(500);
    }
}

// onChipRemoved() relies on this order: 0 is the trade, 1 the property type, 2 onwards the
// filters. The positions hold because onFiltersApplied() sets both codes together and removing
// either one also clears what follows it.
QStringList MapState::chipTitles() const
{
    QStringList titles;
    if (tradeType)
        titles << tradeTypeLabel(*tradeType);
    if (propertyType)
        titles << propertyTypeNameOfCode(*propertyType);
    for (const FilterCriterion &criterion : filters)
        titles << criterion.title.value_or(QString());
    return titles;
}

MapServices MapServices::of(SessionManager &session)
{
    // The functions left empty here are filled in by the MapBloc constructor.
    return MapServices{session.store(), session.apiSession(), {}, {}, {}};
}

MapBloc::MapBloc(MapServices services, std::optional<PendingRouteResult> picked, QObject *parent)
    : Bloc(MapState{}, u"map_page"_s, parent), m_services(std::move(services)), m_picked(std::move(picked))
{
    // Only an empty function gets a default, so a caller can supply its own. This one captures the
    // bloc and must not be called after it is gone.
    if (!m_services.loadCities) {
        m_services.loadCities = [this] { return AccountRepository(m_services.api, m_services.hub).loadCities(); };
    }
    if (!m_services.searchPlaces) {
        m_services.searchPlaces = [](QString text) { return PlaceSearchService().search(std::move(text)); };
    }
    if (!m_services.showError)
        m_services.showError = [](const QString &text) { showToast(text, true); };
    on(&MapBloc::onStarted);
    on(&MapBloc::onTapped);
    on(&MapBloc::onCityPick);
    on(&MapBloc::onCitySelected);
    on(&MapBloc::onSearch);
    on(&MapBloc::onPlaceChosen);
    on(&MapBloc::onFiltersApplied);
    on(&MapBloc::onChipRemoved);
    on(&MapBloc::onTypeChanged);
}

std::vector<MapFileItem> MapBloc::loadFileItems(const std::vector<FilterCriterion> &filters,
                                                const std::optional<QPointF> &centre,
                                                std::optional<qint64> propertyType,
                                                std::optional<qint64> tradeType) const
{
    // Before the first tap there is no centre, so filters applied by then find nothing; they are
    // stored, and the first tap searches with them.
    if (!centre)
        return {};
    // The edges come from four points reached from the centre on bearings 0, 90, 180 and 270:
    // north and south give a latitude (x), east and west a longitude (y).
    const GeoBox area{.north = destinationPoint(*centre, 0).x(),
                      .east = destinationPoint(*centre, 90).y(),
                      .south = destinationPoint(*centre, 180).x(),
                      .west = destinationPoint(*centre, 270).y()};
    // The "trade" criteria that head a list of the filter page carry the codes given
    // beside them; the search would read them as a feature nobody has.
    std::vector<FilterCriterion> criteria;
    std::copy_if(filters.begin(), filters.end(), std::back_inserter(criteria),
                 [](const FilterCriterion &criterion) { return criterion.key != u"trade"; });
    const FileService files(m_services.api, m_services.hub, {});
    std::vector<MapFileItem> items;
    try {
        const std::vector<File> found = files.filesInBox(criteria, propertyType, tradeType, area);
        const auto &rights = state().currentUser;
        items.reserve(found.size());
        for (const File &file : found) {
            const auto location = file.location.target();
            // Without both coordinates there is nowhere to put a marker, so the result can be
            // shorter than the list found.
            if (!location || !location->lat || !location->lng)
                continue;
            MapFileItem item;
            item.fileId = file.id;
            item.tradeType = file.tradeType;
            item.propertyType = file.propertyType;
            // Who owns a file is for those who may see its people, as on the file cards.
            if (rights && rights->canSeeSensitiveInfo(file)) {
                if (const auto customer = file.customer.target())
                    item.ownerName = customer->fullName.value_or(QString());
            }
            item.firstAmount = amountText(file.price1);
            item.secondAmount = amountText(file.price2);
            item.position = QPointF(*location->lat, *location->lng);
            item.colour = markerColourOfTrade(file.tradeType);
            items.push_back(std::move(item));
        }
    } catch (const StoreError &) {
        // The callers publish the empty list, so after a store error the earlier items are gone
        // from the state too.
        m_services.showError(kStoreErrorText.toString());
        return {};
    }
    return items;
}

QCoro::Task<> MapBloc::onStarted(MapStarted event)
{
    const MapPageArgs args = MapPageArgs::fromText(event.query);
    const AccessRights rights = AccountRepository(m_services.api, m_services.hub).accessRights();
    MapState next = state();
    // Made before the publish below, so the first state the page draws from already has them.
    next.mapController = std::make_shared<MapController>();
    next.searchController = std::make_shared<TextController>();
    next.tileReset = std::make_shared<TileReset>();
    // Cleared first, so that a missing user or a user without a city leaves no older title behind.
    next.cityTitle.reset();
    if (const auto &user = rights.user()) {
        if (const auto city = user->city.target())
            next.cityTitle = city->title;
    }
    next.selectable = args.selectable;
    next.place = args.place;
    next.currentUser = rights;
    publish(std::move(next));
    if (!args.place)
        co_return;
    // The map is laid out by then.
    QPointer self(this);
    co_await kitSleep(std::chrono::milliseconds(kPlaceMoveDelayMs));
    // The bloc may be gone after the wait, so self is tested before any member is touched.
    if (!self || isClosed() || !state().mapController)
        co_return;
    state().mapController->moveTo(*args.place, kMapInitialZoom);
}

QCoro::Task<> MapBloc::onTapped(MapTapped event)
{
    // A page opened to pick a point answers with the tap and searches no files.
    if (state().selectable) {
        MapState next = state();
        next.status = MapStatus::select;
        publish(std::move(next));
        // Exactly the tapped point, once: the page closes on the status.
        if (m_picked && *m_picked)
            std::exchange(m_picked, std::nullopt).value()(QVariant(event.point));
        co_return;
    }
    const MapState &now = state();
    // The tapped point is passed directly because lastTapPoint is set only below; once stored, it
    // lets later filter changes search around the same place.
    std::vector<MapFileItem> items = loadFileItems(now.filters, event.point, now.propertyType, now.tradeType);
    MapState next = state();
    next.status = MapStatus::normal;
    next.fileItems = std::move(items);
    next.lastTapPoint = event.point;
    publish(std::move(next));
}

QCoro::Task<> MapBloc::onCityPick(CityPickRequested)
{
    MapState next = state();
    // Loaded once and then kept in the state; an empty answer is asked for again at the next
    // request.
    if (next.cities.empty())
        next.cities = m_services.loadCities();
    next.status = MapStatus::selectCity;
    publish(std::move(next));
    co_return;
}

QCoro::Task<> MapBloc::onCitySelected(MapCitySelected event)
{
    MapState next = state();
    next.status = MapStatus::normal;
    next.cityTitle = event.title;
    publish(std::move(next));
    co_return;
}

QCoro::Task<> MapBloc::onSearch(MapSearchSubmitted)
{
    MapState loading = state();
    loading.status = MapStatus::searchLoading;
    publish(std::move(loading));
    const QString typed = state().searchController ? state().searchController->text() : QString();
    // The city narrows the search: "Shiraz" with "Zand" typed searches for "Shiraz Zand"; without
    // a city the typed text goes alone.
    const QString text = state().cityTitle ? *state().cityTitle + u' ' + typed : typed;
    QPointer self(this);
    const auto results = co_await m_services.searchPlaces(text);
    if (!self || isClosed())
        co_return;
    // Copied again after the wait, so that changes published in the meantime are not overwritten
    // by the loading copy.
    MapState next = state();
    // Only an absent result counts as a failure. Results of an earlier search then stay in the
    // state, since just the status changes.
    if (!results) {
        // The ring stops, and the user learns why nothing came.
        next.status = MapStatus::normal;
        publish(std::move(next));
        m_services.showError(kSearchFailedText.toString());
        co_return;
    }
    next.status = MapStatus::searchResult;
    next.searchResults = *results;
    publish(std::move(next));
}

QCoro::Task<> MapBloc::onPlaceChosen(PlaceChosen event)
{
    MapState next = state();
    next.status = MapStatus::normal;
    next.searchResults.reset();
    publish(std::move(next));
    // An event without a point still closes the results but leaves the camera where it is.
    if (event.point && state().mapController)
        state().mapController->moveTo(*event.point, kMapInitialZoom);
    co_return;
}

QCoro::Task<> MapBloc::onFiltersApplied(MapFiltersApplied event)
{
    // The first two criteria give the codes by position: value_1 texts "2" and "5" mean trade 2
    // and property type 5. A missing criterion gives 0, which is stored as a set code, not as an
    // absent one.
    const qint64 trade = event.filters.size() > 0 ? codeOf(event.filters[0]) : 0;
    const qint64 property = event.filters.size() > 1 ? codeOf(event.filters[1]) : 0;
    std::vector<MapFileItem> items = loadFileItems(event.filters, state().lastTapPoint, property, trade);
    MapState next = state();
    next.status = MapStatus::normal;
    next.tradeType = trade;
    next.propertyType = property;
    // Moved only now, after the codes and the search have read the list.
    next.filters = std::move(event.filters);
    next.fileItems = std::move(items);
    publish(std::move(next));
    co_return;
}

QCoro::Task<> MapBloc::onChipRemoved(FilterChipRemoved event)
{
    MapState next = state();
    const int p = event.position;
    // Removing a chip also removes what was chosen under it: 0 clears everything, 1 keeps only the
    // trade. From 2 on a single filter goes, so position 3 erases filters[1]. A position past the
    // end publishes nothing.
    if (p == 0) {
        next.tradeType.reset();
        next.propertyType.reset();
        next.filters.clear();
    } else if (p == 1) {
        next.propertyType.reset();
        next.filters.clear();
    } else if (p >= 2 && std::size_t(p - 2) < next.filters.size()) {
        next.filters.erase(next.filters.begin() + (p - 2));
    } else {
        co_return;
    }
    // Searches with the values in next, because state() still holds the choice from before the
    // removal.
    next.fileItems = loadFileItems(next.filters, next.lastTapPoint, next.propertyType, next.tradeType);
    next.status = MapStatus::normal;
    publish(std::move(next));
}

QCoro::Task<> MapBloc::onTypeChanged(MapTypeChanged event)
{
    MapState next = state();
    // The file items and the last tap stay as they are, so a new map type needs no new search.
    next.status = MapStatus::normal;
    next.mapType = event.type;
    publish(std::move(next));
    co_return;
}

} // namespace dv
