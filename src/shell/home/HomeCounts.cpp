#include "shell/home/HomeCounts.h"

#include "server/JsonFields.h"

#include <boost/json/object.hpp>

#include <cmath>

namespace dv {

namespace {

std::optional<qint64> truncatedOrNull(const boost::json::object &record, std::string_view key)
{
    const auto *value = record.if_contains(key);
    if (!value || value->is_null())
        return std::nullopt;
    if (const auto whole = integerOf(*value))
        return whole;
    if (value->is_double() && std::isfinite(value->get_double()) && std::abs(value->get_double()) < 9.2e18)
        return static_cast<qint64>(value->get_double());
    throw JsonTypeError("\"" + std::string(key) + "\" is no number");
}

} // namespace

HomeCounts HomeCounts::fromJson(const boost::json::object &record)
{
    return HomeCounts{truncatedOrNull(record, "task"), truncatedOrNull(record, "conversation")};
}

boost::json::object HomeCounts::toJson() const
{
    boost::json::object out;
    out["task"] = task ? boost::json::value(*task) : boost::json::value(nullptr);
    out["conversation"] = conversation ? boost::json::value(*conversation) : boost::json::value(nullptr);
    return out;
}

} // namespace dv
