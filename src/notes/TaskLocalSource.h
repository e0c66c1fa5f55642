#pragma once

#include "store/LocalStore.h"
#include "store/entities/Task.h"

#include <boost/json/object.hpp>

#include <optional>
#include <vector>

namespace dv {

class TaskRepository;

// The tasks of the store, for TaskService. The repository is fetched from the hub at each
// use, so a store reopened since is read.
class TaskLocalSource {
public:
    explicit TaskLocalSource(LocalStore &hub) : m_hub(hub) {}

    std::optional<Task> findById(qint64 localId) const;
    std::optional<Task> findByServerId(const QString &serverId) const;
    // A record that does not read raises JsonTypeError before anything is written.
    Task upsertFromJson(const boost::json::object &record) const;
    bool removeByServerId(const QString &serverId) const;
    std::vector<Task> listTasks(bool done, const std::optional<QString> &search) const;
    qint64 countTasks(bool done) const;

private:
    TaskRepository &tasks() const;

    LocalStore &m_hub;
};

} // namespace dv
