/*
 * Converts the filter page's arguments to a JSON object or text and back again. toJson and
 * fromJson spell the member names separately, so a name changed in one must change in the other,
 * or the round trip fails.
 */
#include "filter/FilterArgs.h"

#include "services/files/FileJson.h"
#include "server/JsonFields.h"

#include <boost/json/serialize.hpp>

namespace json = boost::json;

namespace dv {

json::object FilterArgs::toJson() const
{
    json::object out;
    out["filters"] = FilterCriterion::listToJson(filters);
    out["can_change_trade"] = canChangeTrade;
    out["return_results"] = returnResults;
    filejson::putIfSet(out, "trade_type", tradeType);
    filejson::putIfSet(out, "property_type", propertyType);
    return out;
}

QString FilterArgs::jsonText() const
{
    const std::string text = json::serialize(toJson());
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

std::optional<FilterArgs> FilterArgs::fromJson(const json::object &json)
{
    // One JsonTypeError from a reader discards the whole record, so callers get complete arguments
    // or none, and that exception stops here.
    try {
        FilterArgs args;
        args.filters = filejson::criteriaOf(json);
        args.canChangeTrade = jsonBool(json, "can_change_trade");
        args.returnResults = jsonBool(json, "return_results");
        args.tradeType = jsonIntOrNull(json, "trade_type");
        args.propertyType = jsonIntOrNull(json, "property_type");
        return args;
    } catch (const JsonTypeError &) {
        return std::nullopt;
    }
}

std::optional<FilterArgs> FilterArgs::fromJsonText(const QString &text) { return filejson::recordOfText<FilterArgs>(text); }

} // namespace dv
