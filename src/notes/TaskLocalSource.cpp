/*
 * Passes local task reads and writes on to the task repository, holding no tasks itself. Each call
 * fetches the repository from the hub's locator and dereferences it, so it must be registered
 * before any method here is used.
 */
#include "notes/TaskLocalSource.h"

#include "repositories/ServiceLocator.h"
#include "repositories/TaskRepository.h"

namespace dv {

TaskRepository &TaskLocalSource::tasks() const { return *ServiceLocator::get<TaskRepository>(m_hub); }

std::optional<Task> TaskLocalSource::findById(qint64 localId) const
{
    // Zero and negative ids count as no task and are answered without asking the repository.
    if (localId <= 0)
        return std::nullopt;
    return tasks().getById<Task>(localId);
}

std::optional<Task> TaskLocalSource::findByServerId(const QString &serverId) const
{
    return tasks().findByServerId(serverId);
}

Task TaskLocalSource::upsertFromJson(const boost::json::object &record) const { return tasks().upsertFromJson(record); }

bool TaskLocalSource::removeByServerId(const QString &serverId) const { return tasks().removeByServerId(serverId); }

std::vector<Task> TaskLocalSource::listTasks(bool done, const std::optional<QString> &search) const
{
    return tasks().tasksForPage(done, search);
}

qint64 TaskLocalSource::countTasks(bool done) const { return tasks().countTasks(done); }

} // namespace dv
