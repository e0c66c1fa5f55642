#pragma once

#include "repositories/UserLinkedRepository.h"

namespace dv {

// The local repository of personal notes.
class NoteRepository : public UserLinkedRepository {
public:
    using UserLinkedRepository::UserLinkedRepository;
};

} // namespace dv
