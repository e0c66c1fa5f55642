/*
 * Turns each task action into one HTTP request for the shared client and hands its pending answer
 * straight back. Updating and deleting first build a path from the server id and end early when
 * that fails; creating and marking done use fixed paths. Nothing is kept between calls.
 */
#include "notes/TaskApi.h"

#include "server/JsonFields.h"
#include "server/PathSegment.h"

#include <boost/json/array.hpp>

using namespace Qt::Literals::StringLiterals;
namespace json = boost::json;

namespace dv {

namespace {

// Gives the early exits the same awaitable type as a real request, so callers handle both as an
// empty answer.
TaskApi::Answer noTaskAnswer() { co_return std::nullopt; }

} // namespace

json::object TaskApi::bodyOf(const TaskBody &task)
{
    // With no assignees the key is still sent, holding an empty array.
    json::array assigned;
    for (const QString &id : task.assignedTo)
        assigned.push_back(toJsonString(id));
    json::object body;
    body["title"] = toJsonString(task.title);
    body["body"] = toJsonString(task.body);
    body["color"] = toJsonString(task.color);
    body["assigned_to"] = std::move(assigned);
    return body;
}

TaskApi::Answer TaskApi::create(TokenPair tokens, TaskBody task)
{
    return m_client.request(ApiRequest(u"task"_s, std::move(tokens)).withMethod(u"POST"_s).withData(bodyOf(task)));
}

TaskApi::Answer TaskApi::update(TokenPair tokens, QString serverId, TaskBody task)
{
    const auto path = pathWithSegment(u"task/", serverId);
    if (!path)
        return noTaskAnswer();
    return m_client.request(ApiRequest(*path, std::move(tokens)).withMethod(u"PUT"_s).withData(bodyOf(task)));
}

TaskApi::Answer TaskApi::remove(TokenPair tokens, QString serverId)
{
    const auto path = pathWithSegment(u"task/", serverId);
    if (!path)
        return noTaskAnswer();
    return m_client.request(ApiRequest(*path, std::move(tokens)).withMethod(u"DELETE"_s).withData(json::object()));
}

TaskApi::Answer TaskApi::markDone(TokenPair tokens, QString serverId, QString description)
{
    json::object body;
    // The id travels as JSON text here, so no path segment is built from it.
    body["task_id"] = toJsonString(serverId);
    body["description"] = toJsonString(description);
    return m_client.request(ApiRequest(u"task/done"_s, std::move(tokens)).withMethod(u"PUT"_s).withData(std::move(body)));
}

} // namespace dv
