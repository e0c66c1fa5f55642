/*
 * Follows a file note from server JSON to the screen: upsertFromJson turns a record into a stored
 * note, and messageOf turns a stored note into a thread message. The first two tests store their
 * records twice, directly or by a realtime push, and read the note back from the store. The third
 * gives notes chosen authors and sends them down the loading, reply reference and live paths. The
 * last loads a whole thread and compares its order, authors and quotes. The three notes stored by
 * the fixture are there before each test begins, so counts and orders include them.
 */
#include "FileNotesFixture.h"

#include "common/media/AppImage.h"
#include "repositories/FileRepository.h"

using namespace dv;
using namespace dv::test;
using namespace Qt::Literals::StringLiterals;
namespace json = boost::json;

namespace {

using FileNoteRecordsTest = FileNotesTest;

// One record through the store's single mapping: its type, its time, its links and its
// author.
struct UpsertCase {
    const char *name;
    const char *record;
    std::optional<MessageType> type;
    // Expected time exactly as the record carries it, with no change of unit; 0 when the record
    // has neither create nor created_at.
    qint64 createdDate;
    QStringList documents;
    const char *author; // the author's server id
};

// The ids differ from each other and from the seeded n-1 to n-3, so each row adds exactly one
// note. In the second row created_at is 5 and create is 1748760000123, and the stored time must be
// the latter.
const UpsertCase kUpsertCases[] = {
    {"an unknown type", R"({"_id":"u-1","file_ref":"F1","owner_ref":"u-aftab","user_ref":"a-reza","type":7,"created_at":5})",
     MessageType::unknown, 5, {}, "a-reza"},
    {"create wins over created_at",
     R"({"_id":"u-2","file_ref":"F1","owner_ref":"u-aftab","user_ref":"a-reza","type":1,"created_at":5,"create":1748760000123})",
     MessageType::text, 1748760000123, {}, "a-reza"},
    {"the owner's note", R"({"_id":"u-3","file_ref":"F1","owner_ref":"u-aftab","user_ref":"u-aftab","type":2,
       "media_links":["https://cdn.example/v.m4a"]})",
     MessageType::voice, 0, {u"https://cdn.example/v.m4a"_s}, "u-aftab"},
    {"links replaced, not added", R"({"_id":"u-4","file_ref":"F1","owner_ref":"u-aftab","user_ref":"a-reza","type":3,
       "media_links":["https://cdn.example/a.jpg","https://cdn.example/b.jpg"]})",
     MessageType::image, 0, {u"https://cdn.example/a.jpg"_s, u"https://cdn.example/b.jpg"_s}, "a-reza"},
};

} // namespace

TEST_F(FileNoteRecordsTest, OneMappingStoresEveryNoteRecord)
{
    // A failed ASSERT inside the loop leaves the whole test, so the later rows are then not run;
    // the trace names the row that failed.
    for (const UpsertCase &c : kUpsertCases) {
        SCOPED_TRACE(c.name);
        const json::object record = parseObject(c.record);
        // The same record twice: one note, its links as the record has them.
        const FileNote first = repo<FileNoteRepository>()->upsertFromJson(record);
        // The second call has to find the note by its server id and update it. Appending links
        // here would leave the last row with four documents instead of two.
        const FileNote again = repo<FileNoteRepository>()->upsertFromJson(record);
        EXPECT_EQ(again.id, first.id);
        const auto stored = repo<FileNoteRepository>()->findByServerId(first.serverId.value());
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->messageType, c.type);
        EXPECT_EQ(stored->createdDate, c.createdDate);
        // A record without media_links may leave the list absent or empty; value_or makes both
        // pass.
        EXPECT_EQ(stored->documents.value_or(QStringList()), c.documents);
        const auto author = stored->user.target();
        ASSERT_TRUE(author);
        EXPECT_EQ(author->serverId, text(c.author));
    }
    // Three seeded notes and four rows make seven, although upsertFromJson ran eight times in the
    // loop.
    EXPECT_EQ(repo<FileNoteRepository>()->notesOfFile(u"F1"_s).size(), 3u + std::size(kUpsertCases));
}

// The realtime handler stores a pushed note through the same mapping before it tells the
// open pages: sent twice, its links stay those of the record.
TEST_F(FileNoteRecordsTest, APushedNoteIsStoredThroughTheSameMapping)
{
    // The push travels over the socket, so the device must have joined before the server emits
    // anything.
    joinRealtime();
    int heard = 0;
    // Counts deliveries on the bus. The handler stores the note before it tells the bus, so once
    // the count rises the note can be read from the store.
    bus.subscribe(u"activity_notify"_s, makeEventCallback([&](const QVariant &, const EventReply &) { ++heard; }),
                  u"test"_s);
    // Carries both times on purpose: create must win over created_at, which is 7 here. The note's
    // fields sit under content.data, not at the top of the event.
    const char *event = R"({"event":"activity_notify","timestamp":9,"content":{"type":"create","data":
        {"_id":"p-1","file_ref":"F1","owner_ref":"u-aftab","user_ref":"u-aftab","type":3,"create":1748760000000,
         "created_at":7,"message":"نما","media_links":["https://cdn.example/p.jpg"]}}})";
    // Each round waits for its own delivery, so the second push meets a note that is already
    // stored and takes the update path rather than the insert.
    for (int round = 1; round <= 2; ++round) {
        ASSERT_TRUE(server.emit(json::parse(event)));
        ASSERT_TRUE(idle([&] { return heard == round; })) << server.output().toStdString();
    }
    const auto note = repo<FileNoteRepository>()->findByServerId(u"p-1"_s);
    ASSERT_TRUE(note);
    // Still one link after two pushes: the second replaced the list instead of adding to it.
    EXPECT_EQ(note->documents, QStringList{u"https://cdn.example/p.jpg"_s});
    EXPECT_EQ(note->createdDate, 1748760000000);
    EXPECT_EQ(note->messageType, MessageType::image);
    EXPECT_EQ(note->user.targetId(), ObjectId(owner.id)) << "the owner's own note is the account's";
    // Read again from the store, because the fixture's file is a copy taken before the push.
    const auto stored = repo<FileRepository>()->getById<File>(file.id);
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->notes.containsId(note->id)) << "the file's relation holds the note once";
}

// Each path builds its author and its content by its own rules.
TEST_F(FileNoteRecordsTest, NotesBecomeMessagesByTheRulesOfTheirPath)
{
    // No load is requested: messageOf is called directly, so the path is the only thing that
    // varies for a given note.
    FileNotesStateHolder notes(services());
    // A user whose name is absent altogether, not merely empty. It is saved after the reset so
    // that the stored user lacks the name too.
    User nameless = makeUser("a-nameless", "", UserType::agent, &owner);
    nameless.fullName.reset();
    repo<UserRepository>()->save(nameless);
    // Stores the record, then replaces the author on the returned note. Every record names a-reza,
    // so without this step the rows with no user, no name or the owner could not be built from the
    // same JSON.
    const auto noteOf = [&](const char *record, const User *author) {
        FileNote note = repo<FileNoteRepository>()->upsertFromJson(parseObject(record));
        if (author)
            note.user.setTarget(*author);
        else
            note.user.clear();
        return note;
    };
    using Path = FileNotesStateHolder::Path;
    const QString deleted = FileNotesStateHolder::kDeletedUser.toString();
    const QString defaultPicture = profileImageUrlOrDefault(nullptr);

    // What one note must look like on one path. An empty optional means the message must carry no
    // role or no extra at all, which differs from an extra whose text is empty.
    struct Case {
        const char *name;
        const char *record;
        const User *author;
        Path path;
        QString firstName;
        QString imageUrl;
        std::optional<ThreadRole> role;
        std::optional<ThreadExtra> extra;
        QString mimeType;
    };
    const char *text1 = R"({"_id":"t-1","file_ref":"F1","owner_ref":"u-aftab","user_ref":"a-reza","type":1,"message":"سلام"})";
    const char *voice = R"({"_id":"v-1","file_ref":"F1","owner_ref":"u-aftab","user_ref":"a-reza","type":2,"media_links":["https://cdn.example/v.m4a"]})";
    const char *image = R"({"_id":"i-1","file_ref":"F1","owner_ref":"u-aftab","user_ref":"a-reza","type":3,"media_links":["https://cdn.example/i.jpg"]})";
    const char *video = R"({"_id":"m-1","file_ref":"F1","owner_ref":"u-aftab","user_ref":"a-reza","type":4,"message":"","media_links":["https://cdn.example/m.mp4"]})";
    // Rows for the same note differ by path. With no user, loading and reply reference give the
    // deleted user's name while live leaves it empty; with a user who has no name, only the reply
    // reference falls back to it. A voice note has an empty extra when loaded, none when live, and
    // a spoken label such as "یادداشت صوتی" when quoted.
    const Case cases[] = {
        {"no user, loading", text1, nullptr, Path::loading, deleted, defaultPicture, ThreadRole::agent, {}, {}},
        {"no user, reply reference", text1, nullptr, Path::replyReference, deleted, QString(), {}, {}, {}},
        {"no user, live", text1, nullptr, Path::live, QString(), defaultPicture, ThreadRole::agent, {}, {}},
        {"no name, loading", text1, &nameless, Path::loading, QString(), defaultPicture, ThreadRole::agent, {}, {}},
        {"no name, reply reference", text1, &nameless, Path::replyReference, deleted, defaultPicture, {}, {}, {}},
        {"the owner, live", text1, &owner, Path::live, owner.fullName.value(), profileImageUrlOrDefault(&owner),
         ThreadRole::admin, {}, {}},
        {"voice, loading", voice, &agent, Path::loading, agent.fullName.value(), profileImageUrlOrDefault(&agent),
         ThreadRole::agent, ThreadExtra{u""_s, {}}, u"audio/mp4"_s},
        {"voice, live", voice, &agent, Path::live, agent.fullName.value(), profileImageUrlOrDefault(&agent),
         ThreadRole::agent, std::nullopt, u"audio/mp4"_s},
        {"voice, reply reference", voice, &agent, Path::replyReference, agent.fullName.value(),
         profileImageUrlOrDefault(&agent), {}, ThreadExtra{u"یادداشت صوتی"_s, {}}, QString()},
        {"picture, reply reference", image, &agent, Path::replyReference, agent.fullName.value(),
         profileImageUrlOrDefault(&agent), {}, ThreadExtra{u"تصویر"_s, {}}, QString()},
        {"picture, loading", image, &agent, Path::loading, agent.fullName.value(), profileImageUrlOrDefault(&agent),
         ThreadRole::agent, ThreadExtra{u""_s, {}}, QString()},
        {"video, reply reference", video, &agent, Path::replyReference, agent.fullName.value(),
         profileImageUrlOrDefault(&agent), {}, ThreadExtra{u"ویدئو"_s, {}}, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto message = notes.messageOf(noteOf(c.record, c.author), c.path);
        ASSERT_TRUE(message);
        EXPECT_EQ(message->author.firstName, c.firstName);
        EXPECT_EQ(message->author.imageUrl, c.imageUrl);
        EXPECT_EQ(message->author.role, c.role);
        EXPECT_EQ(message->extra, c.extra);
        // QString compares null and empty as equal, so the rows may use either for no MIME type.
        EXPECT_EQ(message->mimeType, c.mimeType);
        EXPECT_TRUE(message->author.lastName.isEmpty());
        if (message->kind != ThreadMessageKind::text) {
            EXPECT_EQ(message->size, 1);
            EXPECT_EQ(message->durationMs, message->kind == ThreadMessageKind::audio ? -1 : 0);
            EXPECT_FALSE(message->uri.isEmpty());
            EXPECT_EQ(message->name, message->uri.section(u'/', -1));
        }
    }
    // An unknown type is never shown, on any path.
    const FileNote unknown = noteOf(R"({"_id":"x-1","file_ref":"F1","owner_ref":"u-aftab","user_ref":"a-reza","type":7,"message":"?"})", &agent);
    for (const Path path : {Path::loading, Path::replyReference, Path::live})
        EXPECT_FALSE(notes.messageOf(unknown, path));
    // A reply reference carries no quote of its own; a loaded note quotes its reference.
    const auto answer = notes.messageOf(*repo<FileNoteRepository>()->findByServerId(u"n-2"_s), Path::loading);
    // The seed makes n-2 an answer to n-1. The check comes first because the lines below
    // dereference both the message and its quote.
    ASSERT_TRUE(answer && answer->repliedMessage);
    EXPECT_EQ(answer->repliedMessage->id, u"n-1"_s);
    EXPECT_EQ(answer->repliedMessage->text, text("بازدید فردا"));
    EXPECT_FALSE(answer->repliedMessage->repliedMessage);
    // An id that matches no stored note gives an empty result, not a placeholder message.
    EXPECT_FALSE(notes.replyReferenceOf(u"missing"_s));
}

// A loaded note quotes the note it answers, on its file or another, and nothing when it
// answers nothing: not even a stored note whose id came empty.
TEST_F(FileNoteRecordsTest, ALoadedNoteQuotesWhatItAnswersAndNothingElse)
{
    // The first two notes stand on F2: one with an empty id, one that n-4 answers from F1. Of the
    // others, n-5 answers an id that does not exist, and n-6 has an empty replied_to, which must
    // not be matched to the note with the empty id.
    const char *records[] = {
        R"({"_id":"","file_ref":"F2","owner_ref":"u-aftab","user_ref":"u-aftab","type":1,"message":"بی شناسه","created_at":1748750000})",
        R"({"_id":"n-9","file_ref":"F2","owner_ref":"u-aftab","user_ref":"u-aftab","type":1,"message":"روی فایل دیگر","created_at":1748750000})",
        R"({"_id":"n-4","file_ref":"F1","owner_ref":"u-aftab","user_ref":"a-reza","type":1,"message":"ب","created_at":1748761000,"replied_to":"n-9"})",
        R"({"_id":"n-5","file_ref":"F1","owner_ref":"u-aftab","user_ref":"a-reza","type":1,"message":"پ","created_at":1748762000,"replied_to":"gone"})",
        R"({"_id":"n-6","file_ref":"F1","owner_ref":"u-aftab","user_ref":"u-aftab","type":1,"message":"ت","created_at":1748763000,"replied_to":""})",
    };
    for (const char *record : records)
        repo<FileNoteRepository>()->upsertFromJson(parseObject(record));
    // Opened only after the records are stored, since the load has to find them; the server was
    // seeded with n-1 to n-3 alone.
    open(file.id);

    struct Case {
        const char *id;
        const User *author;
        const char *quotedId; // "" when the note quotes nothing
        const User *quotedAuthor;
        const char *quotedText;
    };
    // Newest first: n-6 at 1748763000 down to n-1 at 1748760000. The times in the records above
    // fix this order, so changing one may move its row.
    const Case cases[] = {
        {"n-6", &owner, "", nullptr, ""},
        {"n-5", &agent, "", nullptr, ""},
        {"n-4", &agent, "n-9", &owner, "روی فایل دیگر"},
        {"n-3", &agent, "", nullptr, ""},
        {"n-2", &owner, "n-1", &agent, "بازدید فردا"},
        {"n-1", &agent, "", nullptr, ""},
    };
    // Six notes, all of F1. The two on F2 must not be listed, even though n-9 appears as a quote.
    // Equal sizes also keep the index below in range.
    ASSERT_EQ(shown().size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case &c = cases[i];
        const ThreadMessage &message = shown()[i];
        SCOPED_TRACE(c.id);
        EXPECT_EQ(message.id, text(c.id));
        // The message carries the author's server id, not the local one.
        EXPECT_EQ(message.author.id, c.author->serverId.value());
        EXPECT_EQ(message.author.firstName, c.author->fullName.value());
        if (*c.quotedId == '\0') {
            EXPECT_FALSE(message.repliedMessage);
            continue;
        }
        ASSERT_TRUE(message.repliedMessage);
        EXPECT_EQ(message.repliedMessage->id, text(c.quotedId));
        EXPECT_EQ(message.repliedMessage->text, text(c.quotedText));
        EXPECT_EQ(message.repliedMessage->author.firstName, c.quotedAuthor->fullName.value());
        EXPECT_FALSE(message.repliedMessage->repliedMessage);
    }
}
