/*
 * Runs a file's note thread against a local test server, from an event added to the state holder
 * to the request sent, the state shown and the rows stored. The fixture's `open` shows a thread of
 * three notes, n-3, n-2 and n-1. Events take effect later, so a test adds one, waits with `idle`
 * for a visible result, and only then compares the request log, the shown notes and the
 * repositories. Changes from outside come either as calls by another device or as
 * `activity_notify` events on the bus. Clearing the request log just before an action keeps
 * earlier calls out of the comparison.
 */
#include "FileNotesFixture.h"

#include "common/media/MediaSaver.h"
#include "messages/thread/AttachmentCaptionSheet.h"
#include "repositories/FileRepository.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtWidgets/QPlainTextEdit>

using namespace dv;
using namespace dv::test;
using namespace Qt::Literals::StringLiterals;
namespace json = boost::json;

namespace {

using FileNotesServerTest = FileNotesTest;

// The result refers into the vector passed in, so it holds only while that vector is unchanged.
// Copy the message if the thread is about to change.
const ThreadMessage &messageWithId(const std::vector<ThreadMessage> &messages, const QString &id)
{
    // Static, so the reference outlives the call. An unknown id yields this empty message, so a
    // wait that polls for a text simply goes on until the note appears.
    static const ThreadMessage none;
    for (const ThreadMessage &message : messages)
        if (message.id == id)
            return message;
    return none;
}

} // namespace

// The load shows the stored thread newest first, with the owner as the thread's user.
TEST_F(FileNotesServerTest, TheLoadShowsTheStoredThreadNewestFirst)
{
    // Set before the load, because the load takes the thread colour from the settings into the
    // state.
    settings->chatColor = 6;
    open(file.id);
    EXPECT_EQ(shownIds(), (QStringList{u"n-3"_s, u"n-2"_s, u"n-1"_s}));
    EXPECT_EQ(state().threadColor, 6);
    ASSERT_TRUE(state().author);
    EXPECT_EQ(state().author->id, u"u-aftab"_s);
    EXPECT_EQ(state().author->role, ThreadRole::admin);
    ASSERT_TRUE(state().textController);
    EXPECT_EQ(messageWithId(shown(), u"n-3"_s).uri, u"https://cdn.example/n3.jpg"_s);

    // A file that is not stored leaves the page empty, and deaf to live changes.
    holder = std::make_unique<FileNotesStateHolder>(services());
    // A new holder, so nothing from the first load can be mistaken for a result of this one.
    holder->add(LoadFileNotes{argumentsOf(987654)});
    // The expected outcome is that nothing changes, which gives no condition to wait for; a fixed
    // pause lets a wrong late result show itself.
    QTest::qWait(50);
    EXPECT_EQ(state().status, FileNoteStatus::open);
    EXPECT_TRUE(shown().empty());
    EXPECT_FALSE(bus.hasOwner(holder->ownerKey()));
}

// A text note's body is the six keys in order; an empty text goes nowhere; an answer
// names what it answers.
TEST_F(FileNotesServerTest, TextNotesGoToTheServerAsTheySay)
{
    open(file.id);
    server.clearRequests();
    holder->add(SendNoteText{u""_s});
    // The toast is the one visible sign that the empty text was handled. Checking for no POST
    // before it appears would prove nothing.
    ASSERT_TRUE(idle([&] { return !toasts.isEmpty(); }));
    EXPECT_EQ(toasts, QStringList{FileNotesStateHolder::kEmptyText.toString()});
    EXPECT_TRUE(sent("POST").isEmpty());

    holder->add(SendNoteText{u"hi"_s});
    ASSERT_TRUE(idle([&] { return shown().size() == 4; }));
    // The whole request is compared as text, so key order counts, and so does writing the unused
    // fields as `[]` and `null` instead of leaving them out.
    EXPECT_EQ(sent("POST"), QStringList{
        uR"(propertyNote {"property_type":50,"property_id":"F1","type":1,"message":"hi","media_links":[],"replied_to":null})"_s});
    const ThreadMessage &sentNote = shown().front();
    EXPECT_EQ(sentNote.text, u"hi"_s);
    EXPECT_EQ(sentNote.author.id, u"u-aftab"_s);
    EXPECT_FALSE(sentNote.repliedMessage);
    const auto stored = repo<FileRepository>()->getById<File>(file.id);
    ASSERT_TRUE(stored);
    // The thread shows four notes, but the stored file is expected to list just the one sent here;
    // the three loaded ones are not counted in it.
    EXPECT_EQ(stored->notes.size(), 1u) << "the new note joins the file";

    server.clearRequests();
    holder->add(ReplyToThreadMessage{messageWithId(shown(), u"n-1"_s)});
    // The send event carries only the text, so the id in `replied_to` has to come from this state.
    // Sending before it is set could post a plain note.
    ASSERT_TRUE(idle([&] { return state().replyTarget.has_value(); }));
    holder->add(SendNoteText{u"پاسخ"_s});
    ASSERT_TRUE(idle([&] { return shown().size() == 5; }));
    EXPECT_EQ(sent("POST"), QStringList{
        uR"(propertyNote {"property_type":50,"property_id":"F1","type":1,"message":"پاسخ","media_links":[],"replied_to":"n-1"})"_s});
    ASSERT_TRUE(shown().front().repliedMessage);
    EXPECT_EQ(shown().front().repliedMessage->id, u"n-1"_s);
    EXPECT_FALSE(state().replyTarget) << "the answer ends reply mode";
}

// An edit changes the text only; a picture's edit keeps its link.
TEST_F(FileNotesServerTest, AnEditKeepsAuthorTimeQuoteAndMedia)
{
    open(file.id);
    // A copy, since the edit changes the shown list and the old author and time are compared
    // afterwards.
    const ThreadMessage before = messageWithId(shown(), u"n-2"_s);
    server.clearRequests();
    holder->add(EditNoteMessage{before});
    ASSERT_TRUE(idle([&] { return state().editingMessage.has_value(); }));
    // Entering edit mode puts the note's present text into the composer.
    EXPECT_EQ(state().textController->text(), text("باشه"));
    // The same event sends new notes and edits; being in edit mode is what turns it into a PUT to
    // the note's own path.
    holder->add(SendNoteText{u"باشه، ساعت 10"_s});
    ASSERT_TRUE(idle([&] { return messageWithId(shown(), u"n-2"_s).text == u"باشه، ساعت 10"; }));
    // The PUT carries the full body, not just the new text, so the quote of n-1 must be sent again
    // with it.
    EXPECT_EQ(sent("PUT"), QStringList{
        uR"(propertyNote/n-2 {"property_type":50,"property_id":"F1","type":1,"message":"باشه، ساعت 10","media_links":[],"replied_to":"n-1"})"_s});
    const ThreadMessage &after = messageWithId(shown(), u"n-2"_s);
    EXPECT_EQ(after.author, before.author);
    EXPECT_EQ(after.createdAt, before.createdAt);
    ASSERT_TRUE(after.repliedMessage);
    EXPECT_EQ(after.repliedMessage->id, u"n-1"_s);
    // The order is n-3, n-2, n-1, so index 1 means the edited note did not jump to the front as a
    // new one would.
    EXPECT_EQ(shownIds().indexOf(u"n-2"_s), 1) << "in its place";
    EXPECT_FALSE(state().editingMessage);

    server.clearRequests();
    holder->add(EditNoteMessage{messageWithId(shown(), u"n-3"_s)});
    ASSERT_TRUE(idle([&] { return state().editingMessage.has_value(); }));
    holder->add(SendNoteText{u"نمای شمالی"_s});
    // A picture's words are in its caption, not in `text`, so that is what the wait has to look
    // at.
    ASSERT_TRUE(idle([&] { return messageWithId(shown(), u"n-3"_s).caption() == u"نمای شمالی"; }));
    EXPECT_EQ(sent("PUT"), QStringList{
        uR"(propertyNote/n-3 {"property_type":50,"property_id":"F1","type":3,"message":"نمای شمالی","media_links":["https://cdn.example/n3.jpg"],"replied_to":null})"_s});
}

// A refused delete keeps the note; an accepted one takes it away.
TEST_F(FileNotesServerTest, OnlyADeleteTheServerTookRemovesTheNote)
{
    open(file.id);
    // The failure serves one call only: the first delete below meets it, and the same delete
    // repeated later goes through.
    ASSERT_TRUE(server.fail(json::parse(R"({"path":"propertyNote/n-1","method":"DELETE","status":500,"message":"خطا"})")));
    holder->add(DeleteNoteMessage{u"n-1"_s});
    ASSERT_TRUE(idle([&] { return !sent("DELETE").isEmpty(); }));
    // A logged request does not mean its answer has been handled. The pause gives a wrong removal
    // time to happen before the note is looked for.
    QTest::qWait(100);
    EXPECT_TRUE(shownIds().contains(u"n-1"_s));
    EXPECT_TRUE(repo<FileNoteRepository>()->findByServerId(u"n-1"_s));

    holder->add(DeleteNoteMessage{u"n-1"_s});
    ASSERT_TRUE(idle([&] { return !shownIds().contains(u"n-1"_s); }));
    EXPECT_FALSE(repo<FileNoteRepository>()->findByServerId(u"n-1"_s));
}

// A captioned picture goes up through the sheet first and then becomes a note of type 3;
// a recording goes up as kind 3 and becomes a voice note.
TEST_F(FileNotesServerTest, PicturesAndRecordingsAreUploadedBeforeTheirNotes)
{
    open(file.id);
    QTemporaryDir folder;
    const QString picture = folder.filePath(u"house.png"_s);
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(QColor(0x40, 0x80, 0xC0));
    ASSERT_TRUE(image.save(picture));
    server.clearRequests();

    // Stays empty until the sheet calls back, which tells a finished upload from one still
    // running.
    std::optional<std::pair<QString, QString>> handed;
    auto *sheet = AttachmentCaptionSheet::show(
        picture, [&](const QString &key, const QString &caption) { handed = {key, caption}; }, uploads.get(), &window);
    ASSERT_TRUE(sheet);
    clock.advance(400);
    sheet->captionBox()->setPlainText(u"نما\nشمالی"_s);
    // The task is held, not awaited, so that `idle` can wait for the callback while the upload
    // runs.
    QCoro::Task<> sending = sheet->send();
    ASSERT_TRUE(idle([&] { return handed.has_value(); })) << server.output().toStdString();
    EXPECT_TRUE(isImagePath(handed->first)) << handed->first.toStdString();
    // The caption was typed with a bare line feed; the sheet hands it on with CRLF.
    EXPECT_EQ(handed->second, u"نما\r\nشمالی"_s);
    // The sheet only uploads and hands back a key with the caption. Making the note is a separate
    // event, which is why its POST comes last.
    holder->add(SendNoteMedia{handed->first, handed->second});
    ASSERT_TRUE(idle([&] { return shown().size() == 4; }));
    QStringList paths;
    // A logged request is the path, a space, then the body, so the part before the first space is
    // the path: `upload/start {...}` gives `upload/start`.
    for (const QString &request : sent("POST"))
        paths.append(request.section(u' ', 0, 0));
    EXPECT_EQ(paths, (QStringList{u"upload/start"_s, u"upload/finish"_s, u"propertyNote"_s}));
    EXPECT_EQ(shown().front().kind, ThreadMessageKind::image);
    EXPECT_EQ(shown().front().caption(), u"نما\r\nشمالی"_s);
    EXPECT_TRUE(sent("POST").last().contains(u"\"type\":3"_s));

    const QString recording = folder.filePath(u"voice.m4a"_s);
    {
        // The inner block closes the file, so all 2048 bytes are written out before the upload
        // reads them.
        QFile out(recording);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(QByteArray(2048, 'a'));
    }
    server.clearRequests();
    holder->add(SendNoteVoice{recording});
    ASSERT_TRUE(idle([&] { return shown().size() == 5; })) << server.output().toStdString();
    const QStringList posts = sent("POST");
    // Stops the test here if a request is missing, since `posts[0]` and `posts[2]` are read next.
    ASSERT_EQ(posts.size(), 3) << posts.join(u'\n').toStdString();
    // Uploads and notes number their types differently: this recording is type 3 as an upload but
    // type 2 as a note, where 3 means a picture.
    EXPECT_TRUE(posts[0].startsWith(u"upload/start {\"type\":3"_s)) << posts[0].toStdString();
    EXPECT_TRUE(posts[2].contains(u"\"type\":2,\"message\":\"\""_s)) << posts[2].toStdString();
    EXPECT_EQ(shown().front().kind, ThreadMessageKind::audio);
    EXPECT_FALSE(shown().front().extra) << "a voice note just sent carries no caption map";
}

// The agency's other device creates, edits and deletes notes; the open thread follows,
// but not for another file, and not once it is closed.
TEST_F(FileNotesServerTest, TheOtherDevicesChangesReachTheOpenThread)
{
    joinRealtime();
    open(file.id);
    ASSERT_EQ(otherDevice("POST", u"propertyNote"_s,
                          R"({"property_type":50,"property_id":"F1","type":1,"message":"از دستگاه دیگر","media_links":[],"replied_to":"n-2"})"),
              200);
    ASSERT_TRUE(idle([&] { return shown().size() == 4; }));
    // The server chose this id; it is copied now because the deletes below need it after the list
    // has changed.
    const QString created = shown().front().id;
    EXPECT_EQ(shown().front().text, text("از دستگاه دیگر"));
    EXPECT_EQ(shown().front().author.id, u"a-reza"_s);
    ASSERT_TRUE(shown().front().repliedMessage);
    EXPECT_EQ(shown().front().repliedMessage->id, u"n-2"_s);

    ASSERT_EQ(otherDevice("PUT", u"propertyNote/n-1"_s,
                          R"({"property_type":50,"property_id":"F1","type":1,"message":"بازدید پس‌فردا","media_links":[],"replied_to":null})"),
              200);
    // An edit changes neither the ids nor the number of notes, so the wait has to watch the text.
    ASSERT_TRUE(idle([&] { return messageWithId(shown(), u"n-1"_s).text == text("بازدید پس‌فردا"); }));
    EXPECT_EQ(shownIds().last(), u"n-1"_s) << "an edited text stays in its place";

    for (const QString &id : {created, u"n-2"_s, u"n-3"_s})
        ASSERT_EQ(otherDevice("DELETE", u"propertyNote/"_s + id), 200);
    ASSERT_TRUE(idle([&] { return shownIds() == QStringList{u"n-1"_s}; }));

    // Another file's note changes nothing here.
    int heard = 0;
    // The test's own listener, under its own key, shows that a notification has gone out. Without
    // it, an unchanged thread could just mean that the event had not arrived yet.
    bus.subscribe(u"activity_notify"_s, makeEventCallback([&](const QVariant &, const EventReply &) { ++heard; }),
                  u"test"_s);
    ASSERT_EQ(otherDevice("POST", u"propertyNote"_s,
                          R"({"property_type":50,"property_id":"F2","type":1,"message":"دیگر","media_links":[],"replied_to":null})"),
              200);
    ASSERT_TRUE(idle([&] { return heard == 1; }));
    // The counter may hear the event before the holder has finished with it, hence the extra
    // pause.
    QTest::qWait(50);
    EXPECT_EQ(shownIds(), QStringList{u"n-1"_s});

    // Closed, the thread hears nothing more.
    const auto before = state().messages;
    const QString ownerKey = holder->ownerKey();
    EXPECT_TRUE(bus.hasOwner(ownerKey));
    // Blocks until closing has finished, so the next line sees the subscriptions as they are left.
    QCoro::waitFor(holder->close());
    EXPECT_FALSE(bus.hasOwner(ownerKey));
    ASSERT_EQ(otherDevice("POST", u"propertyNote"_s,
                          R"({"property_type":50,"property_id":"F1","type":1,"message":"بعد از بستن","media_links":[],"replied_to":null})"),
              200);
    // The count rises from 1 to 2 because the listener under `test` is still subscribed: the event
    // was delivered, and only the closed holder missed it.
    ASSERT_TRUE(idle([&] { return heard == 2; }));
    QTest::qWait(50);
    EXPECT_EQ(state().messages, before);
}

// A picture or a recording sent while a note is edited is a new note: the edited note
// keeps its text, and edit mode ends.
TEST_F(FileNotesServerTest, MediaSentWhileEditingIsANewNote)
{
    open(file.id);
    holder->add(EditNoteMessage{messageWithId(shown(), u"n-2"_s)});
    ASSERT_TRUE(idle([&] { return state().editingMessage.has_value(); }));
    server.clearRequests();
    holder->add(SendNoteMedia{u"https://cdn.example/new.jpg"_s, u"عکس"_s});
    ASSERT_TRUE(idle([&] { return shown().size() == 4; }));
    EXPECT_TRUE(sent("PUT").isEmpty());
    // The note being edited answers n-1, yet `replied_to` is null: the new picture takes over
    // neither the id nor the quote of that note.
    EXPECT_EQ(sent("POST"), QStringList{
        uR"(propertyNote {"property_type":50,"property_id":"F1","type":3,"message":"عکس","media_links":["https://cdn.example/new.jpg"],"replied_to":null})"_s});
    EXPECT_EQ(messageWithId(shown(), u"n-2"_s).text, text("باشه"));
    EXPECT_FALSE(state().editingMessage);
}

// A text the server refused comes back into the composer, which had emptied itself.
TEST_F(FileNotesServerTest, ARefusedTextComesBackToTheComposer)
{
    open(file.id);
    struct Case {
        const char *name;
        bool editing;
        const char *path;
        const char *method;
    };
    const Case cases[] = {
        {"a new note", false, "propertyNote", "POST"},
        {"an edit", true, "propertyNote/n-2", "PUT"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Without edit mode the text would go out as a POST, and the failure set up for the PUT
        // would never be met.
        if (c.editing) {
            holder->add(EditNoteMessage{messageWithId(shown(), u"n-2"_s)});
            ASSERT_TRUE(idle([&] { return state().editingMessage.has_value(); }));
        }
        // Fills in the call to refuse; the second row gives path `propertyNote/n-2` with method
        // `PUT`. It is set again in each round because a failure is used up by one call.
        ASSERT_TRUE(server.fail(json::parse(
            QStringLiteral(R"({"path":"%1","method":"%2","status":500,"message":"خطا"})").arg(text(c.path), text(c.method))
                .toStdString())));
        // Emptying the box first means that the text found below can only have been put back by
        // the refusal.
        state().textController->setText(QString()); // the composer empties its box as it sends
        holder->add(SendNoteText{u"متن مهم"_s});
        ASSERT_TRUE(idle([&] { return state().textController->text() == u"متن مهم"; }));
        // Still the three loaded notes in both rounds: a refused new note is not left in the
        // thread.
        EXPECT_EQ(shown().size(), 3u);
        EXPECT_EQ(messageWithId(shown(), u"n-2"_s).text, text("باشه"));
        // Edit mode ends even when the edit was refused, so only the text comes back, not the link
        // to the note.
        EXPECT_FALSE(state().editingMessage);
    }
}

// A live create of a note the thread already shows (its own send, told back) replaces it.
TEST_F(FileNotesServerTest, ALiveCreateOfAShownNoteReplacesIt)
{
    open(file.id);
    holder->add(SendNoteText{u"یکبار"_s});
    ASSERT_TRUE(idle([&] { return shown().size() == 4; }));
    const QString id = shown().front().id;
    // The realtime handler stored the note and tells the page, twice.
    for (int round = 0; round < 2; ++round) {
        // Published straight on the bus, with no server call. The event names the file by its
        // server id F1, not by the local `file.id`.
        bus.publish(u"activity_notify"_s,
                    QVariantMap{{u"type"_s, u"create"_s}, {u"id"_s, id}, {u"ids"_s, QStringList()}, {u"fileId"_s, u"F1"_s}});
        QTest::qWait(50);
    }
    // Two events on top of the send itself must still leave one entry: three loaded notes and this
    // one make four.
    EXPECT_EQ(shownIds().count(id), 1);
    EXPECT_EQ(shown().size(), 4u);
    const auto stored = repo<FileRepository>()->getById<File>(file.id);
    EXPECT_EQ(stored->notes.size(), 1u);
}

// The thread colour is kept in the settings.
TEST_F(FileNotesServerTest, TheThreadColourIsSaved)
{
    open(file.id);
    holder->add(ToggleThreadPalette{true});
    ASSERT_TRUE(idle([&] { return state().paletteOpen; }));
    holder->add(ChangeThreadColor{8});
    ASSERT_TRUE(idle([&] { return state().threadColor == 8; }));
    EXPECT_EQ(settings->chatColor, 8);
    // Opening the palette saves nothing; the single save comes from the change of colour.
    EXPECT_EQ(saves, 1);
    // Loads the thread again, so the 8 below has to come from the settings and not from the
    // earlier state.
    open(file.id);
    EXPECT_EQ(state().threadColor, 8) << "reopened";
}

// The local server checks what a note call carries, as the agency's server does.
TEST_F(FileNotesServerTest, TheServerRefusesMalformedNoteCalls)
{
    struct Case {
        const char *name;
        const char *method;
        const char *path;
        const char *body;
        int status;
    };
    // Malformed values are answered with 400, well-formed calls that name an unknown file or note
    // with 404. The accepted row at the end shows that the common body is valid, so the refusals
    // come from what each row changes.
    const Case cases[] = {
        {"a text property type", "POST", "propertyNote",
         R"({"property_type":"50","property_id":"F1","type":1,"message":"x","media_links":[],"replied_to":null})", 400},
        {"an unknown note type", "POST", "propertyNote",
         R"({"property_type":50,"property_id":"F1","type":9,"message":"x","media_links":[],"replied_to":null})", 400},
        {"a link that is not a text", "POST", "propertyNote",
         R"({"property_type":50,"property_id":"F1","type":3,"message":"x","media_links":[1],"replied_to":null})", 400},
        {"an answer to a number", "POST", "propertyNote",
         R"({"property_type":50,"property_id":"F1","type":1,"message":"x","media_links":[],"replied_to":5})", 400},
        {"an unknown file", "POST", "propertyNote",
         R"({"property_type":50,"property_id":"F9","type":1,"message":"x","media_links":[],"replied_to":null})", 404},
        {"an edit of an unknown note", "PUT", "propertyNote/n-404",
         R"({"property_type":50,"property_id":"F1","type":1,"message":"x","media_links":[],"replied_to":null})", 404},
        {"a delete of an unknown note", "DELETE", "propertyNote/n-404", nullptr, 404},
        {"a good note", "POST", "propertyNote",
         R"({"property_type":50,"property_id":"F1","type":1,"message":"x","media_links":[],"replied_to":null})", 200},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A check that does not stop the loop, so one wrong status still lets the remaining rows
        // run, and the trace names the row.
        EXPECT_EQ(otherDevice(c.method, text(c.path), c.body), c.status);
    }
}
