#pragma once

#include <QtCore/QHashFunctions>
#include <QtCore/QtGlobal>

#include <atomic>
#include <cstddef>
#include <optional>
#include <ranges>
#include <tuple>
#include <type_traits>
#include <utility>

namespace dv {

// The identity of one state object. Every construction and every copy makes a new
// identity, so two state objects that carry one are never equal: each published
// state reaches its screen, also when its data did not change. Moving keeps the
// object's identity (the moved-from object gets a fresh one).
class StateIdentity {
public:
    StateIdentity() noexcept : m_serial(next()) {}
    StateIdentity(const StateIdentity &) noexcept : m_serial(next()) {}
    StateIdentity(StateIdentity &&other) noexcept : m_serial(other.m_serial) { other.m_serial = next(); }
    StateIdentity &operator=(const StateIdentity &other) noexcept
    {
        if (this != &other)
            m_serial = next();
        return *this;
    }
    StateIdentity &operator=(StateIdentity &&other) noexcept
    {
        if (this != &other) {
            m_serial = other.m_serial;
            other.m_serial = next();
        }
        return *this;
    }
    ~StateIdentity() = default;

    bool operator==(const StateIdentity &) const noexcept = default;
    quint64 serial() const noexcept { return m_serial; }

private:
    static quint64 next() noexcept
    {
        static std::atomic<quint64> counter{0};
        return ++counter;
    }
    quint64 m_serial;
};

inline size_t qHash(const StateIdentity &identity, size_t seed = 0) noexcept
{
    return ::qHash(identity.serial(), seed);
}

template <class T>
concept HasEqualityFields = requires(const T &value) { value.equalityFields(); };

// Hash of one element of an equality list: enums by their underlying value,
// lists element by element, nested value objects by their own list.
template <class T>
size_t equalityHash(const T &value, size_t seed = 0);

namespace detail {

inline size_t combineHash(size_t seed, size_t value) noexcept
{
    return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

template <class Tuple, std::size_t... I>
size_t tupleHash(const Tuple &tuple, size_t seed, std::index_sequence<I...>)
{
    ((seed = combineHash(seed, equalityHash(std::get<I>(tuple), 0))), ...);
    return seed;
}

template <class T>
struct IsTuple : std::false_type {};
template <class... A>
struct IsTuple<std::tuple<A...>> : std::true_type {};
template <class A, class B>
struct IsTuple<std::pair<A, B>> : std::true_type {};

template <class T>
struct IsOptionalValue : std::false_type {};
template <class T>
struct IsOptionalValue<std::optional<T>> : std::true_type {};

} // namespace detail

template <class T>
size_t equalityHash(const T &value, size_t seed)
{
    using V = std::remove_cvref_t<T>;
    if constexpr (std::is_enum_v<V>) {
        return ::qHash(static_cast<std::underlying_type_t<V>>(value), seed);
    } else if constexpr (std::is_arithmetic_v<V>) {
        return ::qHash(value, seed);
    } else if constexpr (HasEqualityFields<V>) {
        return equalityHash(value.equalityFields(), seed);
    } else if constexpr (detail::IsTuple<V>::value) {
        return detail::tupleHash(value, seed, std::make_index_sequence<std::tuple_size_v<V>>{});
    } else if constexpr (detail::IsOptionalValue<V>::value) {
        return value ? detail::combineHash(seed, equalityHash(*value, 1)) : detail::combineHash(seed, 0);
    } else if constexpr (requires { qHash(value, seed); } && !std::ranges::range<V>) {
        return qHash(value, seed);
    } else if constexpr (std::ranges::range<V>) {
        size_t h = seed;
        for (const auto &element : value)
            h = detail::combineHash(h, equalityHash(element, 0));
        return h;
    } else {
        return qHash(value, seed);
    }
}

// Base of every screen state, event and value object that compares by an ordered
// equality list. The derived type declares
//     auto equalityFields() const { return std::tie(...); }
// Two objects are equal when they are of the same type and their lists are equal
// element by element; the hash is derived from the same list. A screen state that
// puts a StateIdentity first is never equal to another object.
template <class Derived>
class FieldEquality {
public:
    friend bool operator==(const Derived &a, const Derived &b) { return a.equalityFields() == b.equalityFields(); }
    friend size_t qHash(const Derived &value, size_t seed = 0) { return equalityHash(value.equalityFields(), seed); }
};

} // namespace dv
