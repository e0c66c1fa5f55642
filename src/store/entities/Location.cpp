#include "store/entities/Location.h"

#include <charconv>
#include <cmath>
#include <string>

namespace dv {

namespace {

// The shortest decimal text that reads back as the same value; a whole number keeps ".0"
// and very small or very large values take exponent form (1e-7, 1.5e+21).
QString coordinateText(std::optional<double> value)
{
    if (!value)
        return QStringLiteral("null");
    const double v = *value;
    if (std::isnan(v))
        return QStringLiteral("NaN");
    if (std::isinf(v))
        return v > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    char buffer[64];
    const double magnitude = std::fabs(v);
    const bool exponent = magnitude != 0 && (magnitude < 1e-6 || magnitude >= 1e21);
    const auto format = exponent ? std::chars_format::scientific : std::chars_format::fixed;
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, v, format);
    std::string text(buffer, result.ptr);
    if (exponent) {
        // "1e-07" -> "1e-7", "1.5e+21" stays with its sign
        const auto e = text.find('e');
        std::string mantissa = text.substr(0, e);
        const char sign = text[e + 1];
        std::string digits = text.substr(e + 2);
        digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
        text = mantissa + 'e' + sign + digits;
    } else if (text.find('.') == std::string::npos) {
        text += ".0";
    }
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

} // namespace

QString Location::toString() const
{
    return QStringLiteral("{lat: ") + coordinateText(lat) + QStringLiteral(", lng: ") + coordinateText(lng)
        + QStringLiteral(", id: ") + QString::number(id) + QLatin1Char('}');
}

} // namespace dv
