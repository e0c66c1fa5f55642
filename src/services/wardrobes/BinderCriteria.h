#pragma once

#include "repositories/FilterCriterion.h"
#include "store/entities/FormCard.h"
#include "store/entities/FormInput.h"
#include "store/entities/FormToggle.h"

#include <QtCore/QString>

#include <optional>
#include <utility>
#include <vector>

namespace dv {

class LocalStore;

// The logic of the binder filter editor and its value dialog, apart from their widgets:
// which fields a binder of a trade and property type may filter, the criterion each
// choice makes, the layout of an option grid and the checks of a range.

// One field the editor lists: its title and the key that tells what opens for it.
struct BinderFilterField {
    QString title;
    QString key;  // "input#<input id>", "card#<card id>", or "card#-1" … "card#-5"

    bool operator==(const BinderFilterField &) const = default;
};

// The keys of the fields that are no form card of their own.
inline constexpr const char16_t *kDistrictField = u"card#-1";
inline constexpr const char16_t *kCityField = u"card#-2";
inline constexpr const char16_t *kHashtagField = u"card#-3";
inline constexpr const char16_t *kAgentField = u"card#-4";
inline constexpr const char16_t *kDateField = u"card#-5";

// The trade code of a binder's criteria (value_1 of the first), 0 when not a number.
qint64 binderTradeCodeOf(const std::vector<FilterCriterion> &criteria);
// The property code (value_1 of the second), 0 when not a number.
qint64 binderPropertyCodeOf(const std::vector<FilterCriterion> &criteria);
// The trade a range's summary is written for: 1 when the list is empty or not a number.
qint64 binderSummaryTradeOf(const std::vector<FilterCriterion> &criteria);

// The fields for the binder's trade and property type, in the order the editor lists
// them; none when the form has no card for them (the list does not open).
std::optional<std::vector<BinderFilterField>> binderFilterFields(LocalStore &hub,
                                                                 const std::vector<FilterCriterion> &criteria);

// What a chosen field key opens.
struct BinderFieldChoice {
    enum class Kind { none, input, card } kind = Kind::none;
    qint64 id = 0;  // the input's or card's local id; -1 … -5 for the fields above
};
BinderFieldChoice binderFieldChoiceOf(const QString &key);

// The criteria the editor makes; all are enabled.
FilterCriterion binderInputCriterion(LocalStore &hub, const FormInput &input, const QString &from, const QString &to,
                                     qint64 summaryTrade);
// None when no option was chosen (or the card has none to choose): nothing is added.
std::optional<FilterCriterion> binderCardCriterion(const FormCard &card, const std::optional<FormToggle> &chosen);
// "district_ref", "city_ref", "hashtag_ref" or "agent_ref" with the record's server id.
FilterCriterion binderReferenceCriterion(const QString &key, const QString &serverId, const QString &title);
FilterCriterion binderDateCriterion(const QString &startMillis, const QString &endMillis);

// The columns of an option grid: 4 for exactly four short options, else 3.
int binderOptionColumns(const std::vector<FormToggle> &options);

// How the range fields of the value dialog are set up.
struct CriterionRangeSetup {
    QString heading;
    std::optional<qint64> maxLength;
    bool currency = false;
};
// The heading is the given title, else the input's; a date range without its form
// input (local id 1) takes plain settings rather than failing.
CriterionRangeSetup criterionRangeSetup(const std::optional<FormInput> &input, const std::optional<QString> &title);

// The milliseconds of local midnight at the start of the Jalali day "year/month/day";
// -1 when the text is no such day.
qint64 jalaliDateTextToEpochMillis(const QString &text);
// The checks of the dialog's "ثبت": the two texts handed on, or none when the range is
// the wrong way round (the toast kRangeRefusedText). Unreadable numbers count as 0,
// unreadable dates as -1.
std::optional<std::pair<QString, QString>> acceptNumberRange(const QString &from, const QString &to);
std::optional<std::pair<QString, QString>> acceptDateRange(const QString &from, const QString &to);
inline constexpr const char16_t *kRangeRefusedText = u"لطفا مقادیر  کوچکتر و بزرگتر را صحیح وارد نمایید.";
// Where the pickers start: the typed day when it is after 1970; the first day of the typed
// year when that is after 1970. None: the picker starts today.
std::optional<qint64> datePickerStart(const QString &fieldText);
std::optional<qint64> yearPickerStart(const QString &fieldText);

// The rows of the create-binder form's criteria list with n criteria, p = propertyChosen.
struct BinderCriteriaListLayout {
    int rows = 0;
    bool addFilterButton = false;
    bool submitButton = false;

    bool operator==(const BinderCriteriaListLayout &) const = default;
};
BinderCriteriaListLayout binderCriteriaListLayout(int n, bool propertyChosen);

// The choices of the trade list and, for a trade, of the property list (the options of
// the first card of property kind -1 for offers, -2 for requests).
std::vector<FormToggle> binderTradeOptions(LocalStore &hub);
std::vector<FormToggle> binderPropertyOptions(LocalStore &hub, qint64 tradeCode);

} // namespace dv
