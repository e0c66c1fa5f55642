#pragma once

#include "objectdb/Model.h"

#include <memory>
#include <typeinfo>
#include <vector>

namespace dv {

class ObjectStore;

namespace detail {

class StoreState;
using StoreLink = std::weak_ptr<StoreState>;

StoreLink linkOf(const ObjectStore &store);

// Which list a to-many holder stands for: a standalone relation of its owner, or the
// objects of another entity whose to-one relation points at the owner.
struct RelationKey {
    enum class Kind { none, toMany, backlink };
    Kind kind = Kind::none;
    quint32 relationId = 0;       // standalone relation id, or the source's to-one property id
    quint32 sourceEntityId = 0;   // for a backlink: the entity that holds the to-one
    ObjectId ownerId = 0;
};

// Loads used by the relation holders; both raise StoreError on a closed store.
std::shared_ptr<void> loadObject(const StoreLink &store, const std::type_info &type, ObjectId id);
std::vector<std::shared_ptr<void>> loadRelation(const StoreLink &store, const std::type_info &targetType,
                                                const RelationKey &key);

} // namespace detail
} // namespace dv
