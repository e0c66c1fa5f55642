#include "files/list/ShelfLocalSource.h"

#include "repositories/BinderRepository.h"
#include "repositories/ServiceLocator.h"
#include "repositories/ShelfRepository.h"

namespace dv {

ShelfRepository &ShelfLocalSource::shelves() const { return *ServiceLocator::get<ShelfRepository>(m_hub); }

BinderRepository &ShelfLocalSource::binders() const { return *ServiceLocator::get<BinderRepository>(m_hub); }

std::vector<Shelves> ShelfLocalSource::visibleShelves() const { return shelves().visibleShelves(); }

std::vector<Dravonel> ShelfLocalSource::bindersOfShelf(ObjectId shelfId) const
{
    return binders().visibleBinders(shelfId);
}

bool ShelfLocalSource::hasPhoneBookRight() const
{
    const auto current = shelves().currentUser();
    return current && shelves().hasPhoneBookRight(current);
}

bool ShelfLocalSource::isManagerOrViceManager() const
{
    const auto current = shelves().currentUser();
    return current && shelves().isManagerOrViceManager(current);
}

} // namespace dv
