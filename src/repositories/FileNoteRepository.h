#pragma once

#include "repositories/UserLinkedRepository.h"

namespace dv {

// The local repository of the note threads of property files.
class FileNoteRepository : public UserLinkedRepository {
public:
    using UserLinkedRepository::UserLinkedRepository;
};

} // namespace dv
