/*
 * Answers the task form's events by publishing new states, and saves the task on submit. Loading
 * has to come first: it brings the rights, the agents and the text controllers, and until then
 * canEdit() is false and a submit does nothing. The status field is how a handler asks the page to
 * open the picker or to close. Typed text arrives in no event; it lives in the controllers shared
 * with the page, and submit reads it there.
 */
#include "notes/TaskFormBloc.h"

#include "notes/NoteColors.h"
#include "notes/SavedItems.h"
#include "repositories/AccountRepository.h"
#include "server/JsonFields.h"
#include "shell/SessionManager.h"


#include <boost/json/parse.hpp>

#include <algorithm>

namespace dv {

namespace json = boost::json;

// A new task gives an empty object: the key is left out, not written as null.
json::object TaskFormArgs::toJson() const
{
    json::object out;
    if (noteId)
        out["note_id"] = *noteId;
    return out;
}

std::optional<TaskFormArgs> TaskFormArgs::fromJson(const QString &text)
{
    // With an error code, parse reports bad syntax, empty text included, instead of throwing; the
    // catch below is left for a "note_id" of the wrong type.
    boost::system::error_code error;
    const json::value value = json::parse(text.toStdString(), error);
    if (error || !value.is_object())
        return std::nullopt;
    try {
        return TaskFormArgs{jsonIntOrNull(value.as_object(), "note_id")};
    } catch (const JsonTypeError &) {
        return std::nullopt;
    }
}

TaskFormBloc::TaskFormBloc(SessionManager &session, std::optional<PendingRouteResult> result, QObject *parent)
    : SavingFormBloc(std::move(result), parent), m_session(session), m_tasks(session.apiSession(), session.store())
{
    on(&TaskFormBloc::onLoad);
    on(&TaskFormBloc::onColor);
    on(&TaskFormBloc::onPicker);
    on(&TaskFormBloc::onChosen);
    on(&TaskFormBloc::onRemoved);
    on(&TaskFormBloc::onSubmit);
}

QCoro::Task<> TaskFormBloc::onLoad(TaskFormLoaded event)
{
    // An argument that does not read opens a new task.
    const TaskFormArgs args = TaskFormArgs::fromJson(event.argument).value_or(TaskFormArgs{});
    const AccountRepository accounts(m_session.apiSession(), m_session.store());
    // Rights come first because their account owner selects the agency's members; they are moved
    // into the state only afterwards.
    AccessRights rights = accounts.accessRights();
    std::vector<User> agents = accounts.agencyMembers(rights.accountOwner());
    const std::optional<Task> task = args.noteId ? m_tasks.findTask(*args.noteId) : std::nullopt;
    std::vector<User> assignees;
    if (task) {
        for (const auto &agent : task->assignedTo.items())
            assignees.push_back(*agent);
    }
    publishWith([&](TaskFormState &next) {
        next.status = TaskCreateStatus::normal;
        next.rights = std::move(rights);
        next.taskId = args.noteId;
        next.color = noteColorForTheme(migrateNoteColor(task ? task->color : std::nullopt));
        next.assignees = std::move(assignees);
        next.agents = std::move(agents);
        next.titleController = std::make_shared<TextController>(task ? task->title.value_or(QString()) : QString());
        next.bodyController = std::make_shared<TextController>(task ? task->body.value_or(QString()) : QString());
        // With no task found this is false, so canEdit() then depends on the rights alone.
        next.isDone = task && task->isDone;
    });
    co_return;
}

QCoro::Task<> TaskFormBloc::onColor(TaskColorChosen event)
{
    publishWith([&](TaskFormState &next) {
        // The page opens the picker on a change whose status is assign, so a handler that leaves
        // assign in place would open it again.
        next.status = TaskCreateStatus::normal;
        next.color = event.color;
    });
    co_return;
}

QCoro::Task<> TaskFormBloc::onPicker(TaskAssigneePickerRequested)
{
    publishWith([](TaskFormState &next) { next.status = TaskCreateStatus::assign; });
    co_return;
}

QCoro::Task<> TaskFormBloc::onChosen(TaskAssigneesChosen event)
{
    publishWith([&](TaskFormState &next) {
        next.status = TaskCreateStatus::normal;
        next.assignees = std::move(event.assignees);
    });
    co_return;
}

QCoro::Task<> TaskFormBloc::onRemoved(TaskAssigneeRemoved event)
{
    publishWith([&](TaskFormState &next) {
        // An agent no longer in the list is passed over, and the state is still published with
        // normal status.
        const auto found = std::find(next.assignees.begin(), next.assignees.end(), event.agent);
        if (found != next.assignees.end())
            next.assignees.erase(found);
        next.status = TaskCreateStatus::normal;
    });
    co_return;
}

QCoro::Task<> TaskFormBloc::onSubmit(TaskFormSubmitted)
{
    // The page shows "ثبت" to managers only; the holder keeps to the same rule.
    if (!maySubmit() || !state().canEdit())
        co_return;
    const TaskFormState &now = state();
    // Texts, colour and id are copied into locals, and the lambda captures them by value, so
    // typing during the save does not alter what is sent.
    const QString title = now.titleController ? now.titleController->text() : QString();
    const QString body = now.bodyController ? now.bodyController->text() : QString();
    const QString color = colorToHex(now.color, false);
    QStringList assignees;
    for (const User &agent : now.assignees)
        assignees << agent.serverId.value_or(QString());
    const std::optional<qint64> taskId = now.taskId;
    // Named: g++ 12 destroys the temporaries of an awaited expression twice.
    QCoro::Task<> submitting = submitWith<Task>(
        [=, this] { return m_tasks.save(assignees, title, body, color, taskId); }, TaskCreateStatus::close);
    co_await submitting;
}

} // namespace dv
