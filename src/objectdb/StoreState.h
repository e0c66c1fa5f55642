#pragma once

// The open database behind an ObjectStore: the LMDB environment, the databases of every
// entity, index and relation, and the transactions. Internal to the object database.

#include "objectdb/EntityBinding.h"
#include "objectdb/ObjectStore.h"

#include <lmdb.h>

#include <QtCore/QByteArrayView>
#include <QtCore/QString>
#include <QtCore/QtEndian>

#include <pthread.h>

#include <array>
#include <atomic>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace dv::detail {

struct EntityInfo;
struct PageFile;

struct IndexInfo {
    const EntityBindingBase::PropertyBinding *property = nullptr;
    quint32 slot = 0;
    PropertyType type = PropertyType::Long;
    bool unique = false;
    bool hashed = false;       // strings: keyed by a hash, checked against the record
    bool skipZero = false;     // relations: no entry for target id 0
    MDB_dbi dbi = 0;
};

// An index of every object of an entity in the order of one property, nulls included.
struct OrderIndexInfo {
    const EntityBindingBase::PropertyBinding *property = nullptr;
    quint32 slot = 0;
    PropertyType type = PropertyType::Long;
    MDB_dbi dbi = 0;
};

// The key of an object in an order index: the byte 0 when the field is absent, so nulls
// come first, or the byte 1 and the value's 8 ordered bytes.
struct OrderKey {
    bool null = true;
    quint64 value = 0;

    std::size_t size() const { return null ? 1 : 9; }
    void write(char *out) const
    {
        out[0] = null ? 0 : 1;
        if (!null) {
            for (int i = 8; i >= 1; --i) {
                out[i] = char(value >> (8 * (8 - i)));
            }
        }
    }
    static OrderKey read(const void *data, std::size_t size)
    {
        OrderKey key;
        const auto *p = static_cast<const unsigned char *>(data);
        key.null = size < 9 || p[0] == 0;
        if (!key.null) {
            for (int i = 1; i <= 8; ++i)
                key.value = (key.value << 8) | p[i];
        }
        return key;
    }
    friend bool operator==(const OrderKey &, const OrderKey &) = default;
    friend bool operator<(const OrderKey &a, const OrderKey &b)
    {
        if (a.null != b.null)
            return a.null;
        return a.value < b.value;
    }
};

struct RelationInfo {
    const ModelRelation *model = nullptr;
    const EntityBindingBase::RelationBinding *binding = nullptr;
    EntityInfo *owner = nullptr;
    EntityInfo *target = nullptr;
    MDB_dbi forward = 0;   // owner id -> (order, target id), in the order targets were added
    MDB_dbi reverse = 0;   // target id -> owner id
};

struct BacklinkInfo {
    const EntityBindingBase::BacklinkBinding *binding = nullptr;
    EntityInfo *source = nullptr;
    quint32 sourcePropertyId = 0;
};

struct ToOneInfo {
    const EntityBindingBase::PropertyBinding *property = nullptr;
    EntityInfo *target = nullptr;
};

struct EntityInfo {
    const EntityBindingBase *binding = nullptr;
    quint32 id = 0;
    MDB_dbi data = 0;
    std::vector<IndexInfo> indexes;
    std::vector<OrderIndexInfo> orderIndexes;
    std::vector<ToOneInfo> toOnes;
    std::vector<RelationInfo *> ownRelations;
    std::vector<RelationInfo *> targetRelations;
    std::vector<BacklinkInfo> backlinks;

    const IndexInfo *indexOf(quint32 propertyId) const
    {
        for (const auto &index : indexes) {
            if (index.property->model.property.id == propertyId)
                return &index;
        }
        return nullptr;
    }
    const OrderIndexInfo *orderIndexOf(quint32 propertyId) const
    {
        for (const auto &index : orderIndexes) {
            if (index.property->model.property.id == propertyId)
                return &index;
        }
        return nullptr;
    }
};

// Raised inside a write transaction when the map is full; the transaction is then run
// again on a larger map. Not a StoreError, so callers' handlers do not swallow it.
struct MapFullSignal {};

class StoreState;
struct SharedIdSets;
struct GroupTxn;

// Transactions hold it shared; growing the map and closing hold it alone. A thread waiting
// to hold it alone keeps new transactions back, so a steady stream of readers cannot starve
// a growth (glibc's default read-write lock lets readers overtake a waiting writer). Not
// recursive: a thread that holds it shared must not take it again.
class LifecycleLock {
public:
    LifecycleLock();
    ~LifecycleLock();
    LifecycleLock(const LifecycleLock &) = delete;
    LifecycleLock &operator=(const LifecycleLock &) = delete;

    void lock() { pthread_rwlock_wrlock(&m_lock); }
    void unlock() { pthread_rwlock_unlock(&m_lock); }
    void lock_shared() { pthread_rwlock_rdlock(&m_lock); }
    void unlock_shared() { pthread_rwlock_unlock(&m_lock); }

private:
    pthread_rwlock_t m_lock;
};

class Txn {
public:
    Txn(StoreState &state, MDB_txn *txn, bool write)
        : state(state), txn(txn), write(write), snapshot(mdb_txn_id(txn) - (write ? 1 : 0))
    {
    }
    Txn(const Txn &) = delete;
    Txn &operator=(const Txn &) = delete;

    StoreState &state;
    MDB_txn *txn;
    bool write;
    // The id of the commit whose pages the transaction reads (a write, the one before it).
    quint64 snapshot;
    bool mapFull = false;
    std::optional<StoreError> failure;    // the first failure inside the transaction
    std::map<quint32, quint64> sequences;  // entity id -> last id given
    std::vector<quint32> dirtySequences;
    // An explicit read transaction: its queries keep the ids of the index keys they read for
    // the queries after them (the snapshot does not change under them).
    bool shareIdSets = false;
    std::shared_ptr<SharedIdSets> idSets;
    // The transaction of a write group (see WriteGroup), which the reads and writes of its
    // thread join; its first failure fails the whole group.
    GroupTxn *group = nullptr;
    // Operations in the group under way: it cannot commit under them.
    int groupDepth = 0;
    // The cursors of a read transaction that its readers are done with, for the next reader
    // of the same database: a query of many index keys opened one per key. LMDB lets a
    // read-only cursor be closed after its transaction ended, so they go with this object;
    // a write transaction keeps none, as LMDB closes its cursors when it ends.
    std::array<std::pair<MDB_dbi, MDB_cursor *>, 8> spareCursors{};
    std::size_t spareCount = 0;

    ~Txn()
    {
        for (std::size_t i = 0; i < spareCount; ++i)
            mdb_cursor_close(spareCursors[i].second);
    }
};

struct GroupDepth {
    explicit GroupDepth(Txn &txn) : txn(txn) { ++txn.groupDepth; }
    ~GroupDepth() { --txn.groupDepth; }
    GroupDepth(const GroupDepth &) = delete;
    GroupDepth &operator=(const GroupDepth &) = delete;
    Txn &txn;
};

// A write group's open transaction and the lock it holds meanwhile, so that the map does not
// change under it. Between its commits it is begun again at once.
struct GroupTxn {
    explicit GroupTxn(StoreState &state) : state(state) {}
    StoreState &state;
    std::shared_lock<LifecycleLock> lock;
    std::unique_ptr<Txn> txn;   // none once the group has ended
};

// Id keys are big-endian, so LMDB's byte order is the numeric order.
inline void writeBigEndian(quint64 value, char *out)
{
    value = qToBigEndian(value);
    std::memcpy(out, &value, 8);
}
inline quint64 readBigEndian(const void *data)
{
    quint64 value = 0;
    std::memcpy(&value, data, 8);
    return qFromBigEndian(value);
}

struct IdKey {
    explicit IdKey(quint64 id) { writeBigEndian(id, bytes); }
    MDB_val val() { return MDB_val{8, bytes}; }
    char bytes[8];
};

inline QByteArrayView viewOf(const MDB_val &value)
{
    return QByteArrayView(static_cast<const char *>(value.mv_data), qsizetype(value.mv_size));
}

// Raises the StoreError for an LMDB failure; MDB_MAP_FULL becomes MapFullSignal.
[[noreturn]] void throwMdb(int rc, const char *what, Txn *txn = nullptr);
inline void check(int rc, const char *what, Txn *txn = nullptr)
{
    if (rc != MDB_SUCCESS)
        throwMdb(rc, what, txn);
}

// Every use positions it first (set, first, last, range): a cursor of a read transaction may
// be one an earlier reader left where it stopped.
class Cursor {
public:
    Cursor(Txn &txn, MDB_dbi dbi);
    ~Cursor();
    Cursor(const Cursor &) = delete;
    Cursor &operator=(const Cursor &) = delete;
    // MDB_SUCCESS, or MDB_NOTFOUND; raises for anything else.
    bool get(MDB_val &key, MDB_val &data, MDB_cursor_op op)
    {
        const int rc = mdb_cursor_get(m_cursor, &key, &data, op);
        if (rc == MDB_NOTFOUND)
            return false;
        check(rc, "read with a cursor");
        return true;
    }
    MDB_cursor *handle() { return m_cursor; }

private:
    Txn &m_txn;
    MDB_dbi m_dbi;
    MDB_cursor *m_cursor = nullptr;
};

class StoreState {
public:
    StoreState() = default;
    StoreState(const StoreState &) = delete;
    StoreState &operator=(const StoreState &) = delete;
    ~StoreState();

    void open(const QString &folder, const ModelDefinition &definition, const StoreOptions &options);
    void close();
    bool isClosed() const { return m_closed.load(); }
    void ensureOpen() const;
    // The size of the map; callers hold m_lifecycle or a transaction.
    qint64 mapSize() const;
    // The same, for callers outside any transaction.
    // The id of the last committed write transaction (see ObjectStore::lastCommitted).
    quint64 lastCommitted();
    qint64 currentMapSize();
    // Waits for the transactions under way to change the flag, not for the flush that ends
    // a deferral; raises StoreError inside one.
    void setMetaSyncDeferred(bool deferred);

    const QString &folder() const { return m_folder; }
    const Model &model() const { return m_model; }
    EntityInfo &entityOf(const EntityBindingBase &binding) const;
    EntityInfo *entityByType(const std::type_info &type) const;
    EntityInfo *entityByName(const QString &name) const;
    RelationInfo *relationById(quint32 id) const;

    // The transaction of this thread on this store, if any.
    Txn *currentTxn();

    // Runs work in the open transaction of this thread, or in a read transaction of its own.
    template <class F>
    auto withRead(F &&work) -> decltype(work(std::declval<Txn &>()));

    // Runs work in the open write transaction of this thread, or in one of its own that
    // commits when work returns. An own transaction is run again when the map must grow;
    // onRetry runs first so work can start afresh.
    template <class F>
    auto withWrite(F &&work) -> decltype(work(std::declval<Txn &>()));

    // The user's explicit transactions.
    void runInTransaction(TxMode mode, const std::function<void()> &work);

    // The write groups of ObjectStore. begin raises StoreError inside a transaction of this
    // thread; commit makes the group durable and begins it again, or ends it when it fails;
    // end rolls back what it holds.
    std::unique_ptr<GroupTxn> beginGroup();
    void commitGroup(GroupTxn &group);
    void endGroup(GroupTxn &group);

    // Helpers used by the operations.
    std::optional<MDB_val> getRecord(Txn &txn, const EntityInfo &entity, ObjectId id);
    quint64 nextId(Txn &txn, const EntityInfo &entity);
    void moveSequencePast(Txn &txn, const EntityInfo &entity, ObjectId id);
    void put(Txn &txn, MDB_dbi dbi, MDB_val key, MDB_val data, unsigned flags, const char *what);
    bool del(Txn &txn, MDB_dbi dbi, MDB_val key, MDB_val *data, const char *what);

    std::weak_ptr<StoreState> self;
    // Its serial among the open stores, for the links of decoded objects; 0 for a state
    // that no store holds.
    quint64 linkSerial = 0;

    // Checks the pages of the database before LMDB walks them, once for the snapshots from
    // the first that met it on: a page LMDB writes afterwards is sound, and a page it reuses
    // is written whole. Raises StoreError (corruptRecord) for a damaged page.
    void checkPages(Txn &txn, MDB_dbi dbi)
    {
        if (dbi < m_checkedCount && txn.snapshot >= m_checkedSince[dbi].load(std::memory_order_acquire))
            return;
        checkPagesFirst(txn, dbi);
    }
    // Called with every failure of an outermost transaction: damage met in use is told once
    // to the observer the owner set.
    void noteFailure(const StoreError &error)
    {
        if (error.kind() == StoreError::Kind::corruptRecord)
            noteDamage(error.message());
    }
    void setDamageObserver(std::function<void(const QString &reason)> observer);

    // Raises StoreError (corruptRecord) when a value read from the map runs past the end of
    // the database file: a damaged page can claim more bytes than the file holds, and
    // reading them would end the process with SIGBUS.
    void checkInFile(const MDB_val &value)
    {
        const char *at = static_cast<const char *>(value.mv_data);
        // Pages of a write transaction are in memory, outside the map.
        if (at < m_mapBase || at >= m_mapBase + m_mapLength)
            return;
        if (quint64(at - m_mapBase) + value.mv_size <= m_dataEnd.load(std::memory_order_relaxed))
            return;
        checkInFileAgain(quint64(at - m_mapBase) + value.mv_size);
    }

private:
    void checkPagesFirst(Txn &txn, MDB_dbi dbi);
    // The file's pages as the map shows them now; no map when its place is unknown.
    PageFile pageFile() const;
    // The free-page list's and the main database's pages, which LMDB reads itself.
    void checkCorePages(Txn &txn);
    void noteDamage(const QString &reason);
    void nameDatabase(MDB_dbi dbi, std::string name);
    // Both hold the lock shared and begin a transaction; when another process grew the map,
    // they adopt its size and try once more.
    MDB_txn *beginRead(std::shared_lock<LifecycleLock> &lock);
    MDB_txn *beginWrite(std::shared_lock<LifecycleLock> &lock);
    void adoptMapSize();
    void noteMap();
    // Maps in the pages of the file past m_populatedEnd that the page cache holds.
    void populateMap();
    void checkInFileAgain(quint64 end);
    void endRead(MDB_txn *txn);
    void commit(Txn &txn);
    // Grows the map when less than the given share of it is free (1/4 by default).
    void ensureRoom(int freeQuarters = 1);
    void grow(qint64 seenSize);
    void openGroupTxn(GroupTxn &group);
    // Commits, or rolls back, the group's transaction and releases its lock.
    void closeGroupTxn(GroupTxn &group, bool commit);
    // Runs work in the group's transaction; a failure of work fails the group.
    template <class F>
    auto inGroup(Txn &group, F &&work) -> decltype(work(std::declval<Txn &>()));
    void openDatabases(const StoreOptions &options);
    void checkModel(Txn &txn);
    void rebuildIndex(Txn &txn, EntityInfo &entity, IndexInfo &index);
    void syncOrderIndexes(Txn &txn);
    void buildOrderIndex(Txn &txn, EntityInfo &entity, OrderIndexInfo &index);
    void buildInfos();
    void freeReaders();

    QString m_folder;
    ModelDefinition m_definition;
    Model m_model;
    StoreOptions m_options;
    MDB_env *m_env = nullptr;
    bool m_metaSyncDeferred = false;   // guarded by m_lifecycle
    // Commits made while deferred whose flush has not ended yet.
    std::atomic<bool> m_metaFlushPending{false};
    MDB_dbi m_meta = 0;
    // Where the map lies (changed only while the lifecycle lock is held alone) and how many
    // of its bytes the database file is known to hold.
    const char *m_mapBase = nullptr;
    std::size_t m_mapLength = 0;
    std::atomic<quint64> m_dataEnd{0};
    // How far the map's pages were mapped in; a commit that adds kPopulateStep maps more.
    std::atomic<quint64> m_populatedEnd{0};
    static constexpr quint64 kPopulateStep = 1 << 20;
    std::atomic<bool> m_closed{true};
    bool m_registered = false;

    std::vector<std::unique_ptr<EntityInfo>> m_entities;
    std::vector<std::unique_ptr<RelationInfo>> m_relations;
    std::unordered_map<std::type_index, EntityInfo *> m_byType;
    std::unordered_map<quint32, EntityInfo *> m_byId;
    std::unordered_map<quint32, RelationInfo *> m_relationById;

    // Per database (by its handle): the first snapshot from which its pages were checked,
    // and its name in the main database.
    std::unique_ptr<std::atomic<quint64>[]> m_checkedSince;
    MDB_dbi m_checkedCount = 0;
    std::vector<std::string> m_dbNames;
    std::mutex m_damageMutex;
    std::function<void(const QString &reason)> m_damageObserver;
    bool m_damageNoted = false;

    mutable LifecycleLock m_lifecycle;
    std::mutex m_readersMutex;
    std::vector<MDB_txn *> m_idleReaders;   // reset read transactions, renewed for reuse
};

// The per-thread stack of open transactions.
struct TxnScope {
    explicit TxnScope(Txn &txn);
    ~TxnScope();
};

inline Cursor::Cursor(Txn &txn, MDB_dbi dbi) : m_txn(txn), m_dbi(dbi)
{
    txn.state.checkPages(txn, dbi);
    for (std::size_t i = 0; i < txn.spareCount; ++i) {
        if (txn.spareCursors[i].first == dbi) {
            m_cursor = txn.spareCursors[i].second;
            txn.spareCursors[i] = txn.spareCursors[--txn.spareCount];
            return;
        }
    }
    check(mdb_cursor_open(txn.txn, dbi, &m_cursor), "open a cursor", &txn);
}

inline Cursor::~Cursor()
{
    // A few are enough: the readers of one query use a cursor or two of each database.
    if (!m_txn.write && m_txn.spareCount < m_txn.spareCursors.size())
        m_txn.spareCursors[m_txn.spareCount++] = {m_dbi, m_cursor};
    else
        mdb_cursor_close(m_cursor);
}

template <class F>
auto StoreState::withRead(F &&work) -> decltype(work(std::declval<Txn &>()))
{
    if (Txn *current = currentTxn()) {
        if (!current->group)
            return work(*current);
        const GroupDepth depth(*current);
        return work(*current);
    }
    std::shared_lock lock(m_lifecycle);
    MDB_txn *handle = beginRead(lock);
    Txn txn(*this, handle, false);
    struct Finish {
        StoreState *state;
        MDB_txn *handle;
        ~Finish() { state->endRead(handle); }
    } finish{this, handle};
    TxnScope scope(txn);
    try {
        return work(txn);
    } catch (const StoreError &error) {
        noteFailure(error);
        throw;
    }
}

template <class F>
auto StoreState::withWrite(F &&work) -> decltype(work(std::declval<Txn &>()))
{
    if (Txn *current = currentTxn()) {
        if (current->group)
            return inGroup(*current, std::forward<F>(work));
        if (!current->write) {
            throw StoreError(StoreError::Kind::invalidArgument,
                             QStringLiteral("a write cannot run inside a read transaction"));
        }
        if (current->failure)
            throw *current->failure;
        try {
            return work(*current);
        } catch (const StoreError &error) {
            if (!current->failure)
                current->failure = error;
            throw;
        }
    }
    for (;;) {
        ensureRoom();
        std::shared_lock lock(m_lifecycle);
        MDB_txn *handle = beginWrite(lock);
        Txn txn(*this, handle, true);
        const qint64 seenSize = mapSize();
        try {
            TxnScope scope(txn);
            if constexpr (std::is_void_v<decltype(work(txn))>) {
                work(txn);
                commit(txn);
                return;
            } else {
                auto result = work(txn);
                commit(txn);
                return result;
            }
        } catch (const MapFullSignal &) {
            if (txn.txn)
                mdb_txn_abort(txn.txn);
            lock.unlock();
            grow(seenSize);
        } catch (const StoreError &error) {
            if (txn.txn)
                mdb_txn_abort(txn.txn);
            noteFailure(error);
            throw;
        } catch (...) {
            if (txn.txn)
                mdb_txn_abort(txn.txn);
            throw;
        }
    }
}

template <class F>
auto StoreState::inGroup(Txn &group, F &&work) -> decltype(work(std::declval<Txn &>()))
{
    if (group.failure)
        throw *group.failure;
    const GroupDepth depth(group);
    // What failed has written part of its changes into the group, which only rolls back whole.
    try {
        return work(group);
    } catch (const MapFullSignal &) {
        group.failure = StoreError(StoreError::Kind::full,
                                   QStringLiteral("the map filled inside a write group, which is rolled back"));
        throw *group.failure;
    } catch (const StoreError &error) {
        if (!group.failure)
            group.failure = error;
        noteFailure(error);
        throw;
    } catch (...) {
        if (!group.failure) {
            group.failure = StoreError(StoreError::Kind::invalidArgument,
                                       QStringLiteral("a write inside the write group failed, so the group is rolled back"));
        }
        throw;
    }
}

} // namespace dv::detail
