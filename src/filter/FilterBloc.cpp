/*
 * Keeps the filter page's working state, changes it event by event and counts the files a set of
 * criteria finds. Each handler that changes something goes through publishWith, which copies the
 * current state, edits the copy and publishes it with a status that tells the page how to react.
 * Loading fills the state from the route's arguments and the store; after that a trade has to be
 * chosen before a property type, because the form cards are looked up by the pair. The count
 * stands apart from the state and takes all it needs as parameters.
 */
#include "filter/FilterBloc.h"

#include "services/wardrobes/BinderTexts.h"
#include "common/clock/KitSleep.h"
#include "services/hashtags/HashtagService.h"
#include "services/files/FileLabels.h"
#include "services/files/FileService.h"
#include "services/wardrobes/ShelfService.h"
#include "filter/FilterArgs.h"
#include "repositories/AccessRights.h"
#include "repositories/FileRepository.h"
#include "repositories/ServiceLocator.h"
#include "server/JsonFields.h"

#include <QtCore/QPointer>
#include <QtCore/QSet>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace dv {

namespace {

// The districts of the signed-in account, in store order (an agent's are the agency's).
std::vector<District> accountDistricts(LocalStore &hub)
{
    const auto files = ServiceLocator::get<FileRepository>(hub);
    const auto account = files->currentAccount();
    const ObjectId accountId = account ? ObjectId(account->id) : ObjectId(0);
    return files->box<District>().query(District_::userId.equals(accountId)).build().find();
}

// The key under which onRange finds or creates a criterion: parent key "date" and key "register"
// give "date.register". A missing part becomes empty, but the dot stays.
QString inputKeyOf(const FormInput &input)
{
    return input.parentKey.value_or(QString()) + u'.' + input.key.value_or(QString());
}

} // namespace

FilterBloc::FilterBloc(ApiSession &api, LocalStore &hub, QObject *parent)
    : Bloc(FilterState{}, u"filter"_s, parent), m_api(api), m_hub(hub), m_search(hub)
{
    on(&FilterBloc::onLoad);
    on(&FilterBloc::onTradePicker);
    on(&FilterBloc::onTrade);
    on(&FilterBloc::onPropertyPicker);
    on(&FilterBloc::onProperty);
    on(&FilterBloc::onRange);
    on(&FilterBloc::onToggle);
    on(&FilterBloc::onReplaced);
    on(&FilterBloc::onLabel);
    on(&FilterBloc::onDistricts);
    on(&FilterBloc::onReset);
}

// The status is set before the change runs, and the change sees the previous values of all other
// members. An empty function publishes the old values under the new status.
void FilterBloc::publishWith(FilterStatus status, const std::function<void(FilterState &)> &change)
{
    FilterState next = state();
    next.status = status;
    if (change)
        change(next);
    publish(std::move(next));
}

QCoro::Task<> FilterBloc::onLoad(FilterLoadEvent event)
{
    // A query that is no FilterArgs leaves the page empty.
    const auto args = FilterArgs::fromJsonText(event.query);
    if (!args)
        co_return;

    std::vector<FormCard> cards;
    // With a changeable trade and no property type, trade 3 asks for the cards of (3, -1) and
    // trade 7 for those of (7, -2); without a trade there are no cards. A fixed trade always asks,
    // with -3 and -1 for what is unset.
    if (args->canChangeTrade && args->tradeType) {
        const qint64 trade = *args->tradeType;
        cards = m_search.formCardsForTrade(trade, args->propertyType.value_or(trade < 5 ? -1 : -2));
    } else if (!args->canChangeTrade) {
        cards = m_search.formCardsForTrade(args->tradeType.value_or(-3), args->propertyType.value_or(-1));
    }
    std::vector<District> districts = accountDistricts(m_hub);
    std::vector<Hashtag> hashtags = HashtagService(m_api, m_hub, FileService::signedInUserTokens(m_hub)).getAll();

    std::vector<FilterCriterion> criteria = args->filters;
    for (FilterCriterion &criterion : criteria)
        refreshCriterionSummary(m_hub, criterion, state().tradeType.value_or(0));

    publishWith(FilterStatus::normal, [&](FilterState &next) {
        next.tradeType = args->tradeType;
        next.propertyType = args->propertyType;
        next.canChangeTrade = args->canChangeTrade;
        next.returnResults = args->returnResults;
        if (args->tradeType)
            next.tradeTitle = tradeTypeLabel(*args->tradeType);
        if (args->propertyType)
            next.propertyTitle = propertyTypeNameOfCode(*args->propertyType);
        // This copy must come before the move in the next line, which empties the local list.
        next.criteria = criteria;
        next.loadedCriteria = std::move(criteria);
        next.formCards = std::move(cards);
        next.allDistricts = std::move(districts);
        next.hashtags = std::move(hashtags);
    });
}

QCoro::Task<> FilterBloc::onTradePicker(TradePickerRequested)
{
    // Only the status changes, so the earlier choice survives when the list is closed without a
    // selection.
    publishWith(FilterStatus::selectTrade, {});
    co_return;
}

QCoro::Task<> FilterBloc::onTrade(TradeSelected event)
{
    publishWith(FilterStatus::normal, [&](FilterState &next) {
        next.tradeType = event.code;
        next.tradeTitle = event.title;
        // Trade 3 gives -1 and trade 7 gives -2. Both are below 1, so the page hides its fields
        // until a property type is chosen; the old cards go because they belong to the previous
        // pair.
        next.propertyType = event.code < 5 ? -1 : -2;
        next.propertyTitle = std::nullopt;
        next.formCards.clear();
    });
    co_return;
}

QCoro::Task<> FilterBloc::onPropertyPicker(PropertyPickerRequested)
{
    publishWith(FilterStatus::selectProperty, {});
    co_return;
}

QCoro::Task<> FilterBloc::onProperty(PropertyTypeSelected event)
{
    // Relies on the trade already being in the state; without one the lookup runs with 0.
    std::vector<FormCard> cards = m_search.formCardsForTrade(state().tradeType.value_or(0), event.code);
    publishWith(FilterStatus::normal, [&](FilterState &next) {
        next.formCards = std::move(cards);
        next.propertyType = event.code;
        next.propertyTitle = event.title;
    });
    co_return;
}

QCoro::Task<> FilterBloc::onRange(RangeValueChanged event)
{
    const QString key = inputKeyOf(event.input);
    QString value = normaliseDigits(event.text);
    // Currency fields show grouped digits, so "1,250,000" is stored as "1250000".
    if (event.input.currency)
        value.remove(u',');
    const qint64 trade = state().tradeType.value_or(0);
    // The status valueChanged keeps the page from rebuilding its rows, which would replace the
    // field while the user types.
    publishWith(FilterStatus::valueChanged, [&](FilterState &next) {
        auto &criteria = next.criteria;
        const auto found = std::find_if(criteria.begin(), criteria.end(),
                                        [&](const FilterCriterion &criterion) { return criterion.key == key; });
        if (found == criteria.end()) {
            FilterCriterion made = event.isLower ? FilterCriterion::make(key, value)
                                                 : FilterCriterion::make(key, std::nullopt, value);
            refreshCriterionSummary(m_hub, made, trade);
            criteria.push_back(std::move(made));
            // Leaves only the change function; publishWith still publishes the state with the new
            // criterion.
            return;
        }
        // An emptied field keeps its criterion, with "" as that bound.
        FilterCriterion changed = found->copyWith(event.isLower ? found->value.copyWith(value)
                                                                : found->value.copyWith(std::nullopt, value));
        refreshCriterionSummary(m_hub, changed, trade);
        *found = std::move(changed);
    });
    co_return;
}

QCoro::Task<> FilterBloc::onToggle(ToggleCriterionChanged event)
{
    const FormToggle &toggle = event.toggle;
    publishWith(FilterStatus::normal, [&](FilterState &next) {
        auto &criteria = next.criteria;
        if (event.add) {
            FilterCriterion made = FilterCriterion::make(toggle.parentKey.value_or(QString()),
                                                         toggle.key ? QString::number(*toggle.key) : QString());
            // Trade 3 takes title and trade 7 requestTitle; an unset trade counts as 0 and so
            // takes title.
            made.title = next.tradeType.value_or(0) < 5 ? toggle.title : toggle.requestTitle;
            criteria.push_back(std::move(made));
            return;
        }
        const QString key = toggle.parentKey.value_or(QString());
        const QString value = QString::number(toggle.key.value_or(0));
        // Options of one card share the parent key, so the value must match too, or another
        // option's criterion could be erased. Without a match the list stays as it is.
        const auto found = std::find_if(criteria.begin(), criteria.end(), [&](const FilterCriterion &criterion) {
            return criterion.key == key && criterion.value.value1 == value;
        });
        if (found != criteria.end())
            criteria.erase(found);
    });
    co_return;
}

QCoro::Task<> FilterBloc::onReplaced(CriteriaReplaced event)
{
    // Only the working list is replaced; loadedCriteria stays, so locks still follow the page's
    // arguments.
    publishWith(FilterStatus::normal, [&](FilterState &next) { next.criteria = std::move(event.criteria); });
    co_return;
}

QCoro::Task<> FilterBloc::onLabel(LabelSelected event)
{
    publishWith(FilterStatus::normal, [&](FilterState &next) { next.label = event.label; });
    co_return;
}

QCoro::Task<> FilterBloc::onDistricts(DistrictsSelected event)
{
    publishWith(FilterStatus::normal, [&](FilterState &next) {
        next.selectedDistricts = std::move(event.districts);
        // Without a new full list the known districts stay; the selection above is replaced, not
        // merged.
        if (event.allDistricts)
            next.allDistricts = std::move(*event.allDistricts);
    });
    co_return;
}

QCoro::Task<> FilterBloc::onReset(FiltersReset)
{
    publishWith(FilterStatus::normal, [](FilterState &next) {
        std::vector<FilterCriterion> kept;
        for (const FilterCriterion &criterion : next.criteria) {
            // An unset isDefault counts as false, so such a criterion is dropped.
            if (criterion.isDefault.value_or(false))
                kept.push_back(criterion);
        }
        next.criteria = std::move(kept);
        // A fixed trade keeps its pair and cards, since the page then has no rows to choose them
        // again. Otherwise the property title may stay behind: its row is drawn only for a trade
        // above 0, and onTrade clears the title first.
        if (next.canChangeTrade) {
            next.tradeType = -1;
            next.propertyType = -1;
            next.tradeTitle = kChooseTradeText.toString();
            next.formCards.clear();
        }
    });
    co_return;
}

QCoro::Task<quint64> FilterBloc::countMatchingFiles(std::vector<FilterCriterion> criteria,
                                                    std::optional<qint64> propertyType, std::optional<qint64> tradeType)
{
    // The dv:: prefix is needed, because inside the class the plain name finds the member with
    // three parameters.
    return dv::countMatchingFiles(m_api, m_hub, std::move(criteria), propertyType, tradeType);
}

// The coroutine owns its copy of the criteria, but api and hub are references and must outlive
// every suspension.
QCoro::Task<quint64> countMatchingFiles(ApiSession &api, LocalStore &hub, std::vector<FilterCriterion> criteria,
                                        std::optional<qint64> propertyType, std::optional<qint64> tradeType)
{
    const FileService files(api, hub, FileService::signedInUserTokens(hub));
    if (AccessRights::ofCurrentUser(hub).isManager())
        co_return files.countFilesMatching(criteria, tradeType, propertyType);

    // Stored server ids are unique and a file without one still has its local id, so
    // the distinct local ids are the distinct files.
    QSet<ObjectId> seen;
    for (const BinderViewModel &binder : ShelfService(api, hub).visibleBinders()) {
        // An unset type asked for does not mean "any": it differs from every set type, so those
        // binders are skipped.
        if (binder.binder().tradeType != tradeType || binder.binder().propertyType != propertyType)
            continue;
        // A file in two binders counts once: ids 4 and 7 from one binder and 7 and 9 from the next
        // make 3.
        seen.unite(files.fileIdsOfBinders({binder}, criteria));
        // Between binders the interface runs, so the busy dialog keeps turning.
        co_await kitSleep(std::chrono::milliseconds(0));
    }
    co_return quint64(seen.size());
}

} // namespace dv
