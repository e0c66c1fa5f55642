#pragma once

#include "repositories/UserLinkedRepository.h"
#include "store/entities/Dravonel.h"
#include "store/entities/DravonelPosition.h"

#include <optional>
#include <vector>

namespace dv {

// The local repository of the places of binders on wardrobes. Places exist only on this
// device: the server says which binders a wardrobe holds, the order is numbered here.
class BinderPositionRepository : public UserLinkedRepository {
public:
    using UserLinkedRepository::UserLinkedRepository;

    // The wardrobe's rows by position, first place first.
    std::vector<DravonelPosition> findOrdered(ObjectId shelfId) const;
    std::vector<ObjectId> findOrderedIds(ObjectId shelfId) const;
    // The highest position on the wardrobe, or -1 when it holds none.
    qint64 lastPosition(ObjectId shelfId) const;
    // The binder's position on the wardrobe, or -1 when it has no row there.
    qint64 positionOf(ObjectId shelfId, ObjectId binderId) const;
    std::optional<DravonelPosition> findRow(ObjectId shelfId, ObjectId binderId) const;
    // The binder's rows, only those of the wardrobe when one is given.
    void removePositions(ObjectId binderId, std::optional<ObjectId> shelfId = std::nullopt);
    void removeAllOfShelf(ObjectId shelfId);
    // The binders on the wardrobe in their order that the current user may see: all of them
    // for the managers, else those whose access list names the user.
    std::vector<Dravonel> visibleBinders(ObjectId shelfId) const;
};

} // namespace dv
