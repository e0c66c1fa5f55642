#pragma once

#include "repositories/UserLinkedRepository.h"

namespace dv {

// The local repository of binders and their filter items.
class BinderRepository : public UserLinkedRepository {
public:
    using UserLinkedRepository::UserLinkedRepository;
};

} // namespace dv
