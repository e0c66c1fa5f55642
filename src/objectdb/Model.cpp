#include "objectdb/Model.h"

#include "objectdb/StoreError.h"

namespace dv {

const ModelProperty *ModelEntity::propertyById(quint32 id) const
{
    for (const auto &property : properties) {
        if (property.property.id == id)
            return &property;
    }
    return nullptr;
}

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

void Model::validate() const {}

QByteArray Model::describe() const { return {}; }

quint64 Model::fingerprint() const { return 0; }

} // namespace dv
