#include "objectdb/ToMany.h"

namespace dv::detail {

void ToManyBase::attachLink(const StoreLink &store, const RelationKey &key)
{
    m_store = store;
    m_key = key;
}

void ToManyBase::applied()
{
    m_added.clear();
    m_removed.clear();
}

void ToManyBase::ensureLoaded(const std::type_info &) const {}

void ToManyBase::addItem(Item item, const std::type_info &type)
{
    ensureLoaded(type);
    m_items.push_back(item);
    m_added.push_back(std::move(item));
}

bool ToManyBase::removeItemAt(std::size_t index, const std::type_info &type)
{
    ensureLoaded(type);
    if (index >= m_items.size())
        return false;
    m_removed.push_back(m_items[index]);
    m_items.erase(m_items.begin() + qsizetype(index));
    return true;
}

void ToManyBase::clearItems(const std::type_info &type)
{
    ensureLoaded(type);
    while (!m_items.empty())
        removeItemAt(m_items.size() - 1, type);
}

} // namespace dv::detail
