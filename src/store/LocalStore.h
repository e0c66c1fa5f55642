#pragma once

#include "store/entities/User.h"

#include "objectdb/ObjectStore.h"
#include "platform/AppPreferences.h"

#include <QtCore/QObject>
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

// Holds the open object store of the folder "obx" under the application support folder,
// and the marker file that says it is open: a marker found at the next open means this
// run ended without closing it.
class StoreHandle {
public:
    explicit StoreHandle(std::unique_ptr<ObjectStore> store, QString marker = {})
        : m_store(std::move(store)), m_marker(std::move(marker))
    {
    }
    ~StoreHandle();
    StoreHandle(StoreHandle &&other) noexcept;
    StoreHandle &operator=(StoreHandle &&) = delete;

    // Raises StoreError (closed) once the store is closed.
    ObjectStore &store() const;
    // Closes the store, then removes the marker.
    void close();
    // Leaves the marker when the store closes: the next open checks the folder in full.
    void keepMarker() { m_marker.clear(); }
    bool isClosed() const { return !m_store || m_store->isClosed(); }

private:
    std::unique_ptr<ObjectStore> m_store;
    QString m_marker;
};

// What an open did with a store it found damaged: the folder was renamed and kept, and
// the hub went on with an empty store, as after a reset (so the first download runs again).
struct StoreRecovery {
    QString setAsideFolder;
    QString reason;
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
    // current one is deleted and made anew with the first-run settings. When the last run
    // ended with the store open, the folder is checked in full first (in a child process);
    // a damaged store, then or at opening, is set aside (see recovery()). Raises StoreError
    // when the store cannot be opened; the hub then holds no open store. Raises StoreError
    // (alreadyOpen) with storeInUseMessage() when another running program holds the folder.
    void open(bool checkSchemaVersion = true);
    // false closes the store; true reopens a closed one, without the version check, and
    // makes the repositories and the current user anew.
    void closeOrReopen(bool reopen);
    // Empties the local database and opens it again; returns true.
    bool reset();

    // Damage met in use (a damaged page or record, which the store raises as StoreError
    // corruptRecord): the store is marked for the full check at the next start, and the
    // handler is told on the hub's thread, also when another thread met it (through the
    // event loop then).
    void setDamageHandler(std::function<void(const QString &reason)> handler) { m_damageHandler = std::move(handler); }
    // Sets the open store aside as an open does that finds it damaged, and goes on with an
    // empty store (recovery() tells of it). Raises StoreError when the new store cannot open.
    void setAsideNow(const QString &reason);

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
    // Set by the first download's screen from before it closes the store until it has opened
    // it again: the worker thread owns the folder meanwhile, and realtime handlers leave
    // their events to the incremental sync that follows.
    bool isLentToWorker() const { return m_lentToWorker; }
    void setLentToWorker(bool lent) { m_lentToWorker = lent; }
    // The open store; raises StoreError (closed) when it is closed or was never opened.
    ObjectStore &store() const;
    // Raises StoreError (closed) before the first open.
    AppPreferences &preferences();
    // Set when the last open found the store damaged and started afresh; the shell then
    // tells the user and starts the first download.
    const std::optional<StoreRecovery> &recovery() const { return m_recovery; }
    // The repositories of the last open or reopen. Raises std::logic_error for a hub made
    // without a factory, and StoreError (closed) before the first open.
    const RepositorySet &repositorySet() const;

private:
    void buildRepositories();
    StoreHandle openRecovering();
    void checkAfterAbnormalEnd();
    void setAside(const QString &reason);
    void forgetDownloads();
    void setCurrentUser(std::optional<User> user);
    void watchForDamage();

    RepositoryFactory m_factory;
    std::unique_ptr<StoreHandle> m_handle;
    std::unique_ptr<AppPreferences> m_preferences;
    std::optional<User> m_currentUser;
    std::optional<StoreRecovery> m_recovery;
    std::shared_ptr<void> m_instanceLock;
    quint64 m_sessionGeneration = 0;
    bool m_lentToWorker = false;
    std::shared_ptr<RepositorySet> m_repositories;
    std::function<void(const QString &reason)> m_damageHandler;
    // Lives on the hub's thread: damage met on another thread is told through it.
    std::unique_ptr<QObject> m_damageContext;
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
// The marker file of the open store, inside its folder.
QString localStoreMarker();
// The Persian message for a user who starts the program while it already runs.
QString storeInUseMessage();
// Opens the store in directory with the model of the 28 entities.
std::unique_ptr<ObjectStore> openObjectBoxStore(const QString &directory);

} // namespace dv
