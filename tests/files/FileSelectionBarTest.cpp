/*
 * Checks which buttons the selection bar offers for a list state, what it shows, and which events
 * and routes its actions send. The fixture builds a state of three files with the first and last
 * selected and puts a bar for it in the test window. A test then runs an action by its key,
 * answers the question, date picker or dialog that follows, and reads the outcome from the
 * recorder. Expected counts are exact, so the recorder has to be emptied before each new round
 * within a test.
 */
#include "FileActionsFixture.h"

#include "common/controls/Buttons.h"
#include "common/routing/PendingRouteResult.h"
#include "common/text/AppText.h"
#include "files/actions/FileSelectionBar.h"

namespace dv::test {

using namespace Qt::Literals::StringLiterals;

class FileSelectionBarTest : public FileActionsTest {
protected:
    // Signs in the owner for each test. Cases about another role don't sign in again: they hand
    // that user to selection().
    void SetUp() override
    {
        FileActionsTest::SetUp();
        signIn(owner);
        signedIn = owner;
    }

    // Three files of a binder of that trade, the first and the last selected; pins
    // names who pinned each.
    FileListState selection(const User &user, qint64 trade, std::vector<QStringList> pins = {{}, {}, {}})
    {
        std::vector<FileViewModel> files;
        for (int i = 0; i < 3; ++i) {
            FileViewModel file(addFile(trade, 1, [&](File &f) {
                // The counter runs on through the whole test, so no two selections share an id:
                // the first call stores f-1 to f-3, the second f-4 to f-6. An event carrying ids
                // of an earlier case therefore fails the comparison.
                f.serverId = u"f-%1"_s.arg(++m_stored);
                // The index is not checked, so a caller that passes pins must give three lists,
                // with an empty one for an unpinned file.
                f.pin = pins[size_t(i)];
            }));
            // The middle file stays unselected, so an action that wrongly takes the whole list, or
            // only a leading run of it, is noticed.
            file.setSelected(i != 1);
            files.push_back(file);
        }
        FileListState state = listOf(user, files);
        state.selectionMode = true;
        state.tradeType = trade;
        // Set by hand, and has to agree with the two files marked in the loop above.
        state.selectedCount = 2;
        return state;
    }

    // The window is the bar's parent and owns it. Tests that make a bar per case delete it
    // themselves, so that bars don't pile up in the window.
    FileSelectionBar *barFor(const FileListState &state)
    {
        auto *bar = new FileSelectionBar(services(), &window);
        bar->setLayoutDirection(Qt::RightToLeft);
        bar->setGeometry(0, 0, window.width(), 60);
        // Without this the widget would not paint the window colour set below, and the saved
        // pictures would lack the blue ground.
        bar->setAutoFillBackground(true);
        QPalette palette = bar->palette();
        palette.setColor(QPalette::Window, QColor(0x0D47A1));
        bar->setPalette(palette);
        bar->setState(state);
        bar->show();
        return bar;
    }

    // Reads positions 0 and 2, the ones selection() marks, in list order; the tests compare ids in
    // that order too. For the first selection of a test this gives f-1 and f-3.
    QStringList idsOf(const FileListState &state) const
    {
        return {state.files[0].file().serverId.value_or(QString()), state.files[2].file().serverId.value_or(QString())};
    }

private:
    int m_stored = 0;
};

// Compares keys as ordered lists, so a button in the wrong place fails as well as a missing or
// extra one.
TEST_F(FileSelectionBarTest, ButtonsFollowTheRoleTheModeAndTheTrade)
{
    struct Case {
        const char *name;
        std::function<User()> who;
        qint64 trade;
        bool binMode;
        std::vector<const char *> keys;
    };
    // Rows differ in one respect where possible: the owner loses send and assignTo when the trade
    // goes from 1 to 10, which ties the loss to the trade and not to the role.
    const std::vector<Case> cases = {
        {"owner", [this] { return owner; }, 1, false, {"bin", "pin", "archive", "send", "assignTo"}},
        {"vice-manager", [this] { return viceManager; }, 3, false, {"bin", "pin", "archive", "send", "assignTo"}},
        {"agent with the delete right", [this] {
             return makeUser("a-nima", "نیما رحیمی", UserType::agent, &owner, AgentType::agent,
                             qint64(AgentAccess::remove));
         }, 1, false, {"bin", "pin", "archive"}},
        {"agent without rights", [this] { return agent; }, 1, false, {"pin"}},
        {"archive binder: no send or assign", [this] { return owner; }, 10, false, {"bin", "pin", "archive"}},
        {"bin mode, owner", [this] { return owner; }, 1, true, {"restore", "die", "empty"}},
        {"bin mode, agent without the delete right: nothing", [this] { return agent; }, 1, true, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FileListState state = selection(c.who(), c.trade);
        if (c.binMode)
            state.status = FileListStatus::binMode;
        QStringList keys;
        for (const auto &button : FileSelectionBar::buttonsFor(state))
            keys.append(button.key);
        QStringList expected;
        for (const char *key : c.keys)
            expected.append(QString::fromUtf8(key));
        EXPECT_EQ(keys, expected);
    }

    // Gives an empty string when no archive button is offered, so a missing button fails the icon
    // checks too.
    const auto archiveIcon = [&](qint64 trade) {
        for (const auto &button : FileSelectionBar::buttonsFor(selection(owner, trade))) {
            if (button.key == u"archive")
                return button.icon;
        }
        return QString();
    };
    EXPECT_EQ(archiveIcon(4), u"archive"_s);
    EXPECT_EQ(archiveIcon(12), u"packageUp"_s);
    FileListState noRights = selection(owner, 1);
    // The user is still the owner here; without access rights the role alone brings no buttons.
    noRights.accessRights.reset();
    EXPECT_TRUE(FileSelectionBar::buttonsFor(noRights).empty());
}

TEST_F(FileSelectionBarTest, TheBarShowsTheCountAndItsButtons)
{
    // Comes before barFor(), which takes the bar's width from the window at that moment.
    window.resize(900, 300);
    const FileListState state = selection(owner, 1);
    FileSelectionBar *bar = barFor(state);
    // Stops the test on a wrong count, because the checks below index buttons 0 and 4.
    ASSERT_EQ(bar->actionButtons().size(), 5);
    EXPECT_EQ(bar->countText()->text(), u"2"_s);
    EXPECT_EQ(bar->actionButtons()[0]->options().radius, 20);
    EXPECT_EQ(bar->actionButtons()[0]->options().iconSize, 19);
    EXPECT_FALSE(bar->actionButtons()[4]->options().icon.isNull());
    EXPECT_EQ(bar->actionButtons()[4]->accessibleName(), u"assignTo"_s);
    // Right to left: the buttons stand at the right, the count and the close button at the left.
    EXPECT_GT(bar->actionButtons()[0]->x(), bar->countText()->x());
    EXPECT_LT(bar->closeButton()->x(), bar->countText()->x());
    inBothAppearances([&] { save(bar, u"selection_bar"_s); });

    QTest::mouseClick(bar->closeButton(), Qt::LeftButton);
    ASSERT_EQ(recorder.sent<SelectFileEvent>().size(), 1u);
    // Index -1 stands for no file: the close button ends the selection through the same event that
    // sending uses.
    EXPECT_EQ(recorder.sent<SelectFileEvent>()[0].index, -1);
}

// Each action runs twice: the second answer of the question must send nothing, the first must send
// exactly one event.
TEST_F(FileSelectionBarTest, BulkActionsAskFirstAndCarryTheSelectedIds)
{
    struct Case {
        QString key;
        bool binMode;
        QString message;
        QString bulkKey;
        std::variant<bool, qint64, QString> value;
        bool noIds = false;
    };
    // The button's key is not always the event's key: restore is sent as bin with false, the
    // reverse of bin with true, and die is sent as delete.
    const std::vector<Case> cases = {
        {u"bin"_s, false, u"فایل حذف شده به سطل آشغال منتقل خواهد شد!"_s, u"bin"_s, true},
        {u"restore"_s, true, u"بعد از بازگردانی ،فایل به دراونل اصلی منتقل می شود!"_s, u"bin"_s, false},
        {u"die"_s, true, u"بعد از حذف فایل قادر به بازگردانی آن نخواهید بود!"_s, u"delete"_s, true},
        {u"empty"_s, true, u"بعد از خالی کردن سطل آشغال قادر به بازگردانی فایلهای حذف شده نخواهید بود!"_s, u"empty"_s,
         QString(), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key.toStdString());
        recorder = {};
        FileListState state = selection(owner, 1);
        if (c.binMode)
            state.status = FileListStatus::binMode;
        FileSelectionBar *bar = barFor(state);
        bar->runAction(c.key);
        auto *question = sheet();
        ASSERT_NE(question, nullptr);
        EXPECT_EQ(question->sheet().message, c.message);
        press(question, 1);
        EXPECT_TRUE(recorder.events.empty());
        // The declined question is done with, so the action has to ask anew before it can be
        // confirmed.
        bar->runAction(c.key);
        press(sheet(), 0);
        const auto sent = recorder.sent<BulkActionEvent>();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].key, c.bulkKey);
        EXPECT_EQ(sent[0].value, c.value);
        EXPECT_EQ(sent[0].fileIds, c.noIds ? QStringList() : idsOf(state));
        delete bar;
    }
}

// The event carries the trade the files move to, not the one they are in: 2 becomes 10 and 10
// becomes 2. It goes out with the day chosen in the picker that follows the question.
TEST_F(FileSelectionBarTest, ArchivingTheSelectionUsesTheBindersTrade)
{
    for (const auto &[trade, title, sent] : std::vector<std::tuple<qint64, QString, qint64>>{
             {2, u"آیا مطمئن هستید؟"_s, 10}, {10, u"انتقال به دراونل اصلی"_s, 2}}) {
        SCOPED_TRACE(trade);
        recorder = {};
        const FileListState state = selection(owner, trade);
        FileSelectionBar *bar = barFor(state);
        bar->runAction(u"archive"_s);
        auto *question = sheet();
        ASSERT_NE(question, nullptr);
        EXPECT_EQ(question->sheet().title, title);
        press(question, 0);
        const qint64 day = pickDate(datePicker());
        const auto bulk = recorder.sent<BulkActionEvent>();
        ASSERT_EQ(bulk.size(), 1u);
        EXPECT_EQ(bulk[0].key, u"archive"_s);
        // The value has to be wrapped, as a variant compares only with a variant of the same type.
        // The extra parentheses keep the macro from splitting its arguments at the template's
        // commas.
        EXPECT_EQ(bulk[0].value, (std::variant<bool, qint64, QString>(sent)));
        EXPECT_EQ(bulk[0].date, day);
        EXPECT_EQ(bulk[0].fileIds, idsOf(state));
        delete bar;
    }
}

TEST_F(FileSelectionBarTest, PinPinsAllUnlessAllArePinned)
{
    const QStringList mine{u"u-aftab"_s};
    const QStringList others{u"a-reza"_s};
    struct Case {
        const char *name;
        std::vector<QStringList> pins;
        bool value;
    };
    // Only the user's own pins on selected files count. In the first row the third file is pinned
    // by someone else, so the action still pins; in the other two both selected files are the
    // user's, so it unpins whatever the middle one holds.
    const std::vector<Case> cases = {
        {"one selected file unpinned", {mine, {}, others}, true},
        {"all selected pinned by the user", {mine, {}, mine}, false},
        {"only the unselected one unpinned", {mine, others, mine}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        recorder = {};
        FileSelectionBar *bar = barFor(selection(owner, 1, c.pins));
        bar->runAction(u"pin"_s);
        const auto bulk = recorder.sent<BulkActionEvent>();
        ASSERT_EQ(bulk.size(), 1u);
        EXPECT_EQ(bulk[0].key, u"pin"_s);
        EXPECT_EQ(bulk[0].value, (std::variant<bool, qint64, QString>(c.value)));
        // Unlike bin or archive, pinning opens no question.
        EXPECT_EQ(topRoute(), nullptr);
        delete bar;
    }
}

TEST_F(FileSelectionBarTest, SendingToColleaguesEndsTheSelection)
{
    const FileListState state = selection(owner, 1);
    FileSelectionBar *bar = barFor(state);
    bar->runAction(u"send"_s);
    ASSERT_EQ(recorder.routes.size(), 1u);
    EXPECT_EQ(recorder.routes[0].name, u"friend"_s);
    EXPECT_TRUE(recorder.routes[0].arguments.isEmpty());
    // Leaving the page without sending: the slot is not called, nothing changes.
    EXPECT_TRUE(recorder.events.empty());
    // The receivers come back through this slot, which the test calls in place of the colleagues
    // page.
    ASSERT_TRUE(pendingRouteResult());
    (*pendingRouteResult())(QStringList{u"a-reza"_s});
    ASSERT_EQ(recorder.sent<SendFilesToColleaguesEvent>().size(), 1u);
    EXPECT_EQ(recorder.sent<SendFilesToColleaguesEvent>()[0].fileIds, idsOf(state));
    EXPECT_EQ(recorder.sent<SendFilesToColleaguesEvent>()[0].receivers, QStringList{u"a-reza"_s});
    ASSERT_EQ(recorder.sent<SelectFileEvent>().size(), 1u);
    EXPECT_EQ(recorder.sent<SelectFileEvent>()[0].index, -1);

    // Anything but a list of texts sends no files, and still ends the selection.
    recorder = {};
    (*pendingRouteResult())(QVariant(3));
    EXPECT_TRUE(recorder.sent<SendFilesToColleaguesEvent>().empty());
    EXPECT_EQ(recorder.sent<SelectFileEvent>().size(), 1u);

    // When the page closes, the callback goes: the next page cannot reach the send.
    pendingRouteResult().reset();
    recorder = {};
    // Running send again fills the slot that was just reset, so the last check shows that onClosed
    // empties it.
    bar->runAction(u"send"_s);
    ASSERT_EQ(recorder.routes.size(), 1u);
    recorder.routes[0].onClosed(QVariant());
    EXPECT_FALSE(pendingRouteResult().has_value());
}

TEST_F(FileSelectionBarTest, AssigningOffersTheManagerAndTheAgents)
{
    const FileListState state = selection(owner, 1);
    FileSelectionBar *bar = barFor(state);
    struct Case {
        const char *name;
        QString choice;
        std::optional<QString> sent;
    };
    // The confirm button is pressed in every row; with nobody chosen it must send no event at all.
    const std::vector<Case> cases = {
        {"an agent", u"رضا محمدی"_s, u"a-reza"_s},
        {"the manager", u"مدیر"_s, u""_s},
        {"nobody chosen", QString(), std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        recorder = {};
        bar->runAction(u"assignTo"_s);
        auto *dialog = qobject_cast<AppDialog *>(topRoute());
        ASSERT_NE(dialog, nullptr);
        settle(dialog);
        EXPECT_EQ(dialog->options().title, u"اختصاص به :"_s);
        // Exactly one receiver can be assigned, so the dialog must not offer to select everyone.
        EXPECT_EQ(buttonNamed(dialog->body(), u"انتخاب همه"_s), nullptr);
        EXPECT_NE(buttonNamed(dialog->body(), u"سارا کریمی"_s), nullptr);
        if (c.sent && c.sent->isEmpty())
            inBothAppearances([&] { save(&window, u"assign_choice"_s); });
        if (!c.choice.isEmpty())
            QTest::mouseClick(buttonNamed(dialog->body(), c.choice), Qt::LeftButton);
        QPointer<AppDialog> shown(dialog);
        QTest::mouseClick(buttonNamed(dialog->body(), u"ثبت"_s), Qt::LeftButton);
        const auto bulk = recorder.sent<BulkActionEvent>();
        if (!c.sent) {
            EXPECT_TRUE(bulk.empty());
        } else {
            ASSERT_EQ(bulk.size(), 1u);
            EXPECT_EQ(bulk[0].key, u"assignTo"_s);
            EXPECT_EQ(bulk[0].value, (std::variant<bool, qint64, QString>(*c.sent)));
            EXPECT_EQ(bulk[0].fileIds, idsOf(state));
        }
        // One bar serves all rows, so a dialog left open would remain among the window's routes
        // when the next row looks for its own.
        for (auto *route : ModalRoute::openRoutes(&window))
            delete route;
    }
}

} // namespace dv::test
