#include "store/LocalStore.h"

#include "store/SettingsStore.h"
#include "store/model/StoreModel.h"

#include "platform/KnownFolders.h"

#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <stdexcept>

namespace dv {

namespace {

const QString kDbVersionKey = QStringLiteral("db_version");

[[noreturn]] void raiseClosed()
{
    throw StoreError(StoreError::Kind::closed, QStringLiteral("the local store is not open"));
}

} // namespace

ObjectStore &StoreHandle::store() const
{
    if (isClosed())
        raiseClosed();
    return *m_store;
}

void StoreHandle::close()
{
    if (m_store && !m_store->isClosed())
        m_store->close();
}

LocalStore::LocalStore(RepositoryFactory factory) : m_factory(std::move(factory)) {}

LocalStore::~LocalStore()
{
    // The repositories may outlive the hub in a holder's hands; the store must not.
    m_repositories.reset();
    if (m_handle)
        m_handle->close();
}

ObjectStore &LocalStore::store() const
{
    if (!m_handle)
        raiseClosed();
    return m_handle->store();
}

AppPreferences &LocalStore::preferences()
{
    if (!m_preferences)
        raiseClosed();
    return *m_preferences;
}

void LocalStore::open(bool checkSchemaVersion)
{
    m_preferences = std::make_unique<AppPreferences>();
    // The folder can be open only once in the process: let go of an earlier connection.
    if (m_handle)
        m_handle->close();
    m_handle.reset();

    if (checkSchemaVersion) {
        AppPreferences &preferences = *m_preferences;
        const bool unreadable = preferences.contains(kDbVersionKey) && !preferences.readIntOrNull(kDbVersionKey);
        if (unreadable)
            qDebug().noquote() << QStringLiteral("db_version is not an integer: the local store is made anew");
        if (!unreadable && preferences.dbVersion() == kSchemaVersion) {
            try {
                m_handle = std::make_unique<StoreHandle>(openStoreAtSupportDir());
                qDebug().noquote() << QStringLiteral("✅ ObjectBox store initialized");
            } catch (const StoreError &error) {
                qDebug().noquote() << QStringLiteral("❌ Error initializing ObjectBox: ") + error.message();
                qDebug().noquote() << QStringLiteral("    at openObjectBoxStore(") + localStoreFolder() + QStringLiteral(")");
                throw;
            }
        } else {
            deleteLocalStoreFiles();
            preferences.writeDbVersion();
            m_handle = std::make_unique<StoreHandle>(openStoreAtSupportDir());
            SettingsStore(*this).writeDefaults();
        }
    } else {
        m_handle = std::make_unique<StoreHandle>(openStoreAtSupportDir());
    }
    buildRepositories();
}

void LocalStore::closeOrReopen(bool reopen)
{
    if (!reopen) {
        if (m_handle)
            m_handle->close();
        return;
    }
    if (isOpen())
        return;
    if (!m_preferences)
        m_preferences = std::make_unique<AppPreferences>();
    m_handle.reset();
    m_handle = std::make_unique<StoreHandle>(openStoreAtSupportDir());
    buildRepositories();
    reloadCurrentUser();
}

bool LocalStore::reset()
{
    if (!m_preferences)
        raiseClosed();
    if (m_handle)
        m_handle->close();
    m_preferences->writeAssetsVersion(-1);
    m_preferences->writeFormVersion(-1);
    m_preferences->setWallpapersVersion(-1);
    saveNightMode(false);
    m_handle.reset();
    advanceSessionGeneration();
    deleteLocalStoreFiles();
    open(true);
    // The cached settings belong to rows that are gone now.
    SettingsStore(*this).reload();
    return true;
}

void LocalStore::reloadCurrentUser() { setCurrentUser(findCurrentUser()); }

void LocalStore::setCurrentUser(std::optional<User> user)
{
    const qint64 before = m_currentUser ? m_currentUser->id : 0;
    const qint64 after = user ? user->id : 0;
    m_currentUser = std::move(user);
    if (before != after)
        advanceSessionGeneration();
}

std::optional<User> LocalStore::findCurrentUser() const
{
    return store().box<User>().query(User_::current.equals(true)).build().findFirst();
}

const RepositorySet &LocalStore::repositorySet() const
{
    if (!m_factory)
        throw std::logic_error("this store hub was made without repositories");
    if (!m_repositories)
        raiseClosed();
    return *m_repositories;
}

void LocalStore::buildRepositories()
{
    if (m_factory)
        m_repositories = m_factory(*this);
    setCurrentUser(findCurrentUser());
}

QString localStoreFolder()
{
    return QDir(KnownFolders::applicationSupport()).filePath(QStringLiteral("obx"));
}

void deleteLocalStoreFiles()
{
    const QString folder = KnownFolders::applicationSupport() + QStringLiteral("/obx");
    // A plain file in its place would block the store for good.
    const QFileInfo info(folder);
    if ((info.isFile() || info.isSymLink()) && !QFile::remove(folder))
        throw StoreError(StoreError::Kind::io, QStringLiteral("cannot remove ") + folder);
    QDir dir(folder);
    if (!dir.mkpath(QStringLiteral(".")))
        throw StoreError(StoreError::Kind::io, QStringLiteral("cannot reach the store folder ") + folder);
    if (dir.exists() && !dir.removeRecursively())
        throw StoreError(StoreError::Kind::io, QStringLiteral("cannot delete the store folder ") + folder);
}

StoreHandle openStoreAtSupportDir() { return StoreHandle(openObjectBoxStore(localStoreFolder())); }

std::unique_ptr<ObjectStore> openObjectBoxStore(const QString &directory)
{
    return std::make_unique<ObjectStore>(directory, objectBoxModelDefinition());
}

} // namespace dv
