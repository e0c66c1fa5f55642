#pragma once

#include "store/entities/User.h"

#include "objectdb/ObjectStore.h"
#include "platform/AppPreferences.h"

#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>

namespace dv {

// The repositories that the layer above makes over a hub at each open. The store knows
// them only by this base: it makes and drops them and never looks inside.
class RepositorySet {
public:
    virtual ~RepositorySet() = default;
};

// Holds the open object store of the folder "obx" under the application support folder.
class StoreHandle {
public:
    explicit StoreHandle(std::unique_ptr<ObjectStore> store) : m_store(std::move(store)) {}

    // Raises StoreError (closed) once the store is closed.
    ObjectStore &store() const;
    void close();
    bool isClosed() const { return !m_store || m_store->isClosed(); }

private:
    std::unique_ptr<ObjectStore> m_store;
};

// The one way of the program to its local database: opens it (wiping a folder of another
// schema version), keeps the current user and the entity repositories, closes and reopens
// it around the first download and resets it. Everything runs on the calling thread; each
// thread that uses the store has a hub of its own.
class LocalStore {
public:
    // Makes the repositories over a hub; it runs at every open and reopen. A hub without
    // one holds no repositories.
    using RepositoryFactory = std::function<std::shared_ptr<RepositorySet>(LocalStore &)>;

    explicit LocalStore(RepositoryFactory factory = {});
    ~LocalStore();
    LocalStore(const LocalStore &) = delete;
    LocalStore &operator=(const LocalStore &) = delete;

    // Opens the store; with the check, a folder whose recorded schema version is not the
    // current one is deleted and made anew with the first-run settings. Raises StoreError
    // when the store cannot be opened; the hub then holds no open store.
    void open(bool checkSchemaVersion = true);
    // false closes the store; true reopens a closed one, without the version check, and
    // makes the repositories and the current user anew.
    void closeOrReopen(bool reopen);
    // Empties the local database and opens it again; returns true.
    bool reset();

    // Reads the current user (the one whose `current` is true) again.
    void reloadCurrentUser();
    std::optional<User> findCurrentUser() const;
    const std::optional<User> &currentUser() const { return m_currentUser; }

    // Moves on whenever the current user becomes another one (sign-in, sign-out, switch,
    // kick) and at every reset. A caller that waited reads it again before it writes: an
    // answer meant for the account of before must not land in the next one's data.
    quint64 sessionGeneration() const { return m_sessionGeneration; }
    void advanceSessionGeneration() { ++m_sessionGeneration; }

    bool isOpen() const { return m_handle && !m_handle->isClosed(); }
    // The open store; raises StoreError (closed) when it is closed or was never opened.
    ObjectStore &store() const;
    // Raises StoreError (closed) before the first open.
    AppPreferences &preferences();
    // The repositories of the last open or reopen. Raises std::logic_error for a hub made
    // without a factory, and StoreError (closed) before the first open.
    const RepositorySet &repositorySet() const;

private:
    void buildRepositories();
    void setCurrentUser(std::optional<User> user);

    RepositoryFactory m_factory;
    std::unique_ptr<StoreHandle> m_handle;
    std::unique_ptr<AppPreferences> m_preferences;
    std::optional<User> m_currentUser;
    quint64 m_sessionGeneration = 0;
    std::shared_ptr<RepositorySet> m_repositories;
};

// The session as a caller found it before a wait: still current afterwards only when the
// hub's current user has not changed and no reset ran meanwhile.
class SessionStamp {
public:
    explicit SessionStamp(const LocalStore &hub) : m_hub(&hub), m_generation(hub.sessionGeneration()) {}
    bool isCurrent() const { return m_hub->sessionGeneration() == m_generation; }

private:
    const LocalStore *m_hub;
    quint64 m_generation;
};

inline void openLocalStore(LocalStore &hub, bool checkSchemaVersion = true) { hub.open(checkSchemaVersion); }

// The folder of the store: "obx" under the application support folder.
QString localStoreFolder();
// Removes that folder with all its contents; a missing folder is no error. Raises
// StoreError (io) when it cannot be removed.
void deleteLocalStoreFiles();
StoreHandle openStoreAtSupportDir();
// Opens the store in directory with the model of the 28 entities.
std::unique_ptr<ObjectStore> openObjectBoxStore(const QString &directory);

} // namespace dv
