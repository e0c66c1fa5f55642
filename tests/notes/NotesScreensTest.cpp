/*
 * Drives the whole notes page and its two forms in a test window: layout at different widths,
 * tabs, search, role-dependent buttons, saving, and pictures of the screens in both appearances.
 * seed() writes notes and tasks straight to the store, openPage() builds the page and waits until
 * its bloc is ready, and choose() changes tabs through the bloc. After each action a test waits
 * for the bloc's state and then moves the test clock past the animations before it looks at
 * widgets. So signIn and seed come before openPage in the tests that use it, and geometry is read
 * only once things stand still.
 */
#include "KitTestEnvironment.h"
#include "NotesUiFixture.h"
#include "ScreenPictures.h"

#include "common/controls/AppSearchField.h"
#include "common/controls/Buttons.h"
#include "common/controls/SegmentedTabBar.h"
#include "common/dialogs/AppDialog.h"
#include "common/dialogs/ListDialogs.h"
#include "common/dialogs/Sheets.h"
#include "notes/NoteCard.h"
#include "notes/NoteColors.h"
#include "notes/NoteFormPage.h"
#include "notes/NoteFormParts.h"
#include "notes/NoteTimeDialog.h"
#include "notes/NotesBoard.h"
#include "notes/NotesTasksPage.h"
#include "notes/TaskCard.h"
#include "notes/TaskFormPage.h"
#include "repositories/NoteRepository.h"
#include "repositories/TaskRepository.h"

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtTest/QTest>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

using namespace dv;
using namespace dv::test;
using namespace Qt::Literals::StringLiterals;
namespace json = boost::json;

namespace {

// Three of the six seeded notes have their alarm on this day, one before noon and two after; the
// others are for the day before, the day after or have none.
constexpr const char *kNow = "2026-03-10T12:00:00";

// The notes page and the two forms as the user sees them, on a seeded store.
class NotesScreensTest : public NotesUiTest {
protected:
    void TearDown() override
    {
        // The appearance outlives a single test, and the picture test ends in the dark one.
        // Without this the next test would start dark.
        useAppearance(false);
        NotesUiTest::TearDown();
    }

    // Notes of the user named, tasks of the agency.
    void seed(const char *noteOwner = "acc-owner")
    {
        // The notes get the account passed in, while the tasks further down always come from the
        // owner. An agent's test has to pass the agent's id to see any notes.
        const struct {
            const char *id;
            const char *title;
            const char *body;
            const char *color;
            const char *alarm;
        } notes[] = {
            {"n-1", "قرار بازدید", "بازدید آپارتمان ونک با خانواده کریمی، فایل #1003 را همراه ببرید.", "#b2dfd5",
             "2026-03-10T09:30:00"},
            {"n-2", "تماس مهم", "تماس با مالک برای تمدید قرارداد اجاره", "#f9afa8", "2026-03-10T13:00:00"},
            {"n-3", "تنظیم قرارداد", "قرارداد پیش‌فروش واحد ۱۲ طبقه سوم؛ مدارک شناسایی و سند را از مالک بگیرید.",
             "#afccdc", "2026-03-10T18:45:00"},
            {"n-4", "پیگیری", "پیگیری وام مسکن مشتری", "#FFD54F", "2026-03-11T10:00:00"},
            {"n-5", "یادداشت دیروز", "عکس‌های فایل #1007 آماده شد", "#ffcdd2", "2026-03-09T17:00:00"},
            {"n-6", "بدون یادآوری", "یک یادداشت ساده", "#bbdefb", nullptr},
        };
        for (const auto &n : notes) {
            json::object record{{"_id", n.id},     {"user_ref", noteOwner}, {"title", n.title}, {"body", n.body},
                                {"color", n.color}, {"updated_at", 1}};
            // A note without a reminder still gets the alarm key, with null as its value, instead
            // of losing the key.
            record["date"] = json::object{{"alarm", n.alarm ? json::value(at(n.alarm)) : json::value(nullptr)}};
            repo<NoteRepository>()->upsertFromJson(record);
        }
        const struct {
            const char *id;
            const char *title;
            const char *body;
            const char *color;
            const char *create;
            const char *doneBy;
            std::vector<const char *> assigned;
        } tasks[] = {
            {"t-1", "جلسه هفتگی مشاوران", "گزارش فایل‌های هفته را آماده کنید.", "#afccdc", "2026-03-10T08:50:00", nullptr,
             {"acc-agent", "acc-agent2"}},
            {"t-2", "بازدید فایل #1004", "هماهنگی بازدید با مالک و ارسال عکس‌ها", "#f9afa8", "2026-03-09T12:50:00",
             nullptr, {"acc-agent"}},
            {"t-3", "عکاسی واحد سعادت‌آباد", "عکس‌ها در پرونده #1012 بارگذاری شود", "#e2f6d3", "2026-03-08T10:50:00",
             "acc-agent", {"acc-agent"}},
        };
        for (const auto &t : tasks) {
            json::array assigned;
            for (const char *id : t.assigned)
                assigned.emplace_back(id);
            json::object record{{"_id", t.id},       {"user_ref", "acc-owner"}, {"title", t.title},
                                {"body", t.body},     {"color", t.color},        {"create", at(t.create)},
                                {"assignedTo", assigned}};
            // Only t-3 has a completer. For the open tasks these three keys are left out
            // altogether, which is what makes t-1 and t-2 open.
            if (t.doneBy) {
                record["doneBy"] = t.doneBy;
                record["endDate"] = at("2026-03-10T11:20:00");
                record["description"] = "با مالک هماهنگ شد و عکس‌ها بارگذاری شد.";
            }
            repo<TaskRepository>()->upsertFromJson(record);
        }
    }

    NotesTasksPage *openPage(QSize size)
    {
        // A test may open the page more than once; the old one goes first so that two never share
        // the window.
        delete page;
        page = place(new NotesTasksPage(*session, nullptr, [] { return at(kNow); }), size);
        // EXPECT and not ASSERT, because a gtest ASSERT cannot be used in a function that returns
        // a value. The page is returned even when the wait failed.
        EXPECT_TRUE(waitFor([&] { return page->bloc().state().status == NoteStatus::normal; }));
        clock.advance(300);
        return page;
    }
    void choose(int mainTab, int subTab)
    {
        // Goes to the bloc directly and so works at every width, whichever tab controls are
        // showing.
        page->bloc().add(NotesTasksTabChosen{mainTab, subTab});
        EXPECT_TRUE(waitFor([&] { return page->bloc().state().mainTab == mainTab && page->bloc().state().subTab == subTab; }));
        // Lets the fade between the lists end, so that a test does not look at cards halfway in or
        // out.
        clock.advance(300);
    }
    // The forms take their arguments as JSON text, the way a route carries them.
    static QString argumentOf(const boost::json::object &object) { return QString::fromStdString(json::serialize(object)); }

    NotesTasksPage *page = nullptr;
};

TEST_F(NotesScreensTest, FromNineHundredWideTheTabsStandBesideTheListAndTheButtonsPairFromSixteenHundred)
{
    signIn();
    seed();
    struct Case {
        int width;
        bool wide;
        bool buttonsSideBySide;
        int columns; // of the grid, 0 for the narrow list
    };
    const Case cases[] = {
        {1700, true, true, 4}, {1600, true, true, 4}, {1599, true, false, 4}, {1200, true, false, 3},
        {1000, true, false, 2}, {900, true, false, 2}, {899, false, false, 0}, {500, false, false, 0},
    };
    // One page is taken through all the widths, so each case also tests the change from the one
    // before. 1600 and 1599 stand on either side of the limit for the buttons, 900 and 899 on
    // either side of the limit for the tabs.
    openPage(QSize(1600, 900));
    ASSERT_EQ(page->bloc().state().viewMode, 1) << "the grid first";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.width);
        resize(QSize(c.width, 900));
        EXPECT_EQ(page->isWide(), c.wide);
        // The wide controls and the narrow ones exclude each other: at each width one set is shown
        // and the other hidden.
        for (NotesTabRow *row : page->tabRows())
            EXPECT_EQ(row->isVisibleTo(page), c.wide);
        EXPECT_EQ(page->mainBar()->isVisibleTo(page), !c.wide);
        EXPECT_EQ(page->subBar()->isVisibleTo(page), !c.wide);
        EXPECT_EQ(page->plusButton()->isVisibleTo(page), !c.wide);
        EXPECT_EQ(page->newNoteButton()->isVisibleTo(page), c.wide);
        EXPECT_EQ(page->newTaskButton()->isVisibleTo(page), c.wide);
        EXPECT_EQ(page->board()->columns(), c.columns);
        if (c.wide) {
            const QRect note = page->newNoteButton()->geometry();
            const QRect task = page->newTaskButton()->geometry();
            if (c.buttonsSideBySide) {
                EXPECT_EQ(note.top(), task.top());
                EXPECT_GT(note.left(), task.right()) << "the note's button at the right";
            } else {
                EXPECT_EQ(note.left(), task.left());
                // QRect::bottom() is the last row inside the rectangle, so one more is the first
                // row below it: the buttons touch without a gap.
                EXPECT_EQ(task.top(), note.bottom() + 1);
            }
            // Stacked or side by side, the task button must still end within the page.
            EXPECT_LE(task.bottom(), page->height());
        }
        // The cards fill the list's width, clear of the side column.
        ASSERT_FALSE(page->board()->noteCards().empty());
        const QWidget *first = page->board()->noteCards().front();
        const int viewport = page->scroll()->viewport()->width();
        if (c.wide) {
            // Leaves room for 40 pixels of margins and 10 for each column. With four columns the
            // cards together must be wider than the viewport less 80.
            EXPECT_GT(first->width() * c.columns, viewport - 40 - 10 * c.columns);
            // The layout runs from right to left, so the list has to end before the side column
            // begins.
            EXPECT_LT(page->scroll()->geometry().right(), page->tabRows()[0]->geometry().left());
        } else {
            // One column, at most 700 wide, in the middle.
            EXPECT_LE(first->width(), 700);
            // In a viewport wider than 700 the card must be over 670 wide; in a narrower one it
            // may lack less than 30 of the full width.
            EXPECT_GT(first->width(), std::min(viewport, 700) - 30);
            // Two pixels of tolerance for the rounding when the halves are uneven.
            EXPECT_NEAR(first->geometry().center().x(), viewport / 2, 2);
        }
    }
}

TEST_F(NotesScreensTest, ALongListIsPlacedASliceAtATimeAndItsCardsAreKept)
{
    signIn();
    seed();
    // With the six seeded notes this makes 126. They have no alarm, so they show only on the tab
    // of all notes.
    for (int i = 0; i < 120; ++i) {
        Note note;
        note.serverId = u"many-"_s + QString::number(i);
        note.userServerId = u"acc-owner"_s;
        note.title = u8("یادداشت ") + QString::number(i);
        // One to five repetitions of the sentence, so the cards differ in height and the columns
        // do not simply fill row by row.
        note.body = QString(u8("تماس با مالک درباره بازدید ")).repeated(1 + i % 5);
        note.color = u"#afccdc"_s;
        repo<NoteRepository>()->put(note);
    }
    openPage(QSize(1600, 900));
    // Sent without choose(), which would move the clock and let further slices be placed. The
    // state is read in the next line, so the tab must have changed by the time add returns.
    page->bloc().add(NotesTasksTabChosen{0, 1});
    ASSERT_EQ(page->bloc().state().notes.size(), 126u);
    NotesBoard *board = page->board();
    const int viewBottom = page->scroll()->viewport()->height();
    EXPECT_FALSE(board->isComplete()) << "only what the view shows is placed at once";
    EXPECT_LT(board->noteCards().size(), 126u);
    // A card may start up to 100 pixels below the visible part, but no further down, before the
    // clock moves.
    for (const NoteCard *card : board->noteCards())
        EXPECT_LE(card->y(), viewBottom + 100);

    // The remaining slices are placed as the test clock runs on.
    ASSERT_TRUE(clock.advanceUntil([&] { return board->isComplete(); }));
    ASSERT_EQ(board->noteCards().size(), 126u);
    EXPECT_GT(board->height(), viewBottom);
    // Four columns, each a stack 10 apart, each card in the shortest column when it came.
    std::map<int, std::vector<const NoteCard *>> columns;
    for (const NoteCard *card : board->noteCards()) {
        EXPECT_TRUE(card->isVisibleTo(board));
        // Cards with the same left edge belong to one column, so the number of keys is the number
        // of columns.
        columns[card->x()].push_back(card);
    }
    ASSERT_EQ(columns.size(), 4u);
    for (auto &[x, stack] : columns) {
        // The list has the cards in the order they were placed; the stack needs them from top to
        // bottom before neighbours can be compared.
        std::sort(stack.begin(), stack.end(), [](const NoteCard *a, const NoteCard *b) { return a->y() < b->y(); });
        for (std::size_t i = 1; i < stack.size(); ++i)
            EXPECT_EQ(stack[i]->y(), stack[i - 1]->geometry().bottom() + 1 + 10);
    }

    // The cards wait hidden while another tab shows, and come back as they were; each
    // list starts at its top.
    const NoteCard *first = board->noteCards().front();
    page->scroll()->verticalScrollBar()->setValue(600);
    // A scroll bar cuts off values beyond its range. This makes sure that 600 was really reached,
    // so the 0 below means a reset.
    ASSERT_EQ(page->scroll()->verticalScrollBar()->value(), 600);
    choose(1, 0);
    EXPECT_EQ(page->scroll()->verticalScrollBar()->value(), 0);
    // The board gives no note cards while tasks are shown, but the widget itself lives on: the
    // next line still uses the pointer.
    EXPECT_TRUE(board->noteCards().empty());
    EXPECT_FALSE(first->isVisibleTo(board));
    choose(0, 1);
    ASSERT_TRUE(clock.advanceUntil([&] { return board->isComplete(); }));
    ASSERT_FALSE(board->noteCards().empty());
    // The same pointer, so the card was kept and not built again.
    EXPECT_EQ(board->noteCards().front(), first);
    EXPECT_TRUE(first->isVisibleTo(board));
}

TEST_F(NotesScreensTest, AnAgentGetsNoTaskButtonsAndTheTabsFollowTheTaps)
{
    signIn(Who::agent);
    // The agent must own the notes, or the tabs would have nothing of his to count.
    seed("acc-agent");
    openPage(QSize(1400, 900));
    EXPECT_TRUE(page->newNoteButton()->isVisibleTo(page));
    EXPECT_FALSE(page->newTaskButton()->isVisibleTo(page));

    // Each row chooses its tab; the marker slides to it in a tenth of a second. The list
    // cross-fades, and a fade that has ended leaves nothing behind for the next one.
    for (int row : {2, 3, 1, 0, 3}) {
        // Every tab is tapped at least once, and no two taps in a row hit the same one, so the
        // marker has a way to go each time.
        SCOPED_TRACE(row);
        QTest::mouseClick(page->tabRows()[std::size_t(row)], Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return page->tabRows()[std::size_t(row)]->isSelected(); }));
        // Half of the marker's tenth of a second: it must have left for the row without being
        // there yet.
        clock.advance(50);
        EXPECT_NE(page->marker()->geometry().top(), page->tabRows()[std::size_t(row)]->geometry().top());
        // By now 350 ms have passed since the tap, enough for both the marker and the fade.
        clock.advance(300);
        EXPECT_EQ(page->marker()->geometry().top(), page->tabRows()[std::size_t(row)]->geometry().top());
        // The tapped row is the only one selected; the one before has to let go.
        for (int other = 0; other < 4; ++other)
            EXPECT_EQ(page->tabRows()[std::size_t(other)]->isSelected(), other == row);
    }
    const NotesTasksState &state = page->bloc().state();
    // In the order of the rows: today's notes, all notes, open tasks, done tasks.
    const qint64 counts[] = {state.todayNotesCount, state.allNotesCount, state.openTasksCount, state.doneTasksCount};
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(page->tabRows()[std::size_t(row)]->count(), counts[row]) << row;
    // The red badge belongs to the first row alone; the row of all notes must have another colour
    // although it has a count too.
    EXPECT_EQ(page->tabRows()[0]->badgeColor(), QColor(0xE5, 0x39, 0x35)) << "notes due today";
    EXPECT_NE(page->tabRows()[1]->badgeColor(), QColor(0xE5, 0x39, 0x35));

    // Narrow, the plus button writes a note, and on the tasks tab an agent has none.
    resize(QSize(700, 900));
    choose(0, 0);
    EXPECT_TRUE(page->plusButton()->isVisibleTo(page));
    // On the tasks tab the plus button would create a task, so for an agent it has to disappear,
    // while on the notes tab it was there.
    choose(1, 0);
    EXPECT_FALSE(page->plusButton()->isVisibleTo(page));
    EXPECT_EQ(page->subBar()->options().labels, (QStringList{u8("وظایف انجام نشده"), u8("وظایف انجام شده")}));
}

TEST_F(NotesScreensTest, TheSearchFindsWhatTheBoxHoldsAfterEveryKeyAndPaste)
{
    signIn();
    seed();
    openPage(QSize(1400, 900));
    // n-5 has yesterday's alarm, so only the tab of all notes can find it.
    choose(0, 1);
    AppSearchField *field = page->searchField();
    field->setFocus();
    // The ids in the order of the list, so the steps check the order of the results as well as
    // their number.
    const auto shown = [&] {
        QStringList ids;
        for (const Note &note : page->bloc().state().notes)
            ids.append(note.serverId.value_or(QString()));
        return ids;
    };
    struct Step {
        const char *typed; // a text to type, or nullptr to paste the clipboard's over all
        // The steps build on each other. "100" finds #1003 in n-1 and #1007 in n-5; the added "3"
        // makes it "1003" and leaves n-1; the pasted "1007" replaces that and finds n-5.
        QStringList ids;
    };
    const Step steps[] = {
        {"100", {u"n-1"_s, u"n-5"_s}},
        {"3", {u"n-1"_s}},
        {nullptr, {u"n-5"_s}},
    };
    QGuiApplication::clipboard()->setText(u"1007"_s);
    for (const Step &step : steps) {
        SCOPED_TRACE(step.typed ? step.typed : "pasted");
        if (step.typed) {
            QTest::keyClicks(field, u8(step.typed));
        } else {
            // Everything is selected first, so the paste replaces the text. Otherwise the box
            // would hold "10031007" and find nothing.
            QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
        }
        // The result may come a little after the key, so the list is waited for; on failure the
        // ids it did hold are printed.
        EXPECT_TRUE(waitFor([&] { return shown() == step.ids; })) << shown().join(u' ').toStdString();
    }
}

TEST_F(NotesScreensTest, TheNewButtonsOpenTheFormsAndASavedNoteComesBackToTheList)
{
    signIn();
    seed();
    openPage(QSize(1600, 900));
    QTest::mouseClick(page->newTaskButton(), Qt::LeftButton);
    ASSERT_EQ(navigator->pushed.size(), 1);
    EXPECT_EQ(pushedAt(navigator->pushed.last()).route, u"task_create"_s);
    closePushed();

    QTest::mouseClick(page->newNoteButton(), Qt::LeftButton);
    ASSERT_EQ(navigator->pushed.size(), 2);
    const Pushed pushed = pushedAt(navigator->pushed.last());
    EXPECT_EQ(pushed.route, u"note_create"_s);
    // A new note starts from the page's time, and the missing note_id below is what tells the form
    // that the note is new.
    EXPECT_EQ(pushed.argument.value(u"date"_s).toInteger(), at(kNow));
    EXPECT_FALSE(pushed.argument.contains(u"note_id"_s));

    // The form, as the router builds it, takes the page's callback as it opens; its saved
    // note joins today's list and the form closes. The form covers the page meanwhile.
    const QString argument = QString::fromUtf8(QJsonDocument(pushed.argument).toJson(QJsonDocument::Compact));
    auto *form = new NoteFormPage(*session, argument, navigator, [] { return at(kNow); });
    page->hide();
    form->show();
    // Taken before the form is submitted, because the list and today's count are both compared
    // with it.
    const std::size_t before = page->bloc().state().notes.size();
    QTest::keyClicks(form->titleField(), u"Visit the file"_s);
    QTest::mouseClick(form->submitButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return page->bloc().state().notes.size() == before + 1; }));
    EXPECT_EQ(page->bloc().state().notes.front().title, u"Visit the file"_s);
    EXPECT_EQ(page->bloc().state().todayNotesCount, qint64(before + 1));
    EXPECT_EQ(requests("note", "POST").size(), 1u);
    // stack holds the routes that are open, unlike pushed, which keeps the closed ones. A size of
    // 1 means that the new form's route has gone.
    ASSERT_TRUE(waitFor([&] { return navigator->stack.size() == 1; })) << "the form closed";
    delete form;

    // Back on the page, the new card heads the first column at the right and no card
    // lies over another.
    page->show();
    NotesBoard *board = page->board();
    // The list changed while the page was hidden, so the board gets time to place its cards before
    // they are measured.
    ASSERT_TRUE(clock.advanceUntil([&] { return board->isComplete(); }));
    ASSERT_EQ(board->noteCards().size(), before + 1);
    const NoteCard *added = board->noteCards().front();
    EXPECT_EQ(added->note().title, u"Visit the file"_s);
    EXPECT_TRUE(added->isVisibleTo(board));
    for (const NoteCard *card : board->noteCards()) {
        // The first card stands in the right-hand column at the top, so no other card may reach
        // further right or start higher.
        EXPECT_LE(card->geometry().right(), added->geometry().right());
        EXPECT_GE(card->y(), added->y());
    }
    // Goes through the board's children instead of its list of placed cards, since a card left
    // behind by an earlier layout would be missing from that list.
    for (const QObject *child : board->children()) {
        const auto *card = qobject_cast<const NoteCard *>(child);
        // Hidden cards are those kept for another tab or a later return; they may lie anywhere.
        if (!card || !card->isVisibleTo(board))
            continue;
        EXPECT_NE(std::find(board->noteCards().begin(), board->noteCards().end(), card), board->noteCards().end())
            << "a card shown but not placed";
        for (const NoteCard *other : board->noteCards()) {
            if (other != card) {
                // Both sides of a pair are visited, so an overlap is reported once for each card,
                // with the title of the card in the outer loop.
                EXPECT_FALSE(other->geometry().intersects(card->geometry())) << card->note().title.value_or(QString()).toStdString();
            }
        }
    }
}

TEST_F(NotesScreensTest, TheTaskFormsButtonsAreAManagersOnAnOpenTask)
{
    signIn();
    seed();
    // Both tasks are copied out before the loop, so signing in as somebody else does not change
    // what the cases point to.
    const Task open = *repo<TaskRepository>()->findByServerId(u"t-1"_s);
    const Task done = *repo<TaskRepository>()->findByServerId(u"t-3"_s);
    struct Case {
        const char *name;
        Who who;
        const Task *task;
        bool buttons;
    };
    const Case cases[] = {
        {"owner, new", Who::owner, nullptr, true},  {"owner, open", Who::owner, &open, true},
        {"vice, open", Who::vice, &open, true},     {"agent, open", Who::agent, &open, false},
        {"agent, new", Who::agent, nullptr, false}, {"owner, done", Who::owner, &done, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        signIn(c.who);
        // Arguments without a task id open the form for a new task.
        const QString argument = argumentOf(c.task ? TaskFormArgs{c.task->id}.toJson() : TaskFormArgs{}.toJson());
        auto *form = place(new TaskFormPage(*session, argument), QSize(800, 900));
        // The buttons depend on the rights, and these arrive after the form is built. Without the
        // wait, a hidden button could just mean that the rights were not there yet.
        ASSERT_TRUE(waitFor([&] { return form->bloc().state().rights.has_value(); }));
        clock.advance(50);
        EXPECT_EQ(form->pickButton()->isVisibleTo(form), c.buttons);
        EXPECT_EQ(form->submitButton()->isVisibleTo(form), c.buttons);
        delete form;
    }
}

TEST_F(NotesScreensTest, ThePickerGivesTheTickedAgentsInTheAgencysOrder)
{
    signIn();
    // The state is filled by hand, without a form or a bloc. signIn is still needed, because it
    // fills in the three people.
    TaskFormState state;
    state.agents = {vice, agent, agent2};
    state.assignees = {agent2};
    struct Case {
        const char *name;
        // Entry 2, the agent already assigned, starts out ticked. So {1, 0} ends with all three,
        // given in the agency's order and not in that of the taps, and {2} unticks the only one.
        std::vector<int> toggled; // entries, in the order the user taps them
        std::vector<User> chosen;
    };
    const Case cases[] = {
        {"as opened", {}, {agent2}},
        {"ticked backwards", {1, 0}, {vice, agent, agent2}},
        {"the only one unticked", {2}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The optional tells a callback that never came from one that came with an empty list,
        // which is a valid choice here.
        std::optional<std::vector<User>> chosen;
        const auto dialog = assigneePicker(state, [&](std::vector<User> picked) { chosen = std::move(picked); });
        ASSERT_EQ(dialog->entries.size(), 3);
        EXPECT_TRUE(dialog->showSelectAll);
        EXPECT_EQ(dialog->entries[2].selected, true);
        EXPECT_EQ(dialog->entries[0].label, vice.fullName.value_or(QString()));
        // The dialog is used without being put on the screen, so its shown entries are set by
        // hand. With 0, 1, 2 the position in the list and the entry's number are the same.
        dialog->shownEntries = {0, 1, 2};
        for (int entry : c.toggled)
            dialog->toggle(entry);
        dialog->onConfirm();
        ASSERT_TRUE(chosen.has_value());
        EXPECT_EQ(*chosen, c.chosen);
    }
}

TEST_F(NotesScreensTest, ALabelTappedOnTheFormFillsTheTitleAndTheColourAndADotKeepsIt)
{
    signIn();
    auto *form = place(new NoteFormPage(*session, argumentOf(NoteFormArgs::forNewNote(at(kNow)).toJson()), nullptr,
                                        [] { return at(kNow); }),
                       QSize(800, 900));
    // The third label, so that the first stays unmarked and can be compared with it at the end.
    QuickLabelButton *label = form->labelButtons()[2];
    QTest::mouseClick(label, Qt::LeftButton);
    clock.advance(50);
    EXPECT_EQ(form->titleField()->text(), label->text());
    EXPECT_TRUE(label->isMarked());
    // Remembered before the dot is tapped, to show that the dot really brings another colour.
    const QColor labelled = form->bloc().state().color;

    ColorDotButton *dot = form->colorRow()->dots()[5];
    QTest::mouseClick(dot, Qt::LeftButton);
    clock.advance(50);
    EXPECT_NE(form->bloc().state().color, labelled);
    EXPECT_TRUE(label->isMarked()) << "the label stays chosen";
    EXPECT_EQ(form->titleField()->text(), label->text());
    // A label's fill follows the form's current colour, even after a dot has changed it: the
    // marked label takes it with a factor of 0.7, an unmarked one with 0.9.
    EXPECT_EQ(label->fill(), scaleColor(form->bloc().state().color, 0.7));
    EXPECT_EQ(form->labelButtons()[0]->fill(), scaleColor(form->bloc().state().color, 0.9));
    delete form;
}

TEST_F(NotesScreensTest, ThePageTheFormsAndTheDialogsLightAndDark)
{
    signIn();
    seed();
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        // Set before the page is made, so that every widget in this round is built with the right
        // appearance.
        useAppearance(dark);
        openPage(QSize(1600, 900));
        // Pictures from the assets are loaded in the background; a screen saved too early would
        // lack them.
        ASSERT_TRUE(waitForAssetPictures());
        saveScreen(window.get(), u"notes_page_wide_today"_s);
        choose(1, 0);
        ASSERT_TRUE(waitForAssetPictures());
        saveScreen(window.get(), u"notes_page_wide_open_tasks"_s);
        choose(1, 1);
        clock.advance(400);
        ASSERT_TRUE(waitForAssetPictures());
        saveScreen(window.get(), u"notes_page_wide_done_tasks"_s);

        // The completer of a done task, with the description.
        ASSERT_FALSE(page->board()->taskCards().empty());
        // t-3 is the only done task, so the first card is the one with a completer and a
        // description.
        AppDialog *completer = page->board()->taskCards().front()->showCompleter();
        ASSERT_TRUE(completer);
        clock.advance(400);
        ASSERT_TRUE(waitForAssetPictures());
        saveScreen(window.get(), u"notes_done_by_dialog"_s);
        completer->close();
        clock.advance(400);

        choose(0, 1);
        page->bloc().add(NotesTasksViewToggled{});
        clock.advance(400);
        // No columns means the plain list, here at a width where the grid would have four.
        EXPECT_EQ(page->board()->columns(), 0);
        saveScreen(window.get(), u"notes_page_wide_all_list"_s);
        // Switched back, since the wide pictures further down are to show the grid again.
        page->bloc().add(NotesTasksViewToggled{});
        clock.advance(400);

        resize(QSize(700, 900));
        choose(0, 0);
        saveScreen(window.get(), u"notes_page_narrow_today"_s);
        choose(1, 0);
        ASSERT_TRUE(waitForAssetPictures());
        saveScreen(window.get(), u"notes_page_narrow_open_tasks"_s);

        // The open task's menu, its completion dialog and the delete question.
        resize(QSize(1600, 900));
        ASSERT_FALSE(page->board()->taskCards().empty());
        // The tab is still that of the open tasks, so this card has a menu. Menu, dialog and
        // question are opened on it one after the other, each closed before the next, so no
        // picture shows two of them.
        TaskCard *task = page->board()->taskCards().front();
        ModalRoute *menu = task->openMenu();
        clock.advance(400);
        saveScreen(window.get(), u"notes_task_menu"_s);
        menu->close();
        clock.advance(400);
        AppDialog *completion = task->openCompletion();
        clock.advance(400);
        saveScreen(window.get(), u"notes_completion_dialog"_s);
        completion->close();
        clock.advance(400);
        MessageSheetRoute *question = task->confirmDelete();
        clock.advance(400);
        saveScreen(window.get(), u"notes_delete_question"_s);
        question->close();
        clock.advance(400);
        // The forms are placed in the same window, so the page has to go first. The pointer is
        // cleared because openPage deletes it again in the next round.
        delete page;
        page = nullptr;

        // The note form of a note, and its time dialog.
        const Note note = *repo<NoteRepository>()->findByServerId(u"n-3"_s);
        auto *noteForm = place(new NoteFormPage(*session, argumentOf(NoteFormArgs::forNote(note, at(kNow)).toJson()),
                                                nullptr, [] { return at(kNow); }),
                               QSize(1200, 900));
        EXPECT_EQ(noteForm->bodyField()->toPlainText(), note.body.value_or(QString()));
        saveScreen(window.get(), u"notes_note_form"_s);
        // 18 and 45 are the time of n-3's alarm. The chosen time is ignored, as only the picture
        // matters.
        AppDialog *time = NoteTimeDialog::show(noteForm, 18, 45, [](int, int) {});
        clock.advance(400);
        saveScreen(window.get(), u"notes_time_dialog"_s);
        time->close();
        clock.advance(400);
        delete noteForm;

        // The task form with its two agents, and the picker.
        const Task open = *repo<TaskRepository>()->findByServerId(u"t-1"_s);
        auto *taskForm = place(new TaskFormPage(*session, argumentOf(TaskFormArgs{open.id}.toJson())), QSize(1200, 900));
        // The assignees are loaded after the form has been built; t-1 has two, and the picture
        // waits for both.
        ASSERT_TRUE(waitFor([&] { return taskForm->bloc().state().assignees.size() == 2; }));
        clock.advance(100);
        saveScreen(window.get(), u"notes_task_form"_s);
        QTest::mouseClick(taskForm->pickButton(), Qt::LeftButton);
        clock.advance(400);
        // Opened by a real click, so this first makes sure that the picker is there before it is
        // saved and closed.
        ASSERT_TRUE(taskForm->picker());
        saveScreen(window.get(), u"notes_agents_picker"_s);
        taskForm->picker()->close();
        clock.advance(400);
        delete taskForm;
    }
}

} // namespace
