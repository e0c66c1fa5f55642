/*
 * Looks up the parts of a schema model, checks that the model is consistent, and reduces it to a
 * hash. The lookups are linear scans that return a pointer into the model's own vectors, or null;
 * validate() uses the two entity lookups to resolve relation targets and throws at the first rule
 * broken. describe() writes the entities as lines of text and fingerprint() hashes that text.
 * Nothing here changes the model, and neither describe() nor fingerprint() calls validate() first.
 */
#include "objectdb/Model.h"

#include "objectdb/StoreError.h"

#include "objectdb/RecordView.h"

#include <algorithm>
#include <set>

namespace dv {

// The result goes stale when the properties vector changes or the entity is destroyed. Should an
// id repeat, the first match wins; validate() is what rules such repeats out.
const ModelProperty *ModelEntity::propertyById(quint32 id) const
{
    for (const auto &property : properties) {
        if (property.property.id == id)
            return &property;
    }
    return nullptr;
}

// Names must match exactly, case included.
const ModelProperty *ModelEntity::propertyByName(const QString &name) const
{
    for (const auto &property : properties) {
        if (property.name == name)
            return &property;
    }
    return nullptr;
}

const ModelRelation *ModelEntity::relationById(quint32 id) const
{
    for (const auto &relation : relations) {
        if (relation.relation.id == id)
            return &relation;
    }
    return nullptr;
}

const ModelEntity *Model::entityById(quint32 id) const
{
    for (const auto &entity : entities) {
        if (entity.entity.id == id)
            return &entity;
    }
    return nullptr;
}

const ModelEntity *Model::entityByName(const QString &name) const
{
    for (const auto &entity : entities) {
        if (entity.name == name)
            return &entity;
    }
    return nullptr;
}

namespace {

[[noreturn]] void invalid(const QString &message)
{
    throw StoreError(StoreError::Kind::invalidModel, QStringLiteral("the model is inconsistent: %1").arg(message));
}

} // namespace

void Model::validate() const
{
    std::set<quint32> entityIds;
    std::set<QString> entityNames;
    // Index and relation ids are collected across the whole model, while property ids start afresh
    // for each entity: two entities may both have a property 1, but not both an index 1.
    std::set<quint32> indexIds;
    std::set<quint32> relationIds;
    for (const auto &entity : entities) {
        // insert() reports in .second whether the id was new, so one call both records it and
        // detects a repeat.
        if (entity.entity.id == 0 || !entityIds.insert(entity.entity.id).second)
            invalid(QStringLiteral("the entity id %1 of %2 is 0 or repeated").arg(entity.entity.id).arg(entity.name));
        if (!entityNames.insert(entity.name).second)
            invalid(QStringLiteral("the entity name %1 is repeated").arg(entity.name));
        // A last id of 0 turns this check off. With lastEntity.id 5, an entity with id 5 passes
        // and one with id 6 raises.
        if (lastEntity.id != 0 && entity.entity.id > lastEntity.id)
            invalid(QStringLiteral("the entity id %1 of %2 exceeds the last entity id").arg(entity.entity.id).arg(entity.name));
        std::set<quint32> propertyIds;
        int idProperties = 0;
        for (const auto &property : entity.properties) {
            const quint32 id = property.property.id;
            if (id == 0 || !propertyIds.insert(id).second)
                invalid(QStringLiteral("the property id %1 of %2 is 0 or repeated").arg(id).arg(entity.name));
            if (entity.lastProperty.id != 0 && id > entity.lastProperty.id)
                invalid(QStringLiteral("the property %1 of %2 exceeds the last property id").arg(property.name, entity.name));
            // This ceiling holds whatever lastProperty says: 0xfff0, that is 65520, still passes
            // and 65521 raises.
            if (id > 0xfff0)
                invalid(QStringLiteral("the property id %1 of %2 is too high").arg(id).arg(entity.name));
            if (property.isId()) {
                ++idProperties;
                if (property.type != PropertyType::Long)
                    invalid(QStringLiteral("the id of %1 is not a Long").arg(entity.name));
            }
            // Properties without an index all carry index id 0, so they have to be skipped here or
            // the second one would count as a repeat.
            if (property.hasIndex()) {
                if (!indexIds.insert(property.index.id).second)
                    invalid(QStringLiteral("the index id %1 is repeated").arg(property.index.id));
                if (lastIndex.id != 0 && property.index.id > lastIndex.id)
                    invalid(QStringLiteral("the index id %1 exceeds the last index id").arg(property.index.id));
            }
            // The lookup covers the whole model, so a relation may name an entity listed later, or
            // its own. It goes by name, whereas the standalone relations below are resolved by the
            // target's id.
            if (property.type == PropertyType::Relation && !entityByName(property.targetEntity))
                invalid(QStringLiteral("the relation %1 of %2 names no entity").arg(property.name, entity.name));
        }
        // Judged after the loop over the properties, so an entity with no id property raises just
        // as one with two does.
        if (idProperties != 1)
            invalid(QStringLiteral("the entity %1 needs exactly one id property").arg(entity.name));
        for (const auto &relation : entity.relations) {
            if (relation.relation.id == 0 || !relationIds.insert(relation.relation.id).second)
                invalid(QStringLiteral("the relation id %1 is 0 or repeated").arg(relation.relation.id));
            if (lastRelation.id != 0 && relation.relation.id > lastRelation.id)
                invalid(QStringLiteral("the relation id %1 exceeds the last relation id").arg(relation.relation.id));
            if (!entityById(relation.targetEntity.id))
                invalid(QStringLiteral("the relation %1 of %2 names no entity").arg(relation.name, entity.name));
        }
    }
}

QByteArray Model::describe() const
{
    std::vector<const ModelEntity *> sorted;
    for (const auto &entity : entities)
        sorted.push_back(&entity);
    // Sorting pointers by id frees the text from the order in which entities were added, without
    // copying or reordering the model. Entities held as 3, 1, 2 are written as 1, 2, 3.
    std::sort(sorted.begin(), sorted.end(), [](const auto *a, const auto *b) { return a->entity.id < b->entity.id; });
    QByteArray out;
    for (const ModelEntity *entity : sorted) {
        // An entity with id 2, uid 70, last property 4 and the name City gives the line "E 2 70 4
        // City".
        out += "E " + QByteArray::number(entity->entity.id) + ' ' + QByteArray::number(entity->entity.uid) + ' '
               + QByteArray::number(entity->lastProperty.id) + ' ' + entity->name.toUtf8() + '\n';
        std::vector<const ModelProperty *> properties;
        for (const auto &property : entity->properties)
            properties.push_back(&property);
        std::sort(properties.begin(), properties.end(),
                  [](const auto *a, const auto *b) { return a->property.id < b->property.id; });
        for (const ModelProperty *property : properties) {
            // The property's name is left out, so renaming a property keeps the fingerprint, while
            // a new id, uid, type, flag or index changes the text.
            out += "P " + QByteArray::number(property->property.id) + ' ' + QByteArray::number(property->property.uid) + ' '
                   + QByteArray::number(int(property->type)) + ' ' + QByteArray::number(property->flags) + ' '
                   + QByteArray::number(property->index.id) + ' ' + QByteArray::number(property->index.uid) + '\n';
        }
        // Relations are written in the order the entity holds them, so that order is part of the
        // text.
        for (const auto &relation : entity->relations) {
            out += "R " + QByteArray::number(relation.relation.id) + ' ' + QByteArray::number(relation.relation.uid) + ' '
                   + QByteArray::number(relation.targetEntity.id) + ' ' + QByteArray::number(relation.targetEntity.uid) + '\n';
        }
    }
    return out;
}

quint64 Model::fingerprint() const
{
    // The local keeps the bytes alive while the view below refers to them.
    const QByteArray description = describe();
    return detail::hash64(std::string_view(description.constData(), std::size_t(description.size())));
}

} // namespace dv
