/*
 * Answers shelf and binder questions from the local store, looking up the repository through the
 * service locator at each call rather than keeping a pointer. Rights are checked against the
 * current user, and changes to a shelf are written back here too.
 */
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
    // With no current user the right is simply false, and the repository is not asked.
    const auto current = shelves().currentUser();
    return current && shelves().hasPhoneBookRight(current);
}

bool ShelfLocalSource::isManagerOrViceManager() const
{
    const auto current = shelves().currentUser();
    return current && shelves().isManagerOrViceManager(current);
}

std::optional<Shelves> ShelfLocalSource::shelfById(qint64 localId) const
{
    // Ids of 0 or below never reach the store.
    if (localId <= 0)
        return std::nullopt;
    return shelves().getById<Shelves>(ObjectId(localId));
}

bool ShelfLocalSource::removeByServerId(const QString &serverId) { return shelves().removeByServerId(serverId); }

bool ShelfLocalSource::applyAccessChange(const QStringList &addedIds, const QString &shelfServerId,
                                         const QStringList &removedIds)
{
    auto shelf = shelves().findByServerId(shelfServerId);
    if (!shelf)
        return false;
    QStringList access = shelf->access.value_or(QStringList());
    // Removals come before additions, so an id in both lists ends up present: [a, b] minus [a]
    // plus [a, c] gives [b, a, c].
    for (const QString &id : removedIds)
        access.removeOne(id);
    access.append(addedIds);
    shelf->access = std::move(access);
    shelves().put(*shelf);
    return true;
}

} // namespace dv
