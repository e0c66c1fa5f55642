/*
 * Holds a relation's targets in memory beside the additions and removals still to be written.
 * Edits first load the stored targets if needed, then change the items and the pending lists
 * together; applied() empties only the pending lists.
 */
#include "objectdb/ToMany.h"

#include <algorithm>

namespace dv::detail {

void ToManyBase::attachLink(const StoreLink &store, const RelationKey &key)
{
    m_store = store;
    m_key = key;
    m_loaded = false;
    m_items.clear();
}

// Unlike attachLink, keeps the items in hand and marks them loaded, so ensureLoaded does not
// replace them.
void ToManyBase::attachLoaded(const StoreLink &store, const RelationKey &key)
{
    m_store = store;
    m_key = key;
    m_loaded = true;
}

void ToManyBase::applied()
{
    m_added.clear();
    m_removed.clear();
}

void ToManyBase::ensureLoaded(const std::type_info &type) const
{
    if (m_loaded || m_key.kind == RelationKey::Kind::none || m_store.expired())
        return;
    m_items = loadRelation(m_store, type, m_key);
    m_loaded = true;
}

void ToManyBase::addItem(Item item, const std::type_info &type)
{
    ensureLoaded(type);
    if (!item)
        return;
    // Taking back a removal leaves nothing to write.
    const auto removed = std::find(m_removed.begin(), m_removed.end(), item);
    if (removed != m_removed.end())
        m_removed.erase(removed);
    else
        m_added.push_back(item);
    m_items.push_back(std::move(item));
}

bool ToManyBase::removeItemAt(std::size_t index, const std::type_info &type)
{
    ensureLoaded(type);
    if (index >= m_items.size())
        return false;
    const Item item = m_items[index];
    // Removing a pending addition cancels it: adding A, then removing it, leaves neither list
    // holding A.
    const auto added = std::find(m_added.begin(), m_added.end(), item);
    if (added != m_added.end())
        m_added.erase(added);
    else
        m_removed.push_back(item);
    m_items.erase(m_items.begin() + qsizetype(index));
    return true;
}

void ToManyBase::clearItems(const std::type_info &type)
{
    ensureLoaded(type);
    // Going from the back shifts no remaining items, and removeItemAt records each removal.
    while (!m_items.empty())
        removeItemAt(m_items.size() - 1, type);
}

} // namespace dv::detail
