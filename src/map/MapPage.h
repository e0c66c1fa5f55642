#pragma once

#include "map/MapBloc.h"

#include <QtWidgets/QWidget>

#include <functional>

class QScrollArea;

namespace dv {

class AppIconButton;
class AppSearchField;
class AppSpinner;
class AppText;
class FileMapView;
class MapFileCard;
class TapArea;
struct RouteRequest;

// The map page's body, drawn from the holder's states: the file map filling the page,
// the filter bar (city, search box, its ring, and the filter button), the filter chips,
// the place results and the map type button. It closes the page on `select` and opens
// the city dialog on `selectCity` without drawing those states.
class MapView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBarWidth = 700;
    static constexpr int kResultsMaxHeight = 330;
    static constexpr QStringView kTitle = u"نقشه";
    static constexpr QStringView kCityDialogTitle = u"انتخاب شهر";

    struct Hooks {
        // Opens a file's details; openFileDetailsById by default.
        std::function<void(QWidget *context, qint64 fileId)> openFile;
        // Opens the filter page for its criteria; route "filter" by default.
        std::function<void(QWidget *context, const boost::json::object &filterArgs, PendingRouteResult receive)> openFilter;
    };

    MapView(MapBloc &bloc, Hooks hooks, QWidget *parent = nullptr);

    FileMapView *fileMap() const { return m_fileMap; }
    MapFileCard *fileCard() const { return m_card; }
    TapArea *cityButton() const { return m_city; }
    AppSearchField *searchField() const { return m_search; }
    AppSpinner *searchRing() const { return m_ring; }
    AppIconButton *filterButton() const { return m_filter; }
    AppIconButton *mapTypeButton() const { return m_mapType; }
    QWidget *chipRow() const { return m_chips; }
    QWidget *resultList() const { return m_results; }
    // The rows of the shown results.
    QList<TapArea *> resultRows() const;
    // The close buttons of the chips, by position.
    QList<TapArea *> chipCloseButtons() const;
    // The arguments of the filter page for the state.
    static boost::json::object filterArgs(const MapState &state);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void draw(const MapState &state);
    void drawChips(const MapState &state);
    void drawResults(const MapState &state);
    void place();
    void openCityDialog(const MapState &state);
    void openFilter();

    MapBloc &m_bloc;
    Hooks m_hooks;
    QWidget *m_body;
    FileMapView *m_fileMap = nullptr;
    QWidget *m_bar;
    TapArea *m_city;
    AppText *m_cityTitle;
    AppSearchField *m_search;
    AppSpinner *m_ring;
    AppIconButton *m_filter;
    QScrollArea *m_chipScroll;
    QWidget *m_chips;
    QWidget *m_catcher;
    QWidget *m_results;
    QScrollArea *m_resultScroll;
    AppIconButton *m_mapType;
    MapFileCard *m_card;
};

// Route "map": the holder, started with the route's "query" text, and its view. The
// picker's receiver is taken from the route result slot as the page opens.
class MapPage : public QWidget {
    Q_OBJECT
public:
    MapPage(MapServices services, const QString &query, MapView::Hooks hooks = {}, QWidget *parent = nullptr);

    MapBloc *bloc() const { return m_bloc; }
    MapView *view() const { return m_view; }

private:
    MapBloc *m_bloc;
    MapView *m_view;
};

QWidget *buildMapPage(const RouteRequest &request, QWidget *parent);

} // namespace dv
