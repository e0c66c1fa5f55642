/*
 * Loads the file, cards and districts for a query once, then keeps the list of filter criteria up
 * to date as rows and chips are used. Only onLoad publishes a state. The three edit handlers
 * change the criteria in place through the state's pointer, so no edit makes the page rebuild, and
 * the widgets redraw themselves. Range rows are found by a "parent.key" text, chips by their group
 * and key, and all chosen districts share a single text.
 */
#include "filter/MatchingBloc.h"

#include "repositories/DistrictRepository.h"
#include "repositories/FormCardRepository.h"
#include "repositories/ServiceLocator.h"
#include "server/JsonFields.h"
#include "services/files/FileService.h"

#include <boost/json/parse.hpp>

using namespace Qt::Literals::StringLiterals;

namespace dv {

namespace {

// Gives end() when the key is not there. If a key occurs twice, only the first entry is seen.
std::vector<FilterCriterion>::iterator firstOfKey(std::vector<FilterCriterion> &criteria, const QString &key)
{
    return std::find_if(criteria.begin(), criteria.end(), [&](const FilterCriterion &c) { return c.key == key; });
}

// The separator stands before each id, so districts can be appended to the stored text or removed
// from it without a special case for the first one.
QString districtText(const FormToggle &chip)
{
    return MatchingBloc::kDistrictSeparator.toString() + chip.requestTitle.value_or(QString());
}

bool isDistrictChip(const FormToggle &chip) { return chip.parentKey == u"district_array"; }

// A chip without a key gives an empty text. That equals a stored empty value but not an unset one.
QString chipKeyText(const FormToggle &chip) { return chip.key ? QString::number(*chip.key) : QString(); }

} // namespace

boost::json::object MatchFilterArgs::toJson() const
{
    boost::json::object json;
    json["filters"] = FilterCriterion::listToJson(filters);
    json["file_id"] = fileId;
    return json;
}

// Gives nullopt for text that is no JSON, a root that is no object, filters that are no array or
// hold wrong types, and a file id that is no integer or exceeds the qint64 range. The parser
// reports through the error code, while listFromJson throws, hence the two ways out.
std::optional<MatchFilterArgs> MatchFilterArgs::fromJsonText(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    boost::system::error_code error;
    const boost::json::value json =
        boost::json::parse(boost::json::string_view(utf8.constData(), std::size_t(utf8.size())), error);
    if (error || !json.is_object())
        return std::nullopt;
    const boost::json::object &object = json.get_object();
    const auto *filters = object.if_contains("filters");
    const auto *fileId = object.if_contains("file_id");
    if (!filters || !filters->is_array() || !fileId || !(fileId->is_int64() || fileId->is_uint64()))
        return std::nullopt;
    if (fileId->is_uint64() && fileId->get_uint64() > quint64(std::numeric_limits<qint64>::max()))
        return std::nullopt;
    MatchFilterArgs args;
    try {
        args.filters = FilterCriterion::listFromJson(filters->get_array());
    } catch (const JsonTypeError &) {
        return std::nullopt;
    }
    args.fileId = fileId->is_int64() ? fileId->get_int64() : qint64(fileId->get_uint64());
    return args;
}

qint64 MatchFilterState::tradeCode() const
{
    if (!file)
        return 0;
    const qint64 trade = file->file().tradeType;
    // Trade 10 becomes 2 and 14 becomes 6, while 8 stays 8.
    return trade > 8 ? trade - 8 : trade;
}

// The total rent input gives "price.total_price". The layout and the handlers must build the key
// the same way, or a row would lose its stored criterion.
QString matchRangeKey(const FormInput &input)
{
    return input.parentKey.value_or(QString()) + u'.' + input.key.value_or(QString());
}

// A district counts as selected when the first district criterion's text contains it; other chips
// need a criterion of their group whose value equals their key. The enabled flag plays no part
// here.
bool matchChipSelected(const std::vector<FilterCriterion> &criteria, const FormToggle &chip)
{
    const QString key = chipKeyText(chip);
    bool districtSeen = false;
    for (const FilterCriterion &criterion : criteria) {
        if (isDistrictChip(chip) && !districtSeen && criterion.key == u"district_array") {
            districtSeen = true;
            if (criterion.value.value1 && criterion.value.value1->contains(districtText(chip)))
                return true;
        }
        if (criterion.key == chip.parentKey.value_or(QString()) && criterion.value.value1 == key)
            return true;
    }
    return false;
}

MatchingBloc::MatchingBloc(ApiSession &api, LocalStore &hub, QObject *parent)
    : Bloc(MatchFilterState{}, u"match_filter"_s, parent), m_api(api), m_hub(hub)
{
    on(&MatchingBloc::onLoad);
    on(&MatchingBloc::onRange);
    on(&MatchingBloc::onToggled);
    on(&MatchingBloc::onChip);
}

QCoro::Task<> MatchingBloc::onLoad(MatchFilterLoadRequested event)
{
    // A query that is no MatchFilterArgs leaves the page open with its buttons only.
    auto args = MatchFilterArgs::fromJsonText(event.query);
    if (!args)
        co_return;
    MatchFilterState next;
    // The file comes first because its trade and property type choose the cards. An id of 0 or
    // below is looked up as 0, and without a file both choices are 0.
    next.file = FileService(m_api, m_hub, {}).loadFileViewModel(ObjectId(args->fileId > 0 ? args->fileId : 0));
    next.cards = ServiceLocator::get<FormCardRepository>(m_hub)->cardsForTrade(
        next.tradeCode(), next.file ? next.file->file().propertyType : 0);
    if (next.file && next.file->file().districts) {
        const auto districts = ServiceLocator::get<DistrictRepository>(m_hub);
        for (const QString &serverId : *next.file->file().districts) {
            // An id with no stored district is skipped and gets no chip.
            if (auto district = districts->findByServerId(serverId))
                next.districts.push_back(std::move(*district));
        }
    }
    *next.criteria = std::move(args->filters);
    // Set before publishing, since the page waits for this status to decide on the total rent row.
    next.status = MatchFilterStatus::normal;
    publish(std::move(next));
}

QCoro::Task<> MatchingBloc::onRange(MatchPriceRangeChanged event)
{
    std::vector<FilterCriterion> &criteria = *state().criteria;
    const QString key = matchRangeKey(event.input);
    const FilterRangeValue range{event.minimum, event.maximum};
    if (auto found = firstOfKey(criteria, key); found != criteria.end()) {
        found->value = range;
    } else {
        // A range row steps only while enabled, which means its criterion was stored earlier or
        // added by the toggle, so its steps normally take the branch above.
        FilterCriterion added;
        added.key = key;
        added.value = range;
        criteria.push_back(std::move(added));
    }
    co_return;
}

QCoro::Task<> MatchingBloc::onToggled(MatchRangeToggled event)
{
    std::vector<FilterCriterion> &criteria = *state().criteria;
    const QString key = matchRangeKey(event.input);
    if (auto found = firstOfKey(criteria, key); found != criteria.end()) {
        // Only the flag changes and the stored bounds stay. A switched-off criterion remains in
        // the list, and the page drops it on saving.
        found->enabled = event.enabled;
    } else {
        FilterCriterion added;
        added.key = key;
        added.value = FilterRangeValue{event.minimum, event.maximum};
        added.enabled = event.enabled;
        criteria.push_back(std::move(added));
    }
    // Nothing is awaited here, but this statement is what makes the function a coroutine.
    co_return;
}

QCoro::Task<> MatchingBloc::onChip(MatchCriterionToggled event)
{
    std::vector<FilterCriterion> &criteria = *state().criteria;
    const FormToggle &chip = event.chip;
    const QString group = chip.parentKey.value_or(QString());
    const QString key = chipKeyText(chip);
    for (auto it = criteria.begin(); it != criteria.end(); ++it) {
        if (isDistrictChip(chip) && it->key == u"district_array") {
            const QString district = districtText(chip);
            if (event.selected)
                it->value.value1 = it->value.value1.value_or(QString()) + district;
            else if (it->value.value1)
                it->value.value1->remove(district);
            co_return;
        }
        if (it->key == group && it->value.value1 == key) {
            if (!event.selected)
                criteria.erase(it);
            co_return;
        }
    }
    FilterCriterion added;
    if (isDistrictChip(chip)) {
        added.key = u"district_array"_s;
        added.value.value1 = districtText(chip);
    } else {
        // Chips of one group get a criterion each, so "np" can occur once with "2" and once with
        // "3".
        added.key = group;
        added.value.value1 = key;
    }
    criteria.push_back(std::move(added));
}

} // namespace dv
