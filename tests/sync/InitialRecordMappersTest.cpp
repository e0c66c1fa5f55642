/*
 * Checks how the mappers turn the JSON records of a first download into local entities. The
 * fixture stores an agency, signs its owner in and fills the lookup maps that stand for records
 * already downloaded; each test then parses a small record, hands it to one mapper and compares
 * the entity that comes back. File records resolve districts, agents and contacts through those
 * maps, while cities go through a page cache backed by the store. Several cases use unknown, null,
 * repeated or absent keys to pin down what is dropped, defaulted or refused.
 */
#include "RepositoryFixture.h"

#include "repositories/CityRepository.h"
#include "repositories/FileNoteRepository.h"
#include "server/JsonFields.h"
#include "store/entities/DravonelFilter.h"
#include "store/entities/DravonelPosition.h"
#include "sync/InitialRecordMappers.h"

#include <gtest/gtest.h>

using namespace dv;
using namespace dv::test;

namespace {

class InitialRecordMappersTest : public RepositoryTest {
protected:
    // The base set-up and makeAgency come first because the later lines use the owner and agent
    // records, and the maps need the agent's local id.
    void SetUp() override
    {
        RepositoryTest::SetUp();
        makeAgency();
        signIn(owner);
        District vanak;
        vanak.serverId = text("d-vanak");
        vanak.title = text("ونک");
        District punak;
        punak.serverId = text("d-punak");
        punak.title = text("پونک");
        maps.districtsByServerId = {{*vanak.serverId, vanak}, {*punak.serverId, punak}};
        // Agents are mapped from server id to local id only, whereas districts and contacts are
        // kept as whole entities, since a file also copies texts such as the customer's name from
        // them.
        maps.agentLocalIds = {{text("a-reza"), ObjectId(agent.id)}};
        Contact customer;
        customer.serverId = text("c-1");
        customer.fullName = text("مریم احمدی");
        customer.mobile = text("09121234567");
        // The customer is stored before being copied into the map, so the copy is taken after the
        // store has had its chance to set the local id that the file's customer link is compared
        // with.
        repo<UserRepository>()->put(customer);
        maps.contactsByServerId = {{text("c-1"), customer}};
    }

    // Appends extra just before the closing brace of a minimal file record, so a non-empty extra
    // must begin with a comma: passing ,"agent_ref":null gives
    // {"_id":"p-1","type":1,"trade_ref":1,"agent_ref":null}. The city cache is new for each call,
    // so nothing carries over between cases.
    File mapFile(const std::string &extra, const std::optional<User> &account)
    {
        PageCityCache cities([&](const QString &id) { return repo<CityRepository>()->findByServerId(id); });
        return fileFromInitialJson(hub(), parseObject(R"({"_id":"p-1","type":1,"trade_ref":1)" + extra + "}"), account,
                                   maps, cities)
            .file;
    }

    InitialSyncMaps maps;
};

TEST_F(InitialRecordMappersTest, AFileKeepsOnlyTheDistrictsTheDownloadKnows)
{
    struct Case {
        const char *list;
        QStringList ids;
        const char *names;
    };
    // Each known district adds its title followed by #,#,#,# with no separator between districts,
    // in the order of the record. An unknown id is left out of both the ids and the names, and an
    // empty list still gives a list that is set, unlike a missing key.
    const Case cases[] = {
        {R"(["d-vanak","d-unknown"])", {text("d-vanak")}, "ونک#,#,#,#"},
        {R"(["d-vanak","d-punak"])", {text("d-vanak"), text("d-punak")}, "ونک#,#,#,#پونک#,#,#,#"},
        {R"([])", {}, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.list);
        const File file = mapFile(std::string(R"(,"district":)") + c.list, owner);
        ASSERT_TRUE(file.districts);
        EXPECT_EQ(*file.districts, c.ids);
        EXPECT_EQ(file.districtNames, text(c.names));
    }
    EXPECT_FALSE(mapFile("", owner).districts) << "no key leaves the list unset";
}

TEST_F(InitialRecordMappersTest, TheOwnerIsTheAccountUnlessTheRecordNamesAnotherUser)
{
    User other = makeUser("u-other", "املاک دیگر", UserType::user);
    struct Case {
        const char *userRef;
        bool withAccount;
        qint64 ownerId;
    };
    // An expected id of 0 means the file links to no user. A user_ref beats the account, so
    // u-nobody gives 0 even with the owner passed in, and the account counts only when the key is
    // absent. Without an account, u-aftab is still found by its server id.
    const Case cases[] = {
        {"", true, owner.id},
        {R"(,"user_ref":"u-aftab")", true, owner.id},
        {R"(,"user_ref":"u-other")", true, other.id},
        {R"(,"user_ref":"u-nobody")", true, 0},
        {"", false, 0},
        {R"(,"user_ref":"u-aftab")", false, owner.id},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.userRef) + (c.withAccount ? " with the account" : " without an account"));
        const File file = mapFile(c.userRef, c.withAccount ? std::optional<User>(owner) : std::nullopt);
        EXPECT_EQ(file.user.targetId(), ObjectId(c.ownerId));
    }
}

TEST_F(InitialRecordMappersTest, PeopleOfAFileComeFromTheMapsOnly)
{
    File file = mapFile(R"(,"agent_ref":"a-reza","customer_ref":"c-1","guard":"c-unknown")", owner);
    EXPECT_EQ(file.agent.targetId(), ObjectId(agent.id));
    EXPECT_EQ(file.customer.targetId(), ObjectId(maps.contactsByServerId[text("c-1")].id));
    EXPECT_EQ(file.customerName, text("مریم احمدی"));
    EXPECT_EQ(file.customerMobile, text("09121234567"));
    EXPECT_FALSE(file.guard.hasTarget());

    // An agent stored under the account but not downloaded is not looked up.
    EXPECT_FALSE(mapFile(R"(,"agent_ref":"a-sara")", owner).agent.hasTarget());
    EXPECT_FALSE(mapFile(R"(,"agent_ref":null)", owner).agent.hasTarget());
}

TEST_F(InitialRecordMappersTest, APageAsksTheStoreOncePerCity)
{
    City tehran;
    tehran.serverId = text("city-tehran");
    tehran.title = text("تهران");
    repo<UserRepository>()->put(tehran);
    int lookups = 0;
    // One cache serves all three records here, unlike mapFile, which makes its own; the counter in
    // the callback therefore shows how often the cache falls through to the store.
    PageCityCache cities([&](const QString &id) {
        ++lookups;
        return repo<CityRepository>()->findByServerId(id);
    });
    for (const char *id : {"p-1", "p-2", "p-3"}) {
        const auto record = parseObject(std::string(R"({"_id":")") + id + R"(","type":1,"trade_ref":1,"city_ref":"city-tehran"})");
        const File file = fileFromInitialJson(hub(), record, owner, maps, cities).file;
        EXPECT_EQ(file.city.targetId(), ObjectId(tehran.id));
    }
    EXPECT_EQ(lookups, 1);
}

TEST_F(InitialRecordMappersTest, AContactsArchivedTradesCountAsTheirLiveTrades)
{
    const Contact contact =
        contactFromInitialJson(hub(), parseObject(R"({"_id":"c-9","name_family":"حسن رضایی","type":[2,10,null,13]})"));
    // Type 2 stays 2, 10 becomes 2, null is skipped and 13 becomes 5. The repeated 2 is kept, so
    // the list isn't reduced to distinct values.
    EXPECT_EQ(contact.typeList, (QStringList{text("2"), text("2"), text("5")}));
    EXPECT_EQ(contact.user.targetId(), ObjectId(owner.id));
    EXPECT_EQ(contact.id, 0) << "the writer stores the page";
}

TEST_F(InitialRecordMappersTest, ABinderFilterKeepsAMissingSecondValueAsTheTextNull)
{
    const Dravonel binder = binderFromInitialJson(hub(), parseObject(R"({"_id":"b-1","name":"فروش ونک",
        "trade_ref":null,"property_ref":1,"color":7,"filter":[{"key":"meter.area","value":{"value_1":100}},
        {"key":"district","value":{}}]})"));
    // A null trade_ref is read as 0 rather than refused.
    EXPECT_EQ(binder.tradeType, 0);
    ASSERT_EQ(binder.filters.size(), 2u);
    EXPECT_EQ(binder.filters[0].value1, text("100"));
    EXPECT_EQ(binder.filters[0].value2, text("null"));
    // With an empty value object the first value stays unset while the second becomes the four
    // letters null, so the two absences must not be treated alike.
    EXPECT_FALSE(binder.filters[1].value1);
    EXPECT_EQ(binder.filters[1].value2, text("null"));
    EXPECT_EQ(binder.orderField, text("_id"));
    EXPECT_EQ(binder.orderType, text("desc"));
    EXPECT_THROW(binderFromInitialJson(hub(), parseObject(R"({"_id":"b-2","color":1,"filter":[{"key":"x","value":5}]})")),
                 JsonTypeError);
}

TEST_F(InitialRecordMappersTest, AWardrobePlacesEachKnownBinderOnceWithoutGaps)
{
    QHash<QString, Dravonel> binders;
    for (const char *id : {"b-1", "b-2", "b-3"}) {
        Dravonel binder;
        binder.serverId = text(id);
        // Stored before it goes into the hash: the mapper needs binders it can link to, and the
        // reverse lookup by value further down compares the stored binder with the hash's copy.
        repo<UserRepository>()->put(binder);
        binders.insert(text(id), binder);
    }
    const Shelves shelf = shelfFromInitialJson(
        hub(), parseObject(R"({"_id":"s-1","name":"کمد اصلی","dravonel":["b-2","b-1","b-2","b-unknown","b-3"]})"), binders);
    ASSERT_NE(shelf.id, 0) << "the wardrobe stores itself";
    std::vector<std::pair<QString, qint64>> places;
    for (const auto &row : repo<UserRepository>()->getAll<DravonelPosition>()) {
        EXPECT_EQ(row.shelves.targetId(), ObjectId(shelf.id));
        places.emplace_back(binders.key(*row.dravonel.target()), row.position);
    }
    using Place = std::pair<QString, qint64>;
    // Positions count the binders placed, not the places in the JSON list: b-2 takes 0, b-1 takes
    // 1, the second b-2 and b-unknown use up no number, and b-3, fifth in the list, gets 2.
    EXPECT_EQ(places, (std::vector<Place>{{text("b-2"), 0}, {text("b-1"), 1}, {text("b-3"), 2}}));
    EXPECT_EQ(repo<UserRepository>()->getById<Shelves>(shelf.id)->dravonels.size(), 3u);
}

TEST_F(InitialRecordMappersTest, ATaskIsDoneOnlyWithACompleter)
{
    const Task open = taskFromInitialJson(hub(), parseObject(R"({"_id":"t-1","create":null,"assignedTo":["a-reza"]})"));
    EXPECT_FALSE(open.isDone);
    EXPECT_FALSE(open.completedBy.hasTarget());
    EXPECT_EQ(open.create, 0);
    EXPECT_EQ(open.assignedTo.size(), 1u);
    const Task done = taskFromInitialJson(hub(), parseObject(R"({"_id":"t-2","doneBy":"u-aftab","assignedTo":[]})"));
    EXPECT_TRUE(done.isDone);
    EXPECT_EQ(done.completedBy.targetId(), ObjectId(owner.id));
    // The first two tasks lack doneBy or create and still map; the key they share and this record
    // lacks is assignedTo, so a missing list throws while an empty one is accepted.
    EXPECT_THROW(taskFromInitialJson(hub(), parseObject(R"({"_id":"t-3"})")), JsonTypeError);
}

TEST_F(InitialRecordMappersTest, ANoteWithoutADateHasNoReminder)
{
    const Note note = noteFromInitialJson(hub(), parseObject(R"({"_id":"n-1","title":"تماس","user_ref":"u-aftab"})"));
    EXPECT_FALSE(note.alarmDate);
    EXPECT_EQ(note.user.targetId(), ObjectId(owner.id));
    EXPECT_EQ(noteFromInitialJson(hub(), parseObject(R"({"_id":"n-2","date":{"alarm":1700000000000}})")).alarmDate,
              1700000000000);
}

TEST_F(InitialRecordMappersTest, AFileNoteTakesCreateAndReplacesItsLinks)
{
    FileNote stored;
    stored.serverId = text("fn-1");
    stored.documents = QStringList{text("old.jpg")};
    // The note is stored first so that the mapper finds it by the server id fn-1 and returns an
    // entity with the same local id instead of a new one.
    repo<UserRepository>()->put(stored);
    const FileNote note = fileNoteFromInitialJson(hub(), parseObject(R"({"_id":"fn-1","owner_ref":"u-aftab",
        "user_ref":"a-reza","created_at":100,"create":200,"type":3,"media_links":["new.jpg"]})"));
    EXPECT_EQ(note.id, stored.id);
    // The record carries created_at 100 and create 200, and create wins.
    EXPECT_EQ(note.createdDate, 200);
    EXPECT_EQ(note.messageType, MessageType::image);
    EXPECT_EQ(note.documents, QStringList{text("new.jpg")}) << "the record's links replace the stored ones";
    EXPECT_EQ(note.user.targetId(), ObjectId(agent.id)) << "an author other than the owner is an agent";

    const FileNote byOwner = fileNoteFromInitialJson(
        hub(), parseObject(R"({"_id":"fn-2","owner_ref":"u-aftab","user_ref":"u-aftab","type":9})"));
    EXPECT_EQ(byOwner.user.targetId(), ObjectId(owner.id));
    // A type number without a known meaning, here 9, maps to unknown instead of failing the
    // record.
    EXPECT_EQ(byOwner.messageType, MessageType::unknown);
}

} // namespace
