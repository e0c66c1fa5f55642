#pragma once

#include "store/LocalStore.h"
#include "store/entities/Dravonel.h"
#include "store/entities/Shelves.h"

#include <boost/json/fwd.hpp>

#include <QtCore/QStringList>

#include <optional>
#include <vector>

namespace dv {

class BinderRepository;
class ShelfRepository;

// The wardrobes' side of the local store. It fetches the repositories from the hub at
// each use, so it keeps working across a reopening of the store.
class ShelfLocalSource {
public:
    explicit ShelfLocalSource(LocalStore &hub) : m_hub(hub) {}

    LocalStore &hub() const { return m_hub; }

    std::vector<Shelves> visibleShelves() const;
    // The binders of the wardrobe that the signed-in user may see, in their order on it.
    std::vector<Dravonel> bindersOfShelf(ObjectId shelfId) const;
    // The wall's pseudo entries: the phone book for those who may open it, the add-binder
    // slot for managers.
    bool hasPhoneBookRight() const;
    bool isManagerOrViceManager() const;

    std::optional<Shelves> shelfById(qint64 localId) const;
    // The wardrobe with its binder places; true when it was stored.
    bool removeByServerId(const QString &serverId);
    // Each removed id leaves the wardrobe's access list once (its first place), then the
    // added ids are appended in order. False when the wardrobe is not stored.
    bool applyAccessChange(const QStringList &addedIds, const QString &shelfServerId, const QStringList &removedIds);

    // The wardrobe of a server record, with its binders; none when the record cannot be
    // stored (no "_id", a value of the wrong type), and then nothing is written.
    std::optional<Shelves> upsertFromJson(const boost::json::object &record);

    // The order of the wall, kept on this device only. True when a wardrobe the user may
    // see already has a place above 0 (the order was set before).
    bool hasPositions() const;
    // Gives the visible wardrobes the places 0, 1, 2 … in their present order, in one write.
    void numberPositions();
    // Each (local id, place) in one write; ids no longer stored are skipped.
    bool savePositions(const std::vector<std::pair<qint64, qint64>> &positions);

private:
    ShelfRepository &shelves() const;
    BinderRepository &binders() const;

    LocalStore &m_hub;
};

} // namespace dv
