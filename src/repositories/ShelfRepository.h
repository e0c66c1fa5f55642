#pragma once

#include "repositories/UserLinkedRepository.h"

namespace dv {

// The local repository of wardrobes.
class ShelfRepository : public UserLinkedRepository {
public:
    using UserLinkedRepository::UserLinkedRepository;
};

} // namespace dv
