#pragma once

#include "server/ApiClient.h"

#include <QtCore/QStringList>

#include <QCoro/QCoroTask>

#include <boost/json/object.hpp>

namespace dv {

// What a task is sent as, in the order of the server's body.
struct TaskBody {
    QString title;
    QString body;
    QString color;       // "#rrggbb"
    QStringList assignedTo; // the agents' server ids, "" for one without
};

// The task calls of the agency server. The id travels as one percent-encoded path
// segment; a call whose id makes no segment is not sent and ends with nothing.
class TaskApi {
public:
    using Answer = QCoro::Task<std::optional<Envelope>>;

    explicit TaskApi(ApiClient &client) : m_client(client) {}

    // POST "task".
    Answer create(TokenPair tokens, TaskBody task);
    // PUT "task/<id>".
    Answer update(TokenPair tokens, QString serverId, TaskBody task);
    // DELETE "task/<id>" with an empty body.
    Answer remove(TokenPair tokens, QString serverId);
    // PUT "task/done" with {"task_id", "description"}.
    Answer markDone(TokenPair tokens, QString serverId, QString description);

    static boost::json::object bodyOf(const TaskBody &task);

private:
    ApiClient &m_client;
};

} // namespace dv
