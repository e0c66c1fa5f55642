/*
 * Drives the note and task forms through their events and checks the state they reach and the
 * requests they send to a test server. A test signs in, opens a form from a JSON argument, adds
 * events and reads the state back; a save is asynchronous, so it is waited for. The fixture's
 * fixed time makes the alarms predictable. Arguments that do not read, repeated submits, a failed
 * save and the right to edit a task are covered too.
 */
#include "KitTestEnvironment.h"
#include "NotesFixture.h"

#include "common/theme/AppPalette.h"
#include "notes/NoteColors.h"
#include "notes/NoteFormBloc.h"
#include "notes/SavedItems.h"
#include "notes/TaskFormBloc.h"
#include "repositories/NoteRepository.h"
#include "repositories/TaskRepository.h"

using namespace dv;
using namespace dv::test;
namespace json = boost::json;

namespace {

// Holds at most one form of each kind; opening another replaces it, so a reference taken from
// note() or task() must not be kept across an open.
class FormBlocsTest : public NotesServerTest {
protected:
    void TearDown() override
    {
        // The note form's clock reads a member of this fixture and the task form was built on the
        // session, so both go before the base class tears down. The appearance is reset because it
        // would carry over into the next test.
        noteForm.reset();
        taskForm.reset();
        useAppearance(false);
        NotesServerTest::TearDown();
    }

    void openNote(const QString &argument, std::optional<PendingRouteResult> result = std::nullopt)
    {
        noteForm = std::make_unique<NoteFormBloc>(NoteService(session->apiSession(), hub(), [this] { return now; }),
                                                  std::move(result));
        noteForm->add(NoteFormLoaded{argument});
        // A failed ASSERT returns from this helper only, and it compiles only in a function that
        // returns void.
        ASSERT_EQ(note().status, NoteCreateStatus::normal);
    }
    void openTask(const QString &argument, std::optional<PendingRouteResult> result = std::nullopt)
    {
        taskForm = std::make_unique<TaskFormBloc>(*session, std::move(result));
        taskForm->add(TaskFormLoaded{argument});
        ASSERT_EQ(task().status, TaskCreateStatus::normal);
    }
    const NoteFormState &note() const { return noteForm->state(); }
    const TaskFormState &task() const { return taskForm->state(); }

    // The odd seconds and milliseconds are there to show which parts of the time a date or time
    // choice keeps.
    qint64 now = at("2026-03-10T12:34:56.789");
    std::unique_ptr<NoteFormBloc> noteForm;
    std::unique_ptr<TaskFormBloc> taskForm;
};

} // namespace

// The keys come out as color, date, note_id, title, and an unset optional gives no key at all
// rather than a null. The colour text carries its alpha first, hence ff before afccdc.
TEST_F(FormBlocsTest, NoteArgumentsKeepTheirKeyOrderAndLeaveAbsentOnesOut)
{
    NoteFormArgs args{u"#ffafccdc"_qs, 5, 7, u8("عنوان"), std::nullopt};
    EXPECT_EQ(json::serialize(args.toJson()), R"({"color":"#ffafccdc","date":5,"note_id":7,"title":"عنوان"})");
    args.title.reset();
    args.noteId.reset();
    EXPECT_EQ(json::serialize(args.toJson()), R"({"color":"#ffafccdc","date":5})");
    EXPECT_EQ(json::serialize(TaskFormArgs{}.toJson()), "{}");
    EXPECT_EQ(json::serialize(TaskFormArgs{12}.toJson()), R"({"note_id":12})");

    for (const bool dark : {false, true}) {
        useAppearance(dark);
        // A new note starts with palette code 1 in the tone of the current theme, so the
        // appearance must be set before the arguments are built.
        EXPECT_EQ(NoteFormArgs::forNewNote(now).color, dark ? u"#ff274255"_qs : u"#ffafccdc"_qs);
    }
}

TEST_F(FormBlocsTest, ALabelReplacesTitleAndColourAndALaterDotKeepsTheLabel)
{
    signIn();
    openNote(QString::fromStdString(json::serialize(NoteFormArgs::forNewNote(now).toJson())));
    note().titleController->setText(u8("عنوانی که تایپ شد"));
    note().bodyController->setText(u8("متن"));
    // The label overwrites the title already typed and sets the colour of its own code, 3; the
    // body is left alone.
    noteForm->add(NoteLabelChosen{3, u8("پیگیری")});
    EXPECT_EQ(note().titleController->text(), u8("پیگیری"));
    EXPECT_EQ(note().bodyController->text(), u8("متن"));
    EXPECT_EQ(note().color, paletteColorForCode(3));
    EXPECT_EQ(note().labelIndex, 3);

    noteForm->add(NoteColorChosen{paletteColorForCode(8)});
    EXPECT_EQ(note().color, paletteColorForCode(8));
    EXPECT_EQ(note().labelIndex, 3) << "the label stays marked";
}

TEST_F(FormBlocsTest, ADateKeepsTheTimeAndATimeKeepsTheSeconds)
{
    signIn();
    openNote(QString::fromStdString(json::serialize(NoteFormArgs::forNewNote(now).toJson())));
    EXPECT_EQ(note().alarm, now);

    noteForm->add(NoteDatePickerRequested{});
    EXPECT_EQ(note().status, NoteCreateStatus::date);
    // Only the day is taken from the chosen value: its midnight is dropped and 12:34:56.789 stays.
    noteForm->add(NoteDateChosen{at("2026-04-02T00:00:00")});
    EXPECT_EQ(note().status, NoteCreateStatus::normal);
    EXPECT_EQ(note().alarm, at("2026-04-02T12:34:56.789"));

    noteForm->add(NoteTimePickerRequested{});
    EXPECT_EQ(note().status, NoteCreateStatus::time);
    noteForm->add(NoteTimeChosen{9, 5});
    // Hour and minute are replaced while 56.789 seconds stay, on the day chosen before.
    EXPECT_EQ(note().alarm, at("2026-04-02T09:05:56.789"));
}

TEST_F(FormBlocsTest, AnArgumentThatDoesNotReadOpensANewNote)
{
    signIn();
    for (const bool dark : {false, true}) {
        useAppearance(dark);
        // One bad field discards the whole argument: with a number as the colour, the valid date 1
        // is ignored as well and the alarm is now.
        for (const char *argument : {"", "not json", "[]", R"({"color": 5, "date": 1})", R"({"date": "x"})"}) {
            SCOPED_TRACE(std::string(argument) + (dark ? " night" : " light"));
            openNote(QString::fromLatin1(argument));
            EXPECT_FALSE(note().noteId);
            EXPECT_EQ(note().color, paletteColorForCode(1));
            EXPECT_EQ(note().alarm, now);
            EXPECT_TRUE(note().titleController->text().isEmpty());
        }
    }
}

TEST_F(FormBlocsTest, AfterASaveTheFormClosesAndASecondSubmitSendsNothing)
{
    signIn();
    for (const bool withCallback : {true, false}) {
        SCOPED_TRACE(withCallback ? "with a callback" : "without one");
        // Clearing the log on each pass lets the count below stand for this pass alone.
        server.clearRequests();
        QList<QVariant> results;
        std::optional<PendingRouteResult> result;
        if (withCallback)
            result = [&](const QVariant &value) { results << value; };
        openNote(QString::fromStdString(json::serialize(NoteFormArgs::forNewNote(now).toJson())), result);
        note().titleController->setText(u8("تماس"));
        noteForm->add(NoteFormSubmitted{});
        // This submit comes while the first is still being saved, and the one after the wait comes
        // when the form is already closed. Neither may post again.
        noteForm->add(NoteFormSubmitted{});
        ASSERT_TRUE(waitFor([&] { return note().status == NoteCreateStatus::close; }));
        noteForm->add(NoteFormSubmitted{});
        EXPECT_EQ(requests("note", "POST").size(), 1u);
        if (withCallback) {
            ASSERT_EQ(results.size(), 1);
            // The type is checked first because value<Note>() would give a default note for
            // another type.
            ASSERT_EQ(results.front().metaType(), QMetaType::fromType<Note>());
            EXPECT_EQ(results.front().value<Note>().title, u8("تماس"));
        }
    }
    // One note from each of the two passes.
    EXPECT_EQ(repo<NoteRepository>()->countAllNotes(), 2);
}

TEST_F(FormBlocsTest, AFailedSaveLeavesTheFormAsTyped)
{
    signIn();
    openNote(QString::fromStdString(json::serialize(NoteFormArgs::forNewNote(now).toJson())));
    note().titleController->setText(u8("تماس"));
    ASSERT_TRUE(server.fail(json::parse(R"({"path": "note", "status": 500, "message": "خطای سرور"})")));
    noteForm->add(NoteFormSubmitted{});
    // The error message is the sign that the failed answer has arrived; checking the state earlier
    // could pass before the save had failed.
    ASSERT_TRUE(waitFor([&] { return !messages.isEmpty(); }));
    EXPECT_EQ(note().status, NoteCreateStatus::normal);
    // The flag has to be cleared here, since a submit during a save is ignored and the retry below
    // would send nothing. That retry succeeds, so the failure set up above hits one request only.
    EXPECT_FALSE(note().submitting);
    EXPECT_EQ(note().titleController->text(), u8("تماس"));
    noteForm->add(NoteFormSubmitted{});
    ASSERT_TRUE(waitFor([&] { return note().status == NoteCreateStatus::close; })) << "the user may try again";
}

TEST_F(FormBlocsTest, ATaskOpensWithItsAgentsAndOnlyAManagerOnAnOpenTaskMayEdit)
{
    signIn();
    const Task open = repo<TaskRepository>()->upsertFromJson(json::parse(R"({"_id":"t-1","title":"بازدید","body":"متن",
        "color":"#f9afa8","create":1,"assignedTo":["acc-agent2","acc-agent"]})").as_object());
    const Task done = repo<TaskRepository>()->upsertFromJson(json::parse(R"({"_id":"t-2","create":1,"doneBy":"acc-agent",
        "assignedTo":[]})").as_object());
    const auto argument = [](const Task &t) { return QString::fromStdString(json::serialize(TaskFormArgs{t.id}.toJson())); };

    openTask(argument(open));
    EXPECT_EQ(task().taskId, open.id);
    EXPECT_EQ(task().titleController->text(), u8("بازدید"));
    // Assignees keep the order of assignedTo, agent2 before agent, while the agents on offer come
    // in an order of their own.
    EXPECT_EQ(task().assignees, (std::vector<User>{agent2, agent}));
    EXPECT_EQ(task().agents, (std::vector<User>{vice, agent, agent2})) << "the agency's people, the owner not among them";
    EXPECT_EQ(colorToHex(task().color, false), u"#f9afa8"_qs);

    struct Case {
        const char *name;
        Who who;
        const Task *task;
        bool canEdit;
    };
    // The done task must stay last: the submit after the loop acts on the form this last case
    // leaves open.
    const Case cases[] = {
        {"owner, open", Who::owner, &open, true},
        {"vice-manager, open", Who::vice, &open, true},
        {"agent, open", Who::agent, &open, false},
        {"owner, done", Who::owner, &done, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        signIn(c.who);
        openTask(argument(*c.task));
        EXPECT_EQ(task().canEdit(), c.canEdit);
        taskForm->add(TaskAssigneeRemoved{agent});
        // The open task goes from two assignees to one, even for the agent who may not edit; the
        // done task has none to remove.
        EXPECT_EQ(task().assignees.size(), c.task == &open ? 1u : 0u) << "a chip's badge removes for everybody";
    }
    server.clearRequests();
    taskForm->add(TaskFormSubmitted{});
    EXPECT_TRUE(noteAndTaskRequests().empty()) << "nothing is sent for a done task";
}

TEST_F(FormBlocsTest, AnArgumentThatDoesNotReadOpensANewTask)
{
    signIn();
    useAppearance(true);
    // An id given as text, "7", does not count as a number, so the form opens without a task.
    for (const char *argument : {"", "{", "[1]", R"({"note_id": "7"})"}) {
        SCOPED_TRACE(argument);
        openTask(QString::fromLatin1(argument));
        EXPECT_FALSE(task().taskId);
        EXPECT_TRUE(task().assignees.empty());
        EXPECT_EQ(colorToHex(task().color, false), u"#274255"_qs) << "code 1 in night mode";
        EXPECT_EQ(chipContrastColor(task().color), QColor(0xAF, 0xCC, 0xDC));
    }
}

TEST_F(FormBlocsTest, ChosenAgentsReplaceTheBandAndASecondSubmitSendsNothing)
{
    signIn();
    openTask(u"{}"_qs);
    taskForm->add(TaskAssigneesChosen{{agent, agent2}});
    // Each choice replaces the earlier list, so an empty one clears both agents instead of adding
    // nothing.
    taskForm->add(TaskAssigneesChosen{{}});
    EXPECT_TRUE(task().assignees.empty());
    taskForm->add(TaskFormSubmitted{});
    taskForm->add(TaskFormSubmitted{});
    ASSERT_TRUE(waitFor([&] { return task().status == TaskCreateStatus::close; }));
    taskForm->add(TaskFormSubmitted{});
    const auto posts = requests("task", "POST");
    ASSERT_EQ(posts.size(), 1u);
    // The exact text fixes the key order and a colour without alpha, unlike the note arguments. An
    // empty title and body are still sent.
    EXPECT_EQ(bodyOf(posts.front()), R"({"title":"","body":"","color":"#afccdc","assigned_to":[]})");
}
