/*
 * Runs the note and task services to their end against a local server and a real store, then
 * checks what each call left behind. A test signs in, calls a service through QCoro::waitFor and
 * looks in up to three places: the requests the server recorded, the records in the repositories
 * and the messages the session would have shown. The server's records and the store's are seeded
 * separately, so each test decides which side knows a record before the call. Signing in has to
 * come before a service call, because it is what puts the access tokens in the store.
 */
#include "NotesFixture.h"

#include "notes/NoteService.h"
#include "notes/TaskService.h"
#include "repositories/NoteRepository.h"
#include "repositories/TaskRepository.h"
#include "store/entities/Note.h"
#include "store/entities/Task.h"

using namespace dv;
using namespace dv::test;
namespace json = boost::json;

namespace {

class NoteServicesTest : public NotesServerTest {
protected:
    // Each call makes a new service. The temporary lives until the end of the full expression,
    // which includes the QCoro::waitFor around it, so the service is still there while its
    // coroutine runs.
    NoteService notes() { return NoteService(session->apiSession(), hub()); }
    TaskService tasks() { return TaskService(session->apiSession(), hub()); }

    // An unknown task gives the same empty list as a task without assignees, so only a comparison
    // with a non-empty list proves that the task is stored.
    std::vector<ObjectId> assigneesOf(const QString &serverId)
    {
        const auto task = repo<TaskRepository>()->findByServerId(serverId);
        return task ? task->assignedTo.ids() : std::vector<ObjectId>{};
    }
};

} // namespace

TEST_F(NoteServicesTest, BodiesGoInTheServersKeyOrderAndEmptyFieldsAreSent)
{
    signIn();
    const auto note = QCoro::waitFor(notes().save(QString(), QString(), u"#afccdc"_qs, 1767000000123, std::nullopt));
    ASSERT_TRUE(note);
    // The server names this first task "task-1"; the expected task/done body and the lookup at the
    // end count on that.
    const auto task = QCoro::waitFor(tasks().save({}, QString(), QString(), u"#afccdc"_qs, std::nullopt));
    ASSERT_TRUE(task);
    ASSERT_TRUE(QCoro::waitFor(tasks().markDone(u8("با مالک هماهنگ شد"), *task->serverId)));

    struct Case {
        const char *path;
        const char *method;
        // Compared as serialized text, not as a JSON value, so a changed key order or a left-out
        // empty field fails the test.
        std::string body;
    };
    const Case cases[] = {
        {"note", "POST", R"({"title":"","body":"","color":"#afccdc","alarm":1767000000123})"},
        {"task", "POST", R"({"title":"","body":"","color":"#afccdc","assigned_to":[]})"},
        {"task/done", "PUT", R"({"task_id":"task-1","description":"با مالک هماهنگ شد"})"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        const auto sent = requests(c.path, c.method);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(bodyOf(sent.front()), c.body);
    }

    const Note stored = *repo<NoteRepository>()->findByServerId(*note->serverId);
    EXPECT_EQ(stored.alarmDate, 1767000000123);
    // The request body names no user, yet the stored note belongs to the signed-in account.
    EXPECT_EQ(stored.userServerId, u"acc-owner"_qs);
    EXPECT_EQ(stored.color, u"#afccdc"_qs);
    const Task done = *repo<TaskRepository>()->findByServerId(u"task-1"_qs);
    EXPECT_TRUE(done.isDone);
    EXPECT_EQ(done.completedBy.targetId(), owner.id);
    EXPECT_EQ(done.description, u8("با مالک هماهنگ شد"));
}

TEST_F(NoteServicesTest, AnEditGoesToTheRecordsOwnPathSegment)
{
    signIn();
    ASSERT_TRUE(server.seed(json::parse(R"({"data": {"note": [
        {"_id": "n/1", "user_ref": "acc-owner", "title": "قدیمی", "body": "", "color": "#afccdc", "date": {"alarm": 5}, "updated_at": 1}]}})")));
    // The note has to be on both sides: the edit is asked for by the local id, and the server
    // needs a record to change.
    const Note local = repo<NoteRepository>()->upsertFromJson(json::parse(R"({"_id": "n/1", "user_ref": "acc-owner",
        "title": "قدیمی", "body": "", "color": "#afccdc", "date": {"alarm": 5}, "updated_at": 1})").as_object());
    const auto saved = QCoro::waitFor(notes().save(u8("تازه"), u8("متن"), u"#f9afa8"_qs, 7, local.id));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->id, local.id) << "the same note, updated";
    EXPECT_EQ(saved->title, u8("تازه"));
    // The slash inside the id must arrive as %2F. Unescaped, "note/n/1" would be three path
    // segments instead of two.
    ASSERT_EQ(requests("note/n%2F1", "PUT").size(), 1u);
    EXPECT_EQ(bodyOf(requests("note/n%2F1", "PUT").front()),
              R"({"title":"تازه","body":"متن","color":"#f9afa8","alarm":7})");
}

TEST_F(NoteServicesTest, AnAgentsTaskSaveIsRefusedAndNothingIsStored)
{
    signIn(Who::agent);
    const auto task = QCoro::waitFor(tasks().save({u"acc-agent"_qs}, u8("کار"), QString(), u"#afccdc"_qs, std::nullopt));
    EXPECT_FALSE(task);
    // One request went out, so the refusal is the server's answer and not a check made before
    // sending.
    ASSERT_EQ(requests("task", "POST").size(), 1u);
    EXPECT_EQ(messages, QStringList{u8("فقط مدیر آژانس و معاونان او می‌توانند وظیفه ثبت، ویرایش یا حذف کنند")});
    EXPECT_EQ(repo<TaskRepository>()->box<Task>().count(), 0u);
}

TEST_F(NoteServicesTest, ARecordWithoutAServerIdSendsNothingAndFailsHere)
{
    signIn();
    Note note;
    note.title = u8("فقط روی این دستگاه");
    // This put has to come before the cases: it gives the note the local id that the edit case
    // reads, while serverId stays unset.
    repo<NoteRepository>()->put(note);
    Task task;
    task.title = u8("فقط روی این دستگاه");
    task.user.setTargetId(owner.id);
    repo<TaskRepository>()->put(task);

    struct Case {
        const char *name;
        // save gives an optional and remove a bool; both are brought down to a bool so that one
        // loop can check them.
        std::function<bool()> call;
    };
    // Edits take a local id and deletes a server id. So the cases are a stored record without a
    // server id, a local id with no record (999), an empty server id, and "..", which as a path
    // segment would mean one level up.
    const Case cases[] = {
        {"note edit", [&] { return QCoro::waitFor(notes().save(u"a"_qs, u"b"_qs, u"#afccdc"_qs, 1, note.id)).has_value(); }},
        {"note of an id not stored", [&] { return QCoro::waitFor(notes().save(u"a"_qs, u"b"_qs, u"#afccdc"_qs, 1, 999)).has_value(); }},
        {"note delete", [&] { return QCoro::waitFor(notes().remove(QString())); }},
        {"task edit", [&] { return QCoro::waitFor(tasks().save({}, u"a"_qs, u"b"_qs, u"#afccdc"_qs, task.id)).has_value(); }},
        {"task delete", [&] { return QCoro::waitFor(tasks().remove(QString())); }},
        {"task delete of a dot", [&] { return QCoro::waitFor(tasks().remove(u".."_qs)); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each case, so the comparison below demands exactly one message from every
        // call.
        messages.clear();
        EXPECT_FALSE(c.call());
        EXPECT_EQ(messages, QStringList{u8("خطایی رخ داده است (کد 102)")});
    }
    // Checked once after the loop: none of the six calls reached a note or task path.
    EXPECT_TRUE(noteAndTaskRequests().empty());
    EXPECT_EQ(repo<NoteRepository>()->getById<Note>(note.id)->title, u8("فقط روی این دستگاه"));
}

TEST_F(NoteServicesTest, ADeleteTheServerTookSucceedsAlsoWhenTheLocalRecordIsGone)
{
    signIn();
    ASSERT_TRUE(server.seed(json::parse(R"({"data": {
        "note": [{"_id": "n-1", "user_ref": "acc-owner", "title": "", "body": "", "color": "#afccdc", "date": {"alarm": 5}, "updated_at": 1},
                 {"_id": "n-2", "user_ref": "acc-owner", "title": "", "body": "", "color": "#afccdc", "date": {"alarm": 5}, "updated_at": 1}],
        "task": [{"_id": "t-1", "user_ref": "acc-owner", "title": "", "body": "", "color": "#afccdc", "create": 1, "assignedTo": []}]}})")));
    // Only n-2 is stored here as well. The deletes of n-1 and t-1 therefore meet a server that has
    // the record and a store that does not.
    repo<NoteRepository>()->upsertFromJson(json::parse(R"({"_id": "n-2", "user_ref": "acc-owner", "title": "",
        "body": "", "color": "#afccdc", "date": {"alarm": 5}, "updated_at": 1})").as_object());

    EXPECT_TRUE(QCoro::waitFor(notes().remove(u"n-1"_qs))) << "not stored here";
    EXPECT_TRUE(QCoro::waitFor(notes().remove(u"n-2"_qs)));
    EXPECT_FALSE(repo<NoteRepository>()->findByServerId(u"n-2"_qs));
    EXPECT_TRUE(QCoro::waitFor(tasks().remove(u"t-1"_qs)));
    EXPECT_FALSE(QCoro::waitFor(notes().remove(u"n-1"_qs))) << "the server no longer has it";
    // The whole list is this one message, so the three deletes that succeeded showed nothing.
    EXPECT_EQ(messages, QStringList{u8("یادداشت مورد نظر یافت نشد")});
}

TEST_F(NoteServicesTest, AnEditThatTakesAnAgentOffLeavesTheStoredTaskWithoutHim)
{
    signIn();
    const auto made = QCoro::waitFor(
        tasks().save({u"acc-agent"_qs, u"acc-agent2"_qs}, u8("بازدید"), QString(), u"#afccdc"_qs, std::nullopt));
    ASSERT_TRUE(made);
    EXPECT_EQ(assigneesOf(*made->serverId), (std::vector<ObjectId>{agent.id, agent2.id}));

    // The local id as the last argument makes this an edit; the first save passed nullopt there
    // and created the task.
    const auto edited =
        QCoro::waitFor(tasks().save({u"acc-agent2"_qs}, u8("بازدید"), QString(), u"#afccdc"_qs, made->id));
    ASSERT_TRUE(edited);
    EXPECT_EQ(edited->id, made->id);
    // The stored assignees are replaced by the new list, not merged with it: {agent, agent2}
    // becomes {agent2}.
    EXPECT_EQ(assigneesOf(*made->serverId), std::vector<ObjectId>{agent2.id});
    EXPECT_EQ(bodyOf(requests("task/task-1", "PUT").front()),
              R"({"title":"بازدید","body":"","color":"#afccdc","assigned_to":["acc-agent2"]})");
}

TEST_F(NoteServicesTest, AnAgentCompletesOnlyTasksAssignedToHim)
{
    // Both tasks are on the server only, so whatever the store holds afterwards came through
    // markDone.
    ASSERT_TRUE(server.seed(json::parse(R"({"data": {"task": [
        {"_id": "t-mine", "user_ref": "acc-owner", "title": "", "body": "", "color": "#afccdc", "create": 1, "assignedTo": ["acc-agent"]},
        {"_id": "t-other", "user_ref": "acc-owner", "title": "", "body": "", "color": "#afccdc", "create": 2, "assignedTo": ["acc-agent2"]}]}})")));
    signIn(Who::agent);
    EXPECT_TRUE(QCoro::waitFor(tasks().markDone(QString(), u"t-mine"_qs)));
    // The lookup is dereferenced directly: a successful markDone has to store the task even if it
    // was not there before.
    EXPECT_EQ(repo<TaskRepository>()->findByServerId(u"t-mine"_qs)->completedBy.targetId(), agent.id);
    EXPECT_FALSE(QCoro::waitFor(tasks().markDone(QString(), u"t-other"_qs)));
    // The refused task, in contrast, must not find its way into the store.
    EXPECT_FALSE(repo<TaskRepository>()->findByServerId(u"t-other"_qs));
    EXPECT_EQ(messages, QStringList{u8("این وظیفه به شما واگذار نشده است")});
}
