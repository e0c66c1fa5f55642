/*
 * Fills a store with notes, tasks and files placed at the edges of each counting rule, then
 * compares the repositories' counters with the totals the tests expect. SetUp creates the agency
 * and signs in its owner, so a test starts from the owner's view. Rows are stored first and the
 * counters read again after signInAs or signOut, because the results depend on who is signed in.
 * The note and file counters take the fixed now as an argument, which keeps the results
 * independent of the clock.
 */
#include "RepositoryFixture.h"

#include "repositories/FileRepository.h"
#include "repositories/NoteRepository.h"
#include "repositories/TaskRepository.h"
#include "store/entities/Note.h"
#include "store/entities/Task.h"

#include <QtCore/QDateTime>

using namespace dv;
using namespace dv::test;

namespace {

// The home page's counts on the store, at a fixed "now" (the tests run in Asia/Tehran).
class HomeCountsTest : public RepositoryTest {
protected:
    void SetUp() override
    {
        RepositoryTest::SetUp();
        makeAgency();
        signInAs(owner);
    }
    // signIn only stores the current flag, so the hub is reloaded afterwards to pick up the new
    // user. The fixture's signOut does its own reload.
    void signInAs(User &user)
    {
        signIn(user);
        hub().reloadCurrentUser();
    }
    // The text carries no offset, so Qt reads it as local time and the result depends on the time
    // zone of the process.
    static qint64 at(const char *localTime)
    {
        return QDateTime::fromString(QString::fromLatin1(localTime), Qt::ISODate).toMSecsSinceEpoch();
    }
    void addNote(const char *userServerId, std::optional<qint64> alarm)
    {
        Note note;
        note.userServerId = QString::fromLatin1(userServerId);
        note.alarmDate = alarm;
        repo<NoteRepository>()->put(note);
    }
    void addTask(bool done, const std::vector<const User *> &assignees)
    {
        Task task;
        // Tasks belong to the owner's account even when agents are assigned, so the owner counts
        // them all.
        task.user.setTargetId(owner.id);
        task.isDone = done;
        for (const User *assignee : assignees)
            task.assignedTo.add(*assignee);
        repo<TaskRepository>()->put(task);
    }

    const qint64 now = at("2026-03-10T12:00:00");
    static constexpr qint64 month = kFileMonthMillis;
};

} // namespace

TEST_F(HomeCountsTest, NotesDueTodayRunFromMidnightToOneMinuteBeforeTheEnd)
{
    struct Case {
        const char *alarm;
        bool due;
    };
    // The last accepted alarm of the day is 23:59:00; 23:59:30 has the same date but falls
    // outside. Three of the six rows are due.
    const Case cases[] = {
        {"2026-03-10T00:00:00", true},  {"2026-03-10T23:59:00", true},  {"2026-03-10T23:59:30", false},
        {"2026-03-09T23:59:59", false}, {"2026-03-11T00:00:00", false}, {"2026-03-10T12:00:00", true},
    };
    qint64 expectedDue = 0;
    for (const Case &c : cases) {
        addNote("u-aftab", at(c.alarm));
        expectedDue += c.due ? 1 : 0;
    }
    // A note without an alarm raises only the total, giving 6 + 1 = 7. The other user's note
    // below, though its alarm is today, enters neither count.
    addNote("u-aftab", std::nullopt);
    addNote("a-reza", at("2026-03-10T10:00:00"));

    EXPECT_EQ(repo<NoteRepository>()->countNotesDueToday(now), expectedDue);
    EXPECT_EQ(repo<NoteRepository>()->countAllNotes(), qint64(std::size(cases)) + 1);
    signOut();
    EXPECT_EQ(repo<NoteRepository>()->countNotesDueToday(now), 0);
    EXPECT_EQ(repo<NoteRepository>()->countAllNotes(), 0);
}

TEST_F(HomeCountsTest, AnAgentCountsOnlyTheOpenTasksAssignedToHim)
{
    addTask(false, {&agent});
    addTask(false, {&secretary});
    addTask(false, {&agent, &secretary});
    // With no assignee the task is part of the owner's four open tasks but not of the agent's two.
    addTask(false, {});
    addTask(true, {&agent});

    EXPECT_EQ(repo<TaskRepository>()->countTasks(false), 4);
    EXPECT_EQ(repo<TaskRepository>()->countTasks(true), 1);
    signInAs(agent);
    EXPECT_EQ(repo<TaskRepository>()->countTasks(false), 2);
    EXPECT_EQ(repo<TaskRepository>()->countTasks(true), 1);
    signOut();
    EXPECT_EQ(repo<TaskRepository>()->countTasks(false), 0);
}

TEST_F(HomeCountsTest, OldFilesAreTheUsersLiveFilesOfAMonthAgoOrEarlier)
{
    struct Case {
        const char *name;
        qint64 age;
        qint64 trade;
        bool inBin;
        const User *agentOf;  // null: no agent
        bool forOwner;
        bool forAgent;
    };
    // Age is subtracted from now, so month - 1 gives a date one millisecond too recent, while
    // exactly one month still counts. The expected totals are 2 for the owner and 1 for the agent:
    // a file with an agent counts for that agent and not for the owner.
    const Case cases[] = {
        {"exactly a month", month, 1, false, nullptr, true, false},
        {"a moment too young", month - 1, 1, false, nullptr, false, false},
        {"a year old, trade 8", 12 * month, 8, false, nullptr, true, false},
        {"archived", 2 * month, 9, false, nullptr, false, false},
        {"in the bin", 2 * month, 2, true, nullptr, false, false},
        {"the agent's own", 2 * month, 3, false, &agent, false, true},
        {"another agent's", 2 * month, 3, false, &secretary, false, false},
    };
    for (const Case &c : cases) {
        addFile(c.trade, 1, [&](File &file) {
            file.date = now - c.age;
            file.recycleBin = c.inBin;
            if (c.agentOf)
                file.agent.setTargetId(c.agentOf->id);
        });
    }
    auto count = [&](bool owned) {
        qint64 n = 0;
        for (const Case &c : cases)
            n += (owned ? c.forOwner : c.forAgent) ? 1 : 0;
        return n;
    };
    EXPECT_EQ(repo<FileRepository>()->countOldFiles(now), count(true));
    signInAs(agent);
    EXPECT_EQ(repo<FileRepository>()->countOldFiles(now), count(false));
    signOut();
    EXPECT_EQ(repo<FileRepository>()->countOldFiles(now), 0);
}

TEST_F(HomeCountsTest, RentDueFilesAreArchivedRentOffersOfElevenToThirteenMonthsAgo)
{
    struct Case {
        const char *name;
        qint64 age;
        qint64 trade;
        bool draft;
        bool inBin;
        bool isPrivate;
        const User *agentOf;
        bool forManager;
        bool forAgent;
    };
    // Both ends of the window are inclusive: 11 * month and 13 * month count, one millisecond
    // beyond 13 does not. A private file counts for managers and for its own agent, which makes 5
    // rows for a manager and 4 for the agent.
    const Case cases[] = {
        {"exactly 11 months", 11 * month, 10, false, false, false, nullptr, true, true},
        {"exactly 13 months", 13 * month, 10, false, false, false, nullptr, true, true},
        {"12 months", 12 * month, 10, false, false, false, nullptr, true, true},
        {"10 months", 10 * month, 10, false, false, false, nullptr, false, false},
        {"a moment past 13 months", 13 * month + 1, 10, false, false, false, nullptr, false, false},
        {"a live rent offer", 12 * month, 2, false, false, false, nullptr, false, false},
        {"a draft", 12 * month, 10, true, false, false, nullptr, false, false},
        {"in the bin", 12 * month, 10, false, true, false, nullptr, false, false},
        {"another agent's private one", 12 * month, 10, false, false, true, &secretary, true, false},
        {"the agent's own private one", 12 * month, 10, false, false, true, &agent, true, true},
    };
    for (const Case &c : cases) {
        addFile(c.trade, 1, [&](File &file) {
            file.date = now - c.age;
            file.draft = c.draft;
            file.recycleBin = c.inBin;
            file.isPrivate = c.isPrivate;
            if (c.agentOf)
                file.agent.setTargetId(c.agentOf->id);
        });
    }
    auto count = [&](bool manager) {
        qint64 n = 0;
        for (const Case &c : cases)
            n += (manager ? c.forManager : c.forAgent) ? 1 : 0;
        return n;
    };
    EXPECT_EQ(repo<FileRepository>()->countRentDue(now), count(true));
    // A vice manager is an agent by user type, yet gets the owner's count, other agents' private
    // files included.
    signInAs(viceManager);
    EXPECT_EQ(repo<FileRepository>()->countRentDue(now), count(true));
    signInAs(agent);
    EXPECT_EQ(repo<FileRepository>()->countRentDue(now), count(false));
}
