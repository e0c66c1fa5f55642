#include "notes/TaskService.h"

#include "notes/TaskApi.h"
#include "objectdb/StoreError.h"
#include "server/ApiSession.h"
#include "server/JsonFields.h"
#include "server/PathSegment.h"

namespace dv {

void TaskService::fail() const
{
    if (m_session.onMessage)
        m_session.onMessage(kNotesErrorText.toString());
}

std::optional<Task> TaskService::store(const boost::json::object &answer) const
{
    try {
        return m_local.upsertFromJson(jsonMap(answer, "data"));
    } catch (const JsonTypeError &) {
    } catch (const StoreError &) {
    }
    fail();
    return std::nullopt;
}

QCoro::Task<std::optional<Task>> TaskService::save(QStringList assignees, QString title, QString body, QString color,
                                                   std::optional<qint64> localId)
{
    const TaskBody task{std::move(title), std::move(body), std::move(color), std::move(assignees)};
    const SessionStamp stamp(m_hub);
    std::optional<Envelope> answer;
    if (!localId) {
        answer = co_await TaskApi(m_session.client()).create(currentUserTokens(m_hub), task);
    } else {
        // A task the server does not know yet cannot be changed there: "task/" would
        // name the collection.
        const auto stored = m_local.findById(*localId);
        const QString serverId = stored ? stored->serverId.value_or(QString()) : QString();
        if (!pathSegment(serverId)) {
            fail();
            co_return std::nullopt;
        }
        answer = co_await TaskApi(m_session.client()).update(currentUserTokens(m_hub), serverId, task);
    }
    if (!answer || !stamp.isCurrent())
        co_return std::nullopt;
    co_return store(*answer);
}

QCoro::Task<bool> TaskService::remove(QString serverId)
{
    if (!pathSegment(serverId)) {
        fail();
        co_return false;
    }
    const SessionStamp stamp(m_hub);
    const auto answer = co_await TaskApi(m_session.client()).remove(currentUserTokens(m_hub), serverId);
    if (!answer)
        co_return false;
    // Gone on the server is gone, also when the realtime event took it from here first.
    if (stamp.isCurrent())
        m_local.removeByServerId(serverId);
    co_return true;
}

QCoro::Task<bool> TaskService::markDone(QString description, QString serverId)
{
    const SessionStamp stamp(m_hub);
    const auto answer = co_await TaskApi(m_session.client()).markDone(currentUserTokens(m_hub), serverId, description);
    if (!answer || !stamp.isCurrent())
        co_return false;
    co_return store(*answer).has_value();
}

} // namespace dv
