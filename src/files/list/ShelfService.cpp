/*
 * Joins shelves, their binders and the user's rights into view models for the screens. The flat
 * binder list is derived from the shelf list, so both follow the same visibility rules and order.
 */
#include "files/list/ShelfService.h"

#include <QtCore/QSet>

namespace dv {

std::vector<ShelfViewModel> ShelfService::loadShelvesWithBinders() const
{
    std::vector<ShelfViewModel> out;
    const auto shelves = m_local.visibleShelves();
    if (shelves.empty())
        return out;
    // Rights are read once, before the loop, and apply to each shelf alike.
    const bool phoneBook = m_local.hasPhoneBookRight();
    const bool manager = m_local.isManagerOrViceManager();
    for (const Shelves &shelf : shelves) {
        ShelfViewModel entry{shelf, {}};
        for (Dravonel &binder : m_local.bindersOfShelf(ObjectId(shelf.id)))
            entry.binders.emplace_back(std::move(binder));
        if (phoneBook)
            entry.binders.push_back(BinderViewModel::pseudoEntry(BinderViewModel::kPhoneBookColor));
        if (manager)
            entry.binders.push_back(BinderViewModel::pseudoEntry(BinderViewModel::kAddBinderColor));
        out.push_back(std::move(entry));
    }
    return out;
}

std::vector<BinderViewModel> ShelfService::visibleBinders() const
{
    std::vector<BinderViewModel> out;
    QSet<qint64> seen;
    for (const ShelfViewModel &shelf : loadShelvesWithBinders()) {
        for (const BinderViewModel &binder : shelf.binders) {
            // Pseudo entries are skipped before their id is looked at. A binder on shelves 1 and 3
            // is kept at its place on shelf 1.
            if (binder.isPseudoEntry() || seen.contains(binder.binder().id))
                continue;
            seen.insert(binder.binder().id);
            out.push_back(binder);
        }
    }
    return out;
}

} // namespace dv
