#pragma once

#include <optional>
#include <stdexcept>
#include <utility>

namespace dv {

// A field of an element's state that its creation step fills. Reading it before
// then is a fault of the program and fails loudly instead of giving a default.
template <class T>
class Late {
public:
    Late() = default;

    void set(T value) { m_value = std::move(value); }
    bool isSet() const { return m_value.has_value(); }

    const T &get() const
    {
        if (!m_value)
            throw std::logic_error("a state field was read before it was set");
        return *m_value;
    }
    T &get()
    {
        if (!m_value)
            throw std::logic_error("a state field was read before it was set");
        return *m_value;
    }
    const T &operator*() const { return get(); }
    const T *operator->() const { return &get(); }

private:
    std::optional<T> m_value;
};

} // namespace dv
