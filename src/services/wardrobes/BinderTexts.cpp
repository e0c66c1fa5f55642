/*
 * Turns binder criteria into short Persian text, with summarizeCriterion as the one place that
 * reads a criterion. It picks a branch by the key: a record's title, a date span, a list of
 * districts, or a toggle title and then a numeric range. The summary, title and refresh functions
 * go through it and differ in how they take a missing record. A strict call then gives no value,
 * which is not the same as an empty text: the first can mark a binder broken, the second has
 * nothing to say.
 */
#include "services/wardrobes/BinderTexts.h"

#include "repositories/CityRepository.h"
#include "repositories/DistrictRepository.h"
#include "repositories/FileSearchQueryBuilder.h"
#include "repositories/FilterCriterion.h"
#include "repositories/FormCardRepository.h"
#include "repositories/HashtagRepository.h"
#include "repositories/ServiceLocator.h"
#include "repositories/UserRepository.h"
#include "services/files/FileFormTexts.h"
#include "services/files/FileLabels.h"
#include "services/files/FileViewModel.h"
#include "services/wardrobes/BinderViewModel.h"
#include "store/ValueHelpers.h"
#include "store/entities/DravonelFilter.h"
#include "store/entities/FormInput.h"

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace dv {

namespace {

// A district_array value is one text with this between its ids, so "12#,#,#,#15" splits into "12"
// and "15".
constexpr QStringView kDistrictSeparator = u"#,#,#,#";

std::optional<double> realOf(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return std::nullopt;
    bool ok = false;
    const double value = text->toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

// Reads the text as a double, so a fraction is accepted and cut off. No finite number, or a
// range_error from the formatter, gives an empty text instead of ending the whole summary.
QString dateOf(const QString &text)
{
    bool ok = false;
    const double millis = text.toDouble(&ok);
    if (!ok || !std::isfinite(millis))
        return QString();
    try {
        return formatJalaliDateOfMillis(qint64(millis));
    } catch (const std::range_error &) {
        return QString();
    }
}

// A bound as the summary writes it: amounts compacted, other numbers with two decimals.
QString boundText(double value, bool currency, bool withUnit)
{
    if (!currency)
        return formatDecimal(value);
    const QString integer = QString::number(qint64(std::llround(value)));
    return withUnit ? compactAmountWithUnit(integer) : compactAmount(integer);
}

// The pieces of a criterion that names a form input's range, or none when no such input.
QStringList rangePieces(LocalStore &hub, const DravonelFilter &criterion, qint64 tradeType)
{
    const QString key = criterion.key.value_or(QString());
    const qsizetype dot = key.indexOf(u'.');
    if (dot < 0)
        return {};
    // The first dot parts the parent key from the input's own key: "price.total_price" looks up
    // "total_price" under "price".
    const auto input = ServiceLocator::get<FormCardRepository>(hub)->findInput(key.mid(dot + 1), key.left(dot));
    if (!input)
        return {};
    const auto lower = realOf(criterion.value1);
    auto upper = realOf(criterion.value2);
    // std::llround has no defined result for infinity, so an infinite upper bound goes on as 0 and
    // is still written as a bound.
    if (upper && std::isinf(*upper))
        upper = 0.0;
    QStringList pieces{criterionLabelForTrade(*input, tradeType)};
    if (lower && upper)
        pieces << boundText(*lower, input->currency, false) << u"تا"_s << boundText(*upper, input->currency, true);
    else if (lower)
        pieces << boundText(*lower, input->currency, true);
    else if (upper)
        pieces << u"تا"_s << boundText(*upper, input->currency, true);
    return pieces;
}

} // namespace

namespace {

// The amount a text reads as, with the digits of its whole part that choose the unit. A
// stored bound may be a fraction ("1500000.5"): it is compacted as the value it reads as.
struct ReadAmount {
    QString digits;
    double value = 0;
    qint64 whole = 0;
};

// Whole numbers are read as integers first, which keeps their digits exact. Other text goes
// through a double: "12.5" gives the digits "12", the value 12.5 and the whole part 12.
std::optional<ReadAmount> readAmount(const QString &text)
{
    bool ok = false;
    const qint64 n = text.toLongLong(&ok);
    if (ok)
        return ReadAmount{text, double(n), n};
    const double value = text.toDouble(&ok);
    // A qint64 ends near 9.22e18 and converting a larger double to it is undefined, so such values
    // count as no amount.
    if (!ok || !std::isfinite(value) || std::abs(value) >= 9.2e18)
        return std::nullopt;
    const qint64 whole = qint64(std::trunc(value));
    return ReadAmount{QString::number(whole), value, whole};
}

// These length steps have to match the divisors in compactAmount, or the word would not fit the
// number beside it.
QString unitWord(qsizetype length)
{
    return length < 4 ? QString() : length <= 6 ? u"هزار"_s : length <= 9 ? u"میلیون"_s : u"میلیارد"_s;
}

} // namespace

QString compactAmount(const QString &integerText)
{
    const auto amount = readAmount(integerText);
    if (!amount)
        return integerText;
    const qsizetype length = amount->digits.size();
    if (length <= 3)
        return amount->digits == integerText ? integerText : formatDecimal(amount->value);
    const qint64 divisor = length <= 6 ? 1000 : length <= 9 ? 1000000 : 1000000000;
    // A 0 in second place drops the rest by integer division: "305500" has six digits, so 305500 /
    // 1000 gives "305". "315500" has a 1 there and gives "315.5".
    if (amount->digits.at(1) == u'0')
        return QString::number(amount->whole / divisor);
    return formatDecimal(amount->value / double(divisor));
}

QString compactAmountWithUnit(const QString &integerText)
{
    const auto amount = readAmount(integerText);
    return compactAmount(integerText) + u' ' + unitWord(amount ? amount->digits.size() : integerText.size());
}

QString criterionLabelForTrade(const FormInput &input, qint64 tradeType)
{
    // Codes above 8 fold onto the lower ones, so 10 counts as 2 and 14 as 6. The fold serves this
    // test only; the fallback gets the code as it came.
    const qint64 trade = tradeType > 8 ? tradeType - 8 : tradeType;
    if (input.parentKey == u"price"_s && input.key == u"total_price"_s && (trade == 2 || trade == 6))
        return (trade == 2 ? input.title : input.requestTitle).value_or(QString());
    return formInputTitleForTrade(input, tradeType);
}

std::optional<QString> summarizeCriterion(LocalStore &hub, const DravonelFilter &criterion, qint64 tradeType,
                                          bool strict)
{
    // Without a first value nothing is written, even when value2 is set. The result is an empty
    // text and not none, so a strict caller does not take the criterion for broken.
    if (!criterion.value1)
        return QString();
    const QString key = criterion.key.value_or(QString());
    const QString &value1 = *criterion.value1;
    const auto missing = [strict]() -> std::optional<QString> {
        if (strict)
            return std::nullopt;
        return QString();
    };
    // A record that exists but has no title gives an empty text; only an absent record counts as
    // missing.
    const auto titled = [&](const std::optional<QString> &title, bool found) -> std::optional<QString> {
        if (!found)
            return missing();
        return title.value_or(QString());
    };

    if (key == u"hashtag_ref"_s) {
        const auto found = ServiceLocator::get<HashtagRepository>(hub)->findByServerId(value1);
        return titled(found ? found->title : std::nullopt, found.has_value());
    }
    if (key == u"district_ref"_s) {
        const auto found = ServiceLocator::get<DistrictRepository>(hub)->findByServerId(value1);
        return titled(found ? found->title : std::nullopt, found.has_value());
    }
    if (key == u"city_ref"_s) {
        const auto found = ServiceLocator::get<CityRepository>(hub)->findByServerId(value1);
        return titled(found ? found->title : std::nullopt, found.has_value());
    }
    if (key == u"agent_ref"_s) {
        const auto found = ServiceLocator::get<UserRepository>(hub)->findUser(value1, UserType::agent);
        return titled(found ? found->fullName : std::nullopt, found.has_value());
    }
    QStringList pieces;
    // Has to come before the range step, as the dot in "date.register" would otherwise send that
    // key to the form input lookup.
    if (key == u"date"_s || key == u"date.register"_s) {
        pieces << u"تاریخ"_s;
        const bool firstNumeric = isNumericText(value1);
        const bool secondNumeric = criterion.value2 && isNumericText(*criterion.value2);
        if (firstNumeric && secondNumeric) {
            pieces << u"بین"_s << dateOf(value1) << u"و"_s << dateOf(*criterion.value2);
        } else {
            if (firstNumeric)
                pieces << u"از"_s << dateOf(value1);
            if (secondNumeric)
                pieces << u"تا"_s << dateOf(*criterion.value2);
        }
        return pieces.join(u' ');
    }
    if (key == u"district_array"_s) {
        auto districts = ServiceLocator::get<DistrictRepository>(hub);
        for (const QString &id : value1.split(kDistrictSeparator.toString(), Qt::SkipEmptyParts)) {
            // Unknown ids are skipped in strict mode too, so a lost district shortens this list
            // without making the binder broken.
            if (const auto district = districts->findByServerId(id))
                pieces << district->title.value_or(QString());
        }
        return pieces.join(u' ');
    }
    if (!isNumericText(value1))
        return value1;
    // A short value may be the number of a toggle, so that lookup goes first. "1.5" is no integer,
    // and a number may have no toggle under this key; both go on to the range.
    if (value1.size() < 5) {
        bool ok = false;
        const qint64 number = value1.toLongLong(&ok);
        if (ok) {
            if (const auto toggle = ServiceLocator::get<FormCardRepository>(hub)->findToggle(number, key))
                return toggle->title.value_or(QString());
        }
    }
    return rangePieces(hub, criterion, tradeType).join(u' ');
}

std::optional<QString> binderFilterSummary(LocalStore &hub, Dravonel &binder, bool strict)
{
    QStringList parts;
    for (const DravonelFilter &filter : binder.filters) {
        const auto summary = summarizeCriterion(hub, filter, binder.tradeType, strict);
        // Stops at the first criterion without a summary. The mark is only set here; a later run
        // that succeeds does not clear it.
        if (!summary) {
            binder.isBroken = true;
            return std::nullopt;
        }
        parts << *summary;
    }
    return parts.join(u' ');
}

std::optional<QString> binderItemFilterSummary(LocalStore &hub, BinderViewModel &binder, bool strict)
{
    Dravonel copy = binder.binder();
    auto summary = binderFilterSummary(hub, copy, strict);
    // The view model gives out its binder as const, so the work is done on a copy, which replaces
    // it only when the mark is new.
    if (copy.isBroken && !binder.binder().isBroken)
        binder = BinderViewModel(std::move(copy));
    return summary;
}

QString binderItemTitle(LocalStore &hub, const BinderViewModel &binder) { return binderTitle(hub, binder.binder()); }

bool binderHasCustomName(const Dravonel &binder) { return binder.name && !binder.name->isEmpty(); }

bool binderHasFilters(const Dravonel &binder) { return binder.id != 0 && !binder.filters.isEmpty(); }

QString binderTitle(LocalStore &hub, const Dravonel &binder)
{
    if (binderHasCustomName(binder))
        return *binder.name;
    QStringList pieces{tradeTypeLabel(binder.tradeType), propertyTypeNameOfCode(binder.propertyType)};
    if (binderHasFilters(binder)) {
        // A non-strict summary always has a value, so a lost record leaves its piece empty and the
        // binder stays unmarked.
        for (const DravonelFilter &filter : binder.filters)
            pieces << summarizeCriterion(hub, filter, binder.tradeType, false).value_or(QString());
    }
    return pieces.join(u' ');
}

void refreshCriterionSummary(LocalStore &hub, FilterCriterion &criterion, qint64 tradeType)
{
    // A throwaway criterion lets form values pass through the same code as stored ones. A title
    // left from earlier values is overwritten, even by none.
    DravonelFilter item;
    item.key = criterion.key;
    item.value1 = criterion.value.value1;
    item.value2 = criterion.value.value2;
    criterion.title = summarizeCriterion(hub, item, tradeType, true);
}

} // namespace dv
