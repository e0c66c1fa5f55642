#pragma once

#include "repositories/UserLinkedRepository.h"

namespace dv {

// The local repository of the account's tasks.
class TaskRepository : public UserLinkedRepository {
public:
    using UserLinkedRepository::UserLinkedRepository;
};

} // namespace dv
