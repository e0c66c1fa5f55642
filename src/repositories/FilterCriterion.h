#pragma once

#include <QtCore/QString>

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include <optional>
#include <vector>

namespace dv {

struct DravonelFilter;
struct FormInput;

// The restricting texts of one criterion: a lower bound or single value, and an upper bound.
struct FilterRangeValue {
    std::optional<QString> value1;
    std::optional<QString> value2;

    // {"value_1": …, "value_2": …}, each member only when set.
    boost::json::object toJson() const;
    // Raises JsonTypeError when a value is neither a text nor null.
    static FilterRangeValue fromJson(const boost::json::object &object);

    // A copy with the bounds given replaced; a bound not given is kept.
    FilterRangeValue copyWith(std::optional<QString> newValue1, std::optional<QString> newValue2 = std::nullopt) const;

    friend bool operator==(const FilterRangeValue &, const FilterRangeValue &) = default;
};

// One criterion of a file filter: a key naming what is restricted and its range.
struct FilterCriterion {
    QString key;
    FilterRangeValue value;
    bool enabled = true;
    std::optional<QString> title;
    std::optional<bool> isDefault;

    static FilterCriterion make(const QString &key, std::optional<QString> value1,
                                std::optional<QString> value2 = std::nullopt);
    // From a binder's stored filter item; a missing key becomes "".
    static FilterCriterion fromBinderFilter(const DravonelFilter &filter);

    // Members in the order key, value, enabled, title, is_default.
    boost::json::object toJson() const;
    // Raises JsonTypeError for a missing or mistyped key or value; the result is enabled.
    static FilterCriterion fromJson(const boost::json::value &json);
    static std::vector<FilterCriterion> listFromJson(const boost::json::array &list);
    static boost::json::array listToJson(const std::vector<FilterCriterion> &criteria);

    FilterCriterion copyWith(FilterRangeValue newValue) const;

    // What printing a criterion shows: its JSON text.
    QString toText() const;

    // Key and range only: titles, flags and enabled take no part.
    friend bool operator==(const FilterCriterion &a, const FilterCriterion &b)
    {
        return a.key == b.key && a.value == b.value;
    }
};

// The range of the first criterion, in list order, keyed by the input's group, a point and
// its key ("price" and "price_1": "price.price_1"); none when no criterion has that key.
std::optional<FilterRangeValue> filterOptionValue(const std::vector<FilterCriterion> &criteria, const FormInput &input);

// The text without its thousands separators ",".
QString stripDigitGrouping(const QString &text);
// The bounds a price matches within: 0.9 and 1.1 times it, rounded half away from zero, as
// integer texts; the empty text for a price that is no number (it may be grouped with ",").
QString priceRangeLower(const QString &price);
QString priceRangeUpper(const QString &price);

// The criteria with the first "district_array" criterion turned into "district_match"
// (the same values, enabled) at its place: a match list compares districts that way.
std::vector<FilterCriterion> withDistrictMatch(std::vector<FilterCriterion> criteria);

} // namespace dv
