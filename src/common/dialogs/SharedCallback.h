#pragma once

#include <functional>
#include <memory>

namespace dv {

// A callback that compares by identity, as option records of the kit compare
// their callbacks: copies of one callback are equal, two separately made are not.
template<class Signature>
class SharedCallback;

template<class R, class... Args>
class SharedCallback<R(Args...)> {
public:
    SharedCallback() = default;
    SharedCallback(std::nullptr_t) {} // NOLINT
    template<class F, class = std::enable_if_t<std::is_invocable_r_v<R, F, Args...> &&
                                               !std::is_same_v<std::decay_t<F>, SharedCallback>>>
    SharedCallback(F &&function) // NOLINT: implicit, so lambdas can be assigned
        : m_function(std::make_shared<const std::function<R(Args...)>>(std::forward<F>(function)))
    {
    }

    explicit operator bool() const { return m_function && *m_function; }
    R operator()(Args... args) const { return (*m_function)(std::forward<Args>(args)...); }
    bool operator==(const SharedCallback &other) const { return m_function == other.m_function; }

private:
    std::shared_ptr<const std::function<R(Args...)>> m_function;
};

} // namespace dv
