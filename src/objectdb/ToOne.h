#pragma once

#include "objectdb/StoreLink.h"

#include <memory>
#include <typeinfo>

namespace dv {

// How the relation holders read the id of a target object: its member `id`, unless
// an entity specialises this.
template <class U>
struct EntityIdAccess {
    static ObjectId get(const U &object) { return ObjectId(object.id); }
};

namespace detail {

// The type-erased part of a to-one relation, which the database reads and sets.
class ToOneBase {
public:
    ObjectId storedTargetId() const { return m_targetId; }
    const std::shared_ptr<void> &targetObject() const { return m_target; }
    const StoreLink &store() const { return m_store; }
    bool isAttached() const { return !m_store.expired(); }

    // Called by the database: the target id read from a record, or given to the
    // target at a put.
    void resolveTargetId(ObjectId id) { m_targetId = id; }
    void attachLink(const StoreLink &store) { m_store = store; }
    void dropTarget() { m_target.reset(); m_loaded = false; }

protected:
    ObjectId m_targetId = 0;
    mutable std::shared_ptr<void> m_target;  // set by the caller, or loaded on first access
    mutable bool m_loaded = false;           // m_target was loaded for m_targetId
    StoreLink m_store;
};

} // namespace detail

// A to-one relation as an entity member: the target id, stored in the owner's record,
// and the target object, loaded from the store on first access once attached.
template <class U>
class ToOne : public detail::ToOneBase {
public:
    ToOne() = default;
    explicit ToOne(ObjectId targetId) { m_targetId = targetId; }

    // The id of the target: that of the target object when one is set, else the stored id.
    ObjectId targetId() const
    {
        if (m_target && !m_loaded)
            return EntityIdAccess<U>::get(*static_cast<const U *>(m_target.get()));
        return m_targetId;
    }

    // Points the relation at a stored id; a target object of another id is dropped.
    void setTargetId(ObjectId id)
    {
        if (m_target && targetId() != id)
            dropTarget();
        m_targetId = id;
    }

    bool hasTarget() const { return m_target != nullptr || m_targetId != 0; }

    // The target, loaded on first access; null when there is none or its id is not
    // stored. Raises StoreError when it must be loaded and the store is closed.
    std::shared_ptr<U> target() const
    {
        if (!m_target && m_targetId != 0 && isAttached()) {
            m_target = detail::loadObject(m_store, typeid(U), m_targetId);
            m_loaded = m_target != nullptr;
        }
        return std::static_pointer_cast<U>(m_target);
    }

    // Sets the target object. A target that is not stored yet (id 0) is put before the
    // owner by the owner's put; a stored one is only referred to.
    void setTarget(std::shared_ptr<U> target)
    {
        m_target = std::move(target);
        m_loaded = false;
        m_targetId = m_target ? EntityIdAccess<U>::get(*static_cast<const U *>(m_target.get())) : 0;
    }
    void setTarget(const U &target) { setTarget(std::make_shared<U>(target)); }
    void clear() { setTarget(std::shared_ptr<U>()); }

    // Lets the target load from this store on first access.
    void attach(const ObjectStore &store) { attachLink(detail::linkOf(store)); }
};

} // namespace dv
