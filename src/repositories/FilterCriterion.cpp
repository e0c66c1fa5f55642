/*
 * Turns filter criteria into JSON and back, looks up a criterion for a form input, and derives the
 * price bounds and district key used for matching. Reading and writing are layered: lists go
 * through the single criterion, which hands its range to FilterRangeValue. Values stay texts
 * throughout; a price becomes a number only while it is being scaled. The functions keep no state
 * and return new values, so the criteria passed in by a caller stay unchanged.
 */
#include "repositories/FilterCriterion.h"

#include "server/JsonFields.h"
#include "store/entities/DravonelFilter.h"
#include "store/entities/FormInput.h"

#include <boost/json/serialize.hpp>

#include <cmath>

namespace json = boost::json;

namespace dv {

json::object FilterRangeValue::toJson() const
{
    json::object out;
    if (value1)
        out["value_1"] = toJsonString(*value1);
    if (value2)
        out["value_2"] = toJsonString(*value2);
    return out;
}

FilterRangeValue FilterRangeValue::fromJson(const json::object &object)
{
    return FilterRangeValue{jsonStringOrNull(object, "value_1"), jsonStringOrNull(object, "value_2")};
}

FilterRangeValue FilterRangeValue::copyWith(std::optional<QString> newValue1, std::optional<QString> newValue2) const
{
    // An empty optional means "keep", so a bound cannot be unset this way; an empty text does
    // replace the old one.
    return FilterRangeValue{newValue1 ? std::move(newValue1) : value1, newValue2 ? std::move(newValue2) : value2};
}

FilterCriterion FilterCriterion::make(const QString &key, std::optional<QString> value1,
                                      std::optional<QString> value2)
{
    FilterCriterion criterion;
    criterion.key = key;
    criterion.value = FilterRangeValue{std::move(value1), std::move(value2)};
    return criterion;
}

FilterCriterion FilterCriterion::fromBinderFilter(const DravonelFilter &filter)
{
    return make(filter.key.value_or(QString()), filter.value1, filter.value2);
}

json::object FilterCriterion::toJson() const
{
    json::object out;
    out["key"] = toJsonString(key);
    out["value"] = value.toJson();
    out["enabled"] = enabled;
    if (title)
        out["title"] = toJsonString(*title);
    if (isDefault)
        out["is_default"] = *isDefault;
    return out;
}

FilterCriterion FilterCriterion::fromJson(const json::value &value)
{
    if (!value.is_object())
        throw JsonTypeError("a filter criterion is not an object");
    const json::object &object = value.get_object();
    FilterCriterion criterion;
    criterion.key = jsonString(object, "key");
    criterion.value = FilterRangeValue::fromJson(jsonMap(object, "value"));
    criterion.title = jsonStringOrNull(object, "title");
    criterion.isDefault = jsonBoolOrNull(object, "is_default");
    return criterion;
}

// The order of the list is kept, and one malformed entry raises out of the whole call, so no
// partial list is returned.
std::vector<FilterCriterion> FilterCriterion::listFromJson(const json::array &list)
{
    std::vector<FilterCriterion> out;
    out.reserve(list.size());
    for (const json::value &entry : list)
        out.push_back(fromJson(entry));
    return out;
}

json::array FilterCriterion::listToJson(const std::vector<FilterCriterion> &criteria)
{
    json::array out;
    out.reserve(criteria.size());
    for (const auto &criterion : criteria)
        out.push_back(criterion.toJson());
    return out;
}

// Key, title, enabled and default flag carry over; only the range is replaced.
FilterCriterion FilterCriterion::copyWith(FilterRangeValue newValue) const
{
    FilterCriterion copy = *this;
    copy.value = std::move(newValue);
    return copy;
}

QString FilterCriterion::toText() const
{
    const std::string text = json::serialize(toJson());
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

std::optional<FilterRangeValue> filterOptionValue(const std::vector<FilterCriterion> &criteria, const FormInput &input)
{
    // A missing part counts as empty but the point stays, so an input without a group looks for
    // ".price_1".
    const QString key = input.parentKey.value_or(QString()) + u'.' + input.key.value_or(QString());
    for (const FilterCriterion &criterion : criteria) {
        if (criterion.key == key)
            return criterion.value;
    }
    return std::nullopt;
}

QString stripDigitGrouping(const QString &text)
{
    if (!text.contains(u','))
        return text;
    // remove works in place, hence the copy of the constant text.
    return QString(text).remove(u',');
}

namespace {

// Shared by both bounds: "1,000,000" loses its commas and gives "900000" with factor 0.9 and
// "1100000" with 1.1.
QString scaledPrice(const QString &price, double factor)
{
    bool ok = false;
    const double value = stripDigitGrouping(price).toDouble(&ok);
    const double scaled = value * factor;
    // Past the integer range there is no bound to write.
    if (!ok || !std::isfinite(scaled) || std::abs(scaled) >= 9.2e18)
        return QString();
    // std::llround rounds half away from zero.
    return QString::number(std::llround(scaled));
}

} // namespace

QString priceRangeLower(const QString &price) { return scaledPrice(price, 0.9); }

QString priceRangeUpper(const QString &price) { return scaledPrice(price, 1.1); }

std::vector<FilterCriterion> withDistrictMatch(std::vector<FilterCriterion> criteria)
{
    for (FilterCriterion &criterion : criteria) {
        if (criterion.key == u"district_array") {
            // Building the criterion anew also drops its title and default flag.
            criterion = FilterCriterion::make(QStringLiteral("district_match"), criterion.value.value1,
                                              criterion.value.value2);
            break;
        }
    }
    return criteria;
}

} // namespace dv
