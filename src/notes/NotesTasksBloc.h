#pragma once

#include "common/controls/TextController.h"
#include "common/state/Bloc.h"
#include "common/state/Equality.h"
#include "common/state/ScreenStatuses.h"
#include "notes/NoteService.h"
#include "notes/TaskService.h"
#include "repositories/AccessRights.h"
#include "store/entities/Note.h"
#include "store/entities/Task.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace dv {

class SessionManager;

// What the notes page shows: the list of the chosen tab (the other list is empty), the
// four counts beside the tabs, the search box's text and list or grid.
struct NotesTasksState {
    StateIdentity identity;
    NoteStatus status = NoteStatus::open;
    std::optional<AccessRights> accessRights;
    std::vector<Note> notes;
    std::vector<Task> tasks;
    int mainTab = 0;  // 0 notes, 1 tasks
    int subTab = 0;   // notes: 0 today's, 1 all; tasks: 0 open, 1 done
    qint64 todayNotesCount = 0;
    qint64 allNotesCount = 0;
    qint64 doneTasksCount = 0;
    qint64 openTasksCount = 0;
    std::shared_ptr<TextController> searchController;
    int viewMode = 0;  // 0 list, 1 grid

    friend bool operator==(const NotesTasksState &a, const NotesTasksState &b) { return a.identity == b.identity; }
};

// The events of NotesTasksBloc. An item is named by its local id, never by a position: a
// realtime change may have moved the list since the card was drawn.
struct NotesTasksLoaded {};
struct NotesTasksTabChosen {
    int mainTab = 0;
    int subTab = 0;
};
struct NotesTasksSearchChanged {};
struct NotesTasksViewToggled {};
// A saved note or task; with changedId, the item of that local id changed, else it is new.
struct NotesTasksItemSaved {
    std::optional<Note> note;
    std::optional<Task> task;
    std::optional<qint64> changedId;
};
struct NotesTasksItemDeleted {
    qint64 itemId = 0;
    bool isNote = true;
};
struct TaskDoneConfirmed {
    Task task;
    QString description;
};

// The state holder of route "notes". Lists and counts come from the store; deleting and
// completing go to the server first. It hears "note_notify" and "task_notify" (already
// stored by the realtime handlers) for as long as it is open.
class NotesTasksBloc : public Bloc<NotesTasksState> {
    Q_OBJECT
public:
    static constexpr QStringView kOwnerKeyPrefix = u"note_task_page";

    explicit NotesTasksBloc(SessionManager &session, NotesClock clock = &currentMillis, QObject *parent = nullptr);

    const NoteService &notes() const { return m_notes; }
    SessionManager &session() const { return m_session; }

protected:
    void handlerFailed(const std::exception_ptr &error) override;

private:
    QCoro::Task<> onLoad(NotesTasksLoaded event);
    QCoro::Task<> onTab(NotesTasksTabChosen event);
    QCoro::Task<> onSearch(NotesTasksSearchChanged event);
    QCoro::Task<> onToggleView(NotesTasksViewToggled event);
    QCoro::Task<> onSaved(NotesTasksItemSaved event);
    QCoro::Task<> onDeleted(NotesTasksItemDeleted event);
    QCoro::Task<> onDone(TaskDoneConfirmed event);

    void subscribeRealtime();
    void onNoteNotice(const QString &type, const QString &serverId);
    void onTaskNotice(const QString &type, const QString &serverId);
    void readCounts(NotesTasksState &state) const;
    // Whether a new note belongs in today's list.
    bool isDueToday(const Note &note) const;
    void publishWith(const std::function<void(NotesTasksState &)> &change);

    SessionManager &m_session;
    NoteService m_notes;
    TaskService m_tasks;
};

} // namespace dv
