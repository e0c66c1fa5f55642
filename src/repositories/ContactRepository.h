#pragma once

#include "repositories/UserLinkedRepository.h"

namespace dv {

// The local repository of the account's phone book.
class ContactRepository : public UserLinkedRepository {
public:
    using UserLinkedRepository::UserLinkedRepository;
};

} // namespace dv
