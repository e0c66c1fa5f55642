#pragma once

#include "repositories/UserLinkedRepository.h"

namespace dv {

// The local repository of property files and their details.
class FileRepository : public UserLinkedRepository {
public:
    using UserLinkedRepository::UserLinkedRepository;
};

} // namespace dv
