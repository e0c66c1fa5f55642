/*
 * Drives a paged list of files: events reach the handlers registered in the constructor, which
 * typically copy the current state, change the copy and publish it. Loading turns the page's
 * arguments into filters, a trade and a property type, and later reads and counts start from those
 * stored values. First loads, reloads and next pages go through readPage, which chooses between a
 * plain query and one limited to the binders a user sees. Handlers that wait for a service or a
 * timer check afterwards that the object still exists and take the state afresh, since other
 * events may have changed it meanwhile. Notices from the bus become events too.
 */
#include "files/list/FileListBloc.h"

#include "common/clock/KitSleep.h"
#include "common/controls/TextController.h"
#include "common/desktop/AppGlobals.h"
#include "common/state/PageEventRegistry.h"
#include "common/theme/ColorCodes.h"
#include "repositories/BinderRepository.h"
#include "repositories/FileRepository.h"
#include "repositories/ServiceLocator.h"
#include "services/files/FileListArgs.h"
#include "services/wardrobes/ShelfService.h"
#include "store/LocalStore.h"
#include "store/SettingsStore.h"
#include "store/entities/FileItemTemplate.h"
#include "store/entities/FormToggle.h"
#include "store/entities/ScrollPosition.h"
#include "store/entities/Settings.h"
#include "store/entities/StoredEnum.h"

#include <QtCore/QDateTime>
#include <QtCore/QLoggingCategory>
#include <QtCore/QPointer>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace dv {

namespace {

// Debug messages of this category stay off unless the logging rules turn them on.
Q_LOGGING_CATEGORY(lcFileList, "dv.files.list", QtInfoMsg)

constexpr qint64 kRentDueFrom = 13 * kListMonthMillis;
// Both bounds are ages counted back from now. A registration date between 13 and 11 of these
// months ago lies inside the window; onFileAction drops a file whose new date lies outside it.
constexpr qint64 kRentDueTo = 11 * kListMonthMillis;

FilterCriterion condition(const QString &key, const QString &value) { return FilterCriterion::make(key, value); }

// The conditions of the bin and pinned modes, which most reloads add to the filters.
std::vector<FilterCriterion> binPinConditions(const FileListState &state)
{
    // The status holds one mode at a time, so at most one of the two conditions is added. In other
    // modes the result is empty and the filters stand alone.
    std::vector<FilterCriterion> out;
    if (state.status == FileListStatus::binMode)
        out.push_back(condition(u"status.delete"_s, u"true"_s));
    if (state.status == FileListStatus::pinMode)
        out.push_back(condition(u"status.pin"_s, u"true"_s));
    return out;
}

// Every condition of what the list shows now: its mode, a chosen label, the private
// files of one agent. A next page or a refreshed file that left them out would show
// files the first page does not.
std::vector<FilterCriterion> shownConditions(const FileListState &state)
{
    std::vector<FilterCriterion> out = binPinConditions(state);
    // An unset label code and a code of 0 or below both mean that no label restricts the list.
    if (state.labelCode && *state.labelCode > 0)
        out.push_back(condition(u"label"_s, QString::number(*state.labelCode)));
    // The agent comes from the state because the event that switched this mode on is long gone
    // when a next page is read.
    if (state.status == FileListStatus::isPrivateMode) {
        out.push_back(condition(u"status.is_private"_s, u"true"_s));
        out.push_back(condition(u"agent_id"_s, QString::number(state.privateAgentId.value_or(0))));
    }
    return out;
}

// Takes the filters by value, so a caller can pass the state's own filters and get a longer list
// while the state keeps the base set.
std::vector<FilterCriterion> joined(std::vector<FilterCriterion> filters, const std::vector<FilterCriterion> &more)
{
    filters.insert(filters.end(), more.begin(), more.end());
    return filters;
}

// Files without a server id all yield the same empty text, so they cannot be told apart this way;
// onDeleteFile compares local ids instead.
QString serverIdOf(const FileViewModel &view) { return view.file().serverId.value_or(QString()); }

// The position of the first entry of that file, or -1.
qsizetype indexOfFile(const std::vector<FileViewModel> &files, const QString &fileId)
{
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (serverIdOf(files[i]) == fileId)
            return qsizetype(i);
    }
    return -1;
}

// The entry at the index while it still shows that file; the page sent the index from
// what it drew, and the list may have changed since.
FileViewModel *entryAt(std::vector<FileViewModel> &files, int index, const QString &fileId)
{
    // The bounds tests must stay in front, since the id comparison indexes the vector.
    if (index < 0 || std::size_t(index) >= files.size() || serverIdOf(files[std::size_t(index)]) != fileId)
        return nullptr;
    // The pointer leads into the caller's vector and goes stale as soon as that vector grows,
    // shrinks or is replaced.
    return &files[std::size_t(index)];
}

QString foundTitle(qint64 count) { return u"تعداد "_s + QString::number(count) + u" فایل پیدا شد"_s; }

// Action values arrive as a flag or as a number; a number other than 0 reads as true.
bool boolOf(const std::variant<bool, qint64> &value)
{
    return std::holds_alternative<bool>(value) ? std::get<bool>(value) : std::get<qint64>(value) != 0;
}

// The counterpart of boolOf: a flag becomes 1 or 0 where the service wants a number.
qint64 integerOf(const std::variant<bool, qint64> &value)
{
    return std::holds_alternative<qint64>(value) ? std::get<qint64>(value) : qint64(std::get<bool>(value));
}

// An unknown tag gives -1, the same code onMatchTagChanged sends to take a tag back.
qint64 matchTagCode(MatchTagType tag)
{
    // Without a default branch, compilers that check enum switches can report an enumerator added
    // later.
    switch (tag) {
    case MatchTagType::notSuitable:
        return 1;
    case MatchTagType::visited:
        return 2;
    case MatchTagType::partPaid:
        return 3;
    case MatchTagType::unknown:
        break;
    }
    return -1;
}

// A missing price counts as 0, so the criterion is still made, with both bounds worked out from 0.
FilterCriterion priceRange(const QString &key, const std::optional<qint64> &price)
{
    const QString text = price ? QString::number(*price) : u"0"_s;
    return FilterCriterion::make(key, priceRangeLower(text), priceRangeUpper(text));
}

void selectTabOf(std::vector<PropertyTypeTab> &tabs, std::optional<qint64> propertyType, bool firstWhenMissing)
{
    // Tabs are addressed by position, the code minus 50: code 50 is the first tab and 52 the
    // third. This needs tabs in code order, starting at 50 and without gaps. A missing code counts
    // as 50, while -1 gives position -51 and so no tab.
    const qint64 position = propertyType.value_or(50) - 50;
    const bool exists = position >= 0 && std::size_t(position) < tabs.size();
    // With no fitting tab, the first one is taken if the caller asked for that and there is one;
    // otherwise the tabs stay as they were.
    if (!exists && !(firstWhenMissing && !tabs.empty()))
        return;
    const std::size_t chosen = exists ? std::size_t(position) : 0;
    // Writes the flag on all tabs, false included, so that exactly one ends up selected whatever
    // was selected before.
    for (std::size_t i = 0; i < tabs.size(); ++i)
        tabs[i].selected = i == chosen;
}

std::optional<ScrollPosition> savedScrollPosition(LocalStore &hub, qint64 binderId)
{
    // The row is matched on the kind of entity as well as the id, so a position saved for
    // something else under the same number is not picked up.
    return ServiceLocator::get<BinderRepository>(hub)
        ->box<ScrollPosition>()
        .query(ScrollPosition_::entityId.equals(binderId)
               & ScrollPosition_::dbEntityType.equals(codeOf(ScrollEntityType::dravonel)))
        .build()
        .findFirst();
}

// The binder's list opens in this order from now on.
void saveBinderSort(LocalStore &hub, qint64 binderId, const QString &field, const QString &order)
{
    const auto binders = ServiceLocator::get<BinderRepository>(hub);
    auto binder = binders->getById<Dravonel>(binderId);
    // A binder that is no longer in the store is left alone, and nothing is written.
    if (!binder)
        return;
    binder->orderField = field;
    binder->orderType = order;
    binders->put(*binder);
}

} // namespace

// ---- the grid

FileGridMetrics FileGridMetrics::of(double width, bool rows)
{
    FileGridMetrics metrics;
    // Written as a negation so that NaN is caught along with 0 and negative widths; each of these
    // gets the default metrics.
    if (!(width > 0))
        return metrics;
    // Cards get one column per 200 units of width, kept between 1 and 8. A width of 1000 gives 5
    // columns, 150 rounds down to 0 and is raised to 1, and 2000 gives 10, which is cut to 8
    // columns of 250.
    metrics.columnCount = rows ? 1 : std::clamp(int(width / 200), 1, 8);
    metrics.columnWidth = width / metrics.columnCount;
    metrics.itemHeight = rows ? 64 : 372;
    // Width over height: cards in 5 columns over 1000 units give 200 / 372, about 0.54, and a
    // single row of that width gives 1000 / 64, or 15.625.
    metrics.aspectRatio = metrics.columnWidth / metrics.itemHeight;
    return metrics;
}

// ---- construction

FileListBloc::FileListBloc(FileListServices services, QObject *parent)
    : Bloc(FileListState{}, u"file_list_page_"_s, parent)
    , m_services(std::move(services))
    , m_files(m_services.api, m_services.hub,
              m_services.tokens ? m_services.tokens : FileService::signedInUserTokens(m_services.hub))
{
    // Defaults fill in just what the caller left out, so a caller can supply its own settings
    // source or clock. Later code calls both functions without testing them. m_files is built from
    // m_services and not from the moved parameter, which requires m_services to be declared before
    // it in the class.
    if (!m_services.settings)
        m_services.settings = [] { return AppGlobals::appSettings(); };
    if (!m_services.nowMillis)
        m_services.nowMillis = [] { return QDateTime::currentMSecsSinceEpoch(); };
    // An event needs its handler registered here to have an effect. The three bus notices are
    // missing on purpose from this list: onLoad subscribes them, so a page that has not loaded
    // hears none.
    on(&FileListBloc::onLoad);
    on(&FileListBloc::onTabSelected);
    on(&FileListBloc::onTradeSelected);
    on(&FileListBloc::onSortChanged);
    on(&FileListBloc::onPinMode);
    on(&FileListBloc::onBinMode);
    on(&FileListBloc::onPrivateMode);
    on(&FileListBloc::onSearchBar);
    on(&FileListBloc::onQuickSearch);
    on(&FileListBloc::onLabelBar);
    on(&FileListBloc::onLabelSelected);
    on(&FileListBloc::onFilterRemoved);
    on(&FileListBloc::onFiltersCleared);
    on(&FileListBloc::onFileAction);
    on(&FileListBloc::onBulkAction);
    on(&FileListBloc::onFilesChangedRemotely);
    on(&FileListBloc::onCopyFile);
    on(&FileListBloc::onBinCountRefresh);
    on(&FileListBloc::onMatchFiltersChanged);
    on(&FileListBloc::onMatchTagChanged);
    on(&FileListBloc::onDeleteFile);
    on(&FileListBloc::onNextPage);
    on(&FileListBloc::onSelectFile);
    on(&FileListBloc::onSelectionToggled);
    on(&FileListBloc::onSetHashtags);
    on(&FileListBloc::onReloadFile);
    on(&FileListBloc::onBinderChanged);
    on(&FileListBloc::onCardLayout);
    on(&FileListBloc::onSendToColleagues);
    on(&FileListBloc::onFileChanged);
    on(&FileListBloc::onScrollRestore);
    on(&FileListBloc::onScrollTopButton);
    on(&FileListBloc::onScrollToTop);
    on(&FileListBloc::onMatchTab);
}

FileListBloc::~FileListBloc() = default;

// ---- building blocks

std::vector<PropertyTypeTab> FileListBloc::propertyTypeTabs(const std::vector<FilterCriterion> &filters,
                                                            std::optional<qint64> tradeType) const
{
    const auto files = ServiceLocator::get<FileRepository>(m_services.hub);
    // The toggles and their counts are fetched inside one read, so that the titles and numbers
    // belong to the same view of the store.
    return m_services.hub.store().read([&] {
        std::vector<PropertyTypeTab> tabs;
        const auto toggles = files->box<FormToggle>().query(FormToggle_::parentKey.equals(u"property"_s)).build().find();
        for (const FormToggle &toggle : toggles) {
            PropertyTypeTab tab;
            tab.code = toggle.key.value_or(0);
            tab.title = toggle.title.value_or(QString());
            // No binder is passed here, so for users limited to their visible binders recountTabs
            // replaces this number afterwards.
            tab.count = qint64(files->countFiles(filters, toggle.key.value_or(-1), tradeType));
            tabs.push_back(std::move(tab));
        }
        return tabs;
    });
}

std::vector<FilterCriterion> FileListBloc::matchFiltersOf(const FileViewModel &matchFile, qint64 tradeType)
{
    const File &file = matchFile.file();
    // Trades 2 and 6 also compare price_1 and total_price. onLoad passes the mirrored trade, but 2
    // and 6 mirror each other, so the test gives the same answer for either side. price_1 is
    // skipped when the file has none, while price_2 and total_price are added even then, counted
    // as 0.
    const bool rent = tradeType == 2 || tradeType == 6;
    std::vector<FilterCriterion> out;
    if (rent && file.price1)
        out.push_back(priceRange(u"price.price_1"_s, file.price1));
    out.push_back(priceRange(u"price.price_2"_s, file.price2));
    if (rent)
        out.push_back(priceRange(u"price.total_price"_s, file.totalPrice));
    // A file without districts adds no district criterion, so its matches are not narrowed by
    // place.
    if (file.districts && !file.districts->isEmpty()) {
        QString value;
        // The separator goes in front of each name, the first included: two districts a and b give
        // separator, a, separator, b.
        for (const QString &district : *file.districts)
            value += kNameSeparator.toString() + district;
        out.push_back(FilterCriterion::make(u"district_array"_s, value));
    }
    return out;
}

qint64 FileListBloc::countBinOfList(const std::vector<FilterCriterion> &filters, std::optional<qint64> propertyType,
                                    std::optional<qint64> tradeType) const
{
    // The list's own filters stay in force, so this counts the binned files that would belong to
    // this list and not the whole bin. countFilesMatching takes the trade before the property
    // type, the reverse of this method; both are optional integers, so swapped arguments would
    // still compile.
    return qint64(m_files.countFilesMatching(joined(filters, {condition(u"status.delete"_s, u"true"_s)}), tradeType,
                                             propertyType));
}

qint64 FileListBloc::countVisibleFiles(const std::vector<FilterCriterion> &filters,
                                       std::optional<qint64> propertyType, std::optional<qint64> tradeType) const
{
    std::vector<BinderViewModel> chosen;
    for (const BinderViewModel &binder : visibleBinders()) {
        // An unset trade and -1 both stand for all trades.
        if (tradeType && *tradeType != -1 && binder.binder().tradeType != *tradeType)
            continue;
        if (propertyType && binder.binder().propertyType != *propertyType)
            continue;
        chosen.push_back(binder);
    }
    // The filters are applied by the lookup itself, so the number of ids it returns is already the
    // filtered count.
    return m_files.fileIdsOfBinders(chosen, filters).size();
}

FileGridMetrics FileListBloc::gridMetrics(bool binderOrSearch) const
{
    // Without a view the width is 0, which yields the default metrics.
    const double width = m_services.viewWidth ? m_services.viewWidth->logicalWidth() : 0;
    bool rows = false;
    // The row setting of the card template counts for binder and search lists; other lists use the
    // card grid whatever the setting says.
    if (binderOrSearch) {
        if (const auto settings = m_services.settings()) {
            if (const auto look = settings->fileItemTemplate.target())
                rows = look->isRow;
        }
    }
    return FileGridMetrics::of(width, rows);
}

bool FileListBloc::isRestricted(const FileListState &state) const
{
    // Filtered and search lists alone are narrowed to the binders a user sees; other page types
    // are read without this limit.
    if (state.pageType != FileListPageType::filtered && state.pageType != FileListPageType::search)
        return false;
    // Missing rights count as not being a manager, so an unidentified user gets the narrower list.
    return !state.accessRights || !state.accessRights->isManager();
}

std::vector<BinderViewModel> FileListBloc::visibleBinders() const
{
    // Nothing is kept here between calls: the binders are asked for again each time, so callers
    // that loop over tabs fetch them once beforehand.
    return ShelfService(m_services.api, m_services.hub).visibleBinders();
}

std::vector<BinderViewModel> FileListBloc::bindersOf(std::optional<qint64> propertyType,
                                                     std::optional<qint64> tradeType) const
{
    std::vector<BinderViewModel> chosen;
    // Without a property type the result is empty, not the full set of binders.
    if (!propertyType)
        return chosen;
    for (const BinderViewModel &binder : visibleBinders()) {
        if (binder.binder().propertyType != *propertyType)
            continue;
        // A negative trade, such as the -1 that onLoad stores for an absent one, lets binders of
        // all trades through.
        if (tradeType && *tradeType >= 0 && binder.binder().tradeType != *tradeType)
            continue;
        chosen.push_back(binder);
    }
    return chosen;
}

void FileListBloc::recountTabs(std::vector<PropertyTypeTab> &tabs, std::optional<qint64> tradeType,
                               const std::vector<FilterCriterion> &filters) const
{
    std::vector<BinderViewModel> ofTrade;
    // The trade is the same for all tabs, so it is tested once here and the loop over the tabs
    // only has to compare property types.
    for (const BinderViewModel &binder : visibleBinders()) {
        if (!tradeType || *tradeType == -1 || binder.binder().tradeType == *tradeType)
            ofTrade.push_back(binder);
    }
    // One read for all the tabs: their binders ask the indexes for the same account's
    // files and trades, which the read then gathers once instead of once per tab.
    m_services.hub.store().read([&] {
        for (PropertyTypeTab &tab : tabs) {
            std::vector<BinderViewModel> ofType;
            for (const BinderViewModel &binder : ofTrade) {
                if (binder.binder().propertyType == tab.code)
                    ofType.push_back(binder);
            }
            // A tab without binders is 0 right away; there is nothing to look up for it.
            tab.count = ofType.empty() ? 0 : qint64(m_files.fileIdsOfBinders(ofType, filters).size());
        }
    });
}

FileViewPage FileListBloc::readPage(const FileListState &state, std::vector<FilterCriterion> criteria, qint64 page,
                                    std::optional<qint64> propertyType, std::optional<qint64> tradeType,
                                    const std::optional<QString> &orderField,
                                    const std::optional<QString> &orderType,
                                    const std::optional<QString> &keyword) const
{
    // Every read of a match list, not only its first page, compares districts by match:
    // pages read with different conditions would skip or repeat files.
    if (state.matchFile)
        criteria = withDistrictMatch(std::move(criteria));
    // This path reports hasMore itself, since its files come from several binders. The type and
    // trade are spent on choosing the binders and are not passed on separately.
    if (isRestricted(state))
        return m_files.loadFromVisibleBinders(bindersOf(propertyType, tradeType), criteria, page, orderField,
                                              orderType, keyword);
    FileViewPage result;
    result.files = m_files.loadFileViews(criteria, page, propertyType, tradeType, orderField, orderType, keyword);
    // A full page is taken as a sign that more may follow, without asking for a total. If the last
    // page happens to be exactly full, the next read comes back empty and turns the flag off.
    result.hasMore = qint64(result.files.size()) == kPageSize;
    return result;
}

void FileListBloc::reloadWith(FileListState &next, std::vector<FilterCriterion> criteria,
                              const std::optional<QString> &keyword) const
{
    // The caller must put the new type, trade, sort order and match file into next before this
    // call, because the read takes them from there. The criteria are separate from next.filters so
    // that a mode or a label can narrow the read without becoming part of the stored filters.
    FileViewPage page = readPage(next, std::move(criteria), 1, next.propertyType, next.tradeType, next.orderField,
                                 next.orderType, keyword);
    tagMatches(page.files, next.matchFile);
    next.files = std::move(page.files);
    next.hasMore = page.hasMore;
    next.page = 1;
    // The old handle belonged to the list that was just replaced, so the new list gets its own.
    next.scrollController = std::make_shared<ScrollHandle>();
    next.animateOnChange = true;
}

void FileListBloc::tagMatches(std::vector<FileViewModel> &files, const std::optional<FileViewModel> &matchFile) const
{
    // Without a match file there is no pair to look up, and ordinary lists pass through unchanged.
    if (!matchFile)
        return;
    const auto repository = ServiceLocator::get<FileRepository>(m_services.hub);
    const QString matchId = serverIdOf(*matchFile);
    for (FileViewModel &view : files) {
        // A status already on the view is kept, which also spares the lookup.
        if (!view.matchStatus())
            view.setMatchStatus(repository->matchStatusOf(view.file(), matchId));
    }
}

bool FileListBloc::mayShow(const FileListState &state, const File &file) const
{
    // An unrestricted list answers true without asking about binders; the lookup runs just for
    // filtered and search lists of users who are not managers.
    return !isRestricted(state) || ServiceLocator::get<FileRepository>(m_services.hub)->canSeeThroughBinders(file);
}

std::optional<FileViewModel> FileListBloc::findInList(const FileListState &state, const QString &fileId) const
{
    // A changed file is judged by the same filters, mode, label and district comparison that the
    // pages are read with. With fewer conditions here, a refreshed file could stay in a list whose
    // next page would leave it out.
    std::vector<FilterCriterion> criteria = joined(state.filters, shownConditions(state));
    if (state.matchFile)
        criteria = withDistrictMatch(std::move(criteria));
    const std::optional<QString> keyword =
        state.searchController ? std::optional<QString>(state.searchController->text()) : std::nullopt;
    auto match = m_files.findInList(fileId, criteria, keyword, state.propertyType, state.tradeType);
    // A file can meet the criteria and still lie outside the binders this user sees. It is then
    // reported as not belonging here, and the callers take it out of the list.
    if (match && !mayShow(state, match->file()))
        return std::nullopt;
    // tagMatches works on a vector, so the single match is put into one and taken out again with
    // its tag.
    if (match && state.matchFile) {
        std::vector<FileViewModel> one{*match};
        tagMatches(one, state.matchFile);
        match = one.front();
    }
    return match;
}

void FileListBloc::refreshEntry(std::vector<FileViewModel> &files, const QString &fileId, bool drop) const
{
    const qsizetype at = indexOfFile(files, fileId);
    // A file that is not in the list needs no refresh, so bulk callers can pass ids that are not
    // shown.
    if (at < 0)
        return;
    const auto position = files.begin() + at;
    // Reloaded by its local id. A file that can be loaded replaces its entry in place and keeps
    // its position; one that cannot is removed as if drop had been set.
    const auto fresh = m_files.loadFileViewModel(position->file().id);
    if (!drop && fresh) {
        *position = *fresh;
        return;
    }
    files.erase(position);
}

// ---- loading

QCoro::Task<> FileListBloc::onLoad(FileListLoadRequested event)
{
    const auto args = FileListArgs::fromJsonText(event.arguments);
    FileListState next = state();
    if (!args) {
        // A broken argument text opens an empty list rather than a page that never loads.
        qCWarning(lcFileList) << "the list's arguments could not be read";
        next.status = FileListStatus::normal;
        next.hasMore = false;
        next.scrollController = std::make_shared<ScrollHandle>();
        publish(std::move(next));
        co_return;
    }
    std::vector<PropertyTypeTab> tabs;
    std::optional<qint64> propertyType = args->propertyType.value_or(-1);
    std::vector<FilterCriterion> filters = args->filters;
    // An absent trade becomes -1, which the binder filters read as all trades.
    std::optional<qint64> tradeType = args->tradeType.value_or(-1);
    std::optional<AccessRights> rights;
    // The user may not have been read yet when the page opens, so one reload is tried. If there is
    // still none, the rights stay empty and isRestricted treats the reader as someone who is not a
    // manager.
    if (!m_services.hub.currentUser())
        m_services.hub.reloadCurrentUser();
    if (m_services.hub.currentUser())
        rights = AccessRights::ofCurrentUser(m_services.hub);
    const bool manager = rights && rights->isManager();

    if (args->isFiltered || args->channelPage) {
        tabs = propertyTypeTabs(filters, tradeType);
        // The tabs so far count files without regard to binders, so anyone but a manager gets them
        // counted again over the visible binders.
        if (!manager)
            recountTabs(tabs, tradeType, filters);
        // The list opens on its first tab, whose code replaces the property type from the
        // arguments. Without tabs the argument's type stays.
        if (!tabs.empty()) {
            tabs.front().selected = true;
            propertyType = tabs.front().code;
        }
    }
    // The order below settles arguments that set several kinds at once: filtered wins over search,
    // search over a binder, a binder over a channel. A match list is what remains when none of
    // them is set.
    FileListPageType pageType = FileListPageType::match;
    if (args->isFiltered)
        pageType = FileListPageType::filtered;
    else if (args->isSearch)
        pageType = FileListPageType::search;
    else if (args->dravonelId)
        pageType = FileListPageType::dravonel;
    else if (args->channelPage)
        pageType = FileListPageType::channel;

    std::optional<FileViewModel> matchFile;
    if (pageType == FileListPageType::match) {
        matchFile = m_files.loadFileViewModel(args->matchFileId.value_or(0));
        // If the file cannot be loaded, the list keeps the trade, type and filters of the
        // arguments.
        if (matchFile) {
            // Codes above 8 are first brought down by 8, then swapped for the code four away on
            // the other side: 2 becomes 6, 6 becomes 2, and 10 becomes 2 and then 6.
            qint64 trade = matchFile->file().tradeType;
            if (trade > 8)
                trade -= 8;
            tradeType = trade < 5 ? trade + 4 : trade - 4;
            propertyType = matchFile->file().propertyType;
            filters = matchFiltersOf(*matchFile, *tradeType);
        }
    }

    // These fields are filled before the first read because readPage takes the page type, the
    // rights and the match file from the state it is given, not from its other arguments.
    next.pageType = pageType;
    next.accessRights = rights;
    next.matchFile = matchFile;
    next.tradeType = tradeType;
    next.propertyType = propertyType;
    next.filters = filters;
    next.orderField = args->orderField;
    next.orderType = args->orderType;
    FileViewPage first = readPage(next, filters, 1, propertyType, tradeType, args->orderField, args->orderType,
                                  std::nullopt);
    tagMatches(first.files, matchFile);

    next.binCount = 0;
    // Both notices matter to a list of any page type, while binder notices concern a binder's own
    // list and are subscribed in the branch below. The early return above means that a list with
    // unreadable arguments subscribes to nothing.
    subscribe(u"property_notify"_s, &FileListBloc::onPropertyNotice);
    subscribe(u"activity_notify"_s, &FileListBloc::onActivityNotice);
    if (pageType == FileListPageType::dravonel) {
        next.binCount = countBinOfList(filters, args->propertyType, tradeType);
        subscribe(u"dravonel_notify"_s, &FileListBloc::onBinderNotice);
    }
    // A binder's list gets the dots, a list opened without a fixed trade gets the filter icon, and
    // the others get none.
    if (pageType == FileListPageType::dravonel)
        next.optionsIcon = u"dotsHorizontalCircle"_s;
    else if (!args->tradeType)
        next.optionsIcon = u"filterVariant"_s;
    else
        next.optionsIcon.reset();

    next.status = FileListStatus::normal;
    next.binderId = args->dravonelId;
    next.binderColor = args->dravonelColor;
    next.actionBarSwatch = args->actionBarColor ? std::optional<QColor>(swatchForColorCode(int(*args->actionBarColor)))
                                                : std::nullopt;
    next.title = args->pageTitle;
    // Kept apart from the title so that the modes can put a prefix in front of it and later
    // restore it.
    next.baseTitle = args->pageTitle;
    next.isBinderList = pageType == FileListPageType::dravonel;
    next.canSetArchiveDate = args->canSetArchiveDate;
    next.files = std::move(first.files);
    next.hasMore = first.hasMore;
    next.tabs = std::move(tabs);
    next.scrollController = std::make_shared<ScrollHandle>();
    next.emptyImage = args->lottieAnimation;
    next.hasAgents = rights && rights->hasAgents();
    next.animateOnChange = true;
    // Must come before the scroll request, since onScrollRestore reads the binder id and the page
    // type from the published state.
    publish(std::move(next));
    if (pageType == FileListPageType::dravonel)
        add(ScrollRestoreRequested{});
}

QCoro::Task<> FileListBloc::onNextPage(NextPageRequested)
{
    const FileListState &now = state();
    // A short last page ends the paging, and nothing is read while the status is open either.
    if (!now.hasMore || now.status == FileListStatus::open)
        co_return;
    // Without a chosen label the open label bar restricts nothing: shownConditions adds
    // the label only when there is one.
    const std::optional<QString> keyword = now.searchController ? now.searchController->text() : QString();
    // The stored filters hold the base set alone, so the conditions of the current mode and label
    // are built again here. The page number, sort order and keyword must also agree with the pages
    // before, or files would repeat or go missing.
    FileViewPage more = readPage(now, joined(now.filters, shownConditions(now)), now.page + 1, now.propertyType,
                                 now.tradeType, now.orderField, now.orderType, keyword);
    tagMatches(more.files, now.matchFile);
    FileListState next = state();
    next.files.insert(next.files.end(), more.files.begin(), more.files.end());
    // Advanced together with the append, so that the next request asks for the page after this
    // one.
    next.page += 1;
    next.hasMore = more.hasMore;
    next.animateOnChange = false;
    publish(std::move(next));
    co_return;
}

QCoro::Task<> FileListBloc::onScrollRestore(ScrollRestoreRequested)
{
    // The coroutine goes on after the wait even if the object was destroyed meanwhile. The pointer
    // then reads as null, so members may be touched again only after testing it; the other waiting
    // handlers use the same guard.
    QPointer self(this);
    co_await kitSleep(std::chrono::milliseconds(kScrollRestoreDelayMs));
    if (!self || isClosed() || !state().binderId)
        co_return;
    const auto saved = savedScrollPosition(m_services.hub, *state().binderId);
    if (!saved)
        co_return;
    const double position = saved->position;
    const bool binderOrSearch =
        state().pageType == FileListPageType::dravonel || state().pageType == FileListPageType::search;
    const FileGridMetrics metrics = gridMetrics(binderOrSearch);
    // No view yet, no layout: there is nothing to scroll, and the sum below would divide by 0.
    if (metrics.isEmpty())
        co_return;
    // Estimates how many files lie above the saved offset as rows scrolled times columns. An
    // offset of 3720 with cards 372 high in 5 columns gives 10 * 5 = 50 files.
    const double itemsAbove = std::ceil(position) / std::ceil(metrics.itemHeight) * metrics.columnCount;
    // Up to one page, the files already loaded reach far enough. Beyond that the missing pages
    // must be in the list first, as there would be no content at the offset to jump to.
    if (itemsAbove > double(kPageSize)) {
        // Rounded up so that the page holding the offset is included: if a page held 20 files, 50
        // files above would need 3 pages.
        const qint64 pages = qint64(std::ceil(itemsAbove / double(kPageSize)));
        const FileListState &now = state();
        // Collects the pages from the first one on, so the result replaces the list instead of
        // being added to it.
        std::vector<FileViewModel> files;
        for (qint64 k = 1; k <= pages; ++k) {
            auto page = m_files.loadFileViews(now.filters, k, now.propertyType, now.tradeType, now.orderField,
                                              now.orderType, std::nullopt);
            files.insert(files.end(), page.begin(), page.end());
        }
        FileListState next = state();
        next.files = std::move(files);
        // Set to the last page read, so that onNextPage goes on after it.
        next.page = pages;
        next.animateOnChange = false;
        publish(std::move(next));
        // The view gets time to lay out the longer list before it is told to jump into it.
        co_await kitSleep(std::chrono::milliseconds(kScrollAfterPagesMs));
        if (!self || isClosed())
            co_return;
    }
    // Taken from the state only now, because a reload during the waits may have replaced the
    // handle.
    if (const auto scroll = state().scrollController)
        scroll->jumpTo(position);
}

// ---- reloads, modes and sorting

QCoro::Task<> FileListBloc::onTabSelected(PropertyTypeTabSelected event)
{
    FileListState next = state();
    // Tabs are compared by code, so a count in the event that is out of date does no harm.
    for (PropertyTypeTab &tab : next.tabs)
        tab.selected = tab.code == event.tab.code;
    // Has to be set before the reload, which reads the property type from next.
    next.propertyType = event.tab.code;
    reloadWith(next, next.filters, std::nullopt);
    publish(std::move(next));
    co_return;
}

QCoro::Task<> FileListBloc::onTradeSelected(TradeTypeSelected event)
{
    // Choosing the current trade again would throw away the loaded pages and the scroll position
    // for the same files.
    if (state().tradeType == event.tradeType)
        co_return;
    FileListState next = state();
    next.tradeType = event.tradeType;
    std::vector<PropertyTypeTab> tabs = propertyTypeTabs(next.filters, event.tradeType);
    const bool manager = next.accessRights && next.accessRights->isManager();
    if (next.accessRights && !manager
        && (next.pageType == FileListPageType::search || next.pageType == FileListPageType::filtered
            || next.pageType == FileListPageType::channel))
        recountTabs(tabs, event.tradeType, next.filters);
    selectTabOf(tabs, next.propertyType, true);
    next.tabs = std::move(tabs);
    // The new trade's own first page says whether more follow; the old trade's flag
    // would stop the paging of a long list or read past a short one.
    reloadWith(next, next.filters, std::nullopt);
    publish(std::move(next));
    co_return;
}

QCoro::Task<> FileListBloc::onSortChanged(SortChanged event)
{
    FileListState next = state();
    // In a binder's list the order is stored with the binder and so outlives this page; other
    // lists keep it in the state alone.
    if (next.binderId)
        saveBinderSort(m_services.hub, *next.binderId, event.orderField, event.orderType);
    next.orderField = event.orderField;
    next.orderType = event.orderType;
    // The reload below uses the base filters without a mode's condition, so the status goes back
    // to normal to agree with it.
    next.status = FileListStatus::normal;
    reloadWith(next, next.filters, next.keyword);
    // The saved offset belonged to the old order. Left as it was, the binder would open next time
    // at a place that means nothing in the new one.
    if (next.pageType == FileListPageType::dravonel && next.binderId)
        ServiceLocator::get<BinderRepository>(m_services.hub)->saveScrollPosition(*next.binderId, 0);
    publish(std::move(next));
    co_return;
}

// Pin and bin modes narrow the list by one status flag and name it in the title.
void FileListBloc::toggleStatusMode(bool on, const QString &flag, FileListStatus mode, const QString &titlePrefix)
{
    FileListState next = state();
    // The flag goes into a copy, so next.filters stays the base set and switching off needs no
    // removal. Later pages get the condition back from the status, through shownConditions.
    std::vector<FilterCriterion> criteria = next.filters;
    if (on)
        criteria.push_back(condition(flag, u"true"_s));
    next.status = on ? mode : FileListStatus::normal;
    // Built from baseTitle and not from the current title, so going from one mode to another does
    // not pile up prefixes.
    next.title = on ? titlePrefix + next.baseTitle : next.baseTitle;
    reloadWith(next, criteria, next.keyword);
    publish(std::move(next));
}

QCoro::Task<> FileListBloc::onPinMode(PinModeToggled event)
{
    // Switching this on while the bin is shown replaces that mode, as both write the same status.
    toggleStatusMode(event.on, u"status.pin"_s, FileListStatus::pinMode, u"فایل های سنجاق شده "_s);
    co_return;
}

QCoro::Task<> FileListBloc::onBinMode(BinModeToggled event)
{
    toggleStatusMode(event.on, u"status.delete"_s, FileListStatus::binMode, u"سطل آشغال "_s);
    co_return;
}

QCoro::Task<> FileListBloc::onPrivateMode(PrivateModeToggled event)
{
    FileListState next = state();
    std::vector<FilterCriterion> criteria = next.filters;
    // These two conditions must stay the same as those in shownConditions, which repeats them for
    // later pages and refreshed files.
    if (event.on) {
        criteria.push_back(condition(u"status.is_private"_s, u"true"_s));
        criteria.push_back(condition(u"agent_id"_s, QString::number(event.agentId)));
    }
    next.status = event.on ? FileListStatus::isPrivateMode : FileListStatus::normal;
    // Remembered for shownConditions, which needs the agent long after this event.
    next.privateAgentId = event.agentId;
    next.title = event.on ? u"فایلهای شخصی "_s + next.baseTitle : next.baseTitle;
    reloadWith(next, criteria, next.keyword);
    publish(std::move(next));
    co_return;
}

QCoro::Task<> FileListBloc::onSearchBar(SearchBarToggled event)
{
    FileListState next = state();
    // Opening the bar reads nothing and leaves the files in place. Closing it drops the search, so
    // the list is read again without a keyword, while the bin or pin mode stays in force.
    if (event.open)
        next.hasMore = qint64(next.files.size()) == kPageSize;
    else
        reloadWith(next, joined(next.filters, binPinConditions(next)), std::nullopt);
    next.keyword.reset();
    next.searchController = std::make_shared<TextController>();
    next.searchBarOpen = event.open;
    // The search bar and the label bar exclude each other: toggling either one leaves the other
    // closed.
    next.labelBarOpen = false;
    publish(std::move(next));
    co_return;
}

QCoro::Task<> FileListBloc::onQuickSearch(QuickSearchSubmitted)
{
    FileListState next = state();
    const QString text = next.searchController ? next.searchController->text() : QString();
    reloadWith(next, joined(next.filters, binPinConditions(next)), text);
    // Sorting and mode changes repeat the search with this submitted text, while onNextPage and
    // findInList read the text from the controller.
    next.keyword = text;
    publish(std::move(next));
    co_return;
}

QCoro::Task<> FileListBloc::onLabelBar(LabelBarToggled event)
{
    FileListState next = state();
    // As with the search bar, only closing reads the list again, here to drop the label condition
    // and keep the bin or pin mode.
    if (event.open)
        next.hasMore = qint64(next.files.size()) == kPageSize;
    else
        reloadWith(next, joined(next.filters, binPinConditions(next)), std::nullopt);
    next.keyword.reset();
    next.searchController = std::make_shared<TextController>();
    next.labelBarOpen = event.open;
    next.searchBarOpen = false;
    next.optionsIcon = event.open ? u"dotsHorizontalCircleOutline"_s : u"dotsHorizontalCircle"_s;
    // With the code cleared, shownConditions stops adding a label, in step with a list that was
    // read without one.
    next.labelCode.reset();
    publish(std::move(next));
    co_return;
}

QCoro::Task<> FileListBloc::onLabelSelected(LabelFilterSelected event)
{
    FileListState next = state();
    // Starts from the base filters, so choosing a second label replaces the first instead of
    // asking for both.
    std::vector<FilterCriterion> criteria = joined(next.filters, binPinConditions(next));
    criteria.push_back(condition(u"label"_s, QString::number(event.code)));
    reloadWith(next, criteria, std::nullopt);
    // The label is kept here and not in the filters; shownConditions adds it to later pages from
    // this field.
    next.labelCode = event.code;
    publish(std::move(next));
    co_return;
}

QCoro::Task<> FileListBloc::onFilterRemoved(FilterRemoved event)
{
    // The index comes from what the view drew, so one outside the current filters is ignored
    // before anything is erased.
    if (event.index < 0 || std::size_t(event.index) >= state().filters.size())
        co_return;
    FileListState next = state();
    next.filters.erase(next.filters.begin() + event.index);
    reloadCounted(next);
    publish(std::move(next));
}

QCoro::Task<> FileListBloc::onFiltersCleared(FiltersCleared)
{
    FileListState next = state();
    next.filters.clear();
    // With no filters left, the trade and property type still apply to both the read and the
    // count.
    reloadCounted(next);
    publish(std::move(next));
    co_return;
}

void FileListBloc::reloadCounted(FileListState &next) const
{
    // The reload uses the filters alone, so an active mode ends here.
    next.status = FileListStatus::normal;
    reloadWith(next, next.filters, std::nullopt);
    // Counts along the same split as readPage, so the title speaks of the files this user can page
    // through and not of those in hidden binders.
    const qint64 count = isRestricted(next)
        ? countVisibleFiles(next.filters, next.propertyType, next.tradeType)
        : qint64(m_files.countFilesMatching(next.filters, next.tradeType, next.propertyType));
    next.title = foundTitle(count);
}

QCoro::Task<> FileListBloc::onMatchFiltersChanged(MatchFiltersChanged event)
{
    if (!state().matchFile)
        co_return;
    FileListState next = state();
    // A reset rebuilds the filters from the match file's own prices and districts. Otherwise the
    // event's list replaces them, and an event without a list clears them.
    if (event.reset)
        next.filters = matchFiltersOf(*next.matchFile, next.tradeType.value_or(0));
    else
        next.filters = event.items.value_or(std::vector<FilterCriterion>());
    next.status = FileListStatus::normal;
    reloadWith(next, next.filters, std::nullopt);
    publish(std::move(next));
    co_return;
}

// ---- actions on files

QCoro::Task<> FileListBloc::onFileAction(FileActionEvent event)
{
    // The event is a by-value parameter and lives in the coroutine's frame, so this reference
    // stays valid across the waits.
    const FileAction &action = event.action;
    // The service calls for the bin, deletion, archive and pin take several ids, so the single
    // file goes in as a list of one.
    const QStringList ids{action.fileId};
    // Used just to prepare the calls. After the wait the state is taken again, since it may have
    // been replaced by then.
    const FileListState &now = state();
    QPointer self(this);
    bool ok = false;
    // drop takes the file out of the list and empty clears the list; with neither set, the entry
    // is reloaded in place. A call that fails leaves the list untouched whatever these say.
    bool drop = false;
    bool empty = false;
    std::optional<QString> message;
    if (action.key == u"bin") {
        const bool toBin = boolOf(action.value);
        ok = co_await m_files.moveToBin(ids, toBin);
        drop = true;
        message = u"فایل با موفقیت "_s + (toBin ? u"به سطل آشغال انتقال یافت."_s : u"بازیابی شد."_s);
    } else if (action.key == u"delete") {
        ok = co_await m_files.deleteForever(ids, boolOf(action.value));
        drop = true;
        message = u"فایل با موفقیت حذف شد."_s;
    } else if (action.key == u"archive") {
        // The trade picks the wording as well: above 8 the toast speaks of archiving, otherwise of
        // a return to the main binder. So 10 gives the first text and 2 the second.
        const qint64 trade = integerOf(action.value);
        ok = co_await m_files.archive(action.date.value_or(0), ids, trade);
        drop = true;
        message = u"فایل با موفقیت "_s + (trade > 8 ? u"بایگانی شد."_s : u"به دراونل اصلی منتقل شد."_s);
    } else if (action.key == u"empty") {
        ok = co_await m_files.cleanRecycleBin(now.filters, now.propertyType.value_or(0), now.tradeType.value_or(0));
        empty = true;
    } else if (action.key == u"pin") {
        ok = co_await m_files.setPin(ids, boolOf(action.value));
    } else if (action.key == u"status.ad" && std::holds_alternative<bool>(action.value)) {
        const bool channel = now.pageType == FileListPageType::channel;
        const QString channelId = m_services.agentChannelId ? m_services.agentChannelId() : QString();
        ok = co_await m_files.removeFileFromChannel(channelId, action.fileId);
        // The file leaves the channel's list without a toast: there is nothing to tell
        // beyond the file going.
        drop = channel;
    } else if (action.key == u"status.ad") {
        // A number under this key calls no service here; the success flag just lets the code below
        // reload the entry.
        ok = true;
    } else if (action.key == u"label") {
        ok = co_await m_files.setLabel(action.fileId, integerOf(action.value));
    } else if (action.key == u"date.register") {
        const qint64 date = integerOf(action.value);
        const qint64 nowMs = m_services.nowMillis();
        ok = co_await m_files.setArchiveDate(action.fileId, date);
        // Both ends belong to the window. A date 12 of these months back keeps the file in the
        // list, while one 10 or 14 months back drops it with the archive message.
        drop = !(nowMs - kRentDueFrom <= date && date <= nowMs - kRentDueTo);
        if (drop)
            message = u"فایل با موفقیت بایگانی شد."_s;
    } else {
        // An unknown key ends here without publishing anything.
        co_return;
    }
    if (!ok || !self || isClosed())
        co_return;

    FileListState next = state();
    next.animateOnChange = false;
    // The count is taken after the service call, so it already reflects the move; lists other than
    // a binder's keep theirs.
    if (next.pageType == FileListPageType::dravonel && (drop || empty))
        next.binCount = countBinOfList(next.filters, next.propertyType, next.tradeType);
    if (empty)
        next.files.clear();
    else
        refreshEntry(next.files, action.fileId, drop);
    // The file has left the list, so the tab counts are read again, and the new tabs need the
    // current type marked once more.
    if (action.key == u"date.register" && drop) {
        next.tabs = propertyTypeTabs(next.filters, next.tradeType);
        selectTabOf(next.tabs, next.propertyType, false);
    }
    // The toast goes on a copy that is published first; next stays free of it.
    if (drop && message) {
        FileListState shown = next;
        shown.toast = AppToast{*message, ToastStatus::success};
        publish(std::move(shown));
        co_await kitSleep(std::chrono::milliseconds(kActionToastMs));
        if (!self || isClosed())
            co_return;
        // Events handled while the toast showed may have changed the list. The newer state is
        // therefore the base, and only the bin count and the tabs worked out above are carried
        // over into it.
        const qint64 binCount = next.binCount;
        std::vector<PropertyTypeTab> tabs = next.tabs;
        next = state();
        next.binCount = binCount;
        next.tabs = std::move(tabs);
        next.animateOnChange = false;
    }
    next.toast.reset();
    publish(std::move(next));
}

QCoro::Task<> FileListBloc::onBulkAction(BulkActionEvent event)
{
    // Reads the value as on or off: a number counts as on unless it is 0, and a value of another
    // type counts as off.
    const auto flag = [&] {
        if (const bool *on = std::get_if<bool>(&event.value))
            return *on;
        if (const qint64 *number = std::get_if<qint64>(&event.value))
            return *number != 0;
        return false;
    };
    const FileListState &now = state();
    QPointer self(this);
    bool ok = false;
    bool drop = false;
    bool empty = false;
    if (event.key == u"bin") {
        ok = co_await m_files.moveToBin(event.fileIds, flag());
        drop = true;
    } else if (event.key == u"pin") {
        ok = co_await m_files.setPin(event.fileIds, flag());
    } else if (event.key == u"archive") {
        // get_if gives null for another type instead of throwing, so a value that is not a number
        // falls back to trade 0.
        const qint64 *trade = std::get_if<qint64>(&event.value);
        ok = co_await m_files.archive(event.date.value_or(0), event.fileIds, trade ? *trade : 0);
        drop = true;
    } else if (event.key == u"delete") {
        ok = co_await m_files.deleteForever(event.fileIds, flag());
        drop = true;
    } else if (event.key == u"assignTo") {
        // The agent may come as text or as a number. Both end up as text, and any other value as
        // an empty id.
        const QString *agent = std::get_if<QString>(&event.value);
        const qint64 *number = std::get_if<qint64>(&event.value);
        // Named first: g++ 12 mishandles a conditional's temporaries inside co_await.
        const QString agentId = agent ? *agent : number ? QString::number(*number) : QString();
        ok = co_await m_files.assignTo(agentId, event.fileIds);
    } else if (event.key == u"empty") {
        ok = co_await m_files.cleanRecycleBin(now.filters, now.propertyType.value_or(0), now.tradeType.value_or(0));
        empty = true;
    } else {
        co_return;
    }
    if (!ok || !self || isClosed())
        co_return;
    FileListState next = state();
    next.animateOnChange = false;
    if (empty) {
        next.files.clear();
    } else {
        // Each id is looked up again on its own, because every removal shifts the entries behind
        // it.
        for (const QString &id : event.fileIds)
            refreshEntry(next.files, id, drop);
    }
    // Emptying leaves drop false, so it sets the count to 0 without a query. Dropped files cause a
    // recount in a binder's list and give 0 elsewhere.
    if (drop || empty)
        next.binCount = drop && next.pageType == FileListPageType::dravonel
            ? countBinOfList(next.filters, next.propertyType, next.tradeType)
            : 0;
    next.selectionMode = false;
    publish(std::move(next));
}

QCoro::Task<> FileListBloc::onCopyFile(CopyFileEvent event)
{
    {
        // entryAt needs a vector it may change, so it gets a copy of the state; the enclosing
        // block frees that copy before the wait.
        FileListState now = state();
        if (!entryAt(now.files, event.index, event.fileId))
            co_return;
    }
    QPointer self(this);
    const auto copy = co_await m_files.copyFile(event.fileId);
    if (!copy || !self || isClosed())
        co_return;
    FileListState next = state();
    // The copy goes to the top whatever the sort order is; the next reload puts it in its sorted
    // place.
    next.files.insert(next.files.begin(), FileViewModel(*copy));
    next.status = FileListStatus::normal;
    next.animateOnChange = false;
    publish(std::move(next));
}

QCoro::Task<> FileListBloc::onSetHashtags(SetListFileHashtagsEvent event)
{
    QPointer self(this);
    if (!co_await m_files.setHashtags(event.added, event.fileId, event.removed) || !self || isClosed())
        co_return;
    FileListState next = state();
    next.animateOnChange = false;
    if (const auto fresh = m_files.findFileViewModel(event.fileId)) {
        // The index is tested again because the list may have moved during the wait. If another
        // file stands there now, no entry is replaced, yet the toast still appears.
        if (FileViewModel *entry = entryAt(next.files, event.index, event.fileId))
            *entry = *fresh;
    }
    next.toast = AppToast{u"برچسب های فایل با موفقیت ویرایش شد."_s, ToastStatus::success};
    publish(std::move(next));
    co_await kitSleep(std::chrono::milliseconds(kHashtagToastMs));
    if (!self || isClosed())
        co_return;
    // Starts from the state after the toast's time, so changes made while it showed are kept.
    FileListState cleared = state();
    cleared.status = FileListStatus::normal;
    cleared.toast.reset();
    cleared.animateOnChange = false;
    publish(std::move(cleared));
}

QCoro::Task<> FileListBloc::onSendToColleagues(SendFilesToColleaguesEvent event)
{
    QPointer self(this);
    // No state is published afterwards, so it is enough that the object still exists.
    if (!co_await m_files.sendToColleagues(event.fileIds, event.receivers) || !self)
        co_return;
    const QString text = u"ارسال فایل با موفقیت انجام شد."_s;
    // A message function supplied by the caller takes the place of the application's own toast.
    if (m_services.showMessage)
        m_services.showMessage(text);
    else
        showToast(text);
}

QCoro::Task<> FileListBloc::onMatchTagChanged(MatchTagChanged event)
{
    // Choosing the tag a file already has takes it back: the service gets -1 and the entry goes to
    // unknown.
    const bool undo = event.file.matchStatus() == event.tag;
    const qint64 code = undo ? -1 : matchTagCode(event.tag);
    const QString matchId = state().matchFile ? serverIdOf(*state().matchFile) : QString();
    QPointer self(this);
    if (!co_await m_files.tagMatch(matchId, event.file.file().propertyType, serverIdOf(event.file), code) || !self
        || isClosed())
        co_return;
    FileListState next = state();
    // Found by id after the wait, as the position may have changed; a file that has left the list
    // is simply not marked.
    const qsizetype at = indexOfFile(next.files, serverIdOf(event.file));
    if (at >= 0)
        next.files[std::size_t(at)].setMatchStatus(undo ? MatchTagType::unknown : event.tag);
    next.status = FileListStatus::normal;
    next.animateOnChange = false;
    publish(std::move(next));
}

QCoro::Task<> FileListBloc::onDeleteFile(DeleteFileEvent event)
{
    if (!m_files.deleteDraft(event.file))
        co_return;
    FileListState next = state();
    // The local id is compared because a draft may have no server id, and the empty text that
    // stands for a missing one would fit other drafts too.
    const ObjectId localId = event.file.file().id;
    const auto found = std::find_if(next.files.begin(), next.files.end(),
                                    [&](const FileViewModel &view) { return view.file().id == localId; });
    if (found != next.files.end()) {
        next.files.erase(found);
        // The same position rule as in selectTabOf: a file of type 52 takes one off the third tab.
        // A code below 50 or past the last tab changes no count.
        const qint64 position = event.file.file().propertyType - 50;
        if (position >= 0 && std::size_t(position) < next.tabs.size())
            next.tabs[std::size_t(position)].count -= 1;
    }
    next.animateOnChange = false;
    publish(std::move(next));
    co_return;
}

QCoro::Task<> FileListBloc::onReloadFile(ReloadFileEvent event)
{
    const auto fresh = m_files.viewByServerId(event.fileId);
    FileListState next = state();
    // A file missing from the store or from this list leaves nothing to do here.
    const qsizetype at = fresh ? indexOfFile(next.files, event.fileId) : -1;
    if (at < 0)
        co_return;
    next.animateOnChange = false;
    // A binder's list is read again as a whole, so that an edited file can move to its new place
    // in the order or drop out of the filters.
    if (next.pageType == FileListPageType::dravonel) {
        // Rounds up to whole pages so that the list keeps about the length it had: if a page held
        // 20 files, 45 entries would give (45 + 19) / 20 = 3 pages.
        const qint64 pages = (qint64(next.files.size()) + kPageSize - 1) / kPageSize;
        const std::vector<FilterCriterion> criteria = joined(next.filters, binPinConditions(next));
        std::vector<FileViewModel> files;
        for (qint64 k = 1; k <= pages; ++k) {
            auto page = m_files.loadFileViews(criteria, k, next.propertyType, next.tradeType, next.orderField,
                                              next.orderType, std::nullopt);
            files.insert(files.end(), page.begin(), page.end());
        }
        next.files = std::move(files);
    } else if (mayShow(next, fresh->file())) {
        FileViewModel view = *fresh;
        // The reload by server id knows nothing of the match file, so the tag is carried over from
        // the entry being replaced.
        view.setMatchStatus(next.files[std::size_t(at)].matchStatus());
        next.files[std::size_t(at)] = view;
    } else {
        // Edited out of the binders an agent sees: the file must not stay in view.
        next.files.erase(next.files.begin() + at);
    }
    publish(std::move(next));
    co_return;
}

QCoro::Task<> FileListBloc::onSelectFile(SelectFileEvent event)
{
    FileListState next = state();
    // A negative index names no single file and clears the marks of all of them.
    if (event.index < 0) {
        for (FileViewModel &view : next.files)
            view.setSelected(false);
    } else if (FileViewModel *entry = entryAt(next.files, event.index, event.fileId)) {
        // selectionMode still holds its old value: entering the mode marks the file, and leaving
        // it removes the mark.
        entry->setSelected(!next.selectionMode);
    } else {
        co_return;
    }
    // Must come before the flip on the next line. Entering starts with the one file just marked,
    // and leaving sets the count to 0.
    next.selectedCount = next.selectionMode ? 0 : 1;
    next.selectionMode = !next.selectionMode;
    next.animateOnChange = false;
    publish(std::move(next));
    co_return;
}

QCoro::Task<> FileListBloc::onSelectionToggled(FileSelectionToggled event)
{
    FileListState next = state();
    FileViewModel *entry = entryAt(next.files, event.index, event.fileId);
    // Leaving here keeps the mark and the count together: neither changes when the index no longer
    // shows that file.
    if (!entry)
        co_return;
    entry->setSelected(event.selected);
    next.selectedCount += event.selected ? 1 : -1;
    next.animateOnChange = false;
    publish(std::move(next));
    co_return;
}

QCoro::Task<> FileListBloc::onCardLayout(CardLayoutToggled)
{
    const auto settings = m_services.settings();
    if (!settings)
        co_return;
    const auto look = settings->fileItemTemplate.target();
    if (!look)
        co_return;
    look->isRow = !look->isRow;
    auto &store = *ServiceLocator::get<SettingsStore>(m_services.hub);
    // The template is an entity of its own, reached through a relation, so it is stored separately
    // from the settings that point to it.
    store.put(*look);
    settings->fileItemTemplate.setTarget(look);
    // A save function supplied by the caller takes the place of the store's own save.
    if (m_services.saveSettings)
        m_services.saveSettings(settings);
    else
        store.save(*settings);
    // The layout lives in the settings and not in this state; publishing gives the view its
    // occasion to ask for it again.
    FileListState next = state();
    next.animateOnChange = false;
    publish(std::move(next));
}

QCoro::Task<> FileListBloc::onScrollTopButton(ScrollTopButtonToggled event)
{
    FileListState next = state();
    next.showScrollTop = event.visible;
    next.animateOnChange = false;
    publish(std::move(next));
    co_return;
}

QCoro::Task<> FileListBloc::onScrollToTop(ScrollToTopRequested)
{
    // The jump acts on the handle directly, so no state is published.
    if (const auto scroll = state().scrollController)
        scroll->jumpTo(0);
    co_return;
}

QCoro::Task<> FileListBloc::onMatchTab(MatchTabSelected event)
{
    // Only the chosen tab index changes here; no files are read.
    FileListState next = state();
    next.matchTab = event.index;
    next.animateOnChange = false;
    publish(std::move(next));
    co_return;
}

// ---- the agency's changes

void FileListBloc::subscribe(const QString &eventName, void (FileListBloc::*handler)(const QVariantMap &payload))
{
    // The callback is held by the bus, so it carries a guarded pointer and not a bare one: a
    // notice that arrives after this object is gone does nothing.
    QPointer self(this);
    subscribePageEvent(m_services.bus, eventName, [self, handler](const QVariant &value) {
        if (self)
            (self->*handler)(value.toMap());
    });
}

void FileListBloc::onPropertyNotice(const QVariantMap &payload)
{
    const QString type = payload.value(u"type"_s).toString();
    // The bus carries an absent member as a null value as well as by leaving it out.
    if (type == u"action") {
        const QVariant records = payload.value(u"action"_s);
        if (records.isNull())
            return;
        add(FilesChangedRemotely{records.toList(), payload.value(u"key"_s).toString()});
        return;
    }
    const QString id = payload.value(u"id"_s).toString();
    // Notices of other types and those without an id are ignored. Only a create may bring a new
    // file into the list; the other three update or remove one that is already shown.
    const bool known = type == u"create" || type == u"edit" || type == u"copy" || type == u"send";
    if (known && !id.isEmpty())
        add(FileChanged{id, type == u"create"});
}

void FileListBloc::onActivityNotice(const QVariantMap &payload)
{
    const QString type = payload.value(u"type"_s).toString();
    const QString id = payload.value(u"fileId"_s).toString();
    // An activity belongs to a file that exists already, so the file is refreshed where it is
    // listed but not inserted.
    if ((type == u"create" || type == u"delete") && !id.isEmpty())
        add(FileChanged{id, false});
}

void FileListBloc::onBinderNotice(const QVariantMap &payload)
{
    const QString type = payload.value(u"type"_s).toString();
    if (type != u"edit" && type != u"agent_access")
        return;
    // The notice names the binder by its server id and the state by its local id, so the stored
    // record is needed to compare the two.
    const auto binder =
        ServiceLocator::get<BinderRepository>(m_services.hub)->findByServerId(payload.value(u"id"_s).toString());
    if (binder && state().binderId && binder->id == *state().binderId)
        add(BinderChanged{BinderViewModel(*binder)});
}

QCoro::Task<> FileListBloc::onFileChanged(FileChanged event)
{
    const FileListState &now = state();
    const auto fresh = m_files.viewByServerId(event.fileId);
    // fresh tells whether the file still exists, match whether it belongs in this list. A listed
    // file is replaced when it matches and removed when it does not; an unlisted one goes to the
    // top if it matches and the event allows it.
    const auto match = fresh ? findInList(now, event.fileId) : std::nullopt;
    FileListState next = state();
    const qsizetype at = indexOfFile(next.files, event.fileId);
    if (!fresh) {
        // Gone from the store (removed elsewhere): it leaves the list too.
        if (at < 0)
            co_return;
        next.files.erase(next.files.begin() + at);
    } else if (at >= 0) {
        if (match)
            next.files[std::size_t(at)] = *match;
        else
            next.files.erase(next.files.begin() + at);
    } else if (match && event.insertIfNew) {
        next.files.insert(next.files.begin(), *match);
    } else if (!match) {
        co_return;
    }
    if (next.pageType == FileListPageType::search)
        next.title = foundTitle(qint64(next.files.size()));
    next.animateOnChange = false;
    publish(std::move(next));
}

QCoro::Task<> FileListBloc::onFilesChangedRemotely(FilesChangedRemotely event)
{
    // For these keys the named files leave the list, whatever the filters would say. The list is
    // built once, on first use.
    static const QStringList kDropping{u"archive"_s, u"delete"_s, u"die"_s, u"trade_ref"_s, u"bin"_s,
                                       u"status.delete"_s};
    const bool dropping = kDropping.contains(event.key);
    FileListState next = state();
    std::optional<qint64> count;
    // Counted once for the whole notice and not per record, as the number does not depend on the
    // loop below.
    if (next.pageType == FileListPageType::dravonel && dropping)
        count = countBinOfList(next.filters, next.propertyType, next.tradeType);
    for (const QVariant &record : event.records) {
        const QString id = record.toMap().value(u"file_id"_s).toString();
        // Looked up anew for each record, because earlier removals shift the positions.
        const qsizetype at = indexOfFile(next.files, id);
        if (at < 0)
            continue;
        const auto fresh = m_files.viewByServerId(id);
        // A dropping key makes the search pointless, so it is skipped and the entry goes straight
        // to removal.
        const auto match = fresh && !dropping ? findInList(next, id) : std::nullopt;
        // A file gone from the store leaves the list as well.
        if (match)
            next.files[std::size_t(at)] = *match;
        else
            next.files.erase(next.files.begin() + at);
    }
    if (next.pageType == FileListPageType::search)
        next.title = foundTitle(qint64(next.files.size()));
    // The optional is filled for binder lists alone, so a dropping notice sets 0 in the others.
    if (dropping)
        next.binCount = count.value_or(0);
    next.selectionMode = false;
    next.animateOnChange = false;
    publish(std::move(next));
    co_return;
}

QCoro::Task<> FileListBloc::onBinCountRefresh(BinCountRefreshRequested event)
{
    FileListState next = state();
    const qsizetype at = indexOfFile(next.files, event.fileId);
    // A file that is not listed here changes nothing, and the bin is not counted again.
    if (at < 0)
        co_return;
    // The details page hands back a file it removed: it leaves this list as well.
    next.files.erase(next.files.begin() + at);
    next.binCount = next.pageType == FileListPageType::dravonel
        ? countBinOfList(next.filters, next.propertyType, next.tradeType)
        : 0;
    next.animateOnChange = false;
    publish(std::move(next));
    co_return;
}

QCoro::Task<> FileListBloc::onBinderChanged(BinderChanged event)
{
    FileListState next = state();
    const QString userId =
        next.accessRights && next.accessRights->user() ? next.accessRights->user()->serverId.value_or(QString()) : QString();
    const Dravonel &binder = event.binder.binder();
    // Access is held as a list of user ids, compared here with the user's server id. A binder
    // without such a list grants membership to nobody.
    const bool member = binder.access && binder.access->contains(userId);
    const bool manager = next.accessRights && next.accessRights->isManager();
    // A member or a manager sees the binder's new colour. Anyone else has lost access, so the
    // status becomes close instead, and the files stay as they are in the state.
    if (member || manager)
        next.actionBarSwatch = swatchForColorCode(int(binder.color));
    else
        next.status = FileListStatus::close;
    next.animateOnChange = false;
    publish(std::move(next));
    co_return;
}

} // namespace dv
