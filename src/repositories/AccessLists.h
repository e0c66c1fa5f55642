#pragma once

#include <QtCore/QHash>
#include <QtCore/QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace dv::access {

// Grants and refusals of one agent on entities with an `access` list of agent server ids.
// A grant appends the id unless the list holds it already, so that one refusal, which drops
// its first occurrence, really takes the access away. An entity named twice keeps both
// changes. Returns the entities found, changed or not.
template <class T>
std::vector<T> grantAndRefuse(const QStringList &grantedIds, const QString &agentServerId,
                              const QStringList &refusedIds,
                              const std::function<std::optional<T>(const QString &)> &find)
{
    std::vector<T> touched;
    QHash<QString, std::size_t> positionOf;
    const auto entityOf = [&](const QString &serverId) -> T * {
        if (const auto it = positionOf.constFind(serverId); it != positionOf.cend())
            return &touched[*it];
        auto found = find(serverId);
        if (!found)
            return nullptr;
        positionOf.insert(serverId, touched.size());
        touched.push_back(std::move(*found));
        return &touched.back();
    };
    for (const QString &id : grantedIds) {
        if (T *entity = entityOf(id)) {
            if (!entity->access)
                entity->access = QStringList();
            if (!entity->access->contains(agentServerId))
                entity->access->append(agentServerId);
        }
    }
    for (const QString &id : refusedIds) {
        if (T *entity = entityOf(id)) {
            if (entity->access)
                entity->access->removeOne(agentServerId);
        }
    }
    return touched;
}

// The leaving agent's first occurrence in each list becomes the successor's id at the end.
template <class T>
void handOver(std::vector<T> &entities, const QString &leaving, const QString &successor)
{
    for (T &entity : entities) {
        if (!entity.access)
            entity.access = QStringList();
        entity.access->removeOne(leaving);
        entity.access->append(successor);
    }
}

} // namespace dv::access
