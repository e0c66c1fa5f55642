#pragma once

// The object database: objects of bound entity types stored as FlatBuffers records in
// one LMDB environment per folder.
//
//     struct City {
//         qint64 id = 0;
//         std::optional<QString> serverId;
//         QString title;
//         ToOne<Province> province;
//     };
//     struct City_ {
//         static constexpr StringProperty<City> serverId{2};
//         static constexpr ToOneProperty<City, Province> provinceId{4};
//     };
//
//     ModelDefinition model;
//     model.add(EntityBinding<City>(u"City"_s, {2, 358399444893707702})
//                   .property(&City::id, u"id"_s, {1, 0x...}, PropertyType::Long, PropertyFlags::id)
//                   .property(&City::serverId, u"serverId"_s, {2, 0x...}, PropertyType::String,
//                             PropertyFlags::uniqueHashIndex, {5, 0x...})
//                   .property(&City::title, u"title"_s, {3, 0x...}, PropertyType::String)
//                   .toOne(&City::province, u"provinceId"_s, {4, 0x...}, u"Province"_s, {6, 0x...})
//                   .lastProperty({4, 0x...}))
//          .add(provinceBinding())
//          .setLastEntity({...}).setLastIndex({...}).setLastRelation({...});
//
//     ObjectStore store(folder, model);              // raises StoreError
//     auto cities = store.box<City>();
//     City tehran;
//     tehran.title = u"تهران"_s;
//     cities.put(tehran);                            // tehran.id is now set
//     auto found = cities.query(City_::serverId.equals(u"c1"_s)).build().findFirst();
//     store.write([&] { cities.put(tehran); provinces.remove(3); });   // one transaction
//
// Entities are default-constructible, copyable structs. The relation holders read a target's
// id from its member `id`; an entity that keeps it elsewhere specialises EntityIdAccess.
//
// Every failure is a StoreError and leaves the stored data as it was before the failing
// transaction. A failed put sets back the ids it gave to the objects it was handed; inside an
// explicit transaction, objects put by earlier calls keep the ids they got (they may be gone
// by the time the transaction rolls back).

#include "objectdb/Box.h"
#include "objectdb/Condition.h"
#include "objectdb/EntityBinding.h"
#include "objectdb/Model.h"
#include "objectdb/Query.h"
#include "objectdb/QueryProperty.h"
#include "objectdb/StoreAccess.h"
#include "objectdb/StoreError.h"
#include "objectdb/ToMany.h"
#include "objectdb/ToOne.h"

#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace dv {

namespace detail {
struct GroupTxn;
}

struct StoreOptions {
    // The size the memory map starts with. It is address space, not disk: the file grows
    // only with the data. Large, because growing waits until every transaction has ended.
    // It doubles whenever it is full.
    qint64 mapSize = qint64(1) << 30;
    // The map never grows beyond this; a write that needs more fails with StoreError (full).
    qint64 maxMapSize = qint64(64) << 30;
    // Flush to disk at every commit, so a committed transaction survives a crash.
    bool syncEveryCommit = true;
    unsigned maxReaders = 126;
};

class ObjectStore {
public:
    // Opens (creating when needed) the store in folder with the model. Raises StoreError
    // when the folder is open already in this process, when the model changes the type
    // of a stored property or reuses an id, or when the database cannot be opened or its
    // file is shorter than its header claims. Another process may have the folder open
    // too: a transaction that begins after it grew the map takes the new size.
    ObjectStore(const QString &folder, const ModelDefinition &model, const StoreOptions &options = {});
    ~ObjectStore();
    ObjectStore(ObjectStore &&other) noexcept;
    ObjectStore &operator=(ObjectStore &&other) noexcept;
    ObjectStore(const ObjectStore &) = delete;
    ObjectStore &operator=(const ObjectStore &) = delete;

    // Closes the database; every later operation, also through boxes, queries and
    // relations made before, raises StoreError. Waits for open transactions of other threads.
    void close();
    bool isClosed() const;
    QString folder() const;
    const Model &model() const;
    // The current size of the memory map in bytes.
    qint64 mapSize() const;
    // A number that changes with every committed write, of any thread or process. Read
    // inside a write transaction, it is the commit that transaction builds on.
    quint64 lastCommitted() const;
    // For a bulk write of data that can be fetched again, as the first download is: a commit
    // then waits for its pages to reach the disk but not for the page that names them. The
    // store stays whole through a system crash or power cut, which may only undo its last
    // commits; a crash of the process loses nothing. close() flushes what is left first.
    // Any thread may call it outside a transaction; the flush that ends a deferral lets
    // other threads' transactions run meanwhile.
    void setMetaSyncDeferred(bool deferred);
    // Called once, on the thread that met it, when a transaction fails on damage in the file
    // (a damaged page or record, StoreError corruptRecord); no more once the store is closed.
    void setDamageObserver(std::function<void(const QString &reason)> observer);

    template <class T>
    Box<T> box() const
    {
        detail::ensureOpen(*m_state);
        return Box<T>(m_state, static_cast<const EntityBinding<T> *>(&detail::bindingOf(*m_state, typeid(T))));
    }

    // Runs work in one transaction. A write transaction commits when work returns and
    // rolls back when it throws; puts and removes inside join it. Readers never block the
    // writer, except that a growth of the map waits for the transactions under way (and
    // holds new ones back meanwhile). When the map must grow, a write transaction is rolled
    // back and work runs again, so work should change nothing but the store.
    template <class F>
    auto runInTransaction(TxMode mode, F &&work) -> std::invoke_result_t<F>
    {
        using R = std::invoke_result_t<F>;
        if constexpr (std::is_void_v<R>) {
            detail::runInTransaction(*m_state, mode, [&] { work(); });
        } else {
            std::optional<R> result;
            detail::runInTransaction(*m_state, mode, [&] { result.emplace(work()); });
            return std::move(*result);
        }
    }
    template <class F>
    auto read(F &&work) -> std::invoke_result_t<F>
    {
        return runInTransaction(TxMode::read, std::forward<F>(work));
    }
    template <class F>
    auto write(F &&work) -> std::invoke_result_t<F>
    {
        return runInTransaction(TxMode::write, std::forward<F>(work));
    }

    const std::shared_ptr<detail::StoreState> &state() const { return m_state; }

private:
    std::shared_ptr<detail::StoreState> m_state;
};

// Gathers the write transactions of this thread into one, for a bulk load by the one thread
// that uses the store meanwhile, as the first download is: each commit writes again every
// index page its keys fall on, so one commit for many pages of objects writes far less than
// one each, and the more so the larger the store.
//
//     WriteGroup group(store);
//     for (auto &page : pages) {
//         files.putMany(page);        // joins the group
//         if (++written % 8 == 0)
//             group.commit();
//     }
//     group.commit();
//
// The writes and reads of the thread join the group's transaction, so they see what it holds;
// nothing of it is durable, or seen by another thread, before the group commits. It commits
// or rolls back whole: the first write inside that fails (also one that fills the map, which
// cannot grow under the group) fails the group, whose later operations and commit raise that
// failure, and a group that ends without commit() rolls back. It is for data that can be
// fetched again. Meanwhile other threads' writes, a growth of the map and close() wait for
// the group to end. The group may stay open while its thread's event loop turns (a
// coroutine's waits); it must be ended on the thread that made it, outside its transactions.
class WriteGroup {
public:
    // Raises StoreError on a closed store or inside a transaction.
    explicit WriteGroup(const ObjectStore &store);
    ~WriteGroup();
    WriteGroup(const WriteGroup &) = delete;
    WriteGroup &operator=(const WriteGroup &) = delete;

    // Makes durable what the group holds and goes on with a new group. On failure, also the
    // failure of a write inside, the group's writes are rolled back, the group ends and
    // StoreError is raised.
    void commit();
    // False once a commit has failed: the thread's writes then commit one by one again.
    bool isOpen() const;

private:
    std::shared_ptr<detail::StoreState> m_state;
    std::unique_ptr<detail::GroupTxn> m_group;
};

} // namespace dv
