#pragma once

#include "notes/NoteService.h"
#include "notes/TaskLocalSource.h"

#include <QtCore/QStringList>

#include <QCoro/QCoroTask>

#include <optional>
#include <vector>

namespace dv {

class ApiSession;

// The agency's tasks: the server's task calls joined with the store. Remote first: only
// the record the server answers with is stored. A change that fails has been told to the
// user and leaves the store as it was.
//
// Lifetime: it holds the API session and the hub, which outlive every screen.
class TaskService {
public:
    TaskService(ApiSession &session, LocalStore &hub) : m_session(session), m_hub(hub), m_local(hub) {}

    // Without a local id a new task, else the stored task of that id, which must have a
    // server id. assignees: the agents' server ids in the form's order. The task as
    // stored, or none.
    QCoro::Task<std::optional<Task>> save(QStringList assignees, QString title, QString body, QString color,
                                          std::optional<qint64> localId);
    // True once the server has deleted it; the local task of that server id goes too.
    QCoro::Task<bool> remove(QString serverId);
    // True once the server's answer (the task, now done) is stored.
    QCoro::Task<bool> markDone(QString description, QString serverId);

    std::optional<Task> findTask(qint64 localId) const { return m_local.findById(localId); }
    std::vector<Task> listTasks(bool done, const std::optional<QString> &search = std::nullopt) const
    {
        return m_local.listTasks(done, search);
    }
    std::optional<Task> findByServerId(const QString &serverId) const { return m_local.findByServerId(serverId); }
    qint64 countTasks(bool done) const { return m_local.countTasks(done); }

private:
    ApiSession &m_session;
    LocalStore &m_hub;
    TaskLocalSource m_local;
};

} // namespace dv
