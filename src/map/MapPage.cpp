/*
 * Shows the map page: a file map with a search bar, filter chips, place results and a pop-up card
 * laid over it. The view posts events to the MapBloc, and each state it publishes comes back
 * through draw(), which updates the widgets and then calls place() to position them by hand. Two
 * statuses are commands rather than pictures: one leaves the page, the other opens the city
 * dialog. The filter page and the city dialog answer through callbacks that do nothing once the
 * bloc is gone. MapPage creates the bloc and the view, then posts the first event.
 */
#include "map/MapPage.h"

#include "common/controls/AppSearchField.h"
#include "common/controls/Buttons.h"
#include "common/controls/Indicators.h"
#include "common/controls/ListDialogRow.h"
#include "common/controls/ScrollStyle.h"
#include "common/controls/Surface.h"
#include "common/dialogs/ListDialogs.h"
#include "common/frames/PageFrame.h"
#include "common/icons/IconView.h"
#include "common/map/TileMapView.h"
#include "common/routing/DependencyScope.h"
#include "common/routing/PageNavigator.h"
#include "common/routing/RouteArguments.h"
#include "common/text/AppText.h"
#include "common/theme/AppPalette.h"
#include "common/theme/ThemeChange.h"
#include "services/files/QuickActions.h"
#include "map/FileMapView.h"
#include "map/MapFileCard.h"
#include "shell/DesktopTaskbar.h"
#include "shell/RoutePages.h"
#include "shell/RouteTable.h"
#include "shell/SessionManager.h"

#include <QtCore/QPointer>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include <boost/json/parse.hpp>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;
namespace json = boost::json;

namespace dv {

namespace {
constexpr int kBarHeight = 56;
constexpr int kChipHeight = 36;
constexpr int kRowHeight = 55;

// A rounded card that the bar, the chips and the results stand on.
class MapCard : public QWidget {
public:
    explicit MapCard(double radius, QWidget *parent = nullptr) : QWidget(parent), m_radius(radius) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paintSurface(painter, QRectF(rect()).adjusted(2, 1, -2, -3), CornerRadii::all(m_radius), AppPalette::card(), 2);
    }

private:
    double m_radius;
};

// A tap anywhere on it, for the layer that closes the place results.
class TapCatcher : public QWidget {
public:
    explicit TapCatcher(std::function<void()> onTap, QWidget *parent) : QWidget(parent), m_onTap(std::move(onTap)) {}

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        event->accept();
        m_onTap();
    }

private:
    std::function<void()> m_onTap;
};

// The close button at the start of a filter chip.
class ChipClose : public TapArea {
public:
    explicit ChipClose(QWidget *parent = nullptr) : TapArea(parent) { setFixedSize(24, 24); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        AppIcon::mdi(u"closeCircle"_s).paint(painter, QRectF(rect()), 20, AppPalette::hint());
    }
};

// The chip has no parent yet; the layout it is added to takes it over. close receives the chip's
// button, which the caller must connect. Half the height as radius, 36 / 2 = 18, rounds the ends
// fully.
QWidget *makeChip(const QString &title, ChipClose **close)
{
    auto *chip = new MapCard(kChipHeight / 2.0);
    chip->setFixedHeight(kChipHeight);
    auto *row = new QHBoxLayout(chip);
    row->setContentsMargins(8, 2, 12, 4);
    row->setSpacing(4);
    *close = new ChipClose;
    row->addWidget(*close);
    row->addWidget(new AppText(title, {.size = 14, .maxLines = 1}));
    return chip;
}
} // namespace

MapView::MapView(MapBloc &bloc, Hooks hooks, QWidget *parent) : QWidget(parent), m_bloc(bloc), m_hooks(std::move(hooks))
{
    if (!m_hooks.openFile)
        m_hooks.openFile = [](QWidget *context, qint64 fileId) { openFileDetailsById(context, fileId); };
    if (!m_hooks.openFilter) {
        m_hooks.openFilter = [](QWidget *context, const json::object &args, PendingRouteResult receive) {
            pushRouteForResult(context, u"filter"_s, queryArguments(args), std::move(receive));
        };
    }

    m_body = new QWidget;
    // The children of the body overlap and have no layout, so its resizes must reach place().
    m_body->installEventFilter(this);
    fillBackground(m_body, PaletteSlot::detailsBackground);

    // Made first so that the bar, the chips and the results stack above it, while the map is
    // lowered beneath it: a tap beside the results lands here and not on the map. It sends a
    // PlaceChosen without a point.
    m_catcher = new TapCatcher([this] { m_bloc.add(PlaceChosen{}); }, m_body);
    m_catcher->hide();

    m_bar = new MapCard(12, m_body);
    auto *bar = new QHBoxLayout(m_bar);
    bar->setContentsMargins(10, 6, 10, 8);
    bar->setSpacing(6);
    m_city = new TapArea;
    auto *city = new QHBoxLayout(m_city);
    city->setContentsMargins(4, 0, 4, 0);
    city->setSpacing(2);
    m_cityTitle = new AppText({}, {.size = 15, .maxLines = 1});
    city->addWidget(m_cityTitle);
    city->addWidget(new IconView(AppIcon::mdi(u"chevronDown"_s), 20, PaletteSlot::hint));
    bar->addWidget(m_city);
    m_search = new AppSearchField({.hint = u"جستجو"_s, .fontSize = 16});
    bar->addWidget(m_search, 1);
    m_ring = new AppSpinner(SpinnerSize::small, PaletteSlot::accent, 3);
    m_ring->hide();
    bar->addWidget(m_ring);
    m_filter = new AppIconButton({.radius = 18, .background = PaletteSlot::tint, .icon = AppIcon::mdi(u"filterVariant"_s),
                                  .iconSize = 22, .iconColor = PaletteSlot::accent});
    bar->addWidget(m_filter);

    m_chipScroll = new QScrollArea(m_body);
    m_chipScroll->setFrameShape(QFrame::NoFrame);
    m_chipScroll->setWidgetResizable(true);
    m_chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_chipScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_chipScroll->viewport()->setAutoFillBackground(false);
    m_chipScroll->setStyleSheet(u"background: transparent"_s);
    m_chips = new QWidget;
    m_chips->setAutoFillBackground(false);
    new QHBoxLayout(m_chips);
    m_chips->layout()->setContentsMargins(0, 0, 0, 0);
    m_chipScroll->setWidget(m_chips);
    m_chipScroll->hide();

    m_results = new MapCard(12, m_body);
    auto *results = new QVBoxLayout(m_results);
    results->setContentsMargins(4, 6, 4, 8);
    m_resultScroll = new QScrollArea;
    m_resultScroll->setFrameShape(QFrame::NoFrame);
    m_resultScroll->setWidgetResizable(true);
    m_resultScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_resultScroll->viewport()->setAutoFillBackground(false);
    styleKitScrollBars(m_resultScroll);
    results->addWidget(m_resultScroll);
    m_results->hide();

    m_mapType = new AppIconButton({.radius = 28, .background = PaletteSlot::card,
                                   .icon = AppIcon::mdi(u"satelliteVariant"_s), .iconSize = 28,
                                   .iconColor = PaletteSlot::accent, .elevation = 3},
                                  m_body);

    PageFrame::Options frame;
    frame.header.title = kTitle.toString();
    frame.header.titleIcon = AppIcon::mdi(u"map"_s);
    frame.body = m_body;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PageFrame(std::move(frame)));

    // A child of the whole view and not of the body, so that it covers the header as well.
    m_card = new MapFileCard(this, [this](qint64 fileId) { m_hooks.openFile(this, fileId); });

    connect(m_city, &TapArea::tapped, this, [this] { m_bloc.add(CityPickRequested{}); });
    connect(m_search, &AppSearchField::submitted, this, [this](const QString &) { m_bloc.add(MapSearchSubmitted{}); });
    connect(m_filter, &TapArea::tapped, this, &MapView::openFilter);
    connect(m_mapType, &TapArea::tapped, this, [this] {
        m_bloc.add(MapTypeChanged{m_bloc.state().mapType == MapType::normal ? MapType::satellite : MapType::normal});
    });
    connect(&m_bloc, &BlocBase::changed, this, [this] { draw(m_bloc.state()); });
    // The signal reports later states only, so the present one must be drawn here. It may not be
    // started yet, in which case draw() makes no map.
    draw(m_bloc.state());
}

// An unset trade or property type leaves its key out instead of sending null, while the criteria
// list is sent even when empty.
json::object MapView::filterArgs(const MapState &state)
{
    json::object args;
    if (state.tradeType)
        args["trade_type"] = *state.tradeType;
    if (state.propertyType)
        args["property_type"] = *state.propertyType;
    args["filters"] = FilterCriterion::listToJson(state.filters);
    args["can_change_trade"] = true;
    args["return_results"] = true;
    return args;
}

void MapView::openFilter()
{
    QPointer<MapBloc> bloc(&m_bloc);
    // The filter page hands its criteria back as their JSON list; anything else, or
    // closing without a result, leaves the map as it is.
    PendingRouteResult receive = [bloc](const QVariant &result) {
        if (!bloc || result.typeId() != QMetaType::QString)
            return;
        std::error_code error;
        const json::value parsed = json::parse(result.toString().toStdString(), error);
        if (error || !parsed.is_array())
            return;
        try {
            bloc->add(MapFiltersApplied{FilterCriterion::listFromJson(parsed.as_array())});
        } catch (const std::exception &) {
            // Not a list of criteria.
        }
    };
    m_hooks.openFilter(this, filterArgs(m_bloc.state()), std::move(receive));
}

// Call it once per published state and not just to repaint: a select or selectCity state would
// leave the page or open the dialog again. Both return before anything is drawn, so the widgets
// keep showing the state before. For a new layout alone there is place().
void MapView::draw(const MapState &state)
{
    if (state.status == MapStatus::select) {
        if (auto *navigator = PageNavigator::of(this))
            navigator->goBack();
        return;
    }
    if (state.status == MapStatus::selectCity) {
        openCityDialog(state);
        return;
    }
    if (state.started() && !m_fileMap) {
        m_fileMap = new FileMapView(state, m_body);
        // Under the catcher, the bar and the buttons made in the constructor. The explicit show()
        // is needed because a child added to a visible parent stays hidden.
        m_fileMap->lower();
        m_fileMap->show();
        connect(m_fileMap, &FileMapView::tapped, this, [this](QPointF point) { m_bloc.add(MapTapped{point}); });
        connect(m_fileMap, &FileMapView::fileMarkerTapped, this,
                [this](const MapFileItem &item, QRectF rect, const QPixmap &icon) {
                    // The marker's rectangle is in the map's coordinates, but the card lies over
                    // the whole view. If the map begins 60 px below the view's top, a marker at y
                    // 200 is handed on as y 260.
                    const QPointF at = m_fileMap->map()->mapTo(this, rect.topLeft().toPoint());
                    m_card->open(item, QRectF(at, rect.size()), icon);
                });
    }
    if (m_fileMap)
        m_fileMap->draw(state);
    m_cityTitle->setText(state.cityTitle.value_or(QString()));
    // The controller first comes with a started state. Comparing it keeps the field from being set
    // up anew on every draw; the hint and the size are repeated because the options are built
    // afresh.
    if (state.searchController && m_search->controller() != state.searchController.get())
        m_search->setConfiguration({.hint = u"جستجو"_s, .fontSize = 16, .controller = state.searchController.get()});
    m_ring->setVisible(state.status == MapStatus::searchLoading);
    m_filter->setVisible(!state.selectable);
    // Shows the type that a tap would switch to, not the present one.
    m_mapType->setIcon(AppIcon::mdi(state.mapType == MapType::normal ? u"satelliteVariant"_s : u"map"_s));
    drawChips(state);
    drawResults(state);
    // Last, because place() lays out the chips and the results by whether they are visible now.
    place();
}

void MapView::drawChips(const MapState &state)
{
    QLayout *row = m_chips->layout();
    // The stretch at the end of the row is an item without a widget; deleting its null pointer
    // does nothing, and the item itself goes too.
    while (QLayoutItem *old = row->takeAt(0)) {
        delete old->widget();
        delete old;
    }
    const QStringList titles = state.chipTitles();
    if (state.selectable || titles.isEmpty()) {
        m_chipScroll->hide();
        return;
    }
    for (int position = 0; position < titles.size(); ++position) {
        ChipClose *close = nullptr;
        row->addWidget(makeChip(titles[position], &close));
        // The position is the index in chipTitles(), which shifts when a chip before it goes.
        // Rebuilding the whole row for each state keeps the captured numbers in step.
        connect(close, &TapArea::tapped, this, [this, position] { m_bloc.add(FilterChipRemoved{position}); });
    }
    static_cast<QHBoxLayout *>(row)->addStretch(1);
    m_chipScroll->show();
}

void MapView::drawResults(const MapState &state)
{
    const bool shown = state.status == MapStatus::searchResult && state.searchResults;
    m_catcher->setVisible(shown);
    m_results->setVisible(shown);
    if (!shown)
        return;
    auto *list = new QWidget;
    fillBackground(list, PaletteSlot::card);
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (const PlaceSearchResult &result : *state.searchResults) {
        auto *row = new ListDialogRow({.title = placeLabel(result.address), .icon = AppIcon::mdi(u"city"_s)});
        row->setFixedHeight(kRowHeight);
        column->addWidget(row);
        auto *divider = new QWidget;
        divider->setFixedHeight(1);
        fillBackground(divider, PaletteSlot::divider);
        column->addWidget(divider);
        // Copied into the row's handler, because the state this loop reads may be replaced before
        // the tap. A result without a point sends the same event as a tap beside the list.
        const std::optional<QPointF> point = result.point();
        connect(row, &TapArea::tapped, this, [this, point] { m_bloc.add(PlaceChosen{point}); });
    }
    column->addStretch(1);
    // setWidget() deletes the list that was shown before.
    m_resultScroll->setWidget(list);
}

// Reads the list built last, which stays in place while the panel is hidden; place() counts these
// rows for the panel's height.
QList<TapArea *> MapView::resultRows() const
{
    QList<TapArea *> rows;
    if (QWidget *list = m_resultScroll->widget()) {
        for (ListDialogRow *row : list->findChildren<ListDialogRow *>())
            rows << row;
    }
    return rows;
}

QList<TapArea *> MapView::chipCloseButtons() const
{
    QList<TapArea *> buttons;
    for (int i = 0; i < m_chips->layout()->count(); ++i) {
        if (QWidget *chip = m_chips->layout()->itemAt(i)->widget()) {
            if (auto *close = chip->findChild<ChipClose *>())
                buttons << close;
        }
    }
    return buttons;
}

void MapView::openCityDialog(const MapState &state)
{
    auto dialog = std::make_shared<SearchableListDialog>();
    dialog->title = kCityDialogTitle.toString();
    dialog->icon = HeaderIcon{AppIcon::mdi(u"cityVariant"_s), 22};
    QStringList titles;
    for (const City &city : state.cities) {
        titles << city.title.value_or(QString());
        dialog->entries.append(ListDialogItem{.title = titles.back()});
    }
    QPointer<MapBloc> bloc(&m_bloc);
    // The titles run parallel to the entries, so the dialog's position picks the right one. They
    // are copied because the choice may come when the state passed in is gone. Two cities with the
    // same title send the same event.
    dialog->onSelect = [bloc, titles](int position) {
        if (bloc && position >= 0 && position < titles.size())
            bloc->add(MapCitySelected{titles[position]});
    };
    SearchableListDialog::show(dialog, this);
}

bool MapView::eventFilter(QObject *watched, QEvent *event)
{
    // Show matters too: isVisible() is false for the chips and results of a page not yet shown, so
    // place() passes over them until then.
    if (watched == m_body && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        place();
    return QWidget::eventFilter(watched, event);
}

void MapView::place()
{
    const int width = m_body->width();
    // The desktop's taskbar lies over the bottom of the window: the map and its buttons end above it.
    const int height = std::max(0, m_body->height() - DesktopTaskbar::coveredHeightOf(m_body));
    if (m_fileMap)
        m_fileMap->setGeometry(0, 0, width, height);
    m_catcher->setGeometry(0, 0, width, height);
    const int barWidth = std::min(kBarWidth, width - 20);
    const int left = (width - barWidth) / 2;
    m_bar->setGeometry(left, 10, barWidth, kBarHeight);
    int below = 10 + kBarHeight + 6;
    if (m_chipScroll->isVisible()) {
        m_chipScroll->setGeometry(left, below, barWidth, kChipHeight + 4);
        below += kChipHeight + 10;
    }
    if (m_results->isVisible()) {
        const int rows = m_resultScroll->widget() ? int(resultRows().size()) : 0;
        // Each row takes 55 px and a 1 px divider: three rows want 3 × 56 + 16 = 184, none still
        // 55 + 16 = 71. The body limits this too: at a height of 300 the panel gets at most 300 -
        // 82 = 218 and ends at 72 + 218 = 290.
        const int wanted = std::max(rows * (kRowHeight + 1), kRowHeight) + 16;
        m_results->setGeometry(left, 10 + kBarHeight + 6, barWidth,
                               std::min({wanted, kResultsMaxHeight, height - (10 + kBarHeight + 16)}));
        // The panel shares its top edge with the chips and must cover them.
        m_results->raise();
    }
    m_bar->raise();
    const QSize type = m_mapType->sizeHint();
    // Bottom left, above the credit strip of the map.
    m_mapType->setGeometry(16, height - type.height() - 30, type.width(), type.height());
    m_mapType->raise();
}

MapPage::MapPage(MapServices services, const QString &query, MapView::Hooks hooks, QWidget *parent) : QWidget(parent)
{
    m_bloc = new MapBloc(std::move(services), takePendingRouteResult(), this);
    m_view = new MapView(*m_bloc, std::move(hooks), this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    // Posted after the view has connected to the bloc, so that the states it leads to get drawn.
    m_bloc->add(MapStarted{query});
}

QWidget *buildMapPage(const RouteRequest &request, QWidget *parent)
{
    auto *session = DependencyScope::find<SessionManager>(parent);
    // Without a session there are no services to build the map on; the route still gets a widget,
    // an empty one, and not null.
    if (!session)
        return new QWidget(parent);
    return new MapPage(MapServices::of(*session), routeText(request.value), {}, parent);
}

} // namespace dv
