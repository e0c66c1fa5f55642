/*
 * Checks how JSON records for contacts, tasks, notes, districts and hashtags become stored
 * entities, and how changes to some of them spread into files that refer to them. A typical test
 * feeds a record to an upsert, looks at the returned entity, then reads the store again to see
 * that the same values were written. Sending a second record with the same _id shows that the row
 * is updated in place and that absent keys clear their fields. The signed-in user matters
 * throughout, because new records are tied to that account.
 */
#include "RepositoryFixture.h"

#include "repositories/ContactRepository.h"
#include "repositories/DistrictRepository.h"
#include "repositories/FileNoteRepository.h"
#include "repositories/FileRepository.h"
#include "repositories/HashtagRepository.h"
#include "repositories/NoteRepository.h"
#include "repositories/TaskRepository.h"
#include "server/JsonFields.h"
#include "store/entities/Contact.h"

using namespace dv;
using namespace dv::test;

namespace {

class PeopleRepositoriesTest : public RepositoryTest {
protected:
    // The owner must be signed in before a test runs, since the upserts take the account for the
    // user relation from the current user.
    void SetUp() override
    {
        RepositoryTest::SetUp();
        makeAgency();
        signIn(owner);
    }
};

} // namespace

// Codes are mapped one by one in the order given: 10 becomes 2, 9 becomes 1 and 16 becomes 8,
// while 1, 6 and 8 stay as they are. Null entries are dropped and duplicates kept, so [16, 9, 8]
// is stored as "8", "1", "8".
TEST_F(PeopleRepositoriesTest, ContactTypesBecomeLiveTradeCodesAsTexts)
{
    struct Case { const char *types; QStringList stored; };
    const Case cases[] = {
        {R"([1, 10, null, 6])", {text("1"), text("2"), text("6")}},
        {R"([])", {}},
        {R"([16, 9, 8])", {text("8"), text("1"), text("8")}},
        {R"(null)", {}},
    };
    const auto contacts = repo<ContactRepository>();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.types);
        const auto record = parseObject(std::string(R"({"_id":"c-1","name_family":"علی رضایی","type":)") + c.types + "}");
        const Contact contact = contacts->upsertFromJson(record);
        // An unset list and an empty one are treated alike here, so the null and [] rows can share
        // the same expected value.
        EXPECT_EQ(contact.typeList.value_or(QStringList()), c.stored);
        EXPECT_EQ(contacts->findByServerId(text("c-1"))->typeList.value_or(QStringList()), c.stored);
    }
    EXPECT_EQ(contacts->box<Contact>().count(), 1u) << "the same _id updates in place";
}

// An upsert replaces the whole contact: the second record has no job or gender, so both end up
// unset. It also copies the new name and first mobile into files whose customer is this contact,
// whichever account the file belongs to.
TEST_F(PeopleRepositoriesTest, ContactUpsertFillsFieldsClearsAbsentOnesAndRefreshesFiles)
{
    const auto contacts = repo<ContactRepository>();
    Contact first = contacts->upsertFromJson(parseObject(R"({"_id":"c-7","gender":2,"name_family":"مریم احمدی",
        "mobile_1":"09121234567","mobile_2":"09351112233","phone_1":"02188776655","address":"تهران، ونک","job":"پزشک"})"));
    EXPECT_EQ(first.user.targetId(), owner.id);
    EXPECT_EQ(first.gender, 2);
    EXPECT_EQ(first.job, text("پزشک"));

    const File owned = addFile(1, 1, [&](File &f) { f.customer.setTargetId(first.id); });
    User elsewhere = makeUser("u-baran", "مشاور املاک باران", UserType::user);
    // The callback replaces the owner that addFile sets by default, which gives a file of another
    // account with the same customer.
    const File otherAccount = addFile(1, 1, [&](File &f) {
        f.user.setTargetId(elsewhere.id);
        f.customer.setTargetId(first.id);
    });

    const Contact again = contacts->upsertFromJson(parseObject(R"({"_id":"c-7","name_family":"مریم احمدی‌نژاد","mobile_1":"09127654321"})"));
    EXPECT_EQ(again.id, first.id);
    EXPECT_FALSE(again.job) << "an absent key clears the field";
    EXPECT_FALSE(again.gender);
    for (const File &file : {owned, otherAccount}) {
        // The local File objects were copied before the second upsert, so the current values have
        // to be read from the store by id.
        const File stored = *contacts->getById<File>(file.id);
        EXPECT_EQ(stored.customerName, text("مریم احمدی‌نژاد"));
        EXPECT_EQ(stored.customerMobile, text("09127654321"));
    }
}

// The four records lack an _id, have a number as _id, have a number as mobile, and have a text
// among the types. In each case the error must come before anything is written, even when the _id
// itself is good, so the count stays at zero.
TEST_F(PeopleRepositoriesTest, ABadContactRecordWritesNothing)
{
    const auto contacts = repo<ContactRepository>();
    for (const char *record : {R"({"name_family":"بدون شناسه"})", R"({"_id":5})",
                               R"({"_id":"c-9","mobile_1":9121234567})", R"({"_id":"c-9","type":["1"]})"}) {
        SCOPED_TRACE(record);
        EXPECT_THROW(contacts->upsertFromJson(parseObject(record)), JsonTypeError);
    }
    EXPECT_EQ(contacts->box<Contact>().count(), 0u);
}

TEST_F(PeopleRepositoriesTest, ContactByMobileLooksInTheAccountOnly)
{
    const auto contacts = repo<ContactRepository>();
    contacts->upsertFromJson(parseObject(R"({"_id":"c-1","name_family":"حسین کریمی","mobile_1":"09121111111","mobile_2":"09352222222"})"));
    contacts->upsertFromJson(parseObject(R"({"_id":"c-2","name_family":"بی‌شماره"})"));
    User elsewhere = makeUser("u-baran", "مشاور املاک باران", UserType::user);
    // The contact is filed under whoever is signed in at the time of the upsert, so the user is
    // switched for this one record and switched back before the lookups.
    signIn(elsewhere);
    contacts->upsertFromJson(parseObject(R"({"_id":"c-3","name_family":"دیگری","mobile_1":"09123333333"})"));
    signIn(owner);

    EXPECT_EQ(contacts->findByMobile(text("09121111111"))->serverId, text("c-1"));
    // Either mobile field can match, so both numbers of c-1 lead to the same contact.
    EXPECT_EQ(contacts->findByMobile(text("09352222222"))->serverId, text("c-1"));
    // An absent number is a lookup of its own: it finds the account's contact that has no mobile
    // stored.
    EXPECT_EQ(contacts->findByMobile(std::nullopt)->serverId, text("c-2"));
    EXPECT_FALSE(contacts->findByMobile(text("09123333333"))) << "another account's contact";
}

// The presence of doneBy marks a task as done, and completedBy is set only if that id is known, be
// it the account itself or one of its agents. Assignees are replaced by the record's list on each
// upsert, and unknown ids are skipped: ["a-reza","a-unknown"] leaves only the agent.
TEST_F(PeopleRepositoriesTest, TaskDoneByTheAccountOrAnAgentAndAssigneesAreTheRecordsList)
{
    const auto tasks = repo<TaskRepository>();
    Task task = tasks->upsertFromJson(parseObject(R"({"_id":"t-1","title":"بازدید از واحد سعادت‌آباد",
        "create":1700000000000,"endDate":1700086400000,"doneBy":"u-aftab","assignedTo":["a-reza","a-unknown"]})"));
    EXPECT_TRUE(task.isDone);
    EXPECT_EQ(task.completedBy.targetId(), owner.id);
    EXPECT_EQ(task.user.targetId(), owner.id);
    EXPECT_EQ(task.assignedTo.ids(), std::vector<ObjectId>{agent.id});

    task = tasks->upsertFromJson(parseObject(R"({"_id":"t-1","create":1700000000000,"doneBy":"a-nobody",
        "assignedTo":["a-sara","a-reza"]})"));
    EXPECT_TRUE(task.isDone);
    EXPECT_FALSE(task.completedBy.hasTarget()) << "an unknown completer";
    // Read from the store to show that the order of assignees and the cleared fields were saved,
    // not just set on the returned object.
    const Task stored = *tasks->findByServerId(text("t-1"));
    EXPECT_EQ(stored.assignedTo.ids(), (std::vector<ObjectId>{secretary.id, agent.id})) << "in the record's order";
    EXPECT_FALSE(stored.title);
    EXPECT_FALSE(stored.endDate);

    task = tasks->upsertFromJson(parseObject(R"({"_id":"t-1","create":1,"doneBy":"a-sara","assignedTo":["a-sara"]})"));
    EXPECT_EQ(task.completedBy.targetId(), secretary.id);
    EXPECT_EQ(tasks->findByServerId(text("t-1"))->assignedTo.ids(), std::vector<ObjectId>{secretary.id})
        << "an agent taken off the task is no longer assigned";
    // Without doneBy the finished task is open again, and the four upserts together leave a single
    // row.
    task = tasks->upsertFromJson(parseObject(R"({"_id":"t-1","create":1,"assignedTo":[]})"));
    EXPECT_FALSE(task.isDone);
    EXPECT_EQ(tasks->box<Task>().count(), 1u);
}

// A task needs both create and assignedTo, where an empty list is enough for the latter. A note
// needs the date object, though its alarm may be missing, as {"date":{}} is accepted in the next
// test.
TEST_F(PeopleRepositoriesTest, TaskAndNoteRecordsWithoutRequiredKeysWriteNothing)
{
    const auto tasks = repo<TaskRepository>();
    const auto notes = repo<NoteRepository>();
    EXPECT_THROW(tasks->upsertFromJson(parseObject(R"({"_id":"t-2","assignedTo":[]})")), JsonTypeError);
    EXPECT_THROW(tasks->upsertFromJson(parseObject(R"({"_id":"t-2","create":1})")), JsonTypeError);
    EXPECT_THROW(notes->upsertFromJson(parseObject(R"({"_id":"n-1","title":"یادداشت"})")), JsonTypeError);
    EXPECT_EQ(tasks->box<Task>().count(), 0u);
    EXPECT_EQ(notes->box<Note>().count(), 0u);
}

TEST_F(PeopleRepositoriesTest, NotesBelongToTheUserAndRemoveByServerId)
{
    // The agent takes the place of the owner signed in by SetUp, so the note must be tied to the
    // agent's own id.
    signIn(agent);
    const auto notes = repo<NoteRepository>();
    // The alarm comes from inside the date object, while createDate is filled from updated_at.
    Note note = notes->upsertFromJson(parseObject(R"({"_id":"n-1","user_ref":"a-reza","title":"تماس با مالک",
        "body":"ساعت ۱۷ تماس گرفته شود","date":{"alarm":1700003600000},"updated_at":1700000000000})"));
    EXPECT_EQ(note.user.targetId(), agent.id);
    EXPECT_EQ(note.alarmDate, 1700003600000);
    EXPECT_EQ(note.createDate, 1700000000000);
    note = notes->upsertFromJson(parseObject(R"({"_id":"n-1","date":{}})"));
    EXPECT_FALSE(note.alarmDate);
    EXPECT_FALSE(note.title);
    EXPECT_EQ(notes->box<Note>().count(), 1u);

    // The return value tells whether a row was removed, so repeating the call gives false instead
    // of an error.
    EXPECT_TRUE(notes->removeByServerId(text("n-1")));
    EXPECT_FALSE(notes->removeByServerId(text("n-1")));
    EXPECT_FALSE(repo<TaskRepository>()->removeByServerId(text("t-none")));
}

// Only the first match goes: a, b, a becomes b, a. A link the note does not hold, or a note id
// that is not stored, changes nothing, so the list still has two entries at the end.
TEST_F(PeopleRepositoriesTest, FileNoteLosesOneOccurrenceOfAMediaLink)
{
    const auto notes = repo<FileNoteRepository>();
    FileNote note;
    note.serverId = text("fn-1");
    note.documents = QStringList{text("https://media.example/a.jpg"), text("https://media.example/b.m4a"),
                                 text("https://media.example/a.jpg")};
    notes->put(note);
    notes->removeMediaLink(text("fn-1"), text("https://media.example/a.jpg"));
    EXPECT_EQ(notes->findByServerId(text("fn-1"))->documents,
              (QStringList{text("https://media.example/b.m4a"), text("https://media.example/a.jpg")}));
    notes->removeMediaLink(text("fn-1"), text("https://media.example/none.jpg"));
    notes->removeMediaLink(text("fn-unknown"), text("https://media.example/b.m4a"));
    EXPECT_EQ(notes->findByServerId(text("fn-1"))->documents->size(), 2);
}

// A file keeps the names as one string in which each name is followed by the separator #,#,#,#.
// The first entry of each string ends with the same word as the second, so replacing by plain text
// search would damage it; the rename has to work on whole entries.
TEST_F(PeopleRepositoriesTest, DistrictAndHashtagUpsertsRenameTheirEntriesInFiles)
{
    const auto districts = repo<DistrictRepository>();
    const auto hashtags = repo<HashtagRepository>();
    districts->saveDistrictFromJson(parseObject(R"({"_id":"d-1","title":"ونک"})"));
    districts->saveDistrictFromJson(parseObject(R"({"_id":"d-2","title":"شهرک غرب ونک"})"));
    hashtags->upsertFromJson(parseObject(R"({"_id":"h-1","title":"فوری"})"));
    const File file = addFile(1, 1, [](File &f) {
        f.districts = QStringList{text("d-2"), text("d-1")};
        f.districtNames = text("شهرک غرب ونک#,#,#,#ونک#,#,#,#");
        f.hashtags = QStringList{text("h-1")};
        f.hashtagNames = text("خیلی فوری#,#,#,#فوری#,#,#,#");
    });

    // The second upsert of d-1 is what triggers the rename in the file; the other district's
    // entry, which contains the old title, must stay untouched.
    const District renamed = districts->saveDistrictFromJson(parseObject(R"({"_id":"d-1","title":"ونک جدید"})"));
    EXPECT_EQ(renamed.title, text("ونک جدید"));
    EXPECT_EQ(renamed.user.targetId(), owner.id);
    hashtags->upsertFromJson(parseObject(R"({"_id":"h-1","title":"ضروری"})"));
    File stored = *districts->getById<File>(file.id);
    EXPECT_EQ(stored.districtNames, text("شهرک غرب ونک#,#,#,#ونک جدید#,#,#,#")) << "only the district's own entry";
    EXPECT_EQ(stored.hashtagNames, text("خیلی فوری#,#,#,#ضروری#,#,#,#"));

    // Without a title the entry keeps its separator.
    districts->saveDistrictFromJson(parseObject(R"({"_id":"d-1"})"));
    stored = *districts->getById<File>(file.id);
    EXPECT_EQ(stored.districtNames, text("شهرک غرب ونک#,#,#,##,#,#,#"));
    EXPECT_FALSE(districts->findByServerId(text("d-1"))->title);

    // With true as the last argument the hashtag is removed instead of renamed: its id leaves the
    // file's list, its entry goes together with the separator, and the hashtag itself is deleted.
    // The remaining name has no id in this file and is left alone.
    repo<FileRepository>()->renameHashtagInFiles(text("h-1"), QString(), true);
    stored = *districts->getById<File>(file.id);
    EXPECT_EQ(stored.hashtagNames, text("خیلی فوری#,#,#,#"));
    EXPECT_EQ(stored.hashtags, QStringList());
    EXPECT_FALSE(hashtags->findByServerId(text("h-1")));
}
