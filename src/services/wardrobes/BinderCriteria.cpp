/*
 * Turns a binder's list of filter criteria into what its editor offers, and the editor's input
 * back into criteria. The list is positional: the first criterion holds the trade code and the
 * second the property code, and these two choose the form cards whose inputs and titles become
 * filter fields. A chosen field's key is split into a kind and an id, the typed range is checked
 * and normalised to text, and one of the criterion builders wraps the result. The functions keep
 * no state between calls; those that need form data or summaries take the store as an argument.
 */
#include "services/wardrobes/BinderCriteria.h"

#include "services/wardrobes/BinderTexts.h"
#include "platform/JalaliCalendar.h"
#include "repositories/FormCardRepository.h"
#include "repositories/SearchRepository.h"
#include "repositories/ServiceLocator.h"
#include "services/files/FileFormTexts.h"
#include "services/files/FileLabels.h"
#include "services/files/FileViewModel.h"
#include "store/ValueHelpers.h"

using namespace Qt::Literals::StringLiterals;

namespace dv {

namespace {

// A missing text, one that is no whole number and one too large for 64 bits all give 0, so callers
// cannot tell them from a real "0".
qint64 integerOf(const std::optional<QString> &text)
{
    bool ok = false;
    const qint64 value = text ? text->toLongLong(&ok) : 0;
    return ok ? value : 0;
}

// Grouping commas are dropped before parsing, so "1,250,000" gives 1250000; an empty text gives 0.
double numberOf(QString text)
{
    text.remove(u',');
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? value : 0;
}

} // namespace

qint64 binderTradeCodeOf(const std::vector<FilterCriterion> &criteria)
{
    return criteria.empty() ? 0 : integerOf(criteria[0].value.value1);
}

qint64 binderPropertyCodeOf(const std::vector<FilterCriterion> &criteria)
{
    return criteria.size() < 2 ? 0 : integerOf(criteria[1].value.value1);
}

// Differs from binderTradeCodeOf only in its fallback: a first value of "abc" gives 1 here and 0
// there, while a stored "0" parses and stays 0 in both.
qint64 binderSummaryTradeOf(const std::vector<FilterCriterion> &criteria)
{
    bool ok = false;
    const qint64 trade = criteria.empty() ? 0 : criteria[0].value.value1.value_or(QString()).toLongLong(&ok);
    return ok ? trade : 1;
}

std::optional<std::vector<BinderFilterField>> binderFilterFields(LocalStore &hub,
                                                                 const std::vector<FilterCriterion> &criteria)
{
    const qint64 trade = binderTradeCodeOf(criteria);
    const qint64 property = binderPropertyCodeOf(criteria);
    const std::vector<FormCard> cards = ServiceLocator::get<FormCardRepository>(hub)->cardsForTrade(trade, property);
    if (cards.empty())
        return std::nullopt;
    std::vector<BinderFilterField> fields{{u"تاریخ"_s, QString::fromUtf16(kDateField)}};
    for (const FormInput &input : cards.front().inputs) {
        if (!input.filter)
            continue;
        const QString title = formInputTitleForTrade(input, trade);
        // District and city inputs get the fixed negative card keys instead of their own input id,
        // so binderFieldChoiceOf reports them as Kind::card. The district test looks at the parent
        // key and the city test at the input's own key.
        if (input.parentKey == u"district"_s)
            fields.push_back({title, QString::fromUtf16(kDistrictField)});
        else if (input.key == u"city"_s)
            fields.push_back({title, QString::fromUtf16(kCityField)});
        else
            fields.push_back({title, u"input#"_s + QString::number(input.id)});
    }
    if (trade > 4) {
        fields.push_back({u"شهر"_s, QString::fromUtf16(kCityField)});
        fields.push_back({u"محله"_s, QString::fromUtf16(kDistrictField)});
    }
    // Starts at 1 because the first card has already been spread out into its single inputs above;
    // each later card is one field as a whole.
    for (std::size_t i = 1; i < cards.size(); ++i)
        fields.push_back({cards[i].title.value_or(QString()), u"card#"_s + QString::number(cards[i].id)});
    fields.push_back({u"برچسب"_s, QString::fromUtf16(kHashtagField)});
    fields.push_back({u"کاربر بنگاه من"_s, QString::fromUtf16(kAgentField)});
    return fields;
}

BinderFieldChoice binderFieldChoiceOf(const QString &key)
{
    // Splitting gives at least one part even for an empty key, so parts[0] exists. "card#-5"
    // becomes Kind::card with id -5; a key with no "#" part gets id 0.
    const QStringList parts = key.split(u'#');
    const qint64 id = parts.size() > 1 ? integerOf(parts[1]) : 0;
    if (parts[0] == u"input"_s)
        return {BinderFieldChoice::Kind::input, id};
    if (parts[0] == u"card"_s)
        return {BinderFieldChoice::Kind::card, id};
    return {};
}

FilterCriterion binderInputCriterion(LocalStore &hub, const FormInput &input, const QString &from, const QString &to,
                                     qint64 summaryTrade)
{
    // The key joins parent and own key with a dot, and the bounds are set before the summary is
    // refreshed from the criterion.
    FilterCriterion criterion = FilterCriterion::make(
        input.parentKey.value_or(QString()) + u'.' + input.key.value_or(QString()), from, to);
    refreshCriterionSummary(hub, criterion, summaryTrade);
    return criterion;
}

std::optional<FilterCriterion> binderCardCriterion(const FormCard &card, const std::optional<FormToggle> &chosen)
{
    if (!chosen || card.toggles.isEmpty())
        return std::nullopt;
    const FormToggle &first = card.toggles[0];
    // The key comes from the card's first toggle, not from the chosen one, which supplies only the
    // value and title; a chosen toggle without a key is stored as "0".
    FilterCriterion criterion = FilterCriterion::make(first.parentKey.value_or(QString()),
                                                      QString::number(chosen->key.value_or(0)));
    criterion.title = chosen->title.value_or(QString());
    return criterion;
}

FilterCriterion binderReferenceCriterion(const QString &key, const QString &serverId, const QString &title)
{
    FilterCriterion criterion = FilterCriterion::make(key, serverId);
    criterion.title = title;
    criterion.isDefault = false;
    return criterion;
}

FilterCriterion binderDateCriterion(const QString &startMillis, const QString &endMillis)
{
    // A bound that does not parse leaves its place in the title empty, while the criterion still
    // carries the text as given.
    const auto dateOf = [](const QString &text) {
        bool ok = false;
        const qint64 millis = text.toLongLong(&ok);
        return ok ? formatJalaliDateOfMillis(millis) : QString();
    };
    FilterCriterion criterion = FilterCriterion::make(u"date"_s, startMillis, endMillis);
    criterion.title = u"تاریخ "_s + dateOf(startMillis) + u" تا "_s + dateOf(endMillis);
    return criterion;
}

int binderOptionColumns(const std::vector<FormToggle> &options)
{
    if (options.size() != 4)
        return 3;
    qsizetype total = 0;
    for (const FormToggle &option : options) {
        const qsizetype length = option.title.value_or(QString()).size();
        if (length > 12)
            return 3;
        total += length;
    }
    // Four titles of 7, 7, 7 and 8 characters total 29 and fit four columns; 8, 8, 7 and 7 total
    // 30 and fall back to three. A single title of 13 has already forced three.
    return total < 30 ? 4 : 3;
}

CriterionRangeSetup criterionRangeSetup(const std::optional<FormInput> &input, const std::optional<QString> &title)
{
    CriterionRangeSetup setup;
    // A given title wins even when it is empty; the input's title is used only when none was
    // passed.
    setup.heading = title ? *title : input ? input->title.value_or(QString()) : QString();
    if (input) {
        setup.maxLength = input->maxLength;
        setup.currency = input->currency;
    }
    return setup;
}

qint64 jalaliDateTextToEpochMillis(const QString &text)
{
    const QStringList parts = text.trimmed().split(u'/');
    // Exactly three parts are required, so "1403/1" and "1403/1/1/" both give -1.
    if (parts.size() != 3)
        return -1;
    bool ok[3] = {};
    const JalaliDate date{parts[0].toInt(&ok[0]), parts[1].toInt(&ok[1]), parts[2].toInt(&ok[2])};
    if (!ok[0] || !ok[1] || !ok[2] || !JalaliCalendar::isValid(date))
        return -1;
    return JalaliCalendar::startOfDay(date).toMSecsSinceEpoch();
}

std::optional<std::pair<QString, QString>> acceptNumberRange(const QString &from, const QString &to)
{
    const double low = numberOf(from);
    const double high = numberOf(to);
    // Equal bounds pass. An empty upper field counts as 0, so "500" to "" is refused.
    if (low > high)
        return std::nullopt;
    return std::pair{formatDecimal(low), formatDecimal(high)};
}

std::optional<std::pair<QString, QString>> acceptDateRange(const QString &from, const QString &to)
{
    const qint64 start = jalaliDateTextToEpochMillis(from);
    const qint64 end = jalaliDateTextToEpochMillis(to);
    // An unreadable end is -1 and so is refused against any start from 1970 on; the same day twice
    // passes.
    if (end < start)
        return std::nullopt;
    return std::pair{QString::number(start), QString::number(end)};
}

std::optional<qint64> datePickerStart(const QString &fieldText)
{
    const qint64 millis = jalaliDateTextToEpochMillis(fieldText);
    // Covers both the -1 of an unreadable text and real days before 1970.
    if (millis <= 0)
        return std::nullopt;
    return millis;
}

std::optional<qint64> yearPickerStart(const QString &fieldText)
{
    bool ok = false;
    const int year = fieldText.trimmed().toInt(&ok);
    // Year 0, as an unreadable text counts, lies long before 1970.
    if (!ok || year <= 0)
        return std::nullopt;
    const qint64 millis = jalaliYearStartMillis(year);
    // Jalali 1348 began in March 1969, so it gives none; 1349 began in March 1970 and is the first
    // year accepted.
    if (millis <= 0)
        return std::nullopt;
    return millis;
}

// With a property chosen, 2 criteria show only the add button, 3 to 6 show both, and 7 shows only
// submit. The case of 7 does not look at propertyChosen; other counts without a property, and
// counts above 7, show no button.
BinderCriteriaListLayout binderCriteriaListLayout(int n, bool propertyChosen)
{
    if (propertyChosen && n < 3)
        return {n, true, false};
    if (propertyChosen && n < 7)
        return {n, true, true};
    if (n == 7)
        return {7, false, true};
    return {n, false, false};
}

std::vector<FormToggle> binderTradeOptions(LocalStore &hub)
{
    return SearchRepository(hub).tradeOptions();
}

std::vector<FormToggle> binderPropertyOptions(LocalStore &hub, qint64 tradeCode)
{
    // Trade codes up to 4 read property kind -1 and higher ones -2, the same boundary at which
    // binderFilterFields adds the city and district fields, so the two must change together.
    const auto cards = ServiceLocator::get<FormCardRepository>(hub)->cardsForTrade(tradeCode, tradeCode <= 4 ? -1 : -2);
    std::vector<FormToggle> options;
    if (cards.empty())
        return options;
    for (const FormToggle &toggle : cards.front().toggles)
        options.push_back(toggle);
    return options;
}

} // namespace dv
