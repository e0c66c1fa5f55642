/*
 * Checks the text splitter for file codes and then single note and task cards, placed in a test
 * window and driven by mouse events and a clock that the tests move themselves. The fixture puts a
 * NotesTasksBloc on the signed-in session and hands it to each card, so a tap or a hold travels
 * from the card to the navigator, to a message sheet or through the bloc to the server. The tests
 * read the result from those places. A user must be signed in before the bloc is opened or a task
 * is stored, since both use the store's current people.
 */
#include "NotesUiFixture.h"

#include "common/controls/Buttons.h"
#include "common/desktop/AppGlobals.h"
#include "common/dialogs/AppDialog.h"
#include "common/dialogs/Sheets.h"
#include "common/media/AppImage.h"
#include "common/text/AppText.h"
#include "notes/FileCodeText.h"
#include "notes/NoteCard.h"
#include "notes/NotesTasksBloc.h"
#include "notes/NotesTexts.h"
#include "notes/TaskCard.h"
#include "repositories/FileRepository.h"
#include "repositories/TaskRepository.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>

using namespace dv;
using namespace dv::test;
using namespace Qt::Literals::StringLiterals;
namespace json = boost::json;

namespace {

// Each text is cut into runs in reading order, each with a flag that says whether it is a link. A
// '#' with no digit after it stays in the plain text around it, so "کد #" is a single run. In
// "#12#34x" the second '#' ends the first link and starts another, and the 'x' ends that one.
TEST(FileCodeLinks, AHashWithDigitsIsALinkToItsLastDigitAndEverythingElseIsPlain)
{
    struct Case {
        const char *text;
        QList<FileCodeRun> runs;
    };
    const Case cases[] = {
        {"#1234", {{u"#1234"_s, true}}},
        {"پرونده #1234 را ببینید", {{u8("پرونده "), false}, {u"#1234"_s, true}, {u8(" را ببینید"), false}}},
        {"#a", {{u"#a"_s, false}}},
        {"کد #", {{u8("کد #"), false}}},
        {"#", {{u"#"_s, false}}},
        {"##12", {{u"#"_s, false}, {u"#12"_s, true}}},
        {"#12#34x", {{u"#12"_s, true}, {u"#34"_s, true}, {u"x"_s, false}}},
        {"a#1b", {{u"a"_s, false}, {u"#1"_s, true}, {u"b"_s, false}}},
        // Persian and Arabic digits are read, and shown, as ASCII ones.
        {"#۱۲۳۴", {{u"#1234"_s, true}}},
        {"فایل #٤٥ و ۷", {{u8("فایل "), false}, {u"#45"_s, true}, {u8(" و 7"), false}}},
        {"", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(linkifyFileCodes(u8(c.text)), c.runs) << c.text;
}

// Cards on a signed-in owner's store, each with the page's holder behind it.
class NotesCardsTest : public NotesUiTest {
protected:
    // The order matters: the card holds a plain pointer to the bloc, and the bloc refers to the
    // session, which the base class destroys. Each goes before what it depends on.
    void TearDown() override
    {
        delete card;
        bloc.reset();
        NotesUiTest::TearDown();
    }
    void openBloc()
    {
        // The bloc gets a fixed time instead of the machine's, so what counts as today does not
        // change with the day of the run.
        bloc = std::make_unique<NotesTasksBloc>(*session, [] { return at("2026-03-10T12:00:00"); });
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(waitFor([&] { return bloc->state().status == NoteStatus::normal; }));
    }
    template <class Card>
    Card *show(Card *made, int width = 300)
    {
        // Only the last card is remembered for TearDown. A test that shows several has to delete
        // the old one itself, as the role test does.
        card = made;
        place(made, QSize(width, 400));
        return made;
    }
    // The first point of the card over each link, by link text.
    static std::map<QString, QPoint> linkPoints(const QWidget *widget,
                                                const std::function<QString(const QPoint &)> &linkAt)
    {
        std::map<QString, QPoint> points;
        // Looks at every second pixel, row by row from the top. The contains check keeps the first
        // hit, so a point lies at the upper edge of its link; the coordinates are the widget's
        // own, as QTest::mouseClick takes them.
        for (int y = 0; y < widget->height(); y += 2)
            for (int x = 0; x < widget->width(); x += 2)
                if (const QString link = linkAt(QPoint(x, y)); !link.isEmpty() && !points.contains(link))
                    points[link] = QPoint(x, y);
        return points;
    }
    User person(const char *serverId, const char *name)
    {
        User user;
        user.serverId = QString::fromLatin1(serverId);
        user.fullName = u8(name);
        // Makes a different number for each person from the last seven characters of the id,
        // filled up with zeros: "acc-p0" becomes "0acc-p0" and the mobile "09120acc-p0".
        user.mobile = u"0912"_s + QString::fromLatin1(serverId).right(7).rightJustified(7, u'0');
        user.userType = UserType::agent;
        user.agentType = AgentType::agent;
        // The owner needs his stored id here, so signIn has to have run.
        user.parent.setTarget(owner);
        repo<UserRepository>()->save(user);
        return user;
    }
    Task storedTask(bool done, std::vector<User> assignees = {})
    {
        Task task;
        // The counter gives every task of a test its own server id: t-1, t-2 and so on.
        task.serverId = u"t-"_s + QString::number(++made);
        task.title = u8("پیگیری فایل");
        task.body = u8("هماهنگی بازدید");
        task.color = u"#afccdc"_s;
        task.user.setTargetId(owner.id);
        task.create = at("2026-03-09T10:00:00");
        task.isDone = done;
        // End date, description and completer are set together and only on a done task; an open
        // one has none of them.
        if (done) {
            task.endDate = at("2026-03-10T09:30:00");
            task.description = u8("انجام شد");
            task.completedBy.setTarget(agent);
        }
        for (const User &assignee : assignees)
            task.assignedTo.add(assignee);
        repo<TaskRepository>()->put(task);
        // Read back by its new id, so the card works on the task and its relations as the store
        // gives them and not on the object filled in above.
        return *repo<TaskRepository>()->getById<Task>(task.id);
    }
    std::optional<AccessRights> rightsOf(Who who)
    {
        // Signing in comes first, because the rights are worked out from the store's current user.
        signIn(who);
        return AccessRights::ofCurrentUser(hub());
    }
    QList<MessageSheetRoute *> sheets() const { return window->findChildren<MessageSheetRoute *>(); }

    std::unique_ptr<NotesTasksBloc> bloc;
    QWidget *card = nullptr;
    int made = 0;
};

TEST_F(NotesCardsTest, AFileCodeOpensItsFileAnyOtherTapOpensTheNote)
{
    signIn();
    // The code in the text is matched with autoCode, while the pushed argument carries the
    // record's own id.
    File file;
    file.autoCode = 1234;
    file.user.setTargetId(owner.id);
    repo<FileRepository>()->put(file);
    openBloc();
    Note note;
    note.id = 7;
    note.serverId = u"n-7"_s;
    note.title = u8("بازدید");
    note.body = u8("پرونده #۱۲۳۴ و پرونده #99 را ببینید");
    note.color = u"#afccdc"_s;
    note.alarmDate = at("2026-03-10T18:45:00");
    NoteCard *shown = show(new NoteCard(note, bloc.get()));
    EXPECT_EQ(shown->bodyText(), u8("پرونده #1234 و پرونده #99 را ببینید"));
    // 10 March 2026 is 19 Esfand 1404 in the Persian calendar, ten days before the last day of
    // that year.
    EXPECT_EQ(shown->pillText(), u"1404/12/19  18:45"_s);
    const auto links = linkPoints(shown, [&](const QPoint &p) { return shown->linkAt(p); });
    ASSERT_TRUE(links.contains(u"#1234"_s));
    ASSERT_TRUE(links.contains(u"#99"_s));

    QTest::mouseClick(shown, Qt::LeftButton, {}, links.at(u"#1234"_s));
    ASSERT_EQ(navigator->pushed.size(), 1);
    const Pushed details = pushedAt(navigator->pushed.last());
    EXPECT_EQ(details.route, u"file_details"_s);
    EXPECT_EQ(details.argument.value(u"file_id"_s).toInteger(), qint64(file.id));
    // The default is true, so the check fails when the key is missing as well as when it is set to
    // true.
    EXPECT_FALSE(details.argument.value(u"channel_page"_s).toBool(true));
    closePushed();

    // A code of no stored file does nothing; the card elsewhere opens the note's form.
    QTest::mouseClick(shown, Qt::LeftButton, {}, links.at(u"#99"_s));
    // pushed keeps the routes that have been closed, so an unchanged size of 1 means that this tap
    // opened nothing.
    EXPECT_EQ(navigator->pushed.size(), 1);
    // Twelve pixels in from the top right corner, away from both codes.
    QTest::mouseClick(shown, Qt::LeftButton, {}, QPoint(shown->width() - 12, 12));
    ASSERT_EQ(navigator->pushed.size(), 2);
    const Pushed form = pushedAt(navigator->pushed.last());
    EXPECT_EQ(form.route, u"note_create"_s);
    EXPECT_EQ(form.argument.value(u"note_id"_s).toInteger(), 7);
    closePushed();
}

TEST_F(NotesCardsTest, ATaskShowsFourOfItsSixAssigneesAndListsThemAll)
{
    signIn();
    std::vector<User> six;
    const char *names[] = {"علی یک", "بهار دو", "کاوه سه", "مینا چهار", "نیما پنج", "سحر شش"};
    for (int i = 0; i < 6; ++i)
        six.push_back(person(QByteArray("acc-p" + QByteArray::number(i)).constData(), names[i]));
    // The six people are stored by now, so the bloc starts on a store that already knows them.
    openBloc();
    TaskCard *shown = show(new TaskCard(storedTask(false, six), AccessRights::ofCurrentUser(hub()), bloc.get()));

    QStringList pictured;
    for (const User &user : shown->shownAssignees())
        pictured << user.fullName.value_or(QString());
    // The pictures are those of the first four in the order of assignment, not any four.
    EXPECT_EQ(pictured, (QStringList{u8(names[0]), u8(names[1]), u8(names[2]), u8(names[3])}));
    ASSERT_TRUE(shown->peopleButton());
    EXPECT_EQ(shown->peopleButton()->findChildren<AppImage *>().size(), TaskCard::kShownPictures);

    AppDialog *dialog = shown->showAssignees();
    ASSERT_TRUE(dialog);
    // Moves the test clock past the dialog's opening before its texts are gathered.
    clock.advance(400);
    QStringList listed;
    for (const AppText *text : dialog->findChildren<AppText *>())
        listed << text->text();
    for (const char *name : names)
        EXPECT_TRUE(listed.contains(u8(name))) << name;
    EXPECT_FALSE(listed.contains(notes_texts::kDescription.toString())) << "assignees come without a description";
}

TEST_F(NotesCardsTest, TheMenuAndTheLongPressFollowTheRole)
{
    using E = TaskCard::MenuEntry;
    struct Case {
        Who who;
        bool done;
        QList<E> menu; // empty: no menu
        bool deleteOnHold;
    };
    // The delete question plays the kit's delete animation from the assets.
    QTemporaryDir assets;
    // QFile creates no directories, so the folder has to be there before the file can be opened
    // for writing.
    QDir(assets.path()).mkpath(u"lottie"_s);
    QFile animation(assets.filePath(u"lottie/anim_delete.json"_s));
    ASSERT_TRUE(animation.open(QIODevice::WriteOnly));
    // A Lottie animation with no layers: a valid file that draws nothing.
    animation.write(R"({"v":"5.7.4","fr":30,"ip":0,"op":30,"w":100,"h":100,"layers":[]})");
    animation.close();
    AppGlobals::setAssetsDirectory(assets.path());
    // The guard also runs when an ASSERT leaves the test early. It is declared after the temporary
    // directory and so destroyed before it, which means the setting never points to a deleted
    // folder.
    const auto restore = qScopeGuard([] { AppGlobals::setAssetsDirectory({}); });

    const Case cases[] = {
        {Who::owner, false, {E::edit, E::remove, E::done}, false},
        {Who::vice, false, {E::edit, E::remove, E::done}, false},
        {Who::agent, false, {E::done}, false},
        {Who::owner, true, {}, true},
        {Who::vice, true, {}, true},
        {Who::agent, true, {}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.who) << (c.done ? " done" : " open"));
        const std::optional<AccessRights> rights = rightsOf(c.who);
        // The card goes first because it uses the bloc. Both are made anew for each case, since
        // the signed-in user has just changed.
        delete card;
        card = nullptr;
        bloc.reset();
        openBloc();
        TaskCard *shown = show(new TaskCard(storedTask(c.done), rights, bloc.get()));
        EXPECT_EQ(shown->menuButton() != nullptr, !c.done);
        EXPECT_EQ(shown->completerButton() != nullptr, c.done);
        if (!c.done) {
            EXPECT_EQ(shown->menuEntries(), c.menu);
            ModalRoute *menu = shown->openMenu();
            ASSERT_TRUE(menu);
            // The first step lets the menu open, the one after close() lets it go, so that it is
            // not in the way of the press below.
            clock.advance(400);
            menu->close();
            clock.advance(400);
        } else {
            EXPECT_FALSE(shown->openMenu());
        }

        // Held for the long press, as the user does it.
        QTest::mousePress(shown, Qt::LeftButton, {}, QPoint(shown->width() / 2, shown->height() - 8));
        // Twenty milliseconds beyond the limit on the test clock, with no real waiting. The
        // release comes at the same point, so without the hold it would be an ordinary tap.
        clock.advance(kLongPressMs + 20);
        QTest::mouseRelease(shown, Qt::LeftButton, {}, QPoint(shown->width() / 2, shown->height() - 8));
        const QList<MessageSheetRoute *> open = sheets();
        ASSERT_EQ(open.size(), c.deleteOnHold ? 1 : 0);
        if (c.deleteOnHold) {
            EXPECT_EQ(open.first()->sheet().message, notes_texts::kDeleteTaskMessage.toString());
            // The sheet must name the file written above, which shows that the path was built from
            // the assets directory set for this test.
            EXPECT_EQ(open.first()->sheet().animationFile, std::optional<QString>(animation.fileName()));
            // Closed and given time to go, or the next case would count this sheet among its own.
            open.first()->close();
            clock.advance(400);
        }
        EXPECT_TRUE(navigator->pushed.isEmpty()) << "a hold opens no form";
    }
    EXPECT_EQ(TaskCard::labelOf(E::edit), u8("ویرایش"));
    EXPECT_EQ(TaskCard::labelOf(E::remove), u8("حذف"));
    EXPECT_EQ(TaskCard::labelOf(E::done), u8("تایید اتمام"));
}

TEST_F(NotesCardsTest, ANoteHeldAsksFirstAndItsYesDeletesItOnTheServer)
{
    signIn();
    ASSERT_TRUE(server.seed(json::parse(R"({"data": {"note": [{"_id": "n-1", "user_ref": "acc-owner", "title": "t",
        "body": "b", "color": "#afccdc", "date": {"alarm": null}, "updated_at": 1}]}})")));
    repo<NoteRepository>()->upsertFromJson(json::parse(R"({"_id": "n-1", "user_ref": "acc-owner", "title": "t",
        "body": "b", "color": "#afccdc", "date": {"alarm": null}, "updated_at": 1})").as_object());
    openBloc();
    // The note has no alarm and so does not belong to today; it is looked for on the tab of all
    // notes, main tab 0 and sub tab 1.
    bloc->add(NotesTasksTabChosen{0, 1});
    ASSERT_TRUE(waitFor([&] { return bloc->state().notes.size() == 1; }));
    NoteCard *shown = show(new NoteCard(bloc->state().notes.front(), bloc.get()));
    EXPECT_EQ(shown->pillText(), QString()) << "no reminder: an empty pill";

    QTest::mousePress(shown, Qt::LeftButton, {}, QPoint(20, 10));
    // The hold is cut in two around the limit: 50 ms before it nothing may show, and 70 ms later,
    // 20 ms past it, the question must be there.
    clock.advance(kLongPressMs - 50);
    EXPECT_TRUE(sheets().isEmpty()) << "not held long enough yet";
    clock.advance(70);
    QTest::mouseRelease(shown, Qt::LeftButton, {}, QPoint(20, 10));
    ASSERT_EQ(sheets().size(), 1);
    EXPECT_TRUE(navigator->pushed.isEmpty());
    EXPECT_EQ(sheets().first()->sheet().message, notes_texts::kDeleteNoteMessage.toString());
    // Runs the action of the sheet's first button directly, without a click on it.
    sheets().first()->sheet().firstAction();
    // The list empties only after the server has answered, so this waits instead of checking at
    // once.
    ASSERT_TRUE(waitFor([&] { return bloc->state().notes.empty(); }));
    EXPECT_EQ(requests("note/n-1", "DELETE").size(), 1u);
}

} // namespace
