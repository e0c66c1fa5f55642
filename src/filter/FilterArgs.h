#pragma once

#include "repositories/FilterCriterion.h"

#include <QtCore/QString>

#include <boost/json/object.hpp>

#include <optional>
#include <vector>

namespace dv {

// The arguments of the filter page (route "filter", JSON text under "query"): the
// starting criteria (those marked is_default stay locked), whether the trade and
// property rows show, and whether saving hands the criteria back to the opener.
struct FilterArgs {
    std::vector<FilterCriterion> filters;
    bool canChangeTrade = true;
    bool returnResults = false;
    std::optional<qint64> tradeType;
    std::optional<qint64> propertyType;

    // "filters", "can_change_trade" and "return_results" always, in that order; the two
    // types only when set.
    boost::json::object toJson() const;
    QString jsonText() const;
    // None unless the three required members are there with their types, every criterion
    // reads, and a type that is there (and not null) is an integer.
    static std::optional<FilterArgs> fromJson(const boost::json::object &json);
    // None as well for a text that is no JSON object.
    static std::optional<FilterArgs> fromJsonText(const QString &text);

    bool operator==(const FilterArgs &) const = default;
};

} // namespace dv
