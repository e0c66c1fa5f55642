#pragma once

#include "objectdb/Model.h"

#include <memory>
#include <typeinfo>
#include <vector>

namespace dv {

class ObjectStore;

namespace detail {

class StoreState;

// The store a relation holder loads from. Decoded objects carry one per relation and are
// copied freely, so it is a plain number rather than a weak reference, whose count every
// copy and every destruction would change atomically: the serial under which the store
// stands among the open ones, looked up only when a holder loads.
class StoreLink {
public:
    StoreLink() = default;
    // The store, or nothing once it is gone.
    std::shared_ptr<StoreState> lock() const;
    bool expired() const { return !lock(); }
    // Whether it names a store at all, without looking it up.
    bool isSet() const { return m_serial != 0; }

private:
    friend StoreLink linkOfSerial(quint64 serial);
    explicit StoreLink(quint64 serial) : m_serial(serial) {}
    quint64 m_serial = 0;
};

StoreLink linkOfSerial(quint64 serial);
// A store stands among the open ones from its first use until it is destroyed.
quint64 registerStore(const std::shared_ptr<StoreState> &state);
void unregisterStore(quint64 serial);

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
