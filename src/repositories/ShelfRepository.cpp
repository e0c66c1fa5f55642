/*
 * Keeps wardrobes in three linked pieces: the Shelves row, its relation to the binders it holds,
 * and one place row per binder that m_positions looks after. upsertFromJson brings the three in
 * line with a server record, while deleteById and detachBinder remove places together with the
 * wardrobe or the relation entry. These steps share one write transaction, so a failure halfway
 * leaves no wardrobe without its places. The access methods change just the list of server ids
 * that visibleShelves filters by.
 */
#include "repositories/ShelfRepository.h"

#include "repositories/AccessLists.h"
#include "repositories/BinderPositionRepository.h"
#include "server/JsonFields.h"
#include "store/entities/DravonelPosition.h"

#include <algorithm>

namespace json = boost::json;

namespace dv {

std::optional<Shelves> ShelfRepository::findByServerId(const QString &serverId) const
{
    return box<Shelves>().query(Shelves_::serverId.equals(serverId)).build().findFirst();
}

std::vector<Shelves> ShelfRepository::visibleShelves() const
{
    const auto current = currentUser();
    const auto account = currentAccount();
    if (!current || !account)
        return {};
    auto condition = Shelves_::userId.equals(account->id);
    if (!isManagerOrViceManager(current))
        condition = condition & Shelves_::access.containsElement(current->serverId.value_or(QString()));
    return box<Shelves>().query(condition).order(Shelves_::position).build().find();
}

Shelves ShelfRepository::upsertFromJson(const json::object &record)
{
    // The record is read in full before the transaction opens, so a mistyped value raises while
    // the store is still untouched.
    const QString serverId = jsonString(record, "_id");
    const auto type = jsonIntOrNull(record, "type");
    const auto color = jsonIntOrNull(record, "color");
    const auto title = jsonStringOrNull(record, "name");
    const auto access = jsonStringListOrNull(record, "access");
    const auto listed = jsonStringListOrNull(record, "dravonel");

    BinderPositionRepository &positions = *m_positions;
    return inWriteTransaction([&] {
        Shelves shelf = findByServerId(serverId).value_or(Shelves{});
        shelf.serverId = serverId;
        shelf.type = type;
        shelf.bannerColor = color;
        shelf.title = title;
        // A record without a list empties a stored access list, while a wardrobe that had none
        // keeps it unset.
        if (shelf.access)
            shelf.access->clear();
        if (access)
            shelf.access = *access;
        const auto account = currentAccount();
        shelf.user.setTargetId(account ? account->id : 0);
        // The put comes first because the relation, the place rows and the lookups below need
        // shelf.id, which a new wardrobe lacks until it is stored.
        put(shelf);

        // A missing list counts as an empty one: the wardrobe ends up with no binders and no
        // places, and there is nothing left to number.
        if (!listed || listed->isEmpty()) {
            shelf.dravonels.clear();
            box<Shelves>().putRelations(shelf);
            positions.removeAllOfShelf(shelf.id);
            return shelf;
        }

        std::vector<Dravonel> wanted;
        for (const QString &id : *listed) {
            // Server ids with no stored binder are passed over, so the wardrobe links to known
            // binders alone.
            if (auto binder = box<Dravonel>().query(Dravonel_::serverId.equals(id)).build().findFirst())
                wanted.push_back(std::move(*binder));
        }
        const auto isWanted = [&](const Dravonel &binder) {
            return std::any_of(wanted.begin(), wanted.end(),
                               [&](const Dravonel &other) { return other.serverId == binder.serverId; });
        };

        // Drop: a binder the record no longer lists leaves this wardrobe; its places on
        // other wardrobes stay.
        for (std::size_t i = shelf.dravonels.size(); i-- > 0;) {
            // Walking from the last entry down keeps the indexes still to visit valid after
            // removeAt.
            const Dravonel &binder = shelf.dravonels[i];
            if (isWanted(binder))
                continue;
            // binder refers into the relation's list, so its id is used here before removeAt takes
            // the entry out.
            positions.removePositions(binder.id, shelf.id);
            shelf.dravonels.removeAt(i);
        }

        // Add: new binders go after the last place, in the record's order.
        std::vector<DravonelPosition> added;
        qint64 next = positions.lastPosition(shelf.id) + 1;
        for (const Dravonel &binder : wanted) {
            // The check runs against the growing relation, so an id listed twice in the record is
            // added once: the first pass makes it held for the second.
            const bool held = std::any_of(shelf.dravonels.begin(), shelf.dravonels.end(),
                                          [&](const Dravonel &other) { return other.serverId == binder.serverId; });
            if (held)
                continue;
            shelf.dravonels.add(binder);
            // A place row left from before is reused, which avoids a second row for the same
            // binder and wardrobe.
            if (positions.findRow(shelf.id, binder.id))
                continue;
            DravonelPosition row;
            row.position = next++;
            row.shelves.setTargetId(shelf.id);
            row.dravonel.setTargetId(binder.id);
            added.push_back(std::move(row));
        }
        // The new rows are stored now because the renumbering fetches them again through findRow.
        putMany(added);

        // Renumber 0, 1, 2 … in the order the current user sees the binders.
        std::vector<DravonelPosition> renumbered;
        // Closes the gaps that dropped binders leave: places 0, 2 and 5 become 0, 1 and 2. Binders
        // that visibleBinders does not return keep their number.
        qint64 place = 0;
        for (const Dravonel &binder : positions.visibleBinders(shelf.id)) {
            if (auto row = positions.findRow(shelf.id, binder.id)) {
                row->position = place++;
                renumbered.push_back(std::move(*row));
            }
        }
        putMany(renumbered);

        // The record was put above; the binders it lists are the relation's entries alone.
        box<Shelves>().putRelations(shelf);
        return shelf;
    });
}

bool ShelfRepository::deleteById(ObjectId id)
{
    return inWriteTransaction([&] {
        m_positions->removeAllOfShelf(id);
        return removeById<Shelves>(id);
    });
}

bool ShelfRepository::removeByServerId(const QString &serverId)
{
    // Goes through deleteById so that the places are removed along with the wardrobe.
    const auto shelf = findByServerId(serverId);
    if (!shelf)
        return false;
    return deleteById(shelf->id);
}

void ShelfRepository::detachBinder(const Dravonel &binder)
{
    // An id of 0 means the binder was not stored, so no wardrobe can hold it.
    if (binder.id == 0)
        return;
    inWriteTransaction([&] {
        auto holding = box<Shelves>().query(Shelves_::dravonels.link(Dravonel_::id.equals(binder.id))).build().find();
        for (Shelves &shelf : holding) {
            // removeId is repeated until it finds nothing, so a binder entered twice in the
            // relation is gone as well.
            while (shelf.dravonels.removeId(binder.id)) {
            }
            box<Shelves>().putRelations(shelf);
        }
        m_positions->removePositions(binder.id);
    });
}

void ShelfRepository::updateAgentAccess(const QStringList &grantedIds, const QString &agentServerId,
                                        const QStringList &refusedIds)
{
    // The wardrobes are looked up and changed in memory first, then written together by one
    // putMany.
    auto touched = access::grantAndRefuse<Shelves>(grantedIds, agentServerId, refusedIds,
                                                   [this](const QString &id) { return findByServerId(id); });
    putMany(touched);
}

void ShelfRepository::addAgentAccess(const QString &agentServerId, const QStringList &shelfIds)
{
    updateAgentAccess(shelfIds, agentServerId, {});
}

void ShelfRepository::replaceAgentAccess(const User &leaving, const User &successor)
{
    const auto account = currentAccount();
    if (!account)
        return;
    const QString leavingId = leaving.serverId.value_or(QString());
    // Limited to the current account's wardrobes that list the leaving agent; the others are
    // neither loaded nor rewritten.
    auto shelves = box<Shelves>()
                       .query(Shelves_::userId.equals(account->id) & Shelves_::access.containsElement(leavingId))
                       .build()
                       .find();
    access::handOver(shelves, leavingId, successor.serverId.value_or(QString()));
    putMany(shelves);
}

} // namespace dv
