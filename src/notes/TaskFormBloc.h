#pragma once

#include "common/controls/TextController.h"
#include "common/routing/PendingRouteResult.h"
#include "common/state/Equality.h"
#include "common/state/ScreenStatuses.h"
#include "notes/SavingFormBloc.h"
#include "notes/TaskService.h"
#include "repositories/AccessRights.h"
#include "store/entities/User.h"

#include <QtGui/QColor>

#include <boost/json/object.hpp>

#include <memory>
#include <optional>
#include <vector>

namespace dv {

class SessionManager;

// The task form's argument, written as JSON under "query": the edited task's local id,
// or nothing for a new task.
struct TaskFormArgs {
    std::optional<qint64> noteId;

    boost::json::object toJson() const;
    // None for a text that is not a JSON object with at most an integer "note_id".
    static std::optional<TaskFormArgs> fromJson(const QString &text);
};

struct TaskFormState {
    StateIdentity identity;
    std::optional<AccessRights> rights;
    TaskCreateStatus status = TaskCreateStatus::open;
    std::optional<qint64> taskId;
    QColor color = QColor(0xFF, 0xFF, 0xFF);
    std::shared_ptr<TextController> titleController;
    std::shared_ptr<TextController> bodyController;
    std::vector<User> assignees;
    std::vector<User> agents;
    bool isDone = false;
    // A save is on the wire, or has been made: a further "ثبت" sends nothing.
    bool submitting = false;
    bool submitted = false;

    // Only a manager picks agents and saves, and only while the task is open.
    bool canEdit() const { return !isDone && rights && rights->isManager(); }

    friend bool operator==(const TaskFormState &a, const TaskFormState &b) { return a.identity == b.identity; }
};

// The events of TaskFormBloc.
struct TaskFormLoaded {
    QString argument;
};
struct TaskColorChosen {
    QColor color;
};
struct TaskAssigneePickerRequested {};
struct TaskAssigneesChosen {
    std::vector<User> assignees;
};
struct TaskAssigneeRemoved {
    User agent;
};
struct TaskFormSubmitted {};

// The state holder of route "task_create". The saved task goes to the callback the opener
// left in the result slot and the form closes, with a callback or without one.
class TaskFormBloc : public SavingFormBloc<TaskFormState> {
    Q_OBJECT
public:
    TaskFormBloc(SessionManager &session, std::optional<PendingRouteResult> result = std::nullopt,
                 QObject *parent = nullptr);

private:
    QCoro::Task<> onLoad(TaskFormLoaded event);
    QCoro::Task<> onColor(TaskColorChosen event);
    QCoro::Task<> onPicker(TaskAssigneePickerRequested event);
    QCoro::Task<> onChosen(TaskAssigneesChosen event);
    QCoro::Task<> onRemoved(TaskAssigneeRemoved event);
    QCoro::Task<> onSubmit(TaskFormSubmitted event);

    SessionManager &m_session;
    TaskService m_tasks;
};

} // namespace dv
