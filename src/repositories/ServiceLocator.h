#pragma once

#include "store/LocalRepository.h"
#include "store/LocalStore.h"

#include <memory>
#include <stdexcept>
#include <typeinfo>

namespace dv {

// Hands out the repositories of a store hub by class, searching them in the hub's order.
class ServiceLocator {
public:
    // Raises std::logic_error when the hub holds no repository of class T.
    template <class T>
    static std::shared_ptr<T> get(const LocalStore &hub)
    {
        for (const auto &repository : hub.repositories()) {
            if (auto typed = std::dynamic_pointer_cast<T>(repository))
                return typed;
        }
        throw std::logic_error(std::string("the store hub holds no ") + typeid(T).name());
    }
};

} // namespace dv
