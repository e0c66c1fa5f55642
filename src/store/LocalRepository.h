#pragma once

#include "store/LocalStore.h"
#include "store/entities/Location.h"
#include "store/entities/PersonalInfo.h"
#include "store/entities/User.h"

#include "objectdb/Box.h"

#include <optional>
#include <type_traits>

namespace dv {

// The base of every local entity repository: reaches the store only through its hub, so
// that it keeps working across a close and reopen of the store.
class LocalRepository {
public:
    explicit LocalRepository(LocalStore &hub) : m_hub(hub) {}
    virtual ~LocalRepository() = default;
    LocalRepository(const LocalRepository &) = delete;
    LocalRepository &operator=(const LocalRepository &) = delete;

    LocalStore &hub() const { return m_hub; }

    // The box of T on the hub's store; raises StoreError while the store is closed.
    template <class T>
    Box<T> box() const
    {
        return m_hub.store().template box<T>();
    }

    // Puts the entity with its relations in one write transaction; a new entity gets its id.
    template <class T>
    ObjectId put(T &entity)
    {
        return box<T>().put(entity);
    }

    template <class T>
    std::optional<T> getById(ObjectId id) const
    {
        return box<T>().get(id);
    }

    // Stores the entity with its relations and returns its id. A User is stored after its
    // contact details and map position, and the hub's current user is read again.
    template <class T>
    ObjectId save(T &entity)
    {
        if constexpr (std::is_same_v<T, User>)
            return saveUser(entity);
        else
            return put(entity);
    }

    template <class T>
    bool removeById(ObjectId id)
    {
        return box<T>().remove(id);
    }

    // The hub's current user, read first when the hub holds none.
    std::optional<User> currentUser() const;
    // The account of the current user: the user itself when it is an account, else its parent.
    std::optional<User> currentAccount() const;
    std::optional<User> currentAccount(const User &user) const;

    // The first user with the server id and the stored type. An agent must also belong to
    // the account with the local id parentId, by default the current account (0 when
    // nobody is signed in); a user needs nothing more; unknown finds nobody.
    std::optional<User> findUser(const QString &serverId, UserType type,
                                 std::optional<ObjectId> parentId = std::nullopt) const;
    // The current account's agent with the server id gets the status; false when the
    // account has no such agent.
    bool setAgentStatus(const QString &serverId, qint64 status);
    // Removes the current account's agent with the server id; false when there is none.
    bool removeAgent(const QString &serverId);

private:
    ObjectId saveUser(User &user);

    LocalStore &m_hub;
};

} // namespace dv
