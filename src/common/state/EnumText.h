#pragma once

#include <QtCore/QString>
#include <QtCore/QStringView>

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <type_traits>

// Declares an enumeration whose values know their names, in declaration order:
//     DV_ENUM(LoginStatus, init, normal, navigateToHome, navigateToCloud)
// Values are compared by identity; positions follow the declaration. Codes and
// titles, where an enumeration has them, live in tables next to it.
#define DV_ENUM(Name, ...)                                                                                             \
    enum class Name { __VA_ARGS__ };                                                                                   \
    [[maybe_unused]] constexpr std::string_view dvEnumTypeName(Name) { return #Name; }                                 \
    [[maybe_unused]] constexpr std::string_view dvEnumValueList(Name) { return #__VA_ARGS__; }

namespace dv {

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires(E e) {
    { dvEnumValueList(e) } -> std::convertible_to<std::string_view>;
};

namespace detail {

constexpr bool isNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

constexpr std::size_t countValues(std::string_view list)
{
    std::size_t count = list.empty() ? 0 : 1;
    for (char c : list)
        count += c == ',' ? 1 : 0;
    return count;
}

template <NamedEnum E>
constexpr auto valueNames()
{
    constexpr std::string_view list = dvEnumValueList(E{});
    std::array<std::string_view, countValues(list)> names{};
    std::size_t at = 0;
    for (std::size_t i = 0; i < names.size(); ++i) {
        while (at < list.size() && !isNameChar(list[at]))
            ++at;
        const std::size_t begin = at;
        while (at < list.size() && isNameChar(list[at]))
            ++at;
        names[i] = list.substr(begin, at - begin);
        while (at < list.size() && list[at] != ',')
            ++at;
    }
    return names;
}

} // namespace detail

// Number of values of an enumeration.
template <NamedEnum E>
constexpr std::size_t enumCount()
{
    return detail::countValues(dvEnumValueList(E{}));
}

// Position of a value in the declaration, from 0.
template <NamedEnum E>
constexpr int enumPosition(E value)
{
    return static_cast<int>(value);
}

// The value's bare name: "navigateToHome".
template <NamedEnum E>
QString enumName(E value)
{
    constexpr auto names = detail::valueNames<E>();
    const auto position = static_cast<std::size_t>(value);
    if (position >= names.size())
        return QString();
    return QString::fromLatin1(names[position].data(), qsizetype(names[position].size()));
}

// The value's text form: the enumeration's name, a full stop and the value's name,
// "LoginStatus.navigateToHome".
template <NamedEnum E>
QString enumText(E value)
{
    constexpr std::string_view type = dvEnumTypeName(E{});
    return QString::fromLatin1(type.data(), qsizetype(type.size())) + u'.' + enumName(value);
}

// The text behind the last full stop of a text form.
inline QString bareName(QStringView text)
{
    const qsizetype dot = text.lastIndexOf(u'.');
    return (dot < 0 ? text : text.mid(dot + 1)).toString();
}

// The value whose bare name equals the text, if any.
template <NamedEnum E>
std::optional<E> enumFromName(QStringView name)
{
    constexpr auto names = detail::valueNames<E>();
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (name == QLatin1String(names[i].data(), qsizetype(names[i].size())))
            return static_cast<E>(i);
    }
    return std::nullopt;
}

} // namespace dv
