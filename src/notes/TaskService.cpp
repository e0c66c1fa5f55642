/*
 * Joins the server's task calls with the local store. save() and remove() pass their work to the
 * shared remote-first templates, while markDone() goes the same way itself.
 */
#include "notes/TaskService.h"

#include "notes/RemoteRecords.h"
#include "notes/TaskApi.h"

namespace dv {

QCoro::Task<std::optional<Task>> TaskService::save(QStringList assignees, QString title, QString body, QString color,
                                                   std::optional<qint64> localId)
{
    return saveRecordRemoteFirst<TaskApi>(
        m_session, m_hub, m_local, localId,
        TaskBody{std::move(title), std::move(body), std::move(color), std::move(assignees)});
}

QCoro::Task<bool> TaskService::remove(QString serverId)
{
    return removeRecordRemoteFirst<TaskApi>(m_session, m_hub, m_local, std::move(serverId));
}

QCoro::Task<bool> TaskService::markDone(QString description, QString serverId)
{
    // Taken before the wait and checked after it: an answer that comes back to a stamp no longer
    // current is not stored.
    const SessionStamp stamp(m_hub);
    const auto answer = co_await TaskApi(m_session.client()).markDone(currentUserTokens(m_hub), serverId, description);
    if (!answer || !stamp.isCurrent())
        co_return false;
    co_return storeRecordAnswer(m_session, m_local, *answer).has_value();
}

} // namespace dv
