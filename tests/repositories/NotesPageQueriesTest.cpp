/*
 * Checks what the notes page lists, in which order and for whom, by storing rows with distinct
 * titles and comparing the titles that come back. The add helpers build entities and put them
 * directly, without going through JSON records, and noteTitles and taskTitles turn query results
 * into string lists in which order matters. The owner is signed in at the start; a test that needs
 * another view switches the user before querying, since both lists depend on the current user.
 */
#include "RepositoryFixture.h"

#include "repositories/NoteRepository.h"
#include "repositories/TaskRepository.h"
#include "store/entities/Note.h"
#include "store/entities/Task.h"

#include <QtCore/QDateTime>

using namespace dv;
using namespace dv::test;

namespace {

// The lists of the notes page on the store (the tests run in Asia/Tehran).
class NotesPageQueriesTest : public RepositoryTest {
protected:
    void SetUp() override
    {
        RepositoryTest::SetUp();
        makeAgency();
        signInAs(owner);
    }
    // The user is stored as current first and the hub reloaded second, so that the reload finds
    // the new user.
    void signInAs(User &user)
    {
        signIn(user);
        hub().reloadCurrentUser();
    }
    static qint64 at(const char *localTime)
    {
        return QDateTime::fromString(QString::fromLatin1(localTime), Qt::ISODate).toMSecsSinceEpoch();
    }
    // The default user id is the one makeAgency gives the owner, so a note belongs to the owner
    // unless another id is passed. A null body leaves the field unset.
    void addNote(const char *title, std::optional<qint64> alarm, const char *userServerId = "u-aftab",
                 const char *body = nullptr)
    {
        Note note;
        note.userServerId = QString::fromLatin1(userServerId);
        note.title = text(title);
        if (body)
            note.body = text(body);
        note.alarmDate = alarm;
        repo<NoteRepository>()->put(note);
    }
    void addTask(const char *title, qint64 create, bool done, const std::vector<const User *> &assignees,
                 const User *account = nullptr)
    {
        Task task;
        // Without an account the task goes to the owner; passing one makes it a row of another
        // agency.
        task.user.setTargetId(account ? account->id : owner.id);
        task.title = text(title);
        task.create = create;
        task.isDone = done;
        for (const User *assignee : assignees)
            task.assignedTo.add(*assignee);
        repo<TaskRepository>()->put(task);
    }
    QStringList noteTitles(bool todayOnly, std::optional<QString> search = std::nullopt)
    {
        QStringList out;
        // A note without a title still adds an empty string, so the list has one entry per note
        // and its size can be compared with a counter.
        for (const Note &note : repo<NoteRepository>()->notesForPage(todayOnly, search, now))
            out << note.title.value_or(QString());
        return out;
    }
    QStringList taskTitles(bool done, std::optional<QString> search = std::nullopt)
    {
        QStringList out;
        for (const Task &task : repo<TaskRepository>()->tasksForPage(done, search))
            out << task.title.value_or(QString());
        return out;
    }

    const qint64 now = at("2026-03-10T12:00:00");
};

QStringList titles(std::initializer_list<const char *> list)
{
    QStringList out;
    for (const char *title : list)
        out << text(title);
    return out;
}

} // namespace

TEST_F(NotesPageQueriesTest, NotesAreTheUsersLatestReminderFirstAndTodayKeepsTheCountersBounds)
{
    addNote("no-reminder", std::nullopt);
    addNote("morning", at("2026-03-10T00:00:00"));
    addNote("last-minute", at("2026-03-10T23:59:00"));
    addNote("late", at("2026-03-10T23:59:30"));
    addNote("yesterday", at("2026-03-09T23:59:59"));
    addNote("tomorrow", at("2026-03-11T00:00:00"));
    addNote("someone-else", at("2026-03-10T10:00:00"), "a-reza");

    EXPECT_EQ(noteTitles(false), titles({"tomorrow", "late", "last-minute", "morning", "yesterday", "no-reminder"}));
    // The alarm at 23:59:30 drops out here because the day's range ends at 23:59:00.
    EXPECT_EQ(noteTitles(true), titles({"last-minute", "morning"}));
    EXPECT_EQ(qint64(noteTitles(true).size()), repo<NoteRepository>()->countNotesDueToday(now))
        << "the list and the badge agree";
    signOut();
    EXPECT_TRUE(noteTitles(false).isEmpty());
}

// Digits in the search text become ASCII, but stored text is compared as it stands: ۱۲ is searched
// as 12 and finds "Call 12" and the body of "visit", yet not the note stored with Persian digits.
// The falling alarm times 9:00, 8:00 and 7:00 fix the order of the results.
TEST_F(NotesPageQueriesTest, ASearchMatchesTitleOrBodyCaseSensitivelyWithPersianDigitsAsAscii)
{
    addNote("Call 12", at("2026-03-10T09:00:00"));
    addNote("visit", at("2026-03-10T08:00:00"), "u-aftab", "owner at 12 o'clock");
    addNote("تماس ۱۲", at("2026-03-10T07:00:00"));
    addNote("untitled", std::nullopt);
    struct Case {
        const char *search;
        QStringList found;
    };
    const Case cases[] = {
        {"12", titles({"Call 12", "visit"})},
        {"۱۲", titles({"Call 12", "visit"})},  // typed in Persian, stored in ASCII
        {"١٢", titles({"Call 12", "visit"})},  // Arabic-Indic
        {"call", {}},
        {"Call", titles({"Call 12"})},
        {"", titles({"Call 12", "visit", "تماس ۱۲", "untitled"})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.search);
        EXPECT_EQ(noteTitles(false, text(c.search)), c.found);
    }
}

TEST_F(NotesPageQueriesTest, NotesStopAtThreeHundred)
{
    std::vector<Note> many(305);
    for (std::size_t i = 0; i < many.size(); ++i) {
        many[i].userServerId = QStringLiteral("u-aftab");
        // The 305 alarms run from now to now + 304, so a list that sorts before it cuts has now +
        // 304 in front and leaves out five notes.
        many[i].alarmDate = now + qint64(i);
    }
    repo<NoteRepository>()->putMany(many);
    const auto notes = repo<NoteRepository>()->notesForPage(false, std::nullopt, now);
    // ASSERT ends the test on a wrong size, so front() is not reached with an empty list.
    ASSERT_EQ(notes.size(), 300u);
    EXPECT_EQ(notes.front().alarmDate, now + 304);
}

TEST_F(NotesPageQueriesTest, TasksAreTheAccountsNewestFirstAndAnAgentSeesHisOwn)
{
    User elsewhere = makeUser("u-baran", "مشاور املاک باران", UserType::user);
    addTask("for-reza", 3, false, {&agent});
    addTask("for-sara", 5, false, {&secretary});
    addTask("for-both", 4, false, {&agent, &secretary});
    addTask("nobody", 1, false, {});
    addTask("done-by-reza", 2, true, {&agent});
    // Its create value of 9 is the highest, so it would head the owner's list if the account were
    // not checked.
    addTask("other-agency", 9, false, {}, &elsewhere);

    struct Case {
        // Not const, because signIn sets the current flag on the object itself.
        User *user;
        QStringList open;
        QStringList done;
    };
    // The managers get every open task of the account by falling create value: 5, 4, 3, 1. An
    // agent or secretary gets only tasks with them among the assignees, so "for-both" is in both
    // of their lists and "nobody" in neither.
    const Case cases[] = {
        {&owner, titles({"for-sara", "for-both", "for-reza", "nobody"}), titles({"done-by-reza"})},
        {&viceManager, titles({"for-sara", "for-both", "for-reza", "nobody"}), titles({"done-by-reza"})},
        {&agent, titles({"for-both", "for-reza"}), titles({"done-by-reza"})},
        {&secretary, titles({"for-sara", "for-both"}), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.user->serverId->toStdString());
        signInAs(*c.user);
        EXPECT_EQ(taskTitles(false), c.open);
        EXPECT_EQ(taskTitles(true), c.done);
    }
    signInAs(owner);
    EXPECT_EQ(taskTitles(false, text("both")), titles({"for-both"}));
    EXPECT_EQ(taskTitles(false, text("Both")), QStringList());
}
