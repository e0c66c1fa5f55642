#pragma once

#include "repositories/UserLinkedRepository.h"

namespace dv {

// The local repository of the places of binders on wardrobes.
class BinderPositionRepository : public UserLinkedRepository {
public:
    using UserLinkedRepository::UserLinkedRepository;
};

} // namespace dv
