#pragma once

#include "common/controls/TextController.h"
#include "common/map/MapController.h"
#include "common/routing/PendingRouteResult.h"
#include "common/state/AppEnums.h"
#include "common/state/Bloc.h"
#include "common/state/Equality.h"
#include "common/state/ScreenStatuses.h"
#include "map/MapFileItem.h"
#include "map/PlaceSearchResult.h"
#include "repositories/AccessRights.h"
#include "repositories/FilterCriterion.h"
#include "store/entities/City.h"

#include <QtCore/QPointF>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace dv {

class ApiSession;
class LocalStore;
class SessionManager;

struct MapState {
    StateIdentity identity;
    MapStatus status = MapStatus::open;
    MapType mapType = MapType::normal;
    // Made by MapStarted and kept for the page's life.
    std::shared_ptr<MapController> mapController;
    std::shared_ptr<TextController> searchController;
    std::shared_ptr<TileReset> tileReset;
    bool selectable = false;
    std::optional<QString> cityTitle;
    std::vector<City> cities;
    std::optional<std::vector<PlaceSearchResult>> searchResults;
    std::optional<QPointF> place;
    std::optional<AccessRights> currentUser;
    std::vector<MapFileItem> fileItems;
    std::optional<qint64> tradeType;
    std::optional<qint64> propertyType;
    std::vector<FilterCriterion> filters;
    std::optional<QPointF> lastTapPoint;

    // Once MapStarted has been handled the map is shown.
    bool started() const { return tileReset != nullptr; }
    // The chips under the filter bar, by position: the trade, the property type, then one
    // per criterion.
    QStringList chipTitles() const;
    // Every published state reaches the page, also when its fields repeat.
    bool operator==(const MapState &other) const { return identity == other.identity; }
};

struct MapStarted {
    QString query;
};
struct MapTapped {
    QPointF point;
};
struct CityPickRequested {};
struct MapCitySelected {
    QString title;
};
// The text is read from the state's search controller.
struct MapSearchSubmitted {};
struct PlaceChosen {
    std::optional<QPointF> point;
};
struct MapFiltersApplied {
    std::vector<FilterCriterion> filters;
};
struct FilterChipRemoved {
    int position = 0;
};
struct MapTypeChanged {
    MapType type = MapType::normal;
};

struct MapServices {
    LocalStore &hub;
    ApiSession &api;
    // The cities of the store; by default the account repository's.
    std::function<std::vector<City>()> loadCities;
    // The place search; by default PlaceSearchService on the ".env" geocoder.
    std::function<QCoro::Task<std::optional<std::vector<PlaceSearchResult>>>(QString)> searchPlaces;
    // The error toast; by default showToast.
    std::function<void(const QString &)> showError;

    static MapServices of(SessionManager &session);
};

// The map page's state holder: the files around the last tapped point as markers, with
// the filters and their chips, the city and the place search, and the picker mode that
// hands the tapped point to the page that opened the map.
class MapBloc : public Bloc<MapState> {
    Q_OBJECT
public:
    static constexpr int kPlaceMoveDelayMs = 200;
    static constexpr QStringView kSearchFailedText = u"خطایی در ارتباط با سرور رخ داد (کد 101)";

    // The picker's receiver, taken from the route result slot by the page as it opens.
    MapBloc(MapServices services, std::optional<PendingRouteResult> picked = std::nullopt, QObject *parent = nullptr);

    // The markers of the files within 2 km (north, south, east and west) of the centre;
    // none without a centre.
    std::vector<MapFileItem> loadFileItems(const std::vector<FilterCriterion> &filters,
                                           const std::optional<QPointF> &centre, std::optional<qint64> propertyType,
                                           std::optional<qint64> tradeType) const;

private:
    QCoro::Task<> onStarted(MapStarted event);
    QCoro::Task<> onTapped(MapTapped event);
    QCoro::Task<> onCityPick(CityPickRequested event);
    QCoro::Task<> onCitySelected(MapCitySelected event);
    QCoro::Task<> onSearch(MapSearchSubmitted event);
    QCoro::Task<> onPlaceChosen(PlaceChosen event);
    QCoro::Task<> onFiltersApplied(MapFiltersApplied event);
    QCoro::Task<> onChipRemoved(FilterChipRemoved event);
    QCoro::Task<> onTypeChanged(MapTypeChanged event);

    MapServices m_services;
    std::optional<PendingRouteResult> m_picked;
};

} // namespace dv
