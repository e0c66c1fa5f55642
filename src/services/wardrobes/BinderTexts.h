#pragma once

#include "store/entities/Dravonel.h"

#include <QtCore/QString>

#include <optional>

namespace dv {

class BinderViewModel;
class LocalStore;
struct DravonelFilter;
struct FilterCriterion;
struct FormInput;

// The short Persian texts of binder criteria and binders. They read the local store
// (hashtags, districts, cities, agents, the form structure) and never the server.

// An amount in thousands, millions or billions, without its word: when the second digit
// is 0 the whole number (2050000 -> "2"), else up to two decimals (2500000 -> "2.5"). A
// fraction counts by its whole part's digits (1500000.5 -> "1.5"); a text that is no
// number comes back as it is.
QString compactAmount(const QString &integerText);
// compactAmount, one space and "هزار", "میلیون" or "میلیارد" (nothing below 1000).
QString compactAmountWithUnit(const QString &integerText);
// The label of an input inside a binder's summary: formInputTitleForTrade without the
// two total-rent labels.
QString criterionLabelForTrade(const FormInput &input, qint64 tradeType);

// The summary of one stored criterion for a trade code. Strict: a hashtag, district,
// city or agent the store no longer holds makes it none; else that piece is left out.
std::optional<QString> summarizeCriterion(LocalStore &hub, const DravonelFilter &criterion, qint64 tradeType,
                                          bool strict);

// The summaries of the binder's stored criteria, in order, joined by one space. Strict:
// none as soon as one criterion has none, and the binder is marked broken.
std::optional<QString> binderFilterSummary(LocalStore &hub, Dravonel &binder, bool strict);
// The same for the binder a view model holds; the mark lands on the view model's binder.
std::optional<QString> binderItemFilterSummary(LocalStore &hub, BinderViewModel &binder, bool strict);

bool binderHasCustomName(const Dravonel &binder);
// A stored binder (id not 0) with at least one filter item.
bool binderHasFilters(const Dravonel &binder);
// Its own name, else the trade label, the property type's name and the non-strict
// summaries of its criteria, joined by single spaces.
QString binderTitle(LocalStore &hub, const Dravonel &binder);
// The title of the binder a view model holds.
QString binderItemTitle(LocalStore &hub, const BinderViewModel &binder);

// Sets the criterion's title to the strict summary of its key and values for the trade
// (no title when a referenced record is missing).
void refreshCriterionSummary(LocalStore &hub, FilterCriterion &criterion, qint64 tradeType);

} // namespace dv
