/*
 * Drives the menu of a file list from its key to its effect: a key is run against a two-file list,
 * any sheet, dialog or date picker that opens is answered by click, and a recorder holds the
 * events, routes, opened addresses and editor calls that came out. The recorder gathers across
 * runs, so a test clears it between cases unless it has just been checked to be empty or the
 * counts are meant to add up. Page and editor callbacks are kept by the recorder too, and the
 * tests call them by hand to play a page closing, a post going out or an identity check
 * succeeding. Some helpers behind the menu, such as the address builder, the notes opener and the
 * match choices, are also called directly.
 */
#include "FileActionsFixture.h"

#include "common/desktop/AppGlobals.h"
#include "common/dialogs/ListDialogs.h"
#include "common/messages/AppToast.h"
#include "common/routing/PendingRouteResult.h"
#include "files/actions/FileConfirmations.h"

#include <QtCore/QTemporaryDir>

#include <boost/json/parse.hpp>

namespace dv::test {

using namespace Qt::Literals::StringLiterals;

namespace {

// Gives the page's "query" argument as parsed JSON, so that comparisons ignore spacing and the
// order of members. Text that is not valid JSON, an empty one included, throws and fails the test.
boost::json::value queryOf(const RouteArguments &arguments)
{
    return boost::json::parse(arguments.value(u"query"_s).toString().toStdString());
}

// Collects the texts from the toast entries found at any depth below the window. Callers look for
// one text with contains, so other toasts still on show do not disturb them.
QStringList toastTexts(const QWidget &window)
{
    QStringList texts;
    for (const auto *entry : window.findChildren<ToastEntry *>())
        texts.append(entry->toast().text);
    return texts;
}

} // namespace

// Signs in the owner, builds files for a list and runs menu keys on them. GoogleTest makes a new
// instance for each test, so the list and the counter of stored files start afresh every time.
class FileActionDispatcherTest : public FileActionsTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first, because signing in works on what it prepares.
        FileActionsTest::SetUp();
        signIn(owner);
        signedIn = owner;
    }

    // Stores a file of the given trade and returns its view model. The change is applied after the
    // storing and is not saved again here, so it shapes the file in the list and not the stored
    // record.
    FileViewModel fileOf(qint64 trade, const std::function<void(File &)> &change = {})
    {
        // Stored under a server id of its own; the list shows it as "f-1".
        FileViewModel file(addFile(trade, 1, [&](File &f) {
            // The counter goes up before use, giving s-1, s-2 and so on, so several files in one
            // test do not share a stored server id.
            f.serverId = u"s-%1"_s.arg(++m_stored);
            f.autoCode = 1234;
        }));
        file.file().serverId = u"f-1"_s;
        if (change)
            change(file.file());
        return file;
    }

    // Runs the key for the file standing at index 1 of a list.
    void run(const QString &key, const FileViewModel &file, FileListPageType kind = FileListPageType::dravonel)
    {
        // The file under test stands second, behind a plain file of trade 1. Both carry the server
        // id "f-1", so it is the index or the local id in a result that shows the right one was
        // taken.
        state = listOf(owner, {fileOf(1), file}, kind);
        // The list is a member and not a local, so it is still there when a test presses a button
        // or calls a callback after this function has returned.
        runMenuAction(&window, key, state, 1, services());
    }

    // Returns the action when exactly one was sent, and nothing for none or for several. Asserting
    // that it has a value therefore also proves that no second action went out.
    std::optional<FileAction> onlyAction() const
    {
        const auto actions = recorder.sent<FileActionEvent>();
        if (actions.size() != 1)
            return std::nullopt;
        return actions[0].action;
    }

    FileListState state;

private:
    int m_stored = 0;
};

// Pin, label and select act without a sheet. A row without an action key expects complete silence,
// which covers the label the file already has and a key the menu does not know.
TEST_F(FileActionDispatcherTest, KeysWithoutAQuestionSendAtOnce)
{
    struct Case {
        const char *name;
        QString key;
        std::function<void(File &)> change;
        std::optional<QString> actionKey;
        // Variants are equal only when they hold the same alternative, so a pin must arrive as a
        // bool and a label as a number. Rows that expect nothing fill this in, but it is not read
        // for them.
        std::variant<bool, qint64> value;
    };
    const auto label = [](qint64 code) { return [code](File &f) { f.label = code; }; };
    // With the user u-aftab, a pin list holding u-aftab turns "pin" into false, while one holding
    // only a-reza still gives true. "label_x" has no number and is taken as 0: on a file with
    // label 2 that sends 0, on a file with label 0 it is no change and sends nothing.
    const std::vector<Case> cases = {
        {"pin an unpinned file", u"pin"_s, {}, u"pin"_s, true},
        {"unpin a file the user pinned", u"pin"_s, [](File &f) { f.pin = QStringList{u"u-aftab"_s}; }, u"pin"_s, false},
        {"another's pin does not count", u"pin"_s, [](File &f) { f.pin = QStringList{u"a-reza"_s}; }, u"pin"_s, true},
        {"the label the file has: nothing", u"label_3"_s, label(3), std::nullopt, false},
        {"a new label", u"label_3"_s, label(0), u"label"_s, qint64(3)},
        {"a label that does not read counts as 0", u"label_x"_s, label(2), u"label"_s, qint64(0)},
        {"label 0 on an unlabelled file: nothing", u"label_x"_s, label(0), std::nullopt, false},
        {"an unknown key: nothing", u"rename"_s, {}, std::nullopt, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        recorder = {};
        run(c.key, fileOf(2, c.change));
        if (!c.actionKey) {
            // The whole event list is checked, not just the file actions, so an event of another
            // type would fail the row too.
            EXPECT_TRUE(recorder.events.empty());
            continue;
        }
        const auto action = onlyAction();
        ASSERT_TRUE(action);
        EXPECT_EQ(action->key, *c.actionKey);
        EXPECT_EQ(action->fileId, u"f-1"_s);
        EXPECT_EQ(action->value, c.value);
        // No sheet or dialog may have been opened on the way.
        EXPECT_EQ(topRoute(), nullptr);
    }

    // Selecting has an event type of its own, which carries the place in the list: 1, the second
    // file.
    recorder = {};
    run(u"select"_s, fileOf(2));
    ASSERT_EQ(recorder.sent<SelectFileEvent>().size(), 1u);
    EXPECT_EQ(recorder.sent<SelectFileEvent>()[0].index, 1);
}

// Every question is asked twice with a newly made file, first cancelled and then confirmed, so a
// row proves both that the sheet holds the action back and that its first button releases it.
TEST_F(FileActionDispatcherTest, QuestionsSendOnlyOnTheirConfirmButton)
{
    struct Case {
        const char *name;
        QString key;
        std::function<void(File &)> change;
        QString message;
        // The expected action, or none for the other events checked below.
        std::optional<QString> actionKey;
        // Read only beside an action key. "delete" and "restore" share the key "bin" and differ in
        // this value alone: true moves the file into the bin, false takes it out.
        bool value = false;
    };
    // The two rows for "deleteForever" show the same message but part after the confirmation: a
    // file in the bin sends the "delete" action, a draft sends a DeleteFileEvent instead.
    const std::vector<Case> cases = {
        {"copy", u"copy"_s, {}, u"در صورت ادامه فایل مورد نظر کپی خواهد شد."_s, std::nullopt},
        {"delete", u"delete"_s, {}, u"فایل حذف شده به سطل آشغال منتقل خواهد شد!"_s, u"bin"_s, true},
        {"delete for ever", u"deleteForever"_s, [](File &f) { f.recycleBin = true; },
         u"بعد از حذف فایل قادر به بازگردانی آن نخواهید بود!"_s, u"delete"_s, true},
        {"delete a draft for ever", u"deleteForever"_s, [](File &f) { f.draft = true; },
         u"بعد از حذف فایل قادر به بازگردانی آن نخواهید بود!"_s, std::nullopt},
        {"empty the bin", u"deleteEmpty"_s, {},
         u"بعد از خالی کردن سطل آشغال قادر به بازگردانی فایلهای حذف شده نخواهید بود!"_s, u"empty"_s, true},
        {"restore", u"restore"_s, {}, u"بعد از بازگردانی ،فایل به دراونل اصلی منتقل می شود!"_s, u"bin"_s, false},
        {"remove from the channel", u"remove_public_ad"_s, {},
         u"در صورت تایید فایل  از لیست کانال حذف خواهد شد."_s, u"status.ad"_s, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Button 1 is the second label, which cancels, and button 0 the first, which confirms.
        for (const int button : {1, 0}) {
            recorder = {};
            run(c.key, fileOf(2, c.change));
            auto *question = sheet();
            ASSERT_NE(question, nullptr);
            EXPECT_EQ(question->sheet().title, u"آیا مطمئن هستید؟"_s);
            EXPECT_EQ(question->sheet().message, c.message);
            EXPECT_EQ(question->sheet().firstLabel, u"آره، مطمئنم"_s);
            EXPECT_EQ(question->sheet().secondLabel, u"منصـــرف شدم"_s);
            EXPECT_TRUE(question->sheet().showSecond);
            EXPECT_FALSE(question->sheet().showThird);
            if (button == 0)
                inBothAppearances([&] { save(&window, u"sheet_"_s + c.key + (c.change ? u"_2"_s : u""_s)); });
            press(question, button);
            if (button == 1) {
                // Cancelling sends nothing.
                EXPECT_TRUE(recorder.events.empty());
                continue;
            }
            if (c.actionKey) {
                const auto action = onlyAction();
                ASSERT_TRUE(action);
                EXPECT_EQ(action->key, *c.actionKey);
                // The bool is wrapped in the action's variant type, so a number 1 in place of true
                // would not pass.
                EXPECT_EQ(action->value, (std::variant<bool, qint64>(c.value)));
            } else if (c.key == u"copy") {
                ASSERT_EQ(recorder.sent<CopyFileEvent>().size(), 1u);
                EXPECT_EQ(recorder.sent<CopyFileEvent>()[0].index, 1);
                EXPECT_EQ(recorder.sent<CopyFileEvent>()[0].fileId, u"f-1"_s);
            } else {
                // Only the draft reaches this branch. Its deletion must come as the one
                // DeleteFileEvent, with no file action beside it.
                ASSERT_EQ(recorder.sent<DeleteFileEvent>().size(), 1u);
                EXPECT_TRUE(recorder.sent<FileActionEvent>().empty());
            }
        }
    }
}

// The sheet builders are called directly with an assets folder that holds a single animation. The
// sheet whose file is there gets its full path; the others get none, and still come back as
// sheets.
TEST_F(FileActionDispatcherTest, SheetsShowTheirAnimationOnlyWhenItIsThere)
{
    QTemporaryDir assets;
    ASSERT_TRUE(QDir(assets.path()).mkpath(u"lottie"_s));
    QFile archive(assets.path() + u"/lottie/anim_archive.json"_s);
    ASSERT_TRUE(archive.open(QIODevice::WriteOnly));
    archive.write(R"({"v":"5.7.4","fr":30,"ip":0,"op":30,"w":100,"h":100,"layers":[]})");
    // Closing writes out the buffered text, so the file is complete on disk before a sheet is
    // built.
    archive.close();
    // The assets directory is global to the program. It is cleared again below, since the
    // temporary folder is deleted when this test ends and the path would then lead nowhere.
    AppGlobals::setAssetsDirectory(assets.path());
    EXPECT_EQ(archiveSheet(4, {}).animationFile, assets.path() + u"/lottie/anim_archive.json"_s);
    EXPECT_EQ(archiveSheet(13, {}).animationFile, std::nullopt);
    EXPECT_EQ(confirmationSheet(FileConfirmation::moveToBin, {}).animationFile, std::nullopt);
    AppGlobals::setAssetsDirectory({});
    // The same call that gave a path above now gives none, so the directory is looked up when the
    // sheet is built and not remembered from before.
    EXPECT_EQ(archiveSheet(4, {}).animationFile, std::nullopt);
}

// Moving to the archive and back both take two steps, the question and then the date, and the
// event goes out only after the second. The date of a file already in the archive can also be
// changed by itself, without a question.
TEST_F(FileActionDispatcherTest, ArchivingAsksThenTakesADate)
{
    struct Case {
        qint64 trade;
        QString title;
        QString message;
        // The trade the file moves to. It lies 8 above the trade of a live file and 8 below that
        // of an archived one: 2 becomes 10 and 4 becomes 12, while 10 becomes 2 and 13 becomes 5.
        qint64 sent;
    };
    const std::vector<Case> cases = {
        {2, u"آیا مطمئن هستید؟"_s, u"آیا میخواهید فایل را به دراونل بایگانی منتقل نمایید؟"_s, 10},
        {4, u"آیا مطمئن هستید؟"_s, u"آیا میخواهید فایل را به دراونل بایگانی منتقل نمایید؟"_s, 12},
        {10, u"انتقال به دراونل اصلی"_s, u"آیا میخواهید فایل را به دراونل اصلی منتقل نمایید؟"_s, 2},
        {13, u"انتقال به دراونل اصلی"_s, u"آیا میخواهید فایل را به دراونل اصلی منتقل نمایید؟"_s, 5},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.trade);
        recorder = {};
        run(u"archive"_s, fileOf(c.trade));
        auto *question = sheet();
        ASSERT_NE(question, nullptr);
        EXPECT_EQ(question->sheet().title, c.title);
        EXPECT_EQ(question->sheet().message, c.message);
        // One picture for each direction is enough, as the wording is the same for the trades that
        // move the same way.
        if (c.trade == 2 || c.trade == 10)
            inBothAppearances([&] { save(&window, u"sheet_archive_"_s + QString::number(c.trade)); });
        press(question, 0);
        // Saying yes only leads on to the picker; nothing may be sent before a day is chosen.
        EXPECT_TRUE(recorder.events.empty());
        DatePickerSheet *picker = datePicker();
        ASSERT_NE(picker, nullptr);
        EXPECT_EQ(picker->dialog()->options().title, u"انتخاب تاریخ"_s);
        if (c.trade == 2)
            inBothAppearances([&] { save(&window, u"archive_date_picker"_s); });
        const qint64 day = pickDate(picker);
        const auto action = onlyAction();
        ASSERT_TRUE(action);
        EXPECT_EQ(action->key, u"archive"_s);
        EXPECT_EQ(action->value, (std::variant<bool, qint64>(c.sent)));
        // The archive action has two payloads: the new trade in its value and the chosen day in
        // its date.
        EXPECT_EQ(action->date, day);
    }

    // Closing the picker without choosing sends nothing.
    recorder = {};
    run(u"archive"_s, fileOf(3));
    press(sheet(), 0);
    DatePickerSheet *picker = datePicker();
    ASSERT_NE(picker, nullptr);
    // The dialog is destroyed as it closes. A QPointer turns null at that moment, where a plain
    // pointer would be left dangling while the test waits for it to go.
    QPointer<AppDialog> dialog(picker->dialog());
    QTest::mouseClick(dialog->closeControl(), Qt::LeftButton);
    ASSERT_TRUE(gone(dialog, clock));
    EXPECT_TRUE(recorder.events.empty());

    // The archive date alone: no question.
    run(u"archive_date"_s, fileOf(10));
    // The recorder was just seen to be empty, so it needs no reset before this run.
    picker = datePicker();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->dialog()->options().title, u"تاریخ بایگانی"_s);
    const qint64 day = pickDate(picker);
    const auto action = onlyAction();
    ASSERT_TRUE(action);
    EXPECT_EQ(action->key, u"date.register"_s);
    // Here the day itself is the value, as a number under the key "date.register", unlike the
    // archive action, which keeps it apart in its date.
    EXPECT_EQ(action->value, (std::variant<bool, qint64>(day)));
}

// Covers the keys that open a page, by route name and query, and then what happens when such a
// page closes or answers. Opening alone must not send any event.
TEST_F(FileActionDispatcherTest, PagesOpenWithTheirArguments)
{
    struct Case {
        const char *name;
        QString key;
        qint64 trade;
        bool serverId;
        QString route;
        const char *query; // %1: the file's local id
    };
    // The form gets page type 3 for the request of trade 6 and 2 for the offers, archived or not.
    // The history goes by the server id and gets an empty object when there is none; the form, the
    // colleagues page and the matches go by the local id.
    const std::vector<Case> cases = {
        {"edit a request", u"edit"_s, 6, true, u"file"_s, R"({"page_type":3,"file_id":%1})"},
        {"edit an archived offer", u"edit"_s, 11, true, u"file"_s, R"({"page_type":2,"file_id":%1})"},
        {"edit an offer", u"edit"_s, 1, true, u"file"_s, R"({"page_type":2,"file_id":%1})"},
        {"history", u"file_log"_s, 1, true, u"file_log"_s, R"({"file_id":"f-1"})"},
        {"history without a server id", u"file_log"_s, 1, false, u"file_log"_s, R"({})"},
        {"send", u"send"_s, 1, true, u"friend"_s, R"({"file_id":%1})"},
        {"matches", u"match"_s, 5, true, u"file_list"_s,
         R"({"filters":[],"channel_page":false,"page_title":"فایل های مرتبط","remove_when_delete":true,)"
         R"("is_search":false,"is_filtered":false,"lottie_animation":"","can_set_archive_date":false,"match_file_id":%1})"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        recorder = {};
        const auto file = fileOf(c.trade, [&](File &f) {
            if (!c.serverId)
                f.serverId.reset();
        });
        run(c.key, file);
        ASSERT_EQ(recorder.routes.size(), 1u);
        EXPECT_EQ(recorder.routes[0].name, c.route);
        // The local id is known only once the file has been stored, so it is put into the expected
        // text here.
        const QString expected = QString::fromUtf8(c.query).replace(u"%1"_s, QString::number(file.file().id));
        // Whole objects are compared, so a missing or an additional member in the query fails as
        // well as a wrong one.
        EXPECT_EQ(queryOf(recorder.routes[0].arguments), boost::json::parse(expected.toStdString()));
        EXPECT_TRUE(recorder.events.empty());
    }

    // The form's closing reloads the file, whatever it returns.
    recorder = {};
    run(u"edit"_s, fileOf(1));
    ASSERT_EQ(recorder.routes.size(), 1u);
    // An empty result is passed on purpose: the reload hangs on the closing, not on what the form
    // reports.
    recorder.routes[0].onClosed(QVariant());
    ASSERT_EQ(recorder.sent<ReloadFileEvent>().size(), 1u);
    EXPECT_EQ(recorder.sent<ReloadFileEvent>()[0].fileId, u"f-1"_s);

    // The colleagues page answers through the one result slot: only a list of texts sends.
    recorder = {};
    run(u"send"_s, fileOf(1));
    ASSERT_TRUE(pendingRouteResult());
    (*pendingRouteResult())(QVariant(5));
    (*pendingRouteResult())(QVariantList{u"a-reza"_s, 7});
    // Neither the number 5 nor the list with a 7 in it sends anything. The mixed list is refused
    // as a whole, so a-reza does not get the file either.
    EXPECT_TRUE(recorder.events.empty());
    (*pendingRouteResult())(QStringList{u"a-reza"_s, u"a-sara"_s});
    ASSERT_EQ(recorder.sent<SendFilesToColleaguesEvent>().size(), 1u);
    EXPECT_EQ(recorder.sent<SendFilesToColleaguesEvent>()[0].fileIds, QStringList{u"f-1"_s});
    EXPECT_EQ(recorder.sent<SendFilesToColleaguesEvent>()[0].receivers, (QStringList{u"a-reza"_s, u"a-sara"_s}));
    // When the page closes the callback goes, so the next page cannot reach the send.
    ASSERT_EQ(recorder.routes.size(), 1u);
    // The closing clears the slot only while it still holds this opener's callback; the next block
    // puts another one there first.
    recorder.routes[0].onClosed(QVariant());
    EXPECT_FALSE(pendingRouteResult().has_value());
    // Another opener's callback put there meanwhile stays.
    recorder = {};
    run(u"send"_s, fileOf(1));
    int other = 0;
    pendingRouteResult() = [&other](const QVariant &) { ++other; };
    recorder.routes[0].onClosed(QVariant());
    ASSERT_TRUE(pendingRouteResult().has_value());
    (*pendingRouteResult())(QStringList{u"a-reza"_s});
    // The replaced callback ran once and no files were sent, so the late closing neither removed
    // it nor brought the old one back.
    EXPECT_EQ(other, 1);
    EXPECT_TRUE(recorder.sent<SendFilesToColleaguesEvent>().empty());
    // The slot outlives the test while the callback refers to a local counter, so it must be
    // emptied before the counter goes out of scope.
    pendingRouteResult().reset();

    // The notes: the page's closing has the item read its file again.
    recorder = {};
    bool reloaded = false;
    const auto noted = fileOf(1);
    // The notes are opened by their own function and not by a menu key, with a callback that runs
    // when the page closes.
    openNotes(&window, noted, services(), [&] { reloaded = true; });
    ASSERT_EQ(recorder.routes.size(), 1u);
    EXPECT_EQ(recorder.routes[0].name, u"file_note"_s);
    EXPECT_EQ(queryOf(recorder.routes[0].arguments).at("file_id").as_int64(), noted.file().id);
    recorder.routes[0].onClosed(QVariant());
    EXPECT_TRUE(reloaded);
}

// In the channel list "edit" may mean the advertisement or the file behind it, so a dialog comes
// before any page. The first button calls the ad editor and opens no route, the second opens the
// same "file" route as elsewhere.
TEST_F(FileActionDispatcherTest, EditingInTheChannelListAsksWhatToEdit)
{
    run(u"edit"_s, fileOf(1), FileListPageType::channel);
    EXPECT_TRUE(recorder.routes.empty());
    auto *dialog = qobject_cast<AppDialog *>(topRoute());
    ASSERT_NE(dialog, nullptr);
    settle(dialog);
    EXPECT_EQ(dialog->options().title, u"ویرایش"_s);
    inBothAppearances([&] { save(&window, u"channel_edit_choice"_s); });
    QPointer<AppDialog> shown(dialog);
    QTest::mouseClick(buttonNamed(dialog->body(), u"مشخصات آگهی"_s), Qt::LeftButton);
    ASSERT_TRUE(gone(shown, clock));
    EXPECT_EQ(recorder.adEditorCalls, 1);
    EXPECT_TRUE(recorder.routes.empty());

    run(u"edit"_s, fileOf(1), FileListPageType::channel);
    dialog = qobject_cast<AppDialog *>(topRoute());
    ASSERT_NE(dialog, nullptr);
    settle(dialog);
    QTest::mouseClick(buttonNamed(dialog->body(), u"جزئیات فایل"_s), Qt::LeftButton);
    // The recorder was not cleared between the two rounds, but no route had been opened in the
    // first, so the one counted here belongs to the second button.
    ASSERT_EQ(recorder.routes.size(), 1u);
    EXPECT_EQ(recorder.routes[0].name, u"file"_s);
}

// The file starts with h-2 out of three hashtags. The event carries the difference from that start
// and not the full selection, and it is sent on submitting even when nothing was changed.
TEST_F(FileActionDispatcherTest, HashtagsSendWhatWasTakenAwayAndAdded)
{
    for (const char *id : {"h-1", "h-2", "h-3"}) {
        Hashtag hashtag;
        hashtag.serverId = QString::fromUtf8(id);
        // The title is also the text on the choice's button, by which the clicks below find it.
        hashtag.title = u"برچسب "_s + QString::fromUtf8(id);
        hashtags.push_back(hashtag);
    }
    const auto tagged = [](File &f) { f.hashtags = QStringList{u"h-2"_s}; };
    run(u"hashtag"_s, fileOf(1, tagged));
    auto *dialog = qobject_cast<AppDialog *>(topRoute());
    ASSERT_NE(dialog, nullptr);
    settle(dialog);
    EXPECT_EQ(dialog->options().title, u"انتخاب برچسب"_s);
    EXPECT_NE(buttonNamed(dialog->body(), u"انتخاب همه"_s), nullptr);
    inBothAppearances([&] { save(&window, u"hashtag_choice"_s); });
    QTest::mouseClick(buttonNamed(dialog->body(), u"ثبت"_s), Qt::LeftButton);
    auto sent = recorder.sent<SetListFileHashtagsEvent>();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].fileId, u"f-1"_s);
    EXPECT_EQ(sent[0].index, 1);
    EXPECT_TRUE(sent[0].removed.isEmpty());
    EXPECT_TRUE(sent[0].added.isEmpty());

    recorder = {};
    // Dialogs left from the first round are deleted, so that the top route below can only be the
    // newly opened one.
    for (auto *route : ModalRoute::openRoutes(&window))
        delete route;
    run(u"hashtag"_s, fileOf(1, tagged));
    dialog = qobject_cast<AppDialog *>(topRoute());
    ASSERT_NE(dialog, nullptr);
    settle(dialog);
    QTest::mouseClick(buttonNamed(dialog->body(), u"برچسب h-2"_s), Qt::LeftButton);
    QTest::mouseClick(buttonNamed(dialog->body(), u"برچسب h-3"_s), Qt::LeftButton);
    QTest::mouseClick(buttonNamed(dialog->body(), u"ثبت"_s), Qt::LeftButton);
    sent = recorder.sent<SetListFileHashtagsEvent>();
    ASSERT_EQ(sent.size(), 1u);
    // Clicking h-2 takes it away and clicking h-3 adds it. The untouched h-1 was neither set
    // before nor after, so it appears in neither list.
    EXPECT_EQ(sent[0].removed, QStringList{u"h-2"_s});
    EXPECT_EQ(sent[0].added, QStringList{u"h-3"_s});
}

// Three sessions in turn: without a channel only a toast appears, with a verified user the post
// editor opens, and with an unverified one the identity check comes first.
TEST_F(FileActionDispatcherTest, SharingToTheChannelChecksTheChannelAndTheIdentity)
{
    // No channel in the session.
    channel.reset();
    run(u"share_to_public"_s, fileOf(1));
    EXPECT_EQ(recorder.postEditorCalls, 0);
    EXPECT_EQ(recorder.verifyCalls, 0);
    EXPECT_TRUE(toastTexts(window).contains(u"اطلاعات کانال شما ناقص است."_s));

    // A verified user posts at once; the post marks the file published.
    channel = AgentChannelRef{u"ch-1"_s, u"aftab"_s};
    run(u"share_to_public"_s, fileOf(1));
    ASSERT_EQ(recorder.postEditorCalls, 1);
    EXPECT_TRUE(recorder.events.empty());
    // Opening the editor marks nothing; the action is sent only when the post has gone out.
    recorder.onPosted();
    auto action = onlyAction();
    ASSERT_TRUE(action);
    EXPECT_EQ(action->key, u"status.ad"_s);
    // Publishing sends the number 1 under "status.ad", whereas removing from the channel sends the
    // bool false under the same key.
    EXPECT_EQ(action->value, (std::variant<bool, qint64>(qint64(1))));

    // An unverified user is asked for the national code first; the editor opens by
    // itself once the check succeeded.
    recorder = {};
    verified = false;
    run(u"share_to_public"_s, fileOf(1));
    EXPECT_EQ(recorder.postEditorCalls, 0);
    ASSERT_EQ(recorder.verifyCalls, 1);
    // The user counts as verified before the callback runs, as after a real check. The editor then
    // opens without the check being asked for a second time.
    verified = true;
    recorder.onVerified();
    EXPECT_EQ(recorder.postEditorCalls, 1);
    EXPECT_EQ(recorder.verifyCalls, 1);
}

// The address is the site's base, the channel's link as one path segment and the file's code, here
// 1234. It is tried through the menu key first, then piece by piece on the function that builds
// it.
TEST_F(FileActionDispatcherTest, ThePreviewOpensOnlyAWebAddressOfTheChannel)
{
    run(u"file_preview"_s, fileOf(1), FileListPageType::channel);
    EXPECT_EQ(recorder.opened, QStringList{u"https://site.test/aftab/1234"_s});

    struct Case {
        const char *name;
        QString base;
        QString link;
        std::optional<QString> address;
    };
    // Characters with a meaning in an address are escaped: "/" becomes %2F, "?" %3F and "#" %23,
    // and "%" becomes %25, so "%2e%2e" stays literal text. A link of only one or two dots gives no
    // address, because such a segment is resolved away: /shop/../1234 would lead to /1234. A base
    // that is not http or https gives none either.
    const std::vector<Case> cases = {
        {"plain", u"https://site.test/"_s, u"aftab"_s, u"https://site.test/aftab/1234"_s},
        {"a base without its slash", u"http://site.test/shop"_s, u"aftab"_s, u"http://site.test/shop/aftab/1234"_s},
        {"a link stays one segment", u"https://site.test/"_s, u"../admin?x=1#y"_s,
         u"https://site.test/..%2Fadmin%3Fx%3D1%23y/1234"_s},
        {"a Persian link", u"https://site.test/"_s, u"آفتاب"_s, u"https://site.test/%D8%A2%D9%81%D8%AA%D8%A7%D8%A8/1234"_s},
        {"no link", u"https://site.test/"_s, u""_s, std::nullopt},
        {"a link of two dots", u"https://site.test/shop/"_s, u".."_s, std::nullopt},
        {"a link of one dot", u"https://site.test/"_s, u"."_s, std::nullopt},
        {"dots that are not a whole segment", u"https://site.test/"_s, u"%2e%2e"_s, u"https://site.test/%252e%252e/1234"_s},
        {"not a web address", u"javascript:alert(1)//"_s, u"aftab"_s, std::nullopt},
        {"a file address", u"file:///etc/"_s, u"aftab"_s, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(publicLinkUrl(c.base, c.link, u"1234"_s), c.address);
    }

    recorder = {};
    siteBase = u"javascript:alert(1)//"_s;
    run(u"file_preview"_s, fileOf(1), FileListPageType::channel);
    // A base that yields no address must stop the action itself, so that nothing is handed on to
    // be opened.
    EXPECT_TRUE(recorder.opened.isEmpty());
}

TEST_F(FileActionDispatcherTest, AGoneItemAsksToTryAgain)
{
    state = listOf(owner, {fileOf(1)});
    // Index 0 does exist in the list, so it is the null widget alone that stands for the item that
    // has gone.
    runMenuAction(nullptr, u"select"_s, state, 0, services());
    EXPECT_TRUE(recorder.events.empty());
    EXPECT_TRUE(toastTexts(window).contains(u"لطفا مجدد تلاش نمایید"_s));
}

// Each choice but "view" sends one tag change with the file in it, and "other" is sent as the
// unknown tag.
TEST_F(FileActionDispatcherTest, MatchStatusChoicesTagTheFile)
{
    const auto file = fileOf(1);
    int opened = 0;
    const std::vector<std::pair<QString, MatchTagType>> cases = {
        {u"notSuitable"_s, MatchTagType::notSuitable},
        {u"visited"_s, MatchTagType::visited},
        {u"partPaid"_s, MatchTagType::partPaid},
        {u"other"_s, MatchTagType::unknown},
    };
    for (const auto &[key, tag] : cases) {
        recorder = {};
        onMatchStatusChosen(key, file, services(), [&] { ++opened; });
        const auto sent = recorder.sent<MatchTagChanged>();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].tag, tag);
        EXPECT_EQ(sent[0].file.file().serverId, u"f-1"_s);
    }
    recorder = {};
    onMatchStatusChosen(u"view"_s, file, services(), [&] { ++opened; });
    // The counter is shared with the loop above, so a count of 1 also proves that none of the
    // tagging choices opened the file.
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(recorder.events.empty());
}

} // namespace dv::test
