#pragma once

#include <QtCore/QString>

#include <array>
#include <optional>
#include <string_view>

namespace dv {

// One value of an enumeration that the store keeps as an integer code.
template <typename E>
struct EnumEntry {
    E value;
    qint64 code;
    std::string_view name;
};

// Specialised per enumeration with `typeName` and `entries`; the last entry is the
// value `unknown`, which every code outside the table reads as.
template <typename E>
struct EnumTraits;

template <typename E>
constexpr qint64 codeOf(E value)
{
    for (const auto &entry : EnumTraits<E>::entries)
        if (entry.value == value)
            return entry.code;
    return EnumTraits<E>::entries.back().code;
}

template <typename E>
constexpr E valueOfCode(qint64 code)
{
    const auto &entries = EnumTraits<E>::entries;
    for (std::size_t i = 0; i + 1 < entries.size(); ++i)
        if (entries[i].code == code)
            return entries[i].value;
    return entries.back().value;
}

// The stored form: the code, or nothing while the member is null.
template <typename E>
constexpr std::optional<qint64> dbCodeOf(std::optional<E> value)
{
    if (!value)
        return std::nullopt;
    return codeOf(*value);
}

template <typename E>
constexpr std::optional<E> valueOfDbCode(std::optional<qint64> code)
{
    if (!code)
        return std::nullopt;
    return valueOfCode<E>(*code);
}

// "AdStatus.published"
template <typename E>
QString enumText(E value)
{
    for (const auto &entry : EnumTraits<E>::entries)
        if (entry.value == value)
            return QString::fromLatin1(EnumTraits<E>::typeName) + QLatin1Char('.')
                + QString::fromLatin1(entry.name);
    return {};
}

} // namespace dv
