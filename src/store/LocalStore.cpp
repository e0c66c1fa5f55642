#include "store/LocalStore.h"

#include "store/SettingsStore.h"
#include "store/entities/Contact.h"
#include "store/entities/File.h"
#include "store/entities/Location.h"
#include "store/model/StoreModel.h"

#include "objectdb/StoreCheck.h"
#include "platform/KnownFolders.h"

#include <QtCore/QDateTime>
#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QThread>

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <stdexcept>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace dv {

namespace {

const QString kDbVersionKey = QStringLiteral("db_version");

[[noreturn]] void raiseClosed()
{
    throw StoreError(StoreError::Kind::closed, QStringLiteral("the local store is not open"));
}

// One running program per support folder: two would sync, reset and delete the same store
// under each other. The lock is on a file beside the store folder (which resets delete) and
// lasts while any hub of this process that took it exists, so the first download's close
// and reopen leave no gap for another program. It ends with the process, also in a crash.
struct InstanceLock {
    int fd = -1;
    pid_t owner = 0;
    ~InstanceLock() { ::close(fd); }
};

std::shared_ptr<void> takeInstanceLock()
{
    static std::mutex mutex;
    static std::map<QString, std::weak_ptr<InstanceLock>> held;
    const QString path = KnownFolders::applicationSupport() + QStringLiteral("/obx.lock");
    std::lock_guard guard(mutex);
    auto &slot = held[path];
    // A forked child inherits the parent's entry but not its right to the store.
    if (auto existing = slot.lock(); existing && existing->owner == ::getpid())
        return existing;
    QDir().mkpath(KnownFolders::applicationSupport());
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        throw StoreError(StoreError::Kind::io,
                         QStringLiteral("cannot open the lock file %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK)
            throw StoreError(StoreError::Kind::alreadyOpen, storeInUseMessage());
        throw StoreError(StoreError::Kind::io,
                         QStringLiteral("cannot lock %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(error))));
    }
    auto lock = std::make_shared<InstanceLock>();
    lock->fd = fd;
    lock->owner = ::getpid();
    slot = lock;
    return lock;
}

} // namespace

QString storeInUseMessage()
{
    return QStringLiteral("برنامه در پنجره‌ی دیگری باز است. همان پنجره را به کار ببرید، یا آن را ببندید و برنامه را دوباره باز کنید.");
}

StoreHandle::~StoreHandle()
{
    try {
        close();
    } catch (...) {
        // Closing inside a transaction of this thread; the store closes when it goes.
    }
}

StoreHandle::StoreHandle(StoreHandle &&other) noexcept
    : m_store(std::move(other.m_store)), m_marker(std::exchange(other.m_marker, QString()))
{
}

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
    if (!m_marker.isEmpty()) {
        QFile::remove(m_marker);
        m_marker.clear();
    }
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
    m_instanceLock = takeInstanceLock();
    m_recovery.reset();
    checkAfterAbnormalEnd();

    if (checkSchemaVersion) {
        AppPreferences &preferences = *m_preferences;
        const bool unreadable = preferences.contains(kDbVersionKey) && !preferences.readIntOrNull(kDbVersionKey);
        if (unreadable)
            qDebug().noquote() << QStringLiteral("db_version is not an integer: the local store is made anew");
        if (!unreadable && preferences.dbVersion() == kSchemaVersion) {
            try {
                m_handle = std::make_unique<StoreHandle>(openRecovering());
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
        m_handle = std::make_unique<StoreHandle>(openRecovering());
    }
    watchForDamage();
    buildRepositories();
    // Settings read before belong to rows that are set aside now.
    if (m_recovery)
        SettingsStore(*this).reload();
}

StoreHandle LocalStore::openRecovering()
{
    try {
        return openStoreAtSupportDir();
    } catch (const StoreError &error) {
        if (error.kind() != StoreError::Kind::corruptRecord)
            throw;
        setAside(error.message());
        return openStoreAtSupportDir();
    }
}

void LocalStore::checkAfterAbnormalEnd()
{
    if (!QFileInfo::exists(localStoreMarker()))
        return;
    // The last run ended with the store open. LMDB's commits survive that, but a run that
    // ended in a crash may have met a damaged page, and would meet it again at every start:
    // the check reads everything where a crash ends only the child.
    QElapsedTimer timer;
    timer.start();
    const StoreCheckResult result = checkStoreInChildProcess(localStoreFolder(), objectBoxModelDefinition());
    qDebug().noquote() << QStringLiteral("The last run ended with the local store open; its check took %1 ms: %2")
                              .arg(timer.elapsed())
                              .arg(result.sound ? QStringLiteral("sound") : result.problem);
    if (result.sound)
        QFile::remove(localStoreMarker());
    else
        setAside(result.problem);
}

void LocalStore::setAside(const QString &reason)
{
    // The store is a copy of the server's data: keep the damaged one for a look, and start
    // again from an empty store, as after a reset.
    const QString folder = localStoreFolder();
    const QString base = folder + QStringLiteral("-damaged-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = base;
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = base + QLatin1Char('-') + QString::number(n);
    if (!QDir().rename(folder, target)) {
        deleteLocalStoreFiles();
        target.clear();
    }
    qDebug().noquote() << QStringLiteral("The local store is damaged (%1); %2, and an empty store is opened")
                              .arg(reason, target.isEmpty() ? QStringLiteral("it is deleted") : QStringLiteral("it is kept in ") + target);
    forgetDownloads();
    m_recovery = StoreRecovery{target, reason};
}

void LocalStore::forgetDownloads()
{
    m_preferences->writeAssetsVersion(-1);
    m_preferences->writeFormVersion(-1);
    m_preferences->setWallpapersVersion(-1);
    saveNightMode(false);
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
    m_instanceLock = takeInstanceLock();
    checkAfterAbnormalEnd();
    m_handle = std::make_unique<StoreHandle>(openRecovering());
    watchForDamage();
    buildRepositories();
    reloadCurrentUser();
}

void LocalStore::setAsideNow(const QString &reason)
{
    if (m_handle)
        m_handle->close();
    m_handle.reset();
    advanceSessionGeneration();
    setAside(reason);
    m_handle = std::make_unique<StoreHandle>(openStoreAtSupportDir());
    watchForDamage();
    buildRepositories();
    SettingsStore(*this).reload();
}

void LocalStore::watchForDamage()
{
    StoreHandle *handle = m_handle.get();
    const auto note = [this, handle](const QString &reason) {
        // A hub that moved on to another store meanwhile has nothing left to mark.
        if (m_handle.get() != handle)
            return;
        qWarning().noquote() << QStringLiteral("The local store met damage in use (%1); it is checked in full at the next start").arg(reason);
        // Until the next start has checked it, whatever ends this run.
        handle->keepMarker();
        if (m_damageHandler)
            m_damageHandler(reason);
    };
    // A worker thread that writes this store may meet the damage; the hub and its handler
    // belong to the hub's thread, so the news goes there. The observer runs within the
    // store's transaction, which a close waits for, and the context goes with the hub, so
    // a hub destroyed meanwhile drops it.
    m_damageContext = std::make_unique<QObject>();
    QObject *context = m_damageContext.get();
    handle->store().setDamageObserver([note, context](const QString &reason) {
        if (QThread::currentThread() == context->thread())
            note(reason);
        else
            QMetaObject::invokeMethod(context, [note, reason] { note(reason); }, Qt::QueuedConnection);
    });
}

bool LocalStore::reset()
{
    if (!m_preferences)
        raiseClosed();
    if (m_handle)
        m_handle->close();
    forgetDownloads();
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

QString localStoreMarker() { return localStoreFolder() + QStringLiteral("/open-marker"); }

StoreHandle openStoreAtSupportDir()
{
    const QString folder = localStoreFolder();
    // Written before the store opens, so that a crash in the opening counts too.
    QString marker;
    if (QDir().mkpath(folder)) {
        QFile file(localStoreMarker());
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            file.write(QByteArray::number(qint64(::getpid())));
            marker = file.fileName();
        }
    }
    try {
        return StoreHandle(openObjectBoxStore(folder), marker);
    } catch (...) {
        if (!marker.isEmpty())
            QFile::remove(marker);
        throw;
    }
}

std::unique_ptr<ObjectStore> openObjectBoxStore(const QString &directory)
{
    ModelDefinition model = objectBoxModelDefinition();
    // The sort fields of the file lists, so that a first page reads the files in order and
    // stops at its end instead of sorting every match.
    model.orderIndex(File_::editDate)
        .orderIndex(File_::date)
        .orderIndex(File_::autoCode)
        .orderIndex(File_::home)
        .orderIndex(File_::area)
        .orderIndex(File_::room)
        .orderIndex(File_::price2)
        .orderIndex(File_::price1)
        // The rules every file search applies and the binders' label criterion: with them a
        // count of a binder without district or text criteria reads no file record.
        .orderIndex(File_::recycleBin)
        .orderIndex(File_::draft)
        .orderIndex(File_::isPrivate)
        .orderIndex(File_::label)
        // The phone book's columns list the contacts by name, a page at a time.
        .orderIndex(Contact_::fullName)
        // The map's box: the places between two latitudes and two longitudes are the ids
        // both ranges hold, read without a place's record.
        .orderIndex(Location_::lat)
        .orderIndex(Location_::lng);
    return std::make_unique<ObjectStore>(directory, model);
}

} // namespace dv
