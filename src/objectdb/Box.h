#pragma once

#include "objectdb/EntityBinding.h"
#include "objectdb/Query.h"
#include "objectdb/StoreAccess.h"
#include "objectdb/StoredRecord.h"

#include <memory>
#include <optional>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

namespace dv {

// Typed access to the objects of entity T in one store. A box is a light handle: copy
// it freely. Every operation on a closed store raises StoreError.
template <class T>
class Box {
public:
    Box(std::shared_ptr<detail::StoreState> state, const EntityBinding<T> *binding)
        : m_state(std::move(state)), m_binding(binding)
    {
    }

    // Stores the object with its relations in one write transaction (or in the one that
    // is open) and returns its id. A new object (id 0) gets the next id of its entity and
    // that id is written back into it. On failure nothing is stored and the ids given out
    // by this call are set back.
    ObjectId put(T &object, PutMode mode = PutMode::put)
    {
        return detail::put(*m_state, *m_binding, &object, mode);
    }
    // All objects in one write transaction: all are stored, or none.
    void putMany(std::span<T> objects, PutMode mode = PutMode::put)
    {
        std::vector<void *> pointers;
        pointers.reserve(objects.size());
        for (auto &object : objects)
            pointers.push_back(&object);
        detail::putMany(*m_state, *m_binding, pointers, mode);
    }
    void putMany(std::vector<T> &objects, PutMode mode = PutMode::put) { putMany(std::span<T>(objects), mode); }
    void putMany(const std::vector<std::shared_ptr<T>> &objects, PutMode mode = PutMode::put)
    {
        std::vector<void *> pointers;
        pointers.reserve(objects.size());
        for (const auto &object : objects)
            pointers.push_back(object.get());
        detail::putMany(*m_state, *m_binding, pointers, mode);
    }

    // Writes only the pending changes of the objects' to-many relations and backlinks: new
    // targets are stored and the entries added or removed, while the objects' own records and
    // index entries stay as they are. So an owner needs no more than its id and the changes
    // of its lists; every owner must be stored, or nothing is written (invalidArgument).
    // One write transaction, or the one that is open. Lists that were not attached load
    // afresh on their next access.
    void putRelations(std::span<T> objects)
    {
        std::vector<void *> pointers;
        pointers.reserve(objects.size());
        for (auto &object : objects)
            pointers.push_back(&object);
        detail::putRelations(*m_state, *m_binding, pointers);
    }
    void putRelations(std::vector<T> &objects) { putRelations(std::span<T>(objects)); }
    void putRelations(T &object) { putRelations(std::span<T>(&object, 1)); }

    // The object stored under id, or nothing (also for id 0).
    std::optional<T> get(ObjectId id) const
    {
        std::optional<T> out;
        const auto link = detail::linkOf(m_state);
        detail::get(*m_state, *m_binding, id, [&](QByteArrayView record) {
            out.emplace();
            m_binding->decodeObject(&*out, record, link);
        });
        return out;
    }
    // Reads the record of id where it is stored, without making an object: read gets a
    // StoredRecord<T> inside the read transaction, and what it returns is returned; nothing
    // when id is not stored. For a few fields of a record: get() decodes every field.
    template <class F>
    auto read(ObjectId id, F &&read) const -> std::optional<std::invoke_result_t<F, const StoredRecord<T> &>>
    {
        using R = std::invoke_result_t<F, const StoredRecord<T> &>;
        static_assert(!std::is_void_v<R> && !std::is_reference_v<R>, "read returns a value");
        std::optional<R> out;
        const auto link = detail::linkOf(m_state);
        detail::get(*m_state, *m_binding, id, [&](QByteArrayView record) {
            out.emplace(read(StoredRecord<T>(*m_binding, record, link)));
        });
        return out;
    }
    // One entry per id, in the order given; nothing for an id that is not stored.
    std::vector<std::optional<T>> getMany(const std::vector<ObjectId> &ids) const
    {
        std::vector<std::optional<T>> out;
        out.reserve(ids.size());
        const auto link = detail::linkOf(m_state);
        detail::getMany(*m_state, *m_binding, ids, [&](QByteArrayView record) {
            out.emplace_back();
            if (!record.isNull()) {
                out.back().emplace();
                m_binding->decodeObject(&*out.back(), record, link);
            }
        });
        return out;
    }
    // Every object, in id order.
    std::vector<T> getAll() const
    {
        std::vector<T> out;
        const auto link = detail::linkOf(m_state);
        detail::getAll(*m_state, *m_binding, [&](QByteArrayView record) {
            out.emplace_back();
            m_binding->decodeObject(&out.back(), record, link);
        });
        return out;
    }
    bool contains(ObjectId id) const { return detail::contains(*m_state, *m_binding, id); }
    // The number of objects, or at most limit when it is not 0.
    quint64 count(quint64 limit = 0) const { return detail::count(*m_state, *m_binding, limit); }
    bool isEmpty() const { return count(1) == 0; }

    // True when an object was stored under id and is removed.
    bool remove(ObjectId id) { return detail::remove(*m_state, *m_binding, id); }
    // The number removed, in one write transaction.
    quint64 removeMany(const std::vector<ObjectId> &ids) { return detail::removeMany(*m_state, *m_binding, ids); }
    quint64 removeAll() { return detail::removeAll(*m_state, *m_binding); }

    QueryBuilder<T> query(const Condition<T> &condition = {}) const
    {
        detail::ensureOpen(*m_state);
        return QueryBuilder<T>(m_state, m_binding, condition);
    }

    // The stored record of id as it is on disk, for inspection; nothing when not stored.
    std::optional<QByteArray> recordBytes(ObjectId id) const { return detail::recordBytes(*m_state, *m_binding, id); }
    const EntityBinding<T> &binding() const { return *m_binding; }

private:
    std::shared_ptr<detail::StoreState> m_state;
    const EntityBinding<T> *m_binding;
};

} // namespace dv
