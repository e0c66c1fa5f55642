#pragma once

#include "repositories/UserRepository.h"
#include "store/LocalRepository.h"

#include <memory>

namespace dv {

// A repository of rows that belong to an account: it reaches the users through the hub's
// UserRepository.
class UserLinkedRepository : public LocalRepository {
public:
    UserLinkedRepository(LocalStore &hub, std::shared_ptr<UserRepository> users)
        : LocalRepository(hub), m_users(std::move(users))
    {
    }

    UserRepository &users() const { return *m_users; }

private:
    std::shared_ptr<UserRepository> m_users;
};

} // namespace dv
