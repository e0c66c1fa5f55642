/*
 * Reads numbers that may arrive as integers or reals by reducing both to a whole part; the two
 * public readers differ only in whether an unusable value raises or gives nothing.
 */
#include "server/JsonNumbers.h"

#include "server/JsonFields.h"

#include <cmath>
#include <string>

namespace dv {

namespace {

std::optional<qint64> wholePart(const boost::json::value &value)
{
    if (const auto whole = integerOf(value))
        return whole;
    // Casting a real outside the qint64 range is undefined, so the limit sits just under 2^63,
    // about 9.223e18. The cast drops the fraction towards zero: 2.9 gives 2 and -2.9 gives -2.
    if (value.is_double() && std::isfinite(value.get_double()) && std::abs(value.get_double()) < 9.2e18)
        return static_cast<qint64>(value.get_double());
    return std::nullopt;
}

} // namespace

std::optional<qint64> jsonWholeNumberOrNull(const boost::json::object &object, std::string_view key)
{
    const auto *value = object.if_contains(key);
    if (!value || value->is_null())
        return std::nullopt;
    if (const auto whole = wholePart(*value))
        return whole;
    throw JsonTypeError("\"" + std::string(key) + "\" is no number");
}

std::optional<qint64> jsonWholeNumberIfNumber(const boost::json::object &object, std::string_view key)
{
    const auto *value = object.if_contains(key);
    return value ? wholePart(*value) : std::nullopt;
}

} // namespace dv
