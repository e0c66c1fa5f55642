/*
 * Holds the part of an entity's binding that does not depend on its C++ type, and the collection
 * of bindings that makes up a model. The add functions put each model entry both into m_entity,
 * from which the model is built, and into a list that pairs it with its accessor. Reading and
 * writing records is passed on to the record codec, which gets the whole binding.
 */
#include "objectdb/EntityBinding.h"

#include "objectdb/RecordCodec.h"

namespace dv {

EntityBindingBase::EntityBindingBase(const std::type_info &type, QString name, IdUid entity) : m_type(&type)
{
    m_entity.name = std::move(name);
    m_entity.entity = entity;
}

// For an id below kTabledIds the table alone decides. Properties with ids 1, 2 and 5 give it six
// places, where place 5 holds 2 and places 0, 3 and 4 hold -1. The pointer returned lasts only
// until another property is added.
const EntityBindingBase::PropertyBinding *EntityBindingBase::propertyById(quint32 id) const
{
    if (id < kTabledIds) {
        if (id >= m_positionOfId.size() || m_positionOfId[id] < 0)
            return nullptr;
        return &m_properties[std::size_t(m_positionOfId[id])];
    }
    for (const auto &property : m_properties) {
        if (property.model.property.id == id)
            return &property;
    }
    return nullptr;
}

// Without an id accessor every object reads as id 0, and setId does nothing.
ObjectId EntityBindingBase::idOf(const void *object) const { return m_id ? m_id->get(object) : 0; }

void EntityBindingBase::setId(void *object, ObjectId id) const
{
    if (m_id)
        m_id->set(object, id);
}

QByteArray EntityBindingBase::encodeObject(const void *object) const
{
    return detail::encodeRecord(*this, object).toByteArray();
}

void EntityBindingBase::decodeObject(void *object, QByteArrayView record, const detail::StoreLink &store) const
{
    detail::decodeRecord(*this, object, record, store);
}

void EntityBindingBase::addProperty(PropertyBinding binding)
{
    // Checked before the table and the lists change, so a mismatch adds nothing to them.
    if (!binding.field->fits(binding.model.type)) {
        throw StoreError(StoreError::Kind::invalidModel,
                         QStringLiteral("the member of property %1 of %2 does not fit type code %3")
                             .arg(binding.model.name, m_entity.name)
                             .arg(int(binding.model.type)));
    }
    const quint32 id = binding.model.property.id;
    if (id < kTabledIds) {
        // A second property of the same id keeps the first one's place, as a search would.
        if (id >= m_positionOfId.size())
            m_positionOfId.resize(id + 1, -1);
        if (m_positionOfId[id] < 0)
            m_positionOfId[id] = int(m_properties.size());
    }
    // The model entry is copied here first, since the next line moves the binding away.
    m_entity.properties.push_back(binding.model);
    m_properties.push_back(std::move(binding));
}

void EntityBindingBase::addIdAccessor(std::shared_ptr<const detail::IdAccessor> accessor) { m_id = std::move(accessor); }

void EntityBindingBase::addRelation(RelationBinding binding)
{
    m_entity.relations.push_back(binding.model);
    m_relations.push_back(std::move(binding));
}

void EntityBindingBase::addBacklink(BacklinkBinding binding)
{
    m_entity.backlinks.push_back(binding.model);
    m_backlinks.push_back(std::move(binding));
}

Model ModelDefinition::model() const
{
    Model model;
    for (const auto &binding : m_bindings)
        model.entities.push_back(binding->entity());
    model.lastEntity = m_lastEntity;
    model.lastIndex = m_lastIndex;
    model.lastRelation = m_lastRelation;
    return model;
}

const EntityBindingBase *ModelDefinition::bindingOf(const std::type_info &type) const
{
    for (const auto &binding : m_bindings) {
        // Compares the type_info objects, not their addresses, as one type may have several across
        // shared libraries.
        if (binding->type() == type)
            return binding.get();
    }
    return nullptr;
}

const EntityBindingBase *ModelDefinition::bindingOf(const QString &entityName) const
{
    for (const auto &binding : m_bindings) {
        if (binding->entity().name == entityName)
            return binding.get();
    }
    return nullptr;
}

void ModelDefinition::addBinding(std::shared_ptr<const EntityBindingBase> binding) { m_bindings.push_back(std::move(binding)); }

} // namespace dv
