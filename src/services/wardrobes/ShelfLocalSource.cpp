/*
 * Reads and writes wardrobes and their binders through repositories looked up in the hub for each
 * call. A stored wardrobe is changed by loading a copy, altering it and putting it back, so
 * nothing is kept until the put. The wall order lives in the position field: numberPositions fills
 * it from the present order, savePositions rewrites it, and hasPositions looks for a place above
 * 0.
 */
#include "services/wardrobes/ShelfLocalSource.h"

#include "repositories/AccessRights.h"
#include "repositories/BinderRepository.h"
#include "repositories/ServiceLocator.h"
#include "repositories/ShelfRepository.h"
#include "server/JsonFields.h"

#include <boost/json/object.hpp>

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
    // The one test every way into the phone book asks.
    return AccessRights::ofCurrentUser(m_hub).canOpenPhoneBook();
}

bool ShelfLocalSource::isManagerOrViceManager() const
{
    // With nobody signed in the answer is no, and the role is not asked.
    const auto current = shelves().currentUser();
    return current && shelves().isManagerOrViceManager(current);
}

std::optional<Shelves> ShelfLocalSource::shelfById(qint64 localId) const
{
    // Local ids of stored wardrobes are above 0, so other numbers are turned away before they
    // become an ObjectId.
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
    // Removal comes before the append, so an id in both lists is taken out once and put back at
    // the end. With access a, b, a, removing a and adding c gives b, a, c.
    for (const QString &id : removedIds)
        access.removeOne(id);
    access.append(addedIds);
    shelf->access = std::move(access);
    shelves().put(*shelf);
    return true;
}

std::optional<Shelves> ShelfLocalSource::upsertFromJson(const boost::json::object &record)
{
    try {
        // An empty id would make a wardrobe that no later change can find.
        if (jsonString(record, "_id").isEmpty())
            return std::nullopt;
        return shelves().upsertFromJson(record);
    } catch (const JsonTypeError &) {
        return std::nullopt;
    }
}

bool ShelfLocalSource::hasPositions() const
{
    ShelfRepository &repository = shelves();
    const auto current = repository.currentUser();
    const auto account = repository.currentAccount();
    if (!current || !account)
        return false;
    // numberPositions starts at 0, so a lone wardrobe it has numbered still counts as not ordered;
    // with two, the second has 1 and is found.
    auto condition = Shelves_::userId.equals(account->id) & Shelves_::position.greaterThan(0);
    // Managers are tested on all of the account's wardrobes, other users only on those that list
    // their server id.
    if (!repository.isManagerOrViceManager(current))
        condition = condition & Shelves_::access.containsElement(current->serverId.value_or(QString()));
    return repository.box<Shelves>().query(condition).build().count() > 0;
}

void ShelfLocalSource::numberPositions()
{
    std::vector<Shelves> listed = visibleShelves();
    for (std::size_t i = 0; i < listed.size(); ++i)
        listed[i].position = qint64(i);
    shelves().putMany(listed);
}

bool ShelfLocalSource::savePositions(const std::vector<std::pair<qint64, qint64>> &positions)
{
    ShelfRepository &repository = shelves();
    std::vector<Shelves> changed;
    for (const auto &[id, position] : positions) {
        if (auto shelf = shelfById(id)) {
            shelf->position = position;
            changed.push_back(std::move(*shelf));
        }
    }
    repository.putMany(changed);
    // True even when every id was skipped and the written list was empty.
    return true;
}

} // namespace dv
