#pragma once

#include "store/LocalStore.h"
#include "store/entities/Location.h"
#include "store/entities/PersonalInfo.h"
#include "store/entities/User.h"

#include "objectdb/Box.h"

#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace dv {

struct File;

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

    // Puts them in one write transaction, in list order, and returns their ids.
    template <class T>
    std::vector<ObjectId> putMany(std::vector<T> &entities)
    {
        std::vector<ObjectId> ids;
        if (entities.empty())
            return ids;
        box<T>().putMany(entities);
        ids.reserve(entities.size());
        for (const auto &entity : entities)
            ids.push_back(entity.id);
        return ids;
    }

    template <class T>
    std::optional<T> getById(ObjectId id) const
    {
        return box<T>().get(id);
    }

    // Every stored T in store order, read in one read transaction.
    template <class T>
    std::vector<T> getAll() const
    {
        return box<T>().getAll();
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

    // Removes those rows in one write transaction; the number removed.
    template <class T>
    quint64 removeMany(const std::vector<ObjectId> &ids)
    {
        if (ids.empty())
            return 0;
        return box<T>().removeMany(ids);
    }

    // Runs work in one write transaction of the hub's store: every put and removal inside
    // joins it, and an exception leaves the store as it was. work may run again when the
    // store must grow, so it should change nothing but the store.
    template <class F>
    auto inWriteTransaction(F &&work) const
    {
        return m_hub.store().write(std::forward<F>(work));
    }

    // The hub's current user, read first when the hub holds none.
    std::optional<User> currentUser() const;
    // The account of the current user: the user itself when it is an account, else its parent.
    std::optional<User> currentAccount() const;
    std::optional<User> currentAccount(const User &user) const;

    // The given user, else the current user, else a blank user that is not stored.
    User resolveUser(const std::optional<User> &user = std::nullopt) const;

    // The role rules. Each test takes a user; without one it tests the current user, and
    // with nobody signed in every test is false.
    bool isAccountOwner(const std::optional<User> &user = std::nullopt) const;
    bool isManagerOrViceManager(const std::optional<User> &user = std::nullopt) const;
    bool isSecretary(const std::optional<User> &user = std::nullopt) const;
    bool hasSensitiveInfoAccess(const std::optional<User> &user = std::nullopt) const;
    // The current user is a manager, or the given user holds the phone-book right.
    bool hasPhoneBookRight(const std::optional<User> &user = std::nullopt) const;
    // Editing and removing files: managers always, an agent with the right's bit.
    bool hasEditRight(const std::optional<User> &user = std::nullopt) const;
    bool hasDeleteRight(const std::optional<User> &user = std::nullopt) const;
    // The file is the user's own: its owner for the account owner, else its agent.
    bool isOwnFile(const File &file, const std::optional<User> &user = std::nullopt) const;
    bool canSeeSensitiveInfo(const File &file, const std::optional<User> &user = std::nullopt) const;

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
