/*
 * Drives NotesTasksBloc through its events and compares the lists and counters it exposes in its
 * state. A test signs in, fills the local store through the repositories, opens the holder and
 * then adds events, publishes page events or pushes socket messages from the test server. Seeding
 * comes before open(), since the first read of the store happens there. Direct events are checked
 * right after they are added, while whatever passes through the server or the socket is polled
 * with waitFor.
 */
#include "NotesFixture.h"

#include "common/state/PageEventRegistry.h"
#include "notes/NotesTasksBloc.h"
#include "repositories/NoteRepository.h"
#include "repositories/TaskRepository.h"
#include "sync/RealtimeService.h"

using namespace dv;
using namespace dv::test;
namespace json = boost::json;

namespace {

// The holder on a seeded store at a fixed "now" (the tests run in Asia/Tehran).
class NotesTasksBlocTest : public NotesServerTest {
protected:
    // The holder was built on *session, so it is destroyed before the base fixture takes its own
    // parts down.
    void TearDown() override
    {
        bloc.reset();
        NotesServerTest::TearDown();
    }

    // The clock is a lambda that reads the member now when called, not a copied value. An ASSERT
    // inside this helper leaves only the helper, so a test goes on after a failed open and its
    // later checks fail too.
    void open()
    {
        bloc = std::make_unique<NotesTasksBloc>(*session, [this] { return now; });
        ASSERT_TRUE(waitFor([&] { return state().status == NoteStatus::normal; }));
    }
    const NotesTasksState &state() const { return bloc->state(); }

    // Without a serverId the title doubles as one. A Persian title passed through fromLatin1
    // becomes unreadable but stays distinct, which is enough for a key; the visible title is
    // decoded separately by u8. The copy is returned after put, so tests can address the stored
    // item by its id.
    Note addNote(const char *title, std::optional<qint64> alarm, const char *serverId = nullptr)
    {
        Note note;
        note.serverId = serverId ? QString::fromLatin1(serverId) : QString::fromLatin1(title);
        note.userServerId = u"acc-owner"_qs;
        note.title = u8(title);
        note.alarmDate = alarm;
        repo<NoteRepository>()->put(note);
        return note;
    }
    // The server id serves as the title too, so shownTasks() reads as a list of ids. The create
    // value decides the order on the page: the larger one comes first. The task belongs to owner
    // whoever is signed in; assignees are added separately.
    Task addTask(const char *serverId, qint64 create, bool done, std::vector<const User *> assignees = {})
    {
        Task task;
        task.serverId = QString::fromLatin1(serverId);
        task.title = QString::fromLatin1(serverId);
        task.user.setTargetId(owner.id);
        task.create = create;
        task.isDone = done;
        for (const User *assignee : assignees)
            task.assignedTo.add(*assignee);
        repo<TaskRepository>()->put(task);
        return task;
    }
    QStringList shownNotes() const
    {
        QStringList out;
        for (const Note &note : state().notes)
            out << note.title.value_or(QString());
        return out;
    }
    QStringList shownTasks() const
    {
        QStringList out;
        for (const Task &task : state().tasks)
            out << task.title.value_or(QString());
        return out;
    }
    // The order is today's notes, all notes, open tasks, done tasks, so {0, 0, 1, 1} means no
    // notes, one open task and one done.
    std::array<qint64, 4> counts() const
    {
        return {state().todayNotesCount, state().allNotesCount, state().openTasksCount, state().doneTasksCount};
    }
    // Main tab 0 holds notes, with sub tab 0 for today and 1 for all; main tab 1 holds tasks, with
    // sub tab 0 for open and 1 for done. The tab is checked without waiting, and callers read the
    // list straight afterwards, so the event has to be handled synchronously.
    void choose(int mainTab, int subTab)
    {
        bloc->add(NotesTasksTabChosen{mainTab, subTab});
        ASSERT_EQ(state().mainTab, mainTab);
    }
    // Waits for the join so that a later push() has a connected client to reach.
    void joinRealtime()
    {
        session->attachRealtime(&session->realtime());
        session->reconnectRealtime();
        ASSERT_TRUE(waitFor([&] { return session->realtime().isJoined(); }));
    }
    // The content is pasted into the envelope as raw JSON, so it must be a complete value;
    // json::parse throws on malformed text.
    bool push(const char *event, const std::string &content)
    {
        return server.emit(json::parse(std::string(R"({"event":")") + event + R"(","content":)" + content + "}"));
    }

    // Noon on 10 March makes that date "today" for the alarms used in these tests.
    qint64 now = at("2026-03-10T12:00:00");
    std::unique_ptr<NotesTasksBloc> bloc;
};

QStringList titles(std::initializer_list<const char *> list)
{
    QStringList out;
    for (const char *title : list)
        out << u8(title);
    return out;
}

} // namespace

TEST_F(NotesTasksBlocTest, TodaysListItsCountAndANewNoteKeepOneDay)
{
    signIn();
    // The bounds of the day are 00:00:00 and 23:59:00, both included. An alarm at 23:59:30
    // therefore falls outside today, although the calendar date is the same.
    struct Case {
        const char *alarm;
        bool today;
    };
    const Case cases[] = {
        {"2026-03-10T00:00:00", true},  {"2026-03-10T23:59:00", true},  {"2026-03-10T23:59:30", false},
        {"2026-03-09T23:59:59", false}, {"2026-03-11T00:00:00", false},
    };
    QStringList expected;
    for (const Case &c : cases) {
        addNote(c.alarm, at(c.alarm));
        // Later alarms are listed first, and the cases for today are in rising order, so
        // prepending gives 23:59:00 before 00:00:00.
        if (c.today)
            expected.prepend(QString::fromLatin1(c.alarm));
    }
    open();
    EXPECT_EQ(shownNotes(), expected);
    EXPECT_EQ(state().todayNotesCount, qint64(expected.size()));
    EXPECT_EQ(state().allNotesCount, qint64(std::size(cases)));
    EXPECT_EQ(state().viewMode, 1) << "the grid at first";

    for (const Case &c : cases) {
        SCOPED_TRACE(c.alarm);
        Note saved;
        // This note is handed to the holder but not put in the store. That is why choosing the tab
        // again drops it and the next case starts from the stored list.
        saved.id = 1000;
        saved.title = u"new"_qs;
        saved.alarmDate = at(c.alarm);
        const auto before = state().notes.size();
        // An empty third field marks a new item; an edit passes the id of the item it replaces.
        bloc->add(NotesTasksItemSaved{saved, std::nullopt, std::nullopt});
        EXPECT_EQ(state().notes.size() > before, c.today) << "a new note on today's tab";
        if (c.today) {
            EXPECT_EQ(state().notes.front().id, 1000);
            choose(0, 0);  // read again without it
        }
    }
}

TEST_F(NotesTasksBlocTest, NewItemsJoinTheShownTabByItsRules)
{
    signIn();
    addNote("old", std::nullopt);
    addTask("t-open", 1, false);
    addTask("t-done", 2, true);
    open();

    Note later;
    later.id = 500;
    later.title = u"tomorrow"_qs;
    later.alarmDate = at("2026-03-11T09:00:00");
    choose(0, 1);
    bloc->add(NotesTasksItemSaved{later, std::nullopt, std::nullopt});
    EXPECT_EQ(shownNotes(), titles({"tomorrow", "old"})) << "all notes take any new note, on top";

    Task open;
    open.id = 600;
    open.title = u"new-open"_qs;
    Task done = open;
    done.id = 601;
    done.title = u"new-done"_qs;
    done.isDone = true;
    struct Case {
        int subTab;
        const Task *task;
        bool shown;
    };
    // The open tab accepts a new task whether done or not, while the done tab accepts a done one
    // only. Choosing the tab before each save reloads the list, so a task from the previous case
    // can't be mistaken for this one at the front.
    const Case cases[] = {{0, &open, true}, {0, &done, true}, {1, &open, false}, {1, &done, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.task->title->toStdString() + " on " + std::to_string(c.subTab));
        choose(1, c.subTab);
        bloc->add(NotesTasksItemSaved{std::nullopt, *c.task, std::nullopt});
        EXPECT_EQ(!state().tasks.empty() && state().tasks.front().id == c.task->id, c.shown);
    }
}

TEST_F(NotesTasksBlocTest, ATaskThatBecameDoneLeavesTheOpenTabAndTheCountsFollow)
{
    signIn();
    Task first = addTask("t-1", 1, false);
    addTask("t-2", 2, false);
    open();
    choose(1, 0);
    EXPECT_EQ(shownTasks(), titles({"t-2", "t-1"}));
    EXPECT_EQ(counts(), (std::array<qint64, 4>{0, 0, 2, 0}));

    first.isDone = true;
    repo<TaskRepository>()->put(first);
    // The id in the third field makes this an edit of t-1. Being done, it no longer fits the open
    // tab, so it leaves the list and moves from the third counter to the fourth.
    bloc->add(NotesTasksItemSaved{std::nullopt, first, first.id});
    EXPECT_EQ(shownTasks(), titles({"t-2"}));
    EXPECT_EQ(counts(), (std::array<qint64, 4>{0, 0, 1, 1}));
}

TEST_F(NotesTasksBlocTest, ChangesPushedOnTheSocketReachTheOpenPage)
{
    signIn();
    addTask("t-1", 1, false, {&agent});
    joinRealtime();
    open();
    // The alarm at 15:00 lies on the fixture's day, so this single note raises both today's count
    // and the count of all notes.
    const std::string note = R"({"_id":"n-live","user_ref":"acc-owner","title":"از راه دور","body":"","color":"#afccdc",
        "date":{"alarm":)" + std::to_string(at("2026-03-10T15:00:00")) + R"(},"updated_at":1})";

    ASSERT_TRUE(push("note_notify", R"({"type":"create","data":)" + note + "}"));
    ASSERT_TRUE(waitFor([&] { return shownNotes() == titles({"از راه دور"}); }));
    // Counts are read with no further wait, so they have to be up to date by the time the list
    // shows the change.
    EXPECT_EQ(counts(), (std::array<qint64, 4>{1, 1, 1, 0}));

    std::string edited = note;
    // Only the title changes; the same _id makes the edit replace the shown note instead of adding
    // a second one.
    edited.replace(edited.find("از راه دور"), std::string("از راه دور").size(), "ویرایش شده");
    ASSERT_TRUE(push("note_notify", R"({"type":"edit","data":)" + edited + "}"));
    ASSERT_TRUE(waitFor([&] { return shownNotes() == titles({"ویرایش شده"}); }));

    ASSERT_TRUE(push("note_notify", R"({"type":"remove","data":)" + edited + "}"));
    ASSERT_TRUE(waitFor([&] { return state().notes.empty(); }));
    EXPECT_EQ(counts(), (std::array<qint64, 4>{0, 0, 1, 0}));

    choose(1, 0);
    ASSERT_TRUE(push("task_notify", R"({"type":"create","data":{"_id":"t-2","title":"تازه","body":"","color":"#afccdc",
        "create":5,"assignedTo":["acc-agent"]}})"));
    // The pushed task has create 5 against 1 for t-1, which puts it on top.
    ASSERT_TRUE(waitFor([&] { return shownTasks() == titles({"تازه", "t-1"}); }));
    EXPECT_EQ(counts(), (std::array<qint64, 4>{0, 0, 2, 0}));

    ASSERT_TRUE(push("task_notify", R"({"type":"done","data":{"_id":"t-1","title":"t-1","body":"","color":"#afccdc",
        "create":1,"endDate":9,"doneBy":"acc-agent","description":"انجام شد","assignedTo":["acc-agent"]}})"));
    ASSERT_TRUE(waitFor([&] { return shownTasks() == titles({"تازه"}); }));
    EXPECT_EQ(counts(), (std::array<qint64, 4>{0, 0, 1, 1}));

    ASSERT_TRUE(push("task_notify", R"({"type":"remove","data":{"_id":"t-2","title":"","body":"","color":"",
        "create":5,"assignedTo":[]}})"));
    ASSERT_TRUE(waitFor([&] { return state().tasks.empty(); }));
    EXPECT_EQ(counts(), (std::array<qint64, 4>{0, 0, 0, 1}));

    ASSERT_TRUE(push("task_notify", R"({"type":"remove","data":{"_id":"t-1","title":"","body":"","color":"",
        "create":5,"assignedTo":[]}})"));
    // The open tab is already empty and t-1 is done, so the list can't signal this removal; the
    // done counter is what gets polled.
    ASSERT_TRUE(waitFor([&] { return state().doneTasksCount == 0; })) << "an item not shown still counts";

    const QString ownerKey = bloc->ownerKey();
    EXPECT_TRUE(ownerKey.startsWith(u"note_task_page"_qs));
    EXPECT_TRUE(session->pageEvents().hasOwner(ownerKey));
    // close() is a coroutine, and waitFor blocks until it finishes. The key was copied beforehand
    // to look up the registry afterwards.
    QCoro::waitFor(bloc->close());
    EXPECT_FALSE(session->pageEvents().hasOwner(ownerKey)) << "closing drops the subscriptions";
}

TEST_F(NotesTasksBlocTest, ASearchTypedInPersianDigitsFindsAsciiDigitsNotTheReverse)
{
    signIn();
    addNote("تماس 12", std::nullopt);
    addNote("بازدید ۳۴", std::nullopt);
    open();
    choose(0, 1);
    struct Case {
        const char *typed;
        QStringList found;
    };
    // Persian digits in the typed text match ASCII digits in a title, but the stored title is not
    // converted: typing 34 misses ۳۴. An empty text brings back the whole list.
    const Case cases[] = {
        {"۱۲", titles({"تماس 12"})},
        {"34", {}},
        {"", titles({"تماس 12", "بازدید ۳۴"})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        // Setting the text is followed by an explicit event, which makes the holder read the box
        // and filter.
        state().searchController->setText(u8(c.typed));
        bloc->add(NotesTasksSearchChanged{});
        EXPECT_EQ(shownNotes(), c.found);
    }
    state().searchController->setText(u8("۱۲"));
    choose(0, 0);
    choose(0, 1);
    EXPECT_EQ(state().notes.size(), 2u) << "a tab is shown whole, whatever the box holds";
}

TEST_F(NotesTasksBlocTest, AViceManagerListsEveryTaskButCountsHisOwn)
{
    signIn(Who::vice);
    addTask("t-his", 2, false, {&vice});
    addTask("t-other", 1, false, {&agent});
    open();
    choose(1, 0);
    EXPECT_EQ(shownTasks(), titles({"t-his", "t-other"}));
    // Both tasks are listed, yet the counter stays at 1 because t-other is assigned to the agent.
    EXPECT_EQ(state().openTasksCount, 1);
    EXPECT_TRUE(state().accessRights && state().accessRights->isManager());
}

TEST_F(NotesTasksBlocTest, AnEventForAnItemThatMovedActsOnThatItemOnly)
{
    signIn();
    // The server gets the same three notes as the local store, so the DELETE below has a record to
    // act on.
    ASSERT_TRUE(server.seed(json::parse(R"({"data": {"note": [
        {"_id": "n-a", "user_ref": "acc-owner", "title": "a", "body": "", "color": "#afccdc", "date": {"alarm": 3}, "updated_at": 1},
        {"_id": "n-b", "user_ref": "acc-owner", "title": "b", "body": "", "color": "#afccdc", "date": {"alarm": 2}, "updated_at": 1},
        {"_id": "n-c", "user_ref": "acc-owner", "title": "c", "body": "", "color": "#afccdc", "date": {"alarm": 1}, "updated_at": 1}]}})")));
    addNote("a", 3, "n-a");
    const Note b = addNote("b", 2, "n-b");
    const Note c = addNote("c", 1, "n-c");
    open();
    choose(0, 1);
    ASSERT_EQ(shownNotes(), titles({"a", "b", "c"}));

    // Another device removes "a" while "b"'s card, drawn second, asks for its deletion.
    repo<NoteRepository>()->removeByServerId(u"n-a"_qs);
    session->pageEvents().publish(u"note_notify"_qs, QVariantMap{{u"type"_qs, u"remove"_qs}, {u"id"_qs, u"n-a"_qs}});
    ASSERT_EQ(shownNotes(), titles({"b", "c"}));
    // After "a" has gone, "b" moves from index 1 to 0 and "c" takes index 1. Deleting by position
    // would now hit "c"; the id still finds "b".
    bloc->add(NotesTasksItemDeleted{b.id, true});
    ASSERT_TRUE(waitFor([&] { return shownNotes() == titles({"c"}); }));
    EXPECT_EQ(requests("note/n-b", "DELETE").size(), 1u);
    EXPECT_TRUE(requests("note/n-c", "DELETE").empty());

    Note edited = c;
    edited.title = u"c2"_qs;
    bloc->add(NotesTasksItemSaved{edited, std::nullopt, c.id});
    EXPECT_EQ(shownNotes(), titles({"c2"}));
    // The payload is c's edit but the id is that of the deleted "b", so the id alone must decide
    // which item is replaced.
    bloc->add(NotesTasksItemSaved{edited, std::nullopt, b.id});
    EXPECT_EQ(shownNotes(), titles({"c2"})) << "an edit of an item no longer shown changes nothing";

    server.clearRequests();
    bloc->add(NotesTasksItemDeleted{b.id, true});
    EXPECT_TRUE(noteAndTaskRequests().empty()) << "nothing is sent for an item no longer shown";
    EXPECT_EQ(state().allNotesCount, 1);
}

TEST_F(NotesTasksBlocTest, ACompletionTheServerRefusesChangesNothing)
{
    ASSERT_TRUE(server.seed(json::parse(R"({"data": {"task": [
        {"_id": "t-1", "user_ref": "acc-owner", "title": "t-1", "body": "", "color": "#afccdc", "create": 1, "assignedTo": ["acc-agent"]}]}})")));
    signIn(Who::agent);
    const Task task = addTask("t-1", 1, false, {&agent});
    open();
    choose(1, 0);
    // The failure applies to one request: the second confirmation below succeeds without anything
    // being reset.
    ASSERT_TRUE(server.fail(json::parse(R"({"path": "task/done", "status": 500, "message": "خطای سرور"})")));
    bloc->add(TaskDoneConfirmed{task, u8("تمام")});
    // The message is the sign that the refusal has arrived; checking the list earlier would pass
    // before the server had answered.
    ASSERT_TRUE(waitFor([&] { return !messages.isEmpty(); }));
    EXPECT_EQ(shownTasks(), titles({"t-1"}));
    EXPECT_EQ(counts(), (std::array<qint64, 4>{0, 0, 1, 0}));
    EXPECT_FALSE(repo<TaskRepository>()->findByServerId(u"t-1"_qs)->isDone);

    bloc->add(TaskDoneConfirmed{task, u8("تمام")});
    ASSERT_TRUE(waitFor([&] { return state().tasks.empty(); }));
    EXPECT_EQ(counts(), (std::array<qint64, 4>{0, 0, 0, 1}));
    // The request names the task by its server id, not the local one, and carries the description
    // typed on confirming.
    EXPECT_EQ(bodyOf(requests("task/done", "PUT").back()), R"({"task_id":"t-1","description":"تمام"})");
}
