/*
 * Turns server records into stored tasks and answers the task list and its count. taskFromJson
 * does the mapping without writing, and upsertFromJson wraps it and the put in one transaction.
 * Queries for the list and the count start from the current account's id and narrow to assigned
 * tasks by the hub's cached user, who may be an agent of that account.
 */
#include "repositories/TaskRepository.h"

#include "server/JsonFields.h"
#include "store/entities/User.h"

#include <algorithm>

namespace dv {

std::optional<Task> TaskRepository::findByServerId(const QString &serverId) const
{
    return box<Task>().query(Task_::serverId.equals(serverId)).build().findFirst();
}

bool TaskRepository::removeByServerId(const QString &serverId)
{
    return box<Task>().query(Task_::serverId.equals(serverId)).build().remove() > 0;
}

Task TaskRepository::taskFromJson(const boost::json::object &record, bool createMayBeNull) const
{
    const QString serverId = jsonString(record, "_id");
    const auto title = jsonStringOrNull(record, "title");
    const auto body = jsonStringOrNull(record, "body");
    const auto color = jsonStringOrNull(record, "color");
    const auto description = jsonStringOrNull(record, "description");
    const qint64 create = createMayBeNull ? jsonIntOrNull(record, "create").value_or(0) : jsonInt(record, "create");
    const auto endDate = jsonIntOrNull(record, "endDate");
    const auto doneBy = jsonStringOrNull(record, "doneBy");
    const auto assigned = jsonStringListOrNull(record, "assignedTo");
    // An empty list is accepted and clears the assignees; a null one raises before the stored task
    // is looked up.
    if (!assigned)
        throw JsonTypeError("the task's \"assignedTo\" is not a list of texts");

    Task task = findByServerId(serverId).value_or(Task{});
    const auto account = currentAccount();
    task.serverId = serverId;
    task.user.setTargetId(account ? account->id : 0);
    task.title = title;
    task.body = body;
    task.color = color;
    task.description = description;
    task.create = create;
    task.endDate = endDate;
    task.isDone = doneBy.has_value();
    // The task counts as done whenever doneBy is given, even if that person is not stored; the
    // completer then stays 0. The account itself is tried before its agents.
    ObjectId completer = 0;
    if (doneBy) {
        if (account && account->serverId == *doneBy) {
            completer = account->id;
        } else if (const auto agent = findUser(*doneBy, UserType::agent)) {
            completer = agent->id;
        }
    }
    task.completedBy.setTargetId(completer);
    // The record's list is the whole list: an agent taken off the task leaves it here too.
    std::vector<User> agents;
    std::vector<ObjectId> agentIds;
    for (const QString &agentId : *assigned) {
        const auto agent = findUser(agentId, UserType::agent);
        // Unknown agents and repeats are left out, keeping the first occurrence: a, b, a gives a,
        // b.
        if (agent && std::find(agentIds.begin(), agentIds.end(), agent->id) == agentIds.end()) {
            agentIds.push_back(agent->id);
            agents.push_back(*agent);
        }
    }
    // The comparison includes the order, so b, a replaces a stored a, b, while an equal list
    // leaves the relation untouched.
    if (task.assignedTo.ids() != agentIds) {
        task.assignedTo.clear();
        for (const User &agent : agents)
            task.assignedTo.add(agent);
    }
    return task;
}

Task TaskRepository::upsertFromJson(const boost::json::object &record)
{
    // The lookup inside taskFromJson and the put share the transaction, so no other write can come
    // between them.
    return inWriteTransaction([&] {
        Task task = taskFromJson(record);
        put(task);
        return task;
    });
}

qint64 TaskRepository::countTasks(bool done) const
{
    const auto account = currentAccount();
    Condition<Task> condition = Task_::isDone.equals(done) & Task_::userId.equals(account ? account->id : 0);
    const auto &cached = hub().currentUser();
    if (cached && cached->userType == UserType::agent)
        condition = condition & Task_::assignedTo.link(User_::id.equals(cached->id));
    return qint64(box<Task>().query(condition).build().count());
}

std::vector<Task> TaskRepository::tasksForPage(bool done, const std::optional<QString> &search) const
{
    const auto account = currentAccount();
    Condition<Task> condition = Task_::isDone.equals(done) & Task_::userId.equals(account ? account->id : 0);
    if (search && !search->isEmpty()) {
        const QString text = normaliseDigits(*search);
        // The search is joined as one bracketed pair, so a match in the body cannot bypass the
        // account and done conditions.
        condition = condition & (Task_::title.contains(text) | Task_::body.contains(text));
    }
    const auto &cached = hub().currentUser();
    if (cached && cached->userType == UserType::agent && cached->agentType != AgentType::viceManager)
        condition = condition & Task_::assignedTo.link(User_::id.equals(cached->id));
    auto query = box<Task>().query(condition).order(Task_::create, OrderFlag::descending).build();
    // The limit applies after the sorting, so the tasks cut off are the oldest.
    query.limit(kPageLimit);
    return query.find();
}

} // namespace dv
