/*
 * Keeps the order of binders on a wardrobe in rows that join a binder, a wardrobe and a position
 * number. The queries pick rows by wardrobe, by binder or by both, and visibleBinders() walks the
 * ordered rows to reach the binders themselves. Removing rows does not renumber those left, so
 * positions may have gaps and only their order counts.
 */
#include "repositories/BinderPositionRepository.h"

namespace dv {

std::vector<DravonelPosition> BinderPositionRepository::findOrdered(ObjectId shelfId) const
{
    if (shelfId == 0)
        return {};
    return box<DravonelPosition>()
        .query(DravonelPosition_::shelvesId.equals(shelfId))
        .order(DravonelPosition_::position)
        .build()
        .find();
}

std::vector<ObjectId> BinderPositionRepository::findOrderedIds(ObjectId shelfId) const
{
    return box<DravonelPosition>()
        .query(DravonelPosition_::shelvesId.equals(shelfId))
        .order(DravonelPosition_::position)
        .build()
        .findIds();
}

qint64 BinderPositionRepository::lastPosition(ObjectId shelfId) const
{
    // A wardrobe that is not stored yet holds nothing; rows of id 0 are no one's.
    if (shelfId == 0)
        return -1;
    const auto last = box<DravonelPosition>()
                          .query(DravonelPosition_::shelvesId.equals(shelfId))
                          .order(DravonelPosition_::position, OrderFlag::descending)
                          .build()
                          .findFirst();
    // The -1 lets a caller add one in every case: an empty wardrobe gives 0 for its first binder,
    // and rows at 0, 1 and 4 give 5 for the next.
    return last ? last->position : -1;
}

std::optional<DravonelPosition> BinderPositionRepository::findRow(ObjectId shelfId, ObjectId binderId) const
{
    return box<DravonelPosition>()
        .query(DravonelPosition_::shelvesId.equals(shelfId) & DravonelPosition_::dravonelId.equals(binderId))
        .build()
        .findFirst();
}

qint64 BinderPositionRepository::positionOf(ObjectId shelfId, ObjectId binderId) const
{
    const auto row = findRow(shelfId, binderId);
    return row ? row->position : -1;
}

void BinderPositionRepository::removePositions(ObjectId binderId, std::optional<ObjectId> shelfId)
{
    // The binder alone selects its rows on every wardrobe; a given wardrobe narrows that to its
    // own.
    auto condition = DravonelPosition_::dravonelId.equals(binderId);
    if (shelfId)
        condition &= DravonelPosition_::shelvesId.equals(*shelfId);
    box<DravonelPosition>().query(condition).build().remove();
}

void BinderPositionRepository::removeAllOfShelf(ObjectId shelfId)
{
    box<DravonelPosition>().query(DravonelPosition_::shelvesId.equals(shelfId)).build().remove();
}

std::vector<Dravonel> BinderPositionRepository::visibleBinders(ObjectId shelfId) const
{
    std::vector<Dravonel> out;
    const auto current = currentUser();
    if (!current)
        return out;
    const bool seesAll = isManagerOrViceManager(current);
    const QString userId = current->serverId.value_or(QString());
    for (const DravonelPosition &row : findOrdered(shelfId)) {
        const auto binder = row.dravonel.target();
        // A row whose binder cannot be found is passed over, so the result may be shorter than the
        // list of rows.
        if (!binder)
            continue;
        // A binder without an access list is shown only to those who see all.
        if (seesAll || (binder->access && binder->access->contains(userId)))
            out.push_back(*binder);
    }
    return out;
}

} // namespace dv
