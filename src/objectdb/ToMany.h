#pragma once

#include "objectdb/StoreLink.h"
#include "objectdb/ToOne.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <memory>
#include <typeinfo>
#include <vector>

namespace dv {
namespace detail {

// The type-erased part of a to-many relation or backlink: the list, loaded on first
// access once attached, and the additions and removals that the owner's put writes.
class ToManyBase {
public:
    using Item = std::shared_ptr<void>;

    bool isAttached() const { return m_key.kind != RelationKey::Kind::none && !m_store.expired(); }
    bool hasPendingChanges() const { return !m_added.empty() || !m_removed.empty(); }

    // Used by the database.
    const RelationKey &key() const { return m_key; }
    const StoreLink &store() const { return m_store; }
    const std::vector<Item> &added() const { return m_added; }
    const std::vector<Item> &removed() const { return m_removed; }
    const std::vector<Item> &currentItems() const { return m_items; }
    void attachLink(const StoreLink &store, const RelationKey &key);
    // Attaches a list whose items in memory are what is stored, as after a put.
    void attachLoaded(const StoreLink &store, const RelationKey &key);
    void applied();   // the pending changes are stored

protected:
    void ensureLoaded(const std::type_info &type) const;
    void addItem(Item item, const std::type_info &type);
    bool removeItemAt(std::size_t index, const std::type_info &type);
    void clearItems(const std::type_info &type);

    mutable std::vector<Item> m_items;
    mutable bool m_loaded = false;
    std::vector<Item> m_added;
    std::vector<Item> m_removed;
    RelationKey m_key;
    StoreLink m_store;
};

} // namespace detail

// A standalone to-many relation or a backlink as an entity member. The list keeps the
// order in which targets were added; a reloaded list has the same order.
template <class U>
class ToMany : public detail::ToManyBase {
public:
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = U;
        using difference_type = std::ptrdiff_t;
        using pointer = U *;
        using reference = U &;

        const_iterator() = default;
        explicit const_iterator(std::vector<Item>::const_iterator it) : m_it(it) {}
        U &operator*() const { return *static_cast<U *>(m_it->get()); }
        U *operator->() const { return static_cast<U *>(m_it->get()); }
        const_iterator &operator++() { ++m_it; return *this; }
        const_iterator operator++(int) { auto old = *this; ++m_it; return old; }
        friend bool operator==(const const_iterator &, const const_iterator &) = default;

    private:
        std::vector<Item>::const_iterator m_it;
    };

    std::size_t size() const { ensureLoaded(typeid(U)); return m_items.size(); }
    bool isEmpty() const { return size() == 0; }
    std::shared_ptr<U> at(std::size_t index) const
    {
        ensureLoaded(typeid(U));
        return std::static_pointer_cast<U>(m_items.at(index));
    }
    U &operator[](std::size_t index) const { return *at(index); }
    const_iterator begin() const { ensureLoaded(typeid(U)); return const_iterator(m_items.cbegin()); }
    const_iterator end() const { ensureLoaded(typeid(U)); return const_iterator(m_items.cend()); }

    std::vector<std::shared_ptr<U>> items() const
    {
        ensureLoaded(typeid(U));
        std::vector<std::shared_ptr<U>> out;
        out.reserve(m_items.size());
        for (const auto &item : m_items)
            out.push_back(std::static_pointer_cast<U>(item));
        return out;
    }
    std::vector<ObjectId> ids() const
    {
        ensureLoaded(typeid(U));
        std::vector<ObjectId> out;
        out.reserve(m_items.size());
        for (const auto &item : m_items)
            out.push_back(EntityIdAccess<U>::get(*static_cast<const U *>(item.get())));
        return out;
    }
    bool containsId(ObjectId id) const
    {
        const auto all = ids();
        return std::find(all.begin(), all.end(), id) != all.end();
    }

    // Targets that are not stored yet are put by the owner's put.
    void add(std::shared_ptr<U> target) { addItem(std::move(target), typeid(U)); }
    void add(const U &target) { add(std::make_shared<U>(target)); }
    bool removeAt(std::size_t index) { return removeItemAt(index, typeid(U)); }
    bool removeId(ObjectId id)
    {
        const auto all = ids();
        const auto it = std::find(all.begin(), all.end(), id);
        return it != all.end() && removeAt(std::size_t(it - all.begin()));
    }
    void clear() { clearItems(typeid(U)); }

    void attach(const ObjectStore &store, const detail::RelationKey &key) { attachLink(detail::linkOf(store), key); }
};

} // namespace dv
