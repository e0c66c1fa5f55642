/*
 * Opens a store folder as one LMDB environment and runs it until it closes: model check, page
 * checks, map growth, commits and write groups. Opening turns the bindings into entity, index and
 * relation infos, then opens the named databases, compares the stored model and builds new indexes
 * in one write transaction. Reads and write groups hold the lifecycle lock shared, while resizing
 * the map and closing take it exclusively, so a thread with a transaction of this store is refused
 * both. Each thread lists its transactions, and currentTxn finds the store's own among them. A
 * full map ends a transaction with a signal, and the map is enlarged once the transaction is gone.
 */
#include "objectdb/StoreState.h"

#include "objectdb/PageCheck.h"
#include "objectdb/RecordView.h"
#include "objectdb/StoreFile.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <set>

namespace dv::detail {

namespace {

// Stored as an 8-byte big-endian number; checkModel refuses a database that holds another one, so
// raising it shuts out existing databases.
constexpr quint32 kFormatVersion = 1;
// These keys share the meta database with the id sequences. None of them starts with "s", so none
// can collide with a sequence key.
const char kFormatKey[] = "format";
const char kModelKey[] = "model";
const char kFingerprintKey[] = "fingerprint";
const char kOrdersKey[] = "orders";

// Folders open in this process; a second open of one would give two environments on the
// same lock file, which LMDB does not allow.
std::mutex &registryMutex()
{
    // Made at the first call, so a store opened during static initialization finds it ready.
    static std::mutex mutex;
    return mutex;
}
std::set<QString> &openFolders()
{
    static std::set<QString> folders;
    return folders;
}

// The innermost transaction stands last. Transactions of different stores can be mixed here, so a
// search has to compare the store too.
thread_local std::vector<Txn *> t_txns;

// LMDB returns its own negative codes as well as plain errno values; mdb_strerror has a text for
// both.
QString mdbText(int rc) { return QString::fromLocal8Bit(mdb_strerror(rc)); }

// Copies nothing and leaves out the closing zero byte, so the text must outlive the value.
MDB_val bytesVal(const char *text) { return MDB_val{std::strlen(text), const_cast<char *>(text)}; }

// Id sequences are kept in the meta database under "s" and the entity id.
void sequenceKey(quint32 entityId, char *key)
{
    // The highest byte goes first: entity 258 gives "s", 0, 0, 1, 2. The key is 5 bytes long for
    // every entity.
    key[0] = 's';
    key[1] = char(entityId >> 24);
    key[2] = char(entityId >> 16);
    key[3] = char(entityId >> 8);
    key[4] = char(entityId);
}

// LMDB's own order of keys (unsigned bytes, then the shorter first), with 8 bytes, the size
// of every id and value index key, compared as one big-endian number, and 9, the size of an
// order index key, as its first byte and such a number.
int compareBytes(const MDB_val *a, const MDB_val *b)
{
    // Compared as big-endian numbers, 8 bytes sort as memcmp would sort them: 00..01 00 (256)
    // comes after 00..00 FF (255).
    if (a->mv_size == 8 && b->mv_size == 8) {
        const quint64 x = readBigEndian(a->mv_data);
        const quint64 y = readBigEndian(b->mv_data);
        return x < y ? -1 : x > y ? 1 : 0;
    }
    // The first byte decides before the number does: a key of byte 1 and number 900 comes before
    // one of byte 2 and number 3.
    if (a->mv_size == 9 && b->mv_size == 9) {
        const auto *p = static_cast<const unsigned char *>(a->mv_data);
        const auto *q = static_cast<const unsigned char *>(b->mv_data);
        if (p[0] != q[0])
            return p[0] < q[0] ? -1 : 1;
        const quint64 x = readBigEndian(p + 1);
        const quint64 y = readBigEndian(q + 1);
        return x < y ? -1 : x > y ? 1 : 0;
    }
    // Other sizes compare by their common part first, then by length: "ab" comes before "abc".
    // With no common bytes memcmp is not called.
    const std::size_t common = std::min(a->mv_size, b->mv_size);
    const int diff = common == 0 ? 0 : std::memcmp(a->mv_data, b->mv_data, common);
    if (diff != 0)
        return diff;
    return a->mv_size < b->mv_size ? -1 : a->mv_size > b->mv_size ? 1 : 0;
}

// Kind "e" and id 3 give "e:3". The names are built from ids, so renaming an entity in the model
// leaves its databases where they are.
std::string dbName(char kind, quint32 id) { return std::string(1, kind) + ':' + std::to_string(id); }
std::string orderDbName(quint32 entityId, quint32 propertyId)
{
    return "o:" + std::to_string(entityId) + ':' + std::to_string(propertyId);
}

QString typeName(PropertyType type)
{
    switch (type) {
    case PropertyType::Bool: return QStringLiteral("Bool");
    case PropertyType::Long: return QStringLiteral("Long");
    case PropertyType::Double: return QStringLiteral("Double");
    case PropertyType::String: return QStringLiteral("String");
    case PropertyType::Relation: return QStringLiteral("Relation");
    case PropertyType::StringVector: return QStringLiteral("StringVector");
    }
    // Reached for a number outside the enum, which a stored model can bring in, as checkModel
    // casts the stored type without a range check.
    return QString::number(int(type));
}

// The stored model, read back from its description.
struct StoredProperty {
    quint32 id = 0;
    quint64 uid = 0;
    int type = 0;
    quint32 flags = 0;
    quint32 indexId = 0;
    quint64 indexUid = 0;
};
// lastPropertyId can lie above the highest id in the properties list: ids of removed properties
// still count, which is how checkModel tells a new property from a reused id.
struct StoredEntity {
    quint32 id = 0;
    quint64 uid = 0;
    QString name;
    quint32 lastPropertyId = 0;
    std::vector<StoredProperty> properties;
    std::vector<std::pair<quint32, quint64>> relations;
};

// Rebuilds the model from lines that start with E, P or R, where P and R lines belong to the last
// E line before them. "P 2 77 1 0 4 91" becomes property 2 with uid 77, type 1, flags 0 and index
// 4 with uid 91. Lines that are too short, of another kind or ahead of the first E are passed
// over, and a field that is no number reads as 0.
std::vector<StoredEntity> parseDescription(const QByteArray &description)
{
    std::vector<StoredEntity> entities;
    for (const QByteArray &line : description.split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.isEmpty() || parts[0].isEmpty())
            continue;
        if (parts[0] == "E" && parts.size() >= 5) {
            StoredEntity entity;
            entity.id = parts[1].toUInt();
            entity.uid = parts[2].toULongLong();
            entity.lastPropertyId = parts[3].toUInt();
            entity.name = QString::fromUtf8(parts[4]);
            entities.push_back(entity);
        } else if (parts[0] == "P" && parts.size() >= 7 && !entities.empty()) {
            entities.back().properties.push_back(StoredProperty{parts[1].toUInt(), parts[2].toULongLong(), parts[3].toInt(),
                                                                parts[4].toUInt(), parts[5].toUInt(), parts[6].toULongLong()});
        } else if (parts[0] == "R" && parts.size() >= 3 && !entities.empty()) {
            entities.back().relations.emplace_back(parts[1].toUInt(), parts[2].toULongLong());
        }
    }
    return entities;
}

[[noreturn]] void mismatch(const QString &message)
{
    throw StoreError(StoreError::Kind::modelMismatch,
                     QStringLiteral("the model does not fit the stored database: %1").arg(message));
}

} // namespace

// Turns an LMDB code into an exception and does not return. A full map is not reported as a
// StoreError here but as MapFullSignal, since the work can succeed on a larger map.
void throwMdb(int rc, const char *what, Txn *txn)
{
    if (rc == MDB_MAP_FULL) {
        // The flag outlives the exception: if the work catches the signal and carries on, commit
        // still refuses the transaction.
        if (txn)
            txn->mapFull = true;
        throw MapFullSignal{};
    }
    const QString message = QStringLiteral("the database could not %1: %2").arg(QString::fromLatin1(what), mdbText(rc));
    StoreError::Kind kind = StoreError::Kind::io;
    // Lack of room, damage and everything else become different kinds, so that a caller can tell a
    // full disk from a broken file.
    if (rc == ENOSPC || rc == MDB_TXN_FULL || rc == MDB_DBS_FULL || rc == MDB_READERS_FULL)
        kind = StoreError::Kind::full;
    else if (rc == MDB_CORRUPTED || rc == MDB_INVALID || rc == MDB_PAGE_NOTFOUND || rc == MDB_VERSION_MISMATCH)
        kind = StoreError::Kind::corruptRecord;
    StoreError error(kind, message);
    // The first failure of a write transaction is kept, and commit raises it again. Without it,
    // work that swallowed the exception could commit half of its changes.
    if (txn && txn->write && !txn->failure)
        txn->failure = error;
    throw error;
}

// Prefers waiting writers under glibc, as a steady flow of overlapping reads could otherwise hold
// off a map growth or a close without end. The price is that a thread must not take the lock
// shared twice: with a writer waiting in between, it would block on itself.
LifecycleLock::LifecycleLock()
{
    pthread_rwlockattr_t attributes;
    pthread_rwlockattr_init(&attributes);
#if defined(__GLIBC__)
    pthread_rwlockattr_setkind_np(&attributes, PTHREAD_RWLOCK_PREFER_WRITER_NONRECURSIVE_NP);
#endif
    pthread_rwlock_init(&m_lock, &attributes);
    pthread_rwlockattr_destroy(&attributes);
}

LifecycleLock::~LifecycleLock() { pthread_rwlock_destroy(&m_lock); }

// Scopes have to end in the reverse order of their start, because the destructor takes away
// whatever stands last.
TxnScope::TxnScope(Txn &txn) { t_txns.push_back(&txn); }
TxnScope::~TxnScope() { t_txns.pop_back(); }

StoreState::~StoreState()
{
    // An exception must not leave a destructor, so a failing close is swallowed here.
    try {
        close();
    } catch (...) {
    }
    if (linkSerial != 0)
        unregisterStore(linkSerial);
}

// Searches from the innermost transaction outwards and skips those of other stores. Gives null
// when this thread has none for this store.
Txn *StoreState::currentTxn()
{
    for (auto it = t_txns.rbegin(); it != t_txns.rend(); ++it) {
        if (&(*it)->state == this)
            return *it;
    }
    return nullptr;
}

// The answer holds only as long as the caller has the lifecycle lock, since close sets the flag
// under the exclusive lock.
void StoreState::ensureOpen() const
{
    if (m_closed.load())
        throw StoreError(StoreError::Kind::closed, QStringLiteral("the store is closed"));
}

// Takes no lock itself: the caller must keep the environment from being closed or resized
// meanwhile. Without an environment the size is 0.
qint64 StoreState::mapSize() const
{
    if (!m_env)
        return 0;
    MDB_envinfo info;
    mdb_env_info(m_env, &info);
    return qint64(info.me_mapsize);
}

quint64 StoreState::lastCommitted()
{
    const auto read = [this] {
        MDB_envinfo info;
        mdb_env_info(m_env, &info);
        return quint64(info.me_last_txnid);
    };
    // Inside a transaction the thread has the lifecycle lock already, and taking it again could
    // block behind a waiting writer.
    if (currentTxn())
        return read();
    std::shared_lock lock(m_lifecycle);
    ensureOpen();
    return read();
}

qint64 StoreState::currentMapSize()
{
    // Skips the lock for the same reason as lastCommitted.
    if (currentTxn())
        return mapSize();
    std::shared_lock lock(m_lifecycle);
    ensureOpen();
    return mapSize();
}

void StoreState::open(const QString &folder, const ModelDefinition &definition, const StoreOptions &options)
{
    // The definition is kept as a member because the infos built from it point into its bindings.
    // The model is validated before anything on disk is touched.
    m_definition = definition;
    m_model = definition.model();
    m_options = options;
    m_model.validate();

    if (!QDir().mkpath(folder))
        throw StoreError(StoreError::Kind::io, QStringLiteral("the store folder %1 cannot be created").arg(folder));
    // Resolves links and dots, so that two spellings of one folder meet in the registry. The path
    // must exist for this, hence mkpath comes first.
    m_folder = QFileInfo(folder).canonicalFilePath();
    {
        std::lock_guard lock(registryMutex());
        // insert reports false for a folder that is in the set already; looking and adding under
        // one lock leaves no gap for a second open.
        if (!openFolders().insert(m_folder).second) {
            throw StoreError(StoreError::Kind::alreadyOpen,
                             QStringLiteral("the store in %1 is open already in this process").arg(m_folder));
        }
        m_registered = true;
    }
    try {
        buildInfos();
        openDatabases(options);
    } catch (...) {
        // The environment is closed before the folder leaves the registry; otherwise another open
        // could start on the same lock file while this one still has it.
        if (m_env) {
            mdb_env_close(m_env);
            m_env = nullptr;
        }
        std::lock_guard lock(registryMutex());
        openFolders().erase(m_folder);
        m_registered = false;
        throw;
    }
    m_closed = false;
}

// Works in two passes: the first makes an info for every entity, the second links relations,
// indexes and backlinks. A relation can therefore name an entity that comes later in the model.
void StoreState::buildInfos()
{
    for (const auto &bindingPtr : m_definition.bindings()) {
        auto info = std::make_unique<EntityInfo>();
        info->binding = bindingPtr.get();
        info->id = bindingPtr->entity().entity.id;
        m_byType[std::type_index(bindingPtr->type())] = info.get();
        m_byId[info->id] = info.get();
        // The infos are held by pointer, so the raw pointers in the maps stay valid while the
        // vector grows.
        m_entities.push_back(std::move(info));
    }
    for (auto &entity : m_entities) {
        const EntityBindingBase &binding = *entity->binding;
        bool hasId = false;
        for (const auto &property : binding.properties()) {
            const ModelProperty &model = property.model;
            if (model.isId())
                hasId = true;
            if (model.type == PropertyType::Relation) {
                // A to-one relation names its target by entity name, and the C++ type of the
                // holder must agree with that entity's binding, since objects are handled as
                // untyped pointers elsewhere.
                EntityInfo *target = entityByName(model.targetEntity);
                if (!target || !property.toOne || target->binding->type() != property.toOne->targetType()) {
                    throw StoreError(StoreError::Kind::invalidModel,
                                     QStringLiteral("the relation %1 of %2 names no bound entity %3")
                                         .arg(model.name, binding.entity().name, model.targetEntity));
                }
                entity->toOnes.push_back(ToOneInfo{&property, target});
            }
            if (model.hasIndex()) {
                if (model.type == PropertyType::StringVector) {
                    throw StoreError(StoreError::Kind::invalidModel,
                                     QStringLiteral("the list property %1 of %2 cannot be indexed")
                                         .arg(model.name, binding.entity().name));
                }
                IndexInfo index;
                index.property = &property;
                // Property ids count from 1 and slots from 0: property 1 is in slot 0.
                index.slot = model.property.id - 1;
                index.type = model.type;
                index.unique = model.isUnique();
                // A text can have any length, so its index key is a hash. Different texts can
                // share a key, and a match in the index alone does not prove equal text.
                index.hashed = model.type == PropertyType::String;
                // An index of a relation leaves out 0, which is no object id; other properties do
                // so when their flag asks for it.
                index.skipZero = model.type == PropertyType::Relation || (model.flags & PropertyFlags::indexPartialSkipZero);
                entity->indexes.push_back(index);
            }
        }
        if (!hasId) {
            throw StoreError(StoreError::Kind::invalidModel,
                             QStringLiteral("the entity %1 has no id property").arg(binding.entity().name));
        }
        for (const auto &wanted : m_definition.orderIndexes()) {
            // A property asked for twice gets one order index.
            if (*wanted.type != binding.type() || entity->orderIndexOf(wanted.propertyId))
                continue;
            const auto *property = binding.propertyById(wanted.propertyId);
            // The String type only fills the gap for a missing property; the next check refuses
            // that case.
            const PropertyType type = property ? property->model.type : PropertyType::String;
            if (!property || type == PropertyType::StringVector) {
                throw StoreError(StoreError::Kind::invalidModel,
                                 QStringLiteral("%1 has no number or text property %2 to keep in order")
                                     .arg(binding.entity().name)
                                     .arg(wanted.propertyId));
            }
            // The last field is the database handle, 0 until openDatabases sets it.
            entity->orderIndexes.push_back(OrderIndexInfo{property, wanted.propertyId - 1, type, 0});
        }
        for (const auto &relation : binding.relations()) {
            auto info = std::make_unique<RelationInfo>();
            info->model = &relation.model;
            info->binding = &relation;
            info->owner = entity.get();
            // To-many relations find their target by id, unlike to-one relations, which go by
            // name.
            auto found = m_byId.find(relation.model.targetEntity.id);
            if (found == m_byId.end() || found->second->binding->type() != relation.toMany->targetType()) {
                throw StoreError(StoreError::Kind::invalidModel,
                                 QStringLiteral("the relation %1 of %2 has no bound target entity")
                                     .arg(relation.model.name, binding.entity().name));
            }
            info->target = found->second;
            // Both ends list the relation, so it can be found from the owner as well as from the
            // target. m_relations owns it.
            entity->ownRelations.push_back(info.get());
            info->target->targetRelations.push_back(info.get());
            m_relationById[relation.model.relation.id] = info.get();
            m_relations.push_back(std::move(info));
        }
        for (const auto &backlink : binding.backlinks()) {
            // A backlink stores nothing of its own. It is valid if the named property of the
            // source is a to-one relation, points at this entity and belongs to the holder's C++
            // type.
            EntityInfo *source = entityByName(backlink.model.sourceEntity);
            const auto *sourceProperty = source ? source->binding->propertyById(backlink.model.sourcePropertyId) : nullptr;
            if (!source || !sourceProperty || !sourceProperty->toOne || source->binding->type() != backlink.toMany->targetType()
                || sourceProperty->model.targetEntity != binding.entity().name) {
                throw StoreError(StoreError::Kind::invalidModel,
                                 QStringLiteral("the backlink %1 of %2 names no to-one relation of %3")
                                     .arg(backlink.model.name, binding.entity().name, backlink.model.sourceEntity));
            }
            entity->backlinks.push_back(BacklinkInfo{&backlink, source, backlink.model.sourcePropertyId});
        }
    }
}

// Sets the limits that LMDB accepts only before the environment opens, then opens it and prepares
// all databases in one write transaction. A failure leaves m_env set, and open closes it.
void StoreState::openDatabases(const StoreOptions &options)
{
    check(mdb_env_create(&m_env), "create its environment");
    // One meta database, one per entity and two per relation, one for each direction. Three
    // entities with four indexes in all and one relation need 1 + 3 + 2 + 4 = 10 databases; with
    // the 64 spare ones LMDB is asked for 74, and handles run up to 75.
    std::size_t databases = 1 + m_entities.size() + 2 * m_relations.size();
    for (const auto &entity : m_entities)
        databases += entity->indexes.size() + entity->orderIndexes.size();
    // Room also for order indexes left from an earlier open, to drop them.
    check(mdb_env_set_maxdbs(m_env, MDB_dbi(databases + 64)), "set the number of databases");
    // Handles count from LMDB's two own databases on.
    m_checkedCount = MDB_dbi(databases + 64 + 2);
    m_checkedSince = std::make_unique<std::atomic<quint64>[]>(m_checkedCount);
    // The highest number stands for "not checked yet", as every snapshot is below it.
    // checkPagesFirst lowers it to the snapshot it checked.
    for (MDB_dbi dbi = 0; dbi < m_checkedCount; ++dbi)
        m_checkedSince[dbi].store(~quint64(0), std::memory_order_relaxed);
    m_dbNames.assign(m_checkedCount, std::string());
    // A map below 64 KiB is raised to that size.
    check(mdb_env_set_mapsize(m_env, std::size_t(std::max<qint64>(options.mapSize, 1 << 16))), "set the map size");
    check(mdb_env_set_maxreaders(m_env, std::max(1u, options.maxReaders)), "set the number of readers");
    // No MDB_WRITEMAP: a put of 10 000 objects in one transaction took three to four times as
    // long with it, and it makes the file as long as the map.
    unsigned flags = MDB_NOTLS;
    // MDB_NOSYNC makes commits return without waiting for the disk; a crash of the system can then
    // cost recent commits or damage the file.
    if (!options.syncEveryCommit)
        flags |= MDB_NOSYNC;
    // LMDB maps as many bytes as the file's header claims; a file cut short would end the
    // process with SIGBUS at the first read past its end.
    checkDataFileLength(m_folder);
    const QByteArray path = QFile::encodeName(m_folder);
    const int rc = mdb_env_open(m_env, path.constData(), flags, 0600);
    if (rc != MDB_SUCCESS) {
        // These codes mean that the file itself is unusable. Anything else, such as missing
        // rights, is reported as an io failure.
        if (rc == MDB_INVALID || rc == MDB_VERSION_MISMATCH || rc == MDB_CORRUPTED) {
            throw StoreError(StoreError::Kind::corruptRecord,
                             QStringLiteral("the database in %1 is damaged: %2").arg(m_folder, mdbText(rc)));
        }
        throw StoreError(StoreError::Kind::io, QStringLiteral("the database in %1 cannot be opened: %2").arg(m_folder, mdbText(rc)));
    }
    // Must come before the first transaction looks at a page, since the page checks read through
    // the address found here.
    noteMap();

    // Every named database is opened once here, in one transaction.
    for (int attempt = 0;; ++attempt) {
        // Each attempt opens all handles again, because LMDB closes handles that were opened in a
        // transaction that is aborted.
        MDB_txn *handle = nullptr;
        check(mdb_txn_begin(m_env, nullptr, 0, &handle), "begin a write transaction");
        Txn txn(*this, handle, true);
        try {
            // mdb_dbi_open searches the main database, so its pages have to be checked before the
            // first handle is opened.
            checkCorePages(txn);
            check(mdb_dbi_open(handle, "meta", MDB_CREATE, &m_meta), "open its meta database", &txn);
            nameDatabase(m_meta, "meta");
            // Keys and duplicates that are ids or index values compare without a call to
            // memcmp; the order is the same, so the files stay as they were.
            const auto fast = [&](MDB_dbi dbi, bool keys, bool duplicates) {
                // Comparison functions belong to the open environment and are not stored in the
                // file, so they are set at every opening, before the database is first searched.
                if (keys)
                    mdb_set_compare(handle, dbi, compareBytes);
                if (duplicates)
                    mdb_set_dupsort(handle, dbi, compareBytes);
            };
            for (auto &entity : m_entities) {
                check(mdb_dbi_open(handle, dbName('e', entity->id).c_str(), MDB_CREATE, &entity->data),
                      "open an entity database", &txn);
                nameDatabase(entity->data, dbName('e', entity->id));
                fast(entity->data, true, false);
                for (auto &index : entity->indexes) {
                    // MDB_DUPSORT keeps many object ids under one value, and MDB_DUPFIXED packs
                    // them tightly, which requires ids of one size.
                    check(mdb_dbi_open(handle, dbName('i', index.property->model.index.id).c_str(),
                                       MDB_CREATE | MDB_DUPSORT | MDB_DUPFIXED, &index.dbi),
                          "open an index database", &txn);
                    nameDatabase(index.dbi, dbName('i', index.property->model.index.id));
                    fast(index.dbi, true, true);
                }
                for (auto &index : entity->orderIndexes) {
                    // slot + 1 is the property id again, so entity 3 and slot 4 open "o:3:5".
                    check(mdb_dbi_open(handle, orderDbName(entity->id, index.slot + 1).c_str(),
                                       MDB_CREATE | MDB_DUPSORT | MDB_DUPFIXED, &index.dbi),
                          "open an order index database", &txn);
                    nameDatabase(index.dbi, orderDbName(entity->id, index.slot + 1));
                    fast(index.dbi, true, true);
                }
            }
            for (auto &relation : m_relations) {
                check(mdb_dbi_open(handle, dbName('r', relation->model->relation.id).c_str(),
                                   MDB_CREATE | MDB_DUPSORT | MDB_DUPFIXED, &relation->forward),
                      "open a relation database", &txn);
                check(mdb_dbi_open(handle, dbName('R', relation->model->relation.id).c_str(),
                                   MDB_CREATE | MDB_DUPSORT | MDB_DUPFIXED, &relation->reverse),
                      "open a relation database", &txn);
                nameDatabase(relation->forward, dbName('r', relation->model->relation.id));
                nameDatabase(relation->reverse, dbName('R', relation->model->relation.id));
                fast(relation->forward, true, true);
                fast(relation->reverse, true, true);
            }
            // The model comes first: one that does not fit is refused before order indexes are
            // built from records it would misread.
            checkModel(txn);
            syncOrderIndexes(txn);
            commit(txn);
            return;
        } catch (const MapFullSignal &) {
            // commit empties the handle before it calls LMDB, which frees it even on failure. A
            // handle still set is live and must be aborted, also because the map can grow only
            // without it.
            if (txn.txn)
                mdb_txn_abort(txn.txn);
            if (attempt > 40)
                throw StoreError(StoreError::Kind::full, QStringLiteral("the database cannot grow any further"));
            grow(mapSize());
        } catch (...) {
            if (txn.txn)
                mdb_txn_abort(txn.txn);
            throw;
        }
    }
}

// Compares the stored model with the current one and raises modelMismatch where existing records
// would be misread. Ids name databases and record slots while uids tell who owns them, so an id
// with a changed uid, or a uid with a changed id, is refused. A refusal undoes the whole opening
// transaction.
void StoreState::checkModel(Txn &txn)
{
    checkPages(txn, m_meta);
    MDB_val key = bytesVal(kFormatKey);
    MDB_val value;
    const QByteArray description = m_model.describe();
    const quint64 fingerprint = m_model.fingerprint();
    IdKey fingerprintValue(fingerprint);
    std::vector<std::pair<EntityInfo *, IndexInfo *>> toRebuild;

    int rc = mdb_get(txn.txn, m_meta, &key, &value);
    if (rc == MDB_NOTFOUND) {
        // A new database: every index starts empty, nothing to build.
        IdKey version(kFormatVersion);
        put(txn, m_meta, bytesVal(kFormatKey), version.val(), 0, "write the format version");
    } else {
        check(rc, "read the format version", &txn);
        // The size is tested first, as reading the number takes 8 bytes.
        if (value.mv_size != 8 || readBigEndian(value.mv_data) != kFormatVersion) {
            throw StoreError(StoreError::Kind::modelMismatch,
                             QStringLiteral("the database in %1 has a format this program does not know").arg(m_folder));
        }
        key = bytesVal(kFingerprintKey);
        rc = mdb_get(txn.txn, m_meta, &key, &value);
        // With an equal fingerprint the comparison, the index builds and the model writes are all
        // skipped, which is the usual case at an unchanged start.
        if (rc == MDB_SUCCESS && value.mv_size == 8 && readBigEndian(value.mv_data) == fingerprint)
            return;
        key = bytesVal(kModelKey);
        rc = mdb_get(txn.txn, m_meta, &key, &value);
        if (rc != MDB_SUCCESS)
            mismatch(QStringLiteral("the stored model is missing"));
        // The bytes are copied out of the map, since LMDB keeps a value valid only until the next
        // write of the transaction.
        const auto stored = parseDescription(QByteArray(static_cast<const char *>(value.mv_data), qsizetype(value.mv_size)));

        std::map<quint32, const StoredEntity *> storedById;
        // Index ids are unique across the database, not just within an entity, because an index
        // database is named by its index id alone.
        std::map<quint32, quint64> storedIndexUids;   // index id -> uid
        for (const auto &entity : stored) {
            storedById[entity.id] = &entity;
            for (const auto &property : entity.properties) {
                if (property.indexId != 0)
                    storedIndexUids[property.indexId] = property.indexUid;
            }
        }
        for (auto &info : m_entities) {
            const ModelEntity &entity = info->binding->entity();
            const StoredEntity *old = nullptr;
            // The same uid under another id would leave the old records behind in a database named
            // by the old id.
            for (const auto &candidate : stored) {
                if (candidate.uid == entity.entity.uid && candidate.id != entity.entity.id) {
                    mismatch(QStringLiteral("the entity %1 changes its id from %2 to %3")
                                 .arg(entity.name)
                                 .arg(candidate.id)
                                 .arg(entity.entity.id));
                }
            }
            if (auto found = storedById.find(entity.entity.id); found != storedById.end()) {
                old = found->second;
                if (old->uid != entity.entity.uid) {
                    mismatch(QStringLiteral("the entity id %1 of %2 was used by %3 before")
                                 .arg(entity.entity.id)
                                 .arg(entity.name, old->name));
                }
            }
            // Runs for new entities too: an index id taken from another entity would open that
            // entity's index database.
            for (auto &index : info->indexes) {
                const ModelProperty &model = index.property->model;
                auto previous = storedIndexUids.find(model.index.id);
                if (previous != storedIndexUids.end() && previous->second != model.index.uid)
                    mismatch(QStringLiteral("the index id %1 of %2 was used before").arg(model.index.id).arg(model.name));
            }
            if (!old) {
                // An entity new to this database: its databases are empty.
                continue;
            }
            // If the last id went back, ids of removed properties would look new and could be
            // given out again.
            if (entity.lastProperty.id < old->lastPropertyId)
                mismatch(QStringLiteral("the last property id of %1 goes back").arg(entity.name));
            for (auto &property : entity.properties) {
                const StoredProperty *before = nullptr;
                for (const auto &candidate : old->properties) {
                    if (candidate.id == property.property.id)
                        before = &candidate;
                    else if (candidate.uid == property.property.uid)
                        mismatch(QStringLiteral("the property %1 of %2 changes its id").arg(property.name, entity.name));
                }
                // With a last id of 7 stored, a new property 8 passes. A property 5 that the
                // stored model lacks is refused, since old records may still hold the removed
                // property's value in its slot.
                if (!before) {
                    if (property.property.id <= old->lastPropertyId)
                        mismatch(QStringLiteral("the property %1 of %2 reuses the retired id %3")
                                     .arg(property.name, entity.name)
                                     .arg(property.property.id));
                    continue;
                }
                if (before->uid != property.property.uid)
                    mismatch(QStringLiteral("the property id %1 of %2 was used by another property before")
                                 .arg(property.property.id)
                                 .arg(entity.name));
                // Records written earlier hold the old type and are not converted.
                if (before->type != int(property.type)) {
                    mismatch(QStringLiteral("the property %1 of %2 changes its type from %3 to %4")
                                 .arg(property.name, entity.name, typeName(PropertyType(before->type)), typeName(property.type)));
                }
            }
            for (const auto &relation : entity.relations) {
                for (const auto &[id, uid] : old->relations) {
                    if (id == relation.relation.id && uid != relation.relation.uid)
                        mismatch(QStringLiteral("the relation id %1 of %2 was used before").arg(id).arg(entity.name));
                }
            }
            // Indexes new to a stored entity are built from its records.
            for (auto &index : info->indexes) {
                const ModelProperty &model = index.property->model;
                // An index carries over only with the same property, the same index id and the
                // same unique and hash flags. A property that becomes unique gets its index
                // rebuilt, even under an unchanged id.
                bool existed = false;
                for (const auto &candidate : old->properties) {
                    if (candidate.id == model.property.id && candidate.indexId == model.index.id
                        && (candidate.flags & (PropertyFlags::unique | PropertyFlags::indexHash))
                               == (model.flags & (PropertyFlags::unique | PropertyFlags::indexHash)))
                        existed = true;
                }
                if (!existed)
                    toRebuild.emplace_back(info.get(), &index);
            }
        }
    }
    // Rebuilding waits until every entity has passed, so a mismatch costs no index build.
    for (auto &[entity, index] : toRebuild)
        rebuildIndex(txn, *entity, *index);
    // Model and fingerprint go into the same transaction as the rebuilt indexes; an interrupted
    // opening therefore finds the old model again and repeats the work.
    MDB_val describedValue{std::size_t(description.size()), const_cast<char *>(description.constData())};
    put(txn, m_meta, bytesVal(kModelKey), describedValue, 0, "write the model");
    put(txn, m_meta, bytesVal(kFingerprintKey), fingerprintValue.val(), 0, "write the model");
}

void StoreState::syncOrderIndexes(Txn &txn)
{
    // The order indexes the database holds, as "entity:property" lines; a new one is built,
    // one no longer asked for is dropped.
    std::set<std::string> stored;
    MDB_val key = bytesVal(kOrdersKey);
    MDB_val value;
    const int rc = mdb_get(txn.txn, m_meta, &key, &value);
    if (rc == MDB_SUCCESS) {
        const QByteArray text(static_cast<const char *>(value.mv_data), qsizetype(value.mv_size));
        for (const QByteArray &line : text.split('\n')) {
            if (!line.isEmpty())
                stored.insert(line.toStdString());
        }
    } else if (rc != MDB_NOTFOUND) {
        check(rc, "read the order indexes", &txn);
    }
    std::set<std::string> wanted;
    for (auto &entity : m_entities) {
        for (auto &index : entity->orderIndexes) {
            // Without the "o:" in front: the entry "3:5" stands for the database "o:3:5".
            const std::string name = std::to_string(entity->id) + ':' + std::to_string(index.slot + 1);
            wanted.insert(name);
            if (!stored.count(name))
                buildOrderIndex(txn, *entity, index);
        }
    }
    // An unchanged set needs no write.
    if (stored == wanted)
        return;
    for (const std::string &name : stored) {
        if (wanted.count(name))
            continue;
        MDB_dbi dbi = 0;
        const std::string db = "o:" + name;
        // Opened without MDB_CREATE, so a database that is listed but absent is not made just to
        // be dropped.
        const int opened = mdb_dbi_open(txn.txn, db.c_str(), 0, &dbi);
        if (opened == MDB_SUCCESS) {
            // The name has to be known before the check, as checkPagesFirst passes over handles
            // without one.
            nameDatabase(dbi, db);
            // Dropping walks the whole tree to free its pages, so damaged pages must be found
            // before it starts.
            checkPages(txn, dbi);
            check(mdb_drop(txn.txn, dbi, 1), "drop an order index", &txn);
        }
        else if (opened != MDB_NOTFOUND)
            check(opened, "open an order index database", &txn);
    }
    std::string text;
    for (const std::string &name : wanted)
        text += name + '\n';
    put(txn, m_meta, bytesVal(kOrdersKey), MDB_val{text.size(), text.data()}, 0, "write the order indexes");
}

// A read can also run inside a write transaction of the same thread. Id sets are not kept then,
// because its own writes could make them outdated.
void StoreState::runInTransaction(TxMode mode, const std::function<void()> &work)
{
    if (mode == TxMode::read) {
        withRead([&](Txn &txn) {
            // Many queries in one read, such as the counts of a wall of binders, ask for the
            // same keys; a single query gains nothing from keeping them.
            if (!txn.write)
                txn.shareIdSets = true;
            work();
        });
        return;
    }
    withWrite([&](Txn &) { work(); });
}

// Returns a live read transaction, taken from the idle ones if possible, which spares LMDB the
// search for a reader slot. The caller holds the lock shared; it may be released and taken again
// in here, so nothing learned under it before the call can be relied on afterwards.
MDB_txn *StoreState::beginRead(std::shared_lock<LifecycleLock> &lock)
{
    for (int attempt = 0;; ++attempt) {
        ensureOpen();
        MDB_txn *txn = nullptr;
        {
            std::lock_guard readers(m_readersMutex);
            // MDB_NOTLS ties a reader slot to the transaction rather than to a thread, so any
            // thread can take over an idle reader.
            if (!m_idleReaders.empty()) {
                txn = m_idleReaders.back();
                m_idleReaders.pop_back();
            }
        }
        int rc = MDB_SUCCESS;
        if (txn) {
            rc = mdb_txn_renew(txn);
            if (rc == MDB_SUCCESS)
                return txn;
            // A reader that cannot be renewed is given up, and a fresh one is tried below unless
            // the map has to change first.
            mdb_txn_abort(txn);
            txn = nullptr;
        }
        if (rc != MDB_MAP_RESIZED) {
            rc = mdb_txn_begin(m_env, nullptr, MDB_RDONLY, &txn);
            if (rc == MDB_SUCCESS)
                return txn;
        }
        // One retry is allowed after adopting the new size; a second refusal is raised as an
        // error.
        if (rc != MDB_MAP_RESIZED || attempt > 0)
            throwMdb(rc, "begin a read transaction");
        // adoptMapSize needs the lock exclusively and would wait for this thread's own share. A
        // close can slip in before the lock is back, so the loop calls ensureOpen again.
        lock.unlock();
        adoptMapSize();
        lock.lock();
    }
}

MDB_txn *StoreState::beginWrite(std::shared_lock<LifecycleLock> &lock)
{
    for (int attempt = 0;; ++attempt) {
        ensureOpen();
        MDB_txn *txn = nullptr;
        // LMDB allows one writer at a time, so this waits for the current one, with the lifecycle
        // lock held shared meanwhile.
        const int rc = mdb_txn_begin(m_env, nullptr, 0, &txn);
        if (rc == MDB_SUCCESS)
            return txn;
        if (rc != MDB_MAP_RESIZED || attempt > 0)
            throwMdb(rc, "begin a write transaction");
        lock.unlock();
        adoptMapSize();
        lock.lock();
    }
}

void StoreState::adoptMapSize()
{
    // Refused up front, as the thread would wait for a lock that its own transaction holds.
    if (currentTxn()) {
        throw StoreError(StoreError::Kind::invalidArgument,
                         QStringLiteral("the map cannot change while this thread holds a transaction"));
    }
    // Another process grew the map; LMDB takes its size from the file when given 0, and
    // only while no transaction of this process is live.
    std::unique_lock lock(m_lifecycle);
    ensureOpen();
    // Idle readers belong to the old map and are given up before it changes.
    freeReaders();
    check(mdb_env_set_mapsize(m_env, 0), "adopt the map size of another process");
    noteMap();
}

// Must run after every change of the map, with no transaction under way: it replaces the address
// and length that the checks use, then maps in what the page cache holds.
void StoreState::noteMap()
{
    MDB_envinfo info;
    MDB_stat stat;
    mdb_env_info(m_env, &info);
    mdb_env_stat(m_env, &stat);
    // LMDB does not tell where it mapped the file (me_mapaddr is only a fixed map's
    // address): the process's own list of mappings does. Without it, no value is checked.
    m_mapBase = nullptr;
    m_mapLength = 0;
    QFile maps(QStringLiteral("/proc/self/maps"));
    const QByteArray dataFile = QFile::encodeName(m_folder + QStringLiteral("/data.mdb"));
    if (maps.open(QIODevice::ReadOnly)) {
        // The line starts with the address range in hex, and the path comes last. Only the lines
        // of this database file matter.
        for (const QByteArray &line : maps.readAll().split('\n')) {
            if (!line.endsWith(dataFile))
                continue;
            const QList<QByteArray> fields = line.simplified().split(' ');
            const QList<QByteArray> range = fields.value(0).split('-');
            bool ok = range.size() == 2 && fields.value(2).toULongLong(nullptr, 16) == 0;
            const quintptr start = range.value(0).toULongLong(&ok, 16);
            const quintptr end = ok ? range.value(1).toULongLong(&ok, 16) : 0;
            if (ok && line.mid(line.indexOf('/')) == dataFile && end > start) {
                m_mapBase = reinterpret_cast<const char *>(start);
                m_mapLength = std::size_t(end - start);
            }
        }
    }
    // Pages count from 0: a last page of 9 with pages of 4096 bytes puts the end at 40960.
    m_dataEnd.store((quint64(info.me_last_pgno) + 1) * stat.ms_psize, std::memory_order_relaxed);
    // A new map holds no page yet.
    m_populatedEnd.store(0, std::memory_order_relaxed);
    populateMap();
}

// Asks the kernel to map pages that are already in memory, from the last populated end up to the
// end of the data, so that later reads meet fewer page faults. It only saves time: every failure
// simply ends it.
void StoreState::populateMap()
{
#ifndef MADV_POPULATE_READ
    constexpr int MADV_POPULATE_READ = 22;   // Linux 5.14; older kernels refuse it, harmlessly
#endif
    if (!m_mapBase || !m_env)
        return;
    mdb_filehandle_t fd = -1;
    struct stat file;
    if (mdb_env_get_fd(m_env, &fd) != MDB_SUCCESS || fstat(fd, &file) != 0)
        return;
    const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
    // Both ends are rounded down to whole pages of the system: an end at 50000 with 4096-byte
    // pages becomes 49152.
    const quint64 from = m_populatedEnd.load(std::memory_order_relaxed) / page * page;
    // Only what the file holds: a page of the map past its end cannot be read.
    const quint64 end = std::min<quint64>({m_dataEnd.load(std::memory_order_relaxed), quint64(file.st_size),
                                           quint64(m_mapLength)}) / page * page;
    if (end <= from)
        return;
    // Pages the page cache lacks stay out: a store on a cold disk opens without reading its
    // whole file, and those pages are read when a read first needs them.
    const std::size_t pages = std::size_t((end - from) / page);
    // mincore fills one byte per page, and its lowest bit says whether the page is in memory.
    std::vector<unsigned char> resident(pages);
    char *base = const_cast<char *>(m_mapBase) + from;
    if (mincore(base, end - from, resident.data()) != 0)
        return;
    std::size_t runs = 0;
    // Neighbouring pages in memory are joined into one call: the flags 1, 1, 0, 1 give a run of
    // two pages and a run of one. The limit of 4096 runs bounds the number of calls when the cache
    // is scattered.
    for (std::size_t i = 0; i < pages && runs < 4096;) {
        if (!(resident[i] & 1)) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < pages && (resident[j] & 1))
            ++j;
        if (madvise(base + i * page, (j - i) * page, MADV_POPULATE_READ) != 0 && errno == EINVAL)
            return;   // a kernel without it
        ++runs;
        i = j;
    }
    // Pages left out, or beyond the limit of runs, are not tried again before the map is noted
    // anew; an ordinary read brings them in.
    m_populatedEnd.store(end, std::memory_order_relaxed);
}

void StoreState::checkInFileAgain(quint64 end)
{
    // Commits since the last look may have made the file longer.
    MDB_envinfo info;
    // The page size comes from here and the last page from the environment info; both are needed
    // for the end in bytes.
    MDB_stat stat;
    mdb_env_info(m_env, &info);
    mdb_env_stat(m_env, &stat);
    const quint64 known = (quint64(info.me_last_pgno) + 1) * stat.ms_psize;
    quint64 seen = m_dataEnd.load(std::memory_order_relaxed);
    // The known end only moves up. If another thread has stored a higher one, seen is reloaded and
    // the loop stops instead of setting it back.
    while (seen < known && !m_dataEnd.compare_exchange_weak(seen, known, std::memory_order_relaxed)) {
    }
    if (end > known)
        throwCorrupt("a record runs past the end of the database file");
}

void StoreState::endRead(MDB_txn *txn)
{
    // A reset gives up the snapshot, so writers can reuse old pages, but keeps the reader slot for
    // the next renewal. At most 16 such readers are kept.
    mdb_txn_reset(txn);
    std::lock_guard lock(m_readersMutex);
    if (m_idleReaders.size() < 16)
        m_idleReaders.push_back(txn);
    else
        mdb_txn_abort(txn);
}

// Called under the exclusive lifecycle lock, by growth, adoption and close, so no reader can come
// back to the list afterwards.
void StoreState::freeReaders()
{
    std::lock_guard lock(m_readersMutex);
    for (MDB_txn *txn : m_idleReaders)
        mdb_txn_abort(txn);
    m_idleReaders.clear();
}

// Writes the id sequences, hands the transaction to LMDB and maps in a file that has grown much.
// If it throws before the handle is taken out, the caller still has to abort the transaction.
void StoreState::commit(Txn &txn)
{
    // Checked again here because the work may have caught the exception; a transaction with a
    // failed write must not be stored.
    if (txn.mapFull)
        throw MapFullSignal{};
    if (txn.failure)
        throw *txn.failure;
    // Sequences are written once per commit: a thousand new objects of one entity cost a single
    // put.
    for (quint32 entityId : txn.dirtySequences) {
        char key[5];
        sequenceKey(entityId, key);
        IdKey value(txn.sequences[entityId]);
        put(txn, m_meta, MDB_val{5, key}, value.val(), 0, "write an id sequence");
    }
    // Taken out first, since LMDB frees the handle whether or not the commit succeeds, and
    // aborting it later would free it twice.
    MDB_txn *handle = std::exchange(txn.txn, nullptr);
    const int rc = mdb_txn_commit(handle);
    if (rc != MDB_SUCCESS)
        throwMdb(rc, "commit a transaction");
    // A commit that made the file much longer wrote its pages through the page cache;
    // mapping them now spares the reads that follow a fault per page.
    MDB_envinfo info;
    MDB_stat stat;
    mdb_env_info(m_env, &info);
    mdb_env_stat(m_env, &stat);
    const quint64 end = (quint64(info.me_last_pgno) + 1) * stat.ms_psize;
    if (end >= m_populatedEnd.load(std::memory_order_relaxed) + kPopulateStep) {
        // The data end is raised before populateMap, which goes no further than this value.
        quint64 seen = m_dataEnd.load(std::memory_order_relaxed);
        while (seen < end && !m_dataEnd.compare_exchange_weak(seen, end, std::memory_order_relaxed)) {
        }
        populateMap();
    }
}

// Grows the map once unless more than the given quarters are free. With a map of 100 MB, 60 MB
// used and freeQuarters at 2, 40 * 4 = 160 is not above 200, so it grows; with 40 MB used, 240 is
// above 200 and it stays.
void StoreState::ensureRoom(int freeQuarters)
{
    std::shared_lock lock(m_lifecycle);
    ensureOpen();
    MDB_envinfo info;
    MDB_stat stat;
    mdb_env_info(m_env, &info);
    mdb_env_stat(m_env, &stat);
    // Counts up to the highest page in use, so free pages inside the file count as used.
    const qint64 used = (qint64(info.me_last_pgno) + 1) * qint64(stat.ms_psize);
    const qint64 size = qint64(info.me_mapsize);
    if ((size - used) * 4 > size * freeQuarters)
        return;
    // grow takes the lock exclusively. It also compares the size seen here and does nothing if
    // another thread was faster.
    lock.unlock();
    grow(size);
}

void StoreState::grow(qint64 seenSize)
{
    if (currentTxn()) {
        throw StoreError(StoreError::Kind::invalidArgument,
                         QStringLiteral("the map cannot grow while this thread holds a transaction"));
    }
    // Writers and readers wait here; LMDB allows a new size only with no live transaction.
    std::unique_lock lock(m_lifecycle);
    ensureOpen();
    const qint64 current = mapSize();
    if (current > seenSize)
        return;   // another thread grew it meanwhile
    // An initial size above the allowed maximum counts as the limit itself.
    const qint64 limit = std::max(m_options.maxMapSize, m_options.mapSize);
    // Doubles up to the limit: from 64 MB with a limit of 100 MB it goes to 100 MB, and the next
    // call raises the full error.
    const qint64 next = std::min(limit, current * 2);
    if (next <= current) {
        throw StoreError(StoreError::Kind::full,
                         QStringLiteral("the database reached its largest allowed size of %1 bytes").arg(limit));
    }
    freeReaders();
    check(mdb_env_set_mapsize(m_env, std::size_t(next)), "grow its map");
    noteMap();
}

// The group's transaction stays open on this thread until commitGroup or endGroup, and other
// writers wait that long.
std::unique_ptr<GroupTxn> StoreState::beginGroup()
{
    if (currentTxn()) {
        throw StoreError(StoreError::Kind::invalidArgument,
                         QStringLiteral("a write group cannot begin inside a transaction"));
    }
    auto group = std::make_unique<GroupTxn>(*this);
    openGroupTxn(*group);
    return group;
}

void StoreState::openGroupTxn(GroupTxn &group)
{
    // A group cannot grow the map under way, as it cannot run again: with half the map free,
    // it can write as much again as the store holds.
    ensureRoom(2);
    // The lock goes to the group once the transaction has begun, which keeps the map and the store
    // in place for as long as it runs. If beginning fails, the local lock is released as usual.
    std::shared_lock lock(m_lifecycle);
    MDB_txn *handle = beginWrite(lock);
    group.txn = std::make_unique<Txn>(*this, handle, true);
    group.txn->group = &group;
    group.lock = std::move(lock);
    // Since the list belongs to the thread, the group must be committed and ended on the thread
    // that began it.
    t_txns.push_back(group.txn.get());
}

// Ends the transaction and releases the lock before it grows the map or raises a failure. Does
// nothing for a group that has ended.
void StoreState::closeGroupTxn(GroupTxn &group, bool commitIt)
{
    if (!group.txn)
        return;
    // Moved out first, so the group counts as ended whatever is thrown below.
    const std::unique_ptr<Txn> txn = std::move(group.txn);
    // Searched for rather than popped, as a transaction of another store may stand after it.
    t_txns.erase(std::find(t_txns.begin(), t_txns.end(), txn.get()));
    std::optional<StoreError> failure;
    bool mapFull = txn->mapFull;
    if (commitIt) {
        try {
            commit(*txn);
        } catch (const MapFullSignal &) {
            mapFull = true;
            failure = StoreError(StoreError::Kind::full,
                                 QStringLiteral("the writes of a write group did not fit the map and were rolled back"));
        } catch (const StoreError &error) {
            failure = error;
            noteFailure(error);
        }
    }
    // Still set when the group is rolled back, or when commit failed before passing the handle to
    // LMDB.
    if (txn->txn)
        mdb_txn_abort(txn->txn);
    // Read while the lock still protects the environment. The lock must then go, or grow would
    // wait for it; if the growth fails, its error replaces the earlier one.
    const qint64 seenSize = mapSize();
    group.lock.unlock();
    // The next group, or the load run again, finds a larger map.
    if (mapFull)
        grow(seenSize);
    if (failure)
        throw *failure;
}

void StoreState::commitGroup(GroupTxn &group)
{
    if (!group.txn)
        throw StoreError(StoreError::Kind::invalidArgument, QStringLiteral("the write group has ended"));
    // An inner transaction still uses the group's handle, and committing would pull it away.
    if (currentTxn() != group.txn.get() || group.txn->groupDepth > 0) {
        throw StoreError(StoreError::Kind::invalidArgument,
                         QStringLiteral("a write group cannot commit inside one of its transactions"));
    }
    // If this throws, no new transaction is opened, and the next commitGroup reports that the
    // group has ended.
    closeGroupTxn(group, true);
    openGroupTxn(group);
}

// Rolls back whatever was written since the last commitGroup.
void StoreState::endGroup(GroupTxn &group)
{
    try {
        closeGroupTxn(group, false);
    } catch (const StoreError &) {
        // Only the growth that follows a full map can fail here; the group is rolled back.
    }
}

// Switches whether commits leave their meta page unsynced. Switching back also flushes what was
// committed in the meantime, unless the store does not sync its commits at all.
void StoreState::setMetaSyncDeferred(bool deferred)
{
    if (currentTxn()) {
        throw StoreError(StoreError::Kind::invalidArgument,
                         QStringLiteral("the way of syncing cannot change inside a transaction"));
    }
    {
        // LMDB reads the flag at each commit: change it with no commit under way.
        std::unique_lock lock(m_lifecycle);
        ensureOpen();
        if (deferred == m_metaSyncDeferred)
            return;
        check(mdb_env_set_flags(m_env, MDB_NOMETASYNC, deferred ? 1 : 0), "change the way of syncing");
        m_metaSyncDeferred = deferred;
        if (deferred || !m_options.syncEveryCommit)
            return;
        // Set while the lock is still exclusive, so a close that comes before the flush knows that
        // one is due.
        m_metaFlushPending = true;
    }
    // What was committed while deferred reaches the disk before this returns. The flush can
    // take as long as a commit's, so it lets transactions run meanwhile: every commit from
    // now on syncs the whole file with its meta page anyway. A close meanwhile flushes first.
    std::shared_lock lock(m_lifecycle);
    ensureOpen();
    check(mdb_env_sync(m_env, 1), "flush to disk");
    // Cleared only after success: when the flush fails, the mark stays and close tries once more.
    m_metaFlushPending = false;
}

// Waits for running transactions to end, then closes the environment. Calling it again, or on a
// store that was never opened, does no harm.
void StoreState::close()
{
    if (currentTxn())
        throw StoreError(StoreError::Kind::invalidArgument, QStringLiteral("the store cannot close inside a transaction"));
    std::unique_lock lock(m_lifecycle);
    if (m_env) {
        // Commits that left their meta page unsynced become durable now; a failure here
        // still closes the store: its data is whole, only the last commits may be lost.
        if ((m_metaSyncDeferred || m_metaFlushPending) && m_options.syncEveryCommit)
            mdb_env_sync(m_env, 1);
        m_closed = true;
        // LMDB requires all transactions to be gone before the environment closes, idle readers
        // included.
        freeReaders();
        mdb_env_close(m_env);
        m_env = nullptr;
    }
    m_closed = true;
    {
        // Dropping the observer also frees what it captured; damage noted later reaches nobody.
        std::lock_guard damage(m_damageMutex);
        m_damageObserver = nullptr;
    }
    // The folder is released last, after the environment, so that a new open cannot overlap with
    // the old one.
    if (m_registered) {
        std::lock_guard registry(registryMutex());
        openFolders().erase(m_folder);
        m_registered = false;
    }
}

EntityInfo &StoreState::entityOf(const EntityBindingBase &binding) const
{
    // Boxes and queries hold the store's own bindings: their address finds the entity
    // without hashing the type's name, as every query's build would.
    for (const auto &entity : m_entities) {
        if (entity->binding == &binding)
            return *entity;
    }
    // For a binding object that is not the store's own but has the same type. A type outside the
    // model raises invalidArgument, whereas entityByType gives null.
    auto found = m_byType.find(std::type_index(binding.type()));
    if (found == m_byType.end())
        throw StoreError(StoreError::Kind::invalidArgument, QStringLiteral("the type is not an entity of the model"));
    return *found->second;
}

EntityInfo *StoreState::entityByType(const std::type_info &type) const
{
    auto found = m_byType.find(std::type_index(type));
    return found == m_byType.end() ? nullptr : found->second;
}

// Searches in sequence and gives null for an unknown name, which buildInfos turns into an error
// about the model.
EntityInfo *StoreState::entityByName(const QString &name) const
{
    for (const auto &entity : m_entities) {
        if (entity->binding->entity().name == name)
            return entity.get();
    }
    return nullptr;
}

RelationInfo *StoreState::relationById(quint32 id) const
{
    auto found = m_relationById.find(id);
    return found == m_relationById.end() ? nullptr : found->second;
}

// The returned value points into the map rather than to a copy, so it can be used only until the
// transaction ends or writes again. An id of 0 or below has no record.
std::optional<MDB_val> StoreState::getRecord(Txn &txn, const EntityInfo &entity, ObjectId id)
{
    if (id <= 0)
        return std::nullopt;
    // LMDB follows page numbers without checking them, so the tree is checked before the search.
    checkPages(txn, entity.data);
    IdKey key{quint64(id)};
    MDB_val k = key.val();
    MDB_val value;
    const int rc = mdb_get(txn.txn, entity.data, &k, &value);
    if (rc == MDB_NOTFOUND)
        return std::nullopt;
    check(rc, "read a record", &txn);
    // A damaged length could reach past the end of the file, where reading would end the process.
    checkInFile(value);
    return value;
}

namespace {

// Gives the last used id, read once per transaction and kept in it, so changes stay private until
// commit.
quint64 &sequenceOf(Txn &txn, const EntityInfo &entity, MDB_dbi meta)
{
    auto found = txn.sequences.find(entity.id);
    if (found != txn.sequences.end())
        return found->second;
    char key[5];
    sequenceKey(entity.id, key);
    MDB_val k{5, key};
    MDB_val value;
    quint64 last = 0;
    txn.state.checkPages(txn, meta);
    const int rc = mdb_get(txn.txn, meta, &k, &value);
    // A record of another size counts as lost, and the highest stored id below takes its place.
    if (rc == MDB_SUCCESS && value.mv_size == 8)
        last = readBigEndian(value.mv_data);
    else if (rc != MDB_NOTFOUND)
        check(rc, "read an id sequence", &txn);
    // The sequence never falls below the highest stored id, even if it was lost.
    Cursor cursor(txn, entity.data);
    MDB_val lastKey;
    MDB_val lastValue;
    // Keys sort as numbers, so the last key is the highest id. With 40 in the sequence and 42
    // stored, last becomes 42 and the next id is 43.
    if (cursor.get(lastKey, lastValue, MDB_LAST) && lastKey.mv_size == 8)
        last = std::max(last, readBigEndian(lastKey.mv_data));
    return txn.sequences[entity.id] = last;
}

} // namespace

quint64 StoreState::nextId(Txn &txn, const EntityInfo &entity)
{
    // Only the transaction's own number is raised: after a rollback the same ids are given out
    // again.
    quint64 &last = sequenceOf(txn, entity, m_meta);
    ++last;
    if (std::find(txn.dirtySequences.begin(), txn.dirtySequences.end(), entity.id) == txn.dirtySequences.end())
        txn.dirtySequences.push_back(entity.id);
    return last;
}

// For objects stored under an id of the caller's choice: with the sequence at 10 and id 25, the
// next new object gets 26. The id must be positive, as a negative one would become a huge number
// in the cast.
void StoreState::moveSequencePast(Txn &txn, const EntityInfo &entity, ObjectId id)
{
    quint64 &last = sequenceOf(txn, entity, m_meta);
    if (quint64(id) <= last)
        return;
    last = quint64(id);
    if (std::find(txn.dirtySequences.begin(), txn.dirtySequences.end(), entity.id) == txn.dirtySequences.end())
        txn.dirtySequences.push_back(entity.id);
}

void StoreState::put(Txn &txn, MDB_dbi dbi, MDB_val key, MDB_val data, unsigned flags, const char *what)
{
    // Before a write as well: the way down to the leaf follows the same page numbers as a read.
    checkPages(txn, dbi);
    check(mdb_put(txn.txn, dbi, &key, &data, flags), what, &txn);
}

// Returns false when there was nothing to delete. In a database with duplicates, data picks the
// one pair to remove, and a null data removes every pair of the key.
bool StoreState::del(Txn &txn, MDB_dbi dbi, MDB_val key, MDB_val *data, const char *what)
{
    checkPages(txn, dbi);
    const int rc = mdb_del(txn.txn, dbi, &key, data);
    if (rc == MDB_NOTFOUND)
        return false;
    check(rc, what, &txn);
    return true;
}

// A handle outside the range is left without a name, and the page check passes over it.
void StoreState::nameDatabase(MDB_dbi dbi, std::string name)
{
    if (dbi < m_checkedCount)
        m_dbNames[dbi] = std::move(name);
}

// Without a known mapping the result has no map, and callers then skip their page checks.
PageFile StoreState::pageFile() const
{
    PageFile file;
    MDB_envinfo info;
    MDB_stat stat;
    if (!m_mapBase || mdb_env_info(m_env, &info) != MDB_SUCCESS || mdb_env_stat(m_env, &stat) != MDB_SUCCESS
        || stat.ms_psize == 0)
        return file;
    file.map = m_mapBase;
    file.pageSize = stat.ms_psize;
    // Limited to the pages inside the map, so a walk that keeps to this count cannot leave it.
    file.pages = std::min<quint64>(quint64(info.me_last_pgno) + 1, m_mapLength / stat.ms_psize);
    return file;
}

// Walks a database's tree once and remembers the snapshot it was checked at.
void StoreState::checkPagesFirst(Txn &txn, MDB_dbi dbi)
{
    if (dbi >= m_checkedCount || m_dbNames[dbi].empty())
        return;
    const std::string &name = m_dbNames[dbi];
    const PageFile file = pageFile();
    if (file.map) {
        // LMDB's main database holds each named database's record; its pages were checked
        // at the opening, and the pages LMDB wrote since are sound.
        constexpr MDB_dbi kMainDbi = 1;
        MDB_val key{name.size(), const_cast<char *>(name.data())};
        MDB_val value;
        const int rc = mdb_get(txn.txn, kMainDbi, &key, &value);
        if (rc == MDB_SUCCESS) {
            // The record is read as a fixed structure, so a wrong size must be caught first.
            if (value.mv_size != StoredTree::kBytes)
                throwCorrupt("a database's record in the main database has the wrong size");
            checkTreePages(file, StoredTree::read(value.mv_data), TreeRole::records,
                           QStringLiteral("the database ") + QString::fromStdString(name));
        } else if (rc != MDB_NOTFOUND) {
            check(rc, "find a database", &txn);
        }
    }
    std::atomic<quint64> &since = m_checkedSince[dbi];
    // Keeps the oldest snapshot checked: after 12, a reader at 9 lowers the mark to 9, while one
    // at 15 leaves it. The loop repeats if another thread changes the mark in between.
    quint64 seen = since.load(std::memory_order_relaxed);
    while (txn.snapshot < seen
           && !since.compare_exchange_weak(seen, txn.snapshot, std::memory_order_release, std::memory_order_relaxed)) {
    }
}

// Covers the two trees that LMDB keeps for itself, which have no name to look them up by. When no
// core trees can be read for this snapshot, nothing is checked.
void StoreState::checkCorePages(Txn &txn)
{
    const PageFile file = pageFile();
    const std::optional<CoreTrees> trees = coreTreesOf(file, txn.snapshot);
    if (!trees)
        return;
    checkTreePages(file, trees->freePages, TreeRole::records, QStringLiteral("the free-page list"));
    checkTreePages(file, trees->main, TreeRole::tableOfDatabases, QStringLiteral("the main database"));
}

void StoreState::setDamageObserver(std::function<void(const QString &reason)> observer)
{
    std::lock_guard lock(m_damageMutex);
    m_damageObserver = std::move(observer);
}

// Reports the first damage only. The mark is set even without an observer, so one set afterwards
// does not hear of it.
void StoreState::noteDamage(const QString &reason)
{
    std::function<void(const QString &)> observer;
    {
        std::lock_guard lock(m_damageMutex);
        if (m_damageNoted)
            return;
        m_damageNoted = true;
        observer = m_damageObserver;
    }
    // Called after the lock is released, so the observer may itself call setDamageObserver without
    // blocking.
    if (observer)
        observer(reason);
}

} // namespace dv::detail
