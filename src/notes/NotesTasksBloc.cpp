/*
 * Holds what the notes page shows and changes it through one handler per event. A handler edits a
 * copy of the state and publishes it whole, with lists and counts read from the note and task
 * services. Deleting and completing wait for the service's answer and then look the item up again
 * by its local id, because the list can move in the meantime. Realtime notices about created or
 * edited items become the same saved-item event that the forms send, so both meet in onSaved. The
 * constructor registers the handlers before it adds the load event, which also starts the realtime
 * subscriptions.
 */
#include "notes/NotesTasksBloc.h"

#include "common/messages/AppToast.h"
#include "common/state/PageEventRegistry.h"
#include "repositories/AccountRepository.h"
#include "repositories/NoteRepository.h"
#include "shell/SessionManager.h"

#include <QtCore/QPointer>
#include <QtCore/QVariantMap>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace dv {

namespace {

template <class Item>
std::optional<std::size_t> positionOfId(const std::vector<Item> &items, qint64 id)
{
    const auto found = std::find_if(items.begin(), items.end(), [id](const Item &item) { return item.id == id; });
    return found == items.end() ? std::nullopt : std::optional(std::size_t(found - items.begin()));
}

// The items' server id is optional, and an empty optional never equals a text, so an item without
// a server id is never found here.
template <class Item>
std::optional<std::size_t> positionOfServerId(const std::vector<Item> &items, const QString &serverId)
{
    const auto found = std::find_if(items.begin(), items.end(),
                                    [&](const Item &item) { return item.serverId == serverId; });
    return found == items.end() ? std::nullopt : std::optional(std::size_t(found - items.begin()));
}

// A new item goes on top, unless it is shown already (then it takes its own place).
template <class Item>
void putOnTop(std::vector<Item> &items, const Item &item)
{
    if (const auto at = positionOfId(items, item.id))
        items[*at] = item;
    else
        items.insert(items.begin(), item);
}

// A payload that is no map, or a map without the key, gives an empty text instead of failing; as a
// type it then matches no kind of notice.
QString textOf(const QVariant &payload, const char *key)
{
    return payload.toMap().value(QString::fromLatin1(key)).toString();
}

} // namespace

NotesTasksBloc::NotesTasksBloc(SessionManager &session, NotesClock clock, QObject *parent)
    : Bloc(NotesTasksState{}, kOwnerKeyPrefix.toString(), parent)
    , m_session(session)
    , m_notes(session.apiSession(), session.store(), std::move(clock))
    , m_tasks(session.apiSession(), session.store())
{
    on(&NotesTasksBloc::onLoad);
    on(&NotesTasksBloc::onTab);
    on(&NotesTasksBloc::onSearch);
    on(&NotesTasksBloc::onToggleView);
    on(&NotesTasksBloc::onSaved);
    on(&NotesTasksBloc::onDeleted);
    on(&NotesTasksBloc::onDone);
    add(NotesTasksLoaded{});
}

// Handlers change a copy of the state, so one that throws before publishing leaves the last
// published state whole.
void NotesTasksBloc::handlerFailed(const std::exception_ptr &error)
{
    BlocBase::handlerFailed(error);
    // A store that refused: the page keeps what it shows.
    showToast(kNotesErrorText.toString(), true);
}

// The change runs on a copy and before this returns, so callers may capture their locals by
// reference. If it throws, nothing is published.
void NotesTasksBloc::publishWith(const std::function<void(NotesTasksState &)> &change)
{
    NotesTasksState next = state();
    change(next);
    publish(std::move(next));
}

// The counts take no search text: while a search narrows the list, the badges still show the full
// numbers. Every handler that adds, replaces or removes an item calls this on the same copy, so
// list and badges change in one publish.
void NotesTasksBloc::readCounts(NotesTasksState &state) const
{
    state.todayNotesCount = m_notes.countNotes(true);
    state.allNotesCount = m_notes.countNotes(false);
    state.doneTasksCount = m_tasks.countTasks(true);
    state.openTasksCount = m_tasks.countTasks(false);
}

bool NotesTasksBloc::isDueToday(const Note &note) const
{
    // The bounds of today's list and its count, so that a note shown now is still there
    // at the next load and counted by the badge.
    const auto [from, to] = NoteRepository::todayBounds(m_notes.now());
    // A note without an alarm counts as time 0, which lies before today's first bound, so it is
    // not due today. Both bounds belong to the day.
    const qint64 alarm = note.alarmDate.value_or(0);
    return alarm >= from && alarm <= to;
}

QCoro::Task<> NotesTasksBloc::onLoad(NotesTasksLoaded)
{
    NotesTasksState next = state();
    next.notes = m_notes.listNotes(true);
    readCounts(next);
    next.accessRights = AccountRepository(m_session.apiSession(), m_session.store()).accessRights();
    subscribeRealtime();
    next.status = NoteStatus::normal;
    // Tab 0/0 has to agree with listNotes(true) above, which read today's notes; view mode 1 opens
    // the page as a grid.
    next.mainTab = 0;
    next.subTab = 0;
    next.viewMode = 1;
    next.searchController = std::make_shared<TextController>();
    publish(std::move(next));
    co_return;
}

QCoro::Task<> NotesTasksBloc::onTab(NotesTasksTabChosen event)
{
    publishWith([&](NotesTasksState &next) {
        next.notes.clear();
        next.tasks.clear();
        // The two flags run opposite ways: sub tab 1 of the tasks asks for the done ones (true),
        // while sub tab 0 of the notes asks for today's (true).
        if (event.mainTab != 0)
            next.tasks = m_tasks.listTasks(event.subTab == 1);
        else
            next.notes = m_notes.listNotes(event.subTab == 0);
        next.status = NoteStatus::normal;
        next.mainTab = event.mainTab;
        next.subTab = event.subTab;
    });
    co_return;
}

QCoro::Task<> NotesTasksBloc::onSearch(NotesTasksSearchChanged)
{
    publishWith([&](NotesTasksState &next) {
        // The event carries no text; it is read from the shared controller when the handler runs.
        // Before the load has made a controller there is no text to filter by.
        const std::optional<QString> text =
            next.searchController ? std::optional(next.searchController->text()) : std::nullopt;
        next.notes.clear();
        next.tasks.clear();
        if (next.mainTab != 0)
            next.tasks = m_tasks.listTasks(next.subTab == 1, text);
        else
            next.notes = m_notes.listNotes(next.subTab == 0, text);
    });
    co_return;
}

QCoro::Task<> NotesTasksBloc::onToggleView(NotesTasksViewToggled)
{
    publishWith([](NotesTasksState &next) { next.viewMode = next.viewMode == 0 ? 1 : 0; });
    co_return;
}

QCoro::Task<> NotesTasksBloc::onSaved(NotesTasksItemSaved event)
{
    publishWith([&](NotesTasksState &next) {
        // Without a changed id the note is new, and today's list takes it only when its alarm
        // falls today. All notes (sub tab 1) take it in any case.
        if (event.note && !event.changedId) {
            if (next.subTab != 0 || isDueToday(*event.note))
                putOnTop(next.notes, *event.note);
        } else if (event.note) {
            // A changed item keeps its place in the list. One that is no longer listed is not
            // added, only the counts are read again.
            if (const auto at = positionOfId(next.notes, *event.changedId))
                next.notes[*at] = *event.note;
        }
        if (event.task && !event.changedId) {
            if (next.subTab != 1 || event.task->isDone)
                putOnTop(next.tasks, *event.task);
        } else if (event.task) {
            if (const auto at = positionOfId(next.tasks, *event.changedId)) {
                // A task that went between open and done leaves the shown list.
                if (next.tasks[*at].isDone == event.task->isDone)
                    next.tasks[*at] = *event.task;
                else
                    next.tasks.erase(next.tasks.begin() + qsizetype(*at));
            }
        }
        readCounts(next);
        next.status = NoteStatus::normal;
    });
    co_return;
}

QCoro::Task<> NotesTasksBloc::onDeleted(NotesTasksItemDeleted event)
{
    QString serverId;
    if (event.isNote) {
        const auto at = positionOfId(state().notes, event.itemId);
        if (!at)
            co_return;  // gone from the list since the card was drawn
        // The server id is copied out before the wait, because the state's list may be replaced
        // while the server answers.
        serverId = state().notes[*at].serverId.value_or(QString());
    } else {
        const auto at = positionOfId(state().tasks, event.itemId);
        if (!at)
            co_return;
        serverId = state().tasks[*at].serverId.value_or(QString());
    }
    // The bloc can be destroyed or closed during the wait, so the guarded pointer is tested before
    // any member is touched. The event is taken by value for the same reason: it has to live in
    // the coroutine across the wait.
    QPointer self(this);
    const bool removed = event.isNote ? co_await m_notes.remove(serverId) : co_await m_tasks.remove(serverId);
    if (!self || isClosed() || !removed)
        co_return;
    // Found again: the list may have changed while the server answered.
    publishWith([&](NotesTasksState &next) {
        if (event.isNote) {
            if (const auto at = positionOfId(next.notes, event.itemId))
                next.notes.erase(next.notes.begin() + qsizetype(*at));
        } else if (const auto at = positionOfId(next.tasks, event.itemId)) {
            next.tasks.erase(next.tasks.begin() + qsizetype(*at));
        }
        readCounts(next);
        next.status = NoteStatus::normal;
    });
}

QCoro::Task<> NotesTasksBloc::onDone(TaskDoneConfirmed event)
{
    // As in onDeleted, the answer may come after the bloc is gone. When the service reports no
    // success, the list and counts stay as they are.
    QPointer self(this);
    const bool done = co_await m_tasks.markDone(event.description, event.task.serverId.value_or(QString()));
    if (!self || isClosed() || !done)
        co_return;
    publishWith([&](NotesTasksState &next) {
        if (const auto at = positionOfId(next.tasks, event.task.id))
            next.tasks.erase(next.tasks.begin() + qsizetype(*at));
        readCounts(next);
        next.status = NoteStatus::normal;
    });
}

void NotesTasksBloc::subscribeRealtime()
{
    PageEventRegistry &bus = m_session.pageEvents();
    subscribePageEvent(bus, u"note_notify"_s, [this](const QVariant &payload) {
        onNoteNotice(textOf(payload, "type"), textOf(payload, "id"));
    });
    subscribePageEvent(bus, u"task_notify"_s, [this](const QVariant &payload) {
        onTaskNotice(textOf(payload, "type"), textOf(payload, "id"));
    });
}

// The store is asked for the note by its server id. When it is missing there, or an edited note is
// not in the shown list, only the counts are refreshed. A type other than the three below changes
// nothing.
void NotesTasksBloc::onNoteNotice(const QString &type, const QString &serverId)
{
    if (isClosed())
        return;
    const auto note = m_notes.findByServerId(serverId);
    const auto shownAt = positionOfServerId(state().notes, serverId);
    if (type == u"create") {
        if (note)
            add(NotesTasksItemSaved{note, std::nullopt, std::nullopt});
        else
            publishWith([&](NotesTasksState &next) { readCounts(next); });
    } else if (type == u"edit") {
        // The saved event carries the local id of the shown note, so onSaved replaces it where it
        // stands instead of putting it on top.
        if (shownAt && note)
            add(NotesTasksItemSaved{note, std::nullopt, state().notes[*shownAt].id});
        else
            publishWith([&](NotesTasksState &next) { readCounts(next); });
    } else if (type == u"remove") {
        publishWith([&](NotesTasksState &next) {
            if (const auto at = positionOfServerId(next.notes, serverId))
                next.notes.erase(next.notes.begin() + qsizetype(*at));
            readCounts(next);
        });
    }
}

void NotesTasksBloc::onTaskNotice(const QString &type, const QString &serverId)
{
    if (isClosed())
        return;
    const auto task = m_tasks.findByServerId(serverId);
    const auto shownAt = positionOfServerId(state().tasks, serverId);
    if (type == u"create") {
        if (task)
            add(NotesTasksItemSaved{std::nullopt, task, std::nullopt});
        else
            publishWith([&](NotesTasksState &next) { readCounts(next); });
    } else if (type == u"edit" || type == u"done") {
        // "done" takes the path of an edit: when the stored task is done but the shown one is
        // still open, onSaved sees the difference and drops it from the open list.
        if (shownAt && task)
            add(NotesTasksItemSaved{std::nullopt, task, state().tasks[*shownAt].id});
        else
            publishWith([&](NotesTasksState &next) { readCounts(next); });
    } else if (type == u"remove") {
        publishWith([&](NotesTasksState &next) {
            if (const auto at = positionOfServerId(next.tasks, serverId))
                next.tasks.erase(next.tasks.begin() + qsizetype(*at));
            readCounts(next);
        });
    }
}

} // namespace dv
