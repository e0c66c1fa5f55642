/*
 * Feeds binder and wardrobe JSON through the repositories and checks what the store holds
 * afterwards. A binder's place is kept twice, as a DravonelPosition row and as a link in the
 * wardrobe's dravonels, so many tests read both and expect them to agree. SetUp signs the owner
 * in, because upserted records are tied to the signed-in user; tests that need another view sign
 * in again. Helpers build records and upsert them, and placesOn turns the position rows into
 * (server id, position) pairs to compare with place(). A binder has to be stored before a wardrobe
 * record can place it, as unknown ids are skipped.
 */
#include "RepositoryFixture.h"

#include "repositories/BinderPositionRepository.h"
#include "repositories/BinderRepository.h"
#include "repositories/ShelfRepository.h"
#include "server/JsonFields.h"
#include "store/entities/DravonelFilter.h"
#include "store/entities/DravonelPosition.h"
#include "store/entities/ScrollPosition.h"

#include <boost/json/serialize.hpp>

using namespace dv;
using namespace dv::test;

namespace {

class BinderRepositoriesTest : public RepositoryTest {
protected:
    // The order matters: makeAgency fills in owner, which signIn needs, and the tests then work on
    // repositories fetched for that signed-in account.
    void SetUp() override
    {
        RepositoryTest::SetUp();
        makeAgency();
        signIn(owner);
        binders = repo<BinderRepository>();
        shelves = repo<ShelfRepository>();
        positions = repo<BinderPositionRepository>();
    }

    // A binder record of sale apartments in Saadat Abad priced up to 20 billion.
    static std::string binderRecord(const char *id, const char *name, const char *access = R"(["a-reza"])")
    {
        // The parts are joined as raw text, so id and name must need no JSON escaping, and access
        // must itself be JSON: "[]" and "null" are both used below. The second filter item leaves
        // out value_2 on purpose, for the check that an absent value is not turned into an empty
        // string.
        return std::string(R"({"_id":")") + id + R"(","name":")" + name + R"(","trade_ref":1,"property_ref":1,"color":12,)"
               + R"("filter":[{"key":"price.price_1","value":{"value_1":"0","value_2":"20000000000"}},)"
               + R"({"key":"district_array","value":{"value_1":"d-saadat"}}],"access":)" + access + "}";
    }
    // Names no wardrobe, so the binder is stored without a place. A second call with the same id
    // updates the stored binder.
    Dravonel addBinder(const char *id, const char *name, const char *access = R"(["a-reza"])")
    {
        return binders->upsertFromJson(parseObject(binderRecord(id, name, access)));
    }
    // binderIds is the JSON text of an array, not a single id. Calling this again with a known id
    // is how the tests send a changed wardrobe record.
    Shelves addShelf(const char *id, const std::string &binderIds, const char *access = R"(["a-reza"])")
    {
        return shelves->upsertFromJson(parseObject(std::string(R"({"_id":")") + id
                                                   + R"(","name":"کمد فروش","type":1,"color":3,"access":)" + access
                                                   + R"(,"dravonel":)" + binderIds + "}"));
    }
    // Binder server id → position on the wardrobe, in position order.
    std::vector<std::pair<QString, qint64>> placesOn(const QString &shelfServerId)
    {
        // The wardrobe must be stored already: the position rows are looked up by its local id,
        // not by its server id.
        const auto shelf = shelves->findByServerId(shelfServerId);
        std::vector<std::pair<QString, qint64>> out;
        for (const DravonelPosition &row : positions->findOrdered(shelf->id))
            out.emplace_back(row.dravonel.target()->serverId.value_or(QString()), row.position);
        return out;
    }
    // Makes the pair type that placesOn returns, so an expected list can be compared with a plain
    // ==.
    static std::pair<QString, qint64> place(const char *id, qint64 position) { return {text(id), position}; }

    std::shared_ptr<BinderRepository> binders;
    std::shared_ptr<ShelfRepository> shelves;
    std::shared_ptr<BinderPositionRepository> positions;
};

} // namespace

TEST_F(BinderRepositoriesTest, BinderRecordRebuildsFiltersAndAccessAndKeepsItsSort)
{
    Dravonel binder = addBinder("b-1", "آپارتمان سعادت‌آباد");
    EXPECT_EQ(binder.user.targetId(), owner.id);
    // The record carries no sort, so these two values are the defaults of a new binder.
    EXPECT_EQ(binder.orderField, text("_id"));
    EXPECT_EQ(binder.orderType, text("desc"));
    ASSERT_EQ(binder.filters.size(), 2u);
    EXPECT_EQ(binder.filters[0].key, text("price.price_1"));
    EXPECT_EQ(binder.filters[0].value2, text("20000000000"));
    EXPECT_FALSE(binder.filters[1].value2) << "an absent value_2 stays absent";

    // Stores a sort other than the default; the next upsert can keep it only by starting from the
    // stored row instead of a fresh object.
    binder.orderField = text("price.price_1");
    binder.orderType = text("asc");
    binders->put(binder);
    // Name and access are missing here and value_2 is a number. A missing name clears the old one
    // and missing access becomes an empty list, while the sort, which no record carries, survives.
    binder = binders->upsertFromJson(parseObject(R"({"_id":"b-1","trade_ref":2,"property_ref":1,"color":5,
        "filter":[{"key":"info.room","value":{"value_1":"2","value_2":3}}]})"));
    EXPECT_FALSE(binder.name);
    EXPECT_EQ(binder.tradeType, 2);
    EXPECT_EQ(binder.orderField, text("price.price_1")) << "a sort chosen on the device stays";
    EXPECT_EQ(binder.access, QStringList());
    // Read again from the store, so the checks cover what was saved and not only the object that
    // upsert returned.
    const Dravonel stored = *binders->findByServerId(text("b-1"));
    ASSERT_EQ(stored.filters.size(), 1u);
    EXPECT_EQ(stored.filters[0].value2, text("3")) << "value_2 is kept as its text";
    // Counts the whole box: two items came with the first record and one with the second, so 3
    // would mean the replaced items were left behind as orphans.
    EXPECT_EQ(binders->box<DravonelFilter>().count(), 1u) << "the old filter items are gone";

    // This record has neither color nor filter; the next one has both, but its filter value lacks
    // value_1. Unlike a missing name or value_2, these are refused with an exception.
    EXPECT_THROW(binders->upsertFromJson(parseObject(R"({"_id":"b-2","trade_ref":1,"property_ref":1})")), JsonTypeError);
    EXPECT_THROW(binders->upsertFromJson(parseObject(
                     R"({"_id":"b-2","trade_ref":1,"property_ref":1,"color":1,"filter":[{"key":"x","value":{}}]})")),
                 JsonTypeError);
    // A refused record must leave nothing behind, not even a binder without filters.
    EXPECT_FALSE(binders->findByServerId(text("b-2")));
}

TEST_F(BinderRepositoriesTest, ABinderIsPlacedOnceAfterTheLastOne)
{
    const Shelves shelf = addShelf("s-1", "[]");
    // -1 stands for no place, both for an empty wardrobe and for a binder that is not on it. The
    // first binder then lands on -1 + 1 = 0.
    EXPECT_EQ(positions->lastPosition(shelf.id), -1);
    EXPECT_EQ(positions->positionOf(shelf.id, 99), -1);

    // With a wardrobe id as second argument, the upsert also places the binder. Sending b-1 twice
    // must keep its place 0, so b-2 gets 1 and not 2. The unknown wardrobe for b-3 is tolerated
    // without an exception and adds nothing to s-1.
    binders->upsertFromJson(parseObject(binderRecord("b-1", "ونک")), text("s-1"));
    binders->upsertFromJson(parseObject(binderRecord("b-1", "ونک")), text("s-1"));
    binders->upsertFromJson(parseObject(binderRecord("b-2", "پونک")), text("s-1"));
    binders->upsertFromJson(parseObject(binderRecord("b-3", "نیاوران")), text("s-unknown"));
    EXPECT_EQ(placesOn(text("s-1")), (std::vector{place("b-1", 0), place("b-2", 1)}));
    // The links are checked beside the position rows, since a repeated placement could double one
    // and not the other.
    EXPECT_EQ(shelves->findByServerId(text("s-1"))->dravonels.size(), 2u);
    EXPECT_EQ(positions->lastPosition(shelf.id), 1);
    EXPECT_EQ(positions->findOrderedIds(shelf.id).size(), 2u);
}

TEST_F(BinderRepositoriesTest, AWardrobeRecordKeepsTheOldOrderAndClosesGaps)
{
    // Stored first, because a wardrobe record holds only ids and can place just the binders it
    // finds.
    for (const char *id : {"b-1", "b-2", "b-3"})
        addBinder(id, "دراونل");
    addShelf("s-1", R"(["b-1","b-2","b-3"])");
    EXPECT_EQ(placesOn(text("s-1")), (std::vector{place("b-1", 0), place("b-2", 1), place("b-3", 2)}));

    // The record repeats the binders in another order and drops one: the places follow the
    // old order, numbered again without the gap.
    addShelf("s-1", R"(["b-3","b-1","b-unknown"])");
    // Before, b-1, b-2 and b-3 stood at 0, 1 and 2. Without b-2 the kept places are 0 and 2,
    // renumbered to 0 and 1. The unknown id takes no number.
    EXPECT_EQ(placesOn(text("s-1")), (std::vector{place("b-1", 0), place("b-3", 1)}));
    // b-2 lost its old place with the previous record, so it counts as new and goes behind the
    // kept ones, at 2 instead of its former 1.
    addShelf("s-1", R"(["b-3","b-1","b-2"])");
    EXPECT_EQ(placesOn(text("s-1")), (std::vector{place("b-1", 0), place("b-3", 1), place("b-2", 2)}));

    // An empty list takes every binder off the wardrobe, in the returned object as well as in the
    // store.
    const Shelves emptied = addShelf("s-1", "[]");
    EXPECT_TRUE(placesOn(text("s-1")).empty());
    EXPECT_EQ(emptied.dravonels.size(), 0u);
    EXPECT_EQ(shelves->findByServerId(text("s-1"))->dravonels.size(), 0u);
}

TEST_F(BinderRepositoriesTest, DroppingABinderFromOneWardrobeKeepsItsPlaceOnAnother)
{
    addBinder("b-1", "دراونل");
    addBinder("b-2", "دراونل");
    addShelf("s-sale", R"(["b-1","b-2"])");
    addShelf("s-rent", R"(["b-2"])");
    // Drops b-2 from s-sale only. The position row to delete has to be picked by wardrobe and
    // binder together; by binder alone, s-rent would lose its place too.
    addShelf("s-sale", R"(["b-1"])");
    EXPECT_EQ(placesOn(text("s-sale")), (std::vector{place("b-1", 0)}));
    EXPECT_EQ(placesOn(text("s-rent")), (std::vector{place("b-2", 0)}));
}

TEST_F(BinderRepositoriesTest, WardrobeAccessAndFieldsFollowTheRecord)
{
    Shelves shelf = addShelf("s-1", "[]", R"(["a-reza","a-sara"])");
    EXPECT_EQ(shelf.title, text("کمد فروش"));
    EXPECT_EQ(shelf.bannerColor, 3);
    EXPECT_EQ(shelf.user.targetId(), owner.id);
    // For a wardrobe an id alone is a valid record. The missing fields are not left as they were:
    // the title becomes absent and the access list empty.
    shelf = shelves->upsertFromJson(parseObject(R"({"_id":"s-1"})"));
    EXPECT_EQ(shelf.access, QStringList()) << "an existing list is emptied";
    EXPECT_FALSE(shelf.title);
    // The binder list must be an array; a bare id string is refused even though its text is a
    // plausible id.
    EXPECT_THROW(shelves->upsertFromJson(parseObject(R"({"_id":"s-1","dravonel":"b-1"})")), JsonTypeError);
}

TEST_F(BinderRepositoriesTest, ShelfChangesPlaceEachBinderOnce)
{
    for (const char *id : {"b-1", "b-2", "b-3"})
        addBinder(id, "دراونل");
    addShelf("s-1", R"(["b-1"])");
    // b-2 comes both as an id to add and as a full record, while b-4 exists only as a record and
    // has to be stored before it can be placed.
    std::vector<boost::json::object> records{parseObject(binderRecord("b-2", "پونک")),
                                             parseObject(binderRecord("b-4", "جدید"))};

    // b-1 stands on the wardrobe already; b-2 is named twice.
    EXPECT_TRUE(binders->applyShelfChanges({text("b-1"), text("b-2"), text("b-unknown")}, records, {}, text("s-1")));
    // The ids go first, then the records: b-1 keeps 0, b-2 takes 1 through its id and is not
    // placed again by its record, and b-4 takes 2.
    EXPECT_EQ(placesOn(text("s-1")), (std::vector{place("b-1", 0), place("b-2", 1), place("b-4", 2)}));
    EXPECT_EQ(shelves->findByServerId(text("s-1"))->dravonels.size(), 3u);

    // Removing b-1 leaves the others at 1 and 2, and b-3 goes after the last one, at 3. Unlike a
    // full wardrobe record, a change does not close the gap, so positions give an order and not an
    // index.
    EXPECT_TRUE(binders->applyShelfChanges({text("b-3")}, {}, {text("b-1"), text("b-unknown")}, text("s-1")));
    EXPECT_EQ(placesOn(text("s-1")), (std::vector{place("b-2", 1), place("b-4", 2), place("b-3", 3)}));
    EXPECT_EQ(shelves->findByServerId(text("s-1"))->dravonels.size(), 3u);

    // False tells the caller that the wardrobe is not stored, even though the binder is.
    EXPECT_FALSE(binders->applyShelfChanges({text("b-1")}, {}, {}, text("s-unknown")));
}

TEST_F(BinderRepositoriesTest, ShelfChangesFromTheRealtimeEvent)
{
    addBinder("b-1", "دراونل");
    addShelf("s-1", "[]");
    // The lists of the event differ in shape: dravonel_add holds objects with a dravonel_id,
    // dravonels holds full binder records and dravonel_remove holds plain ids. An added item
    // without dravonel_id is skipped and does not spoil the rest.
    const auto event = parseObject(std::string(R"({"shelf_id":"s-1","dravonel_add":[{"dravonel_id":"b-1"},{"other":1}],
        "dravonels":[)") + binderRecord("b-5", "تهرانپارس") + R"(]})");
    EXPECT_TRUE(binders->applyShelfChangesFromEvent(event));
    EXPECT_EQ(placesOn(text("s-1")), (std::vector{place("b-1", 0), place("b-5", 1)}));
    // The other lists may be absent; only the removal is applied then.
    EXPECT_TRUE(binders->applyShelfChangesFromEvent(parseObject(R"({"shelf_id":"s-1","dravonel_remove":["b-5"]})")));
    EXPECT_EQ(placesOn(text("s-1")), (std::vector{place("b-1", 0)}));
}

TEST_F(BinderRepositoriesTest, AgentsSeeOnlyTheBindersSharedWithThem)
{
    addBinder("b-shared", "مشترک", R"(["a-reza"])");
    addBinder("b-private", "مدیر", R"([])");
    const Shelves shelf = addShelf("s-1", R"(["b-shared","b-private"])");
    // Queries again at each call, so the same lambda shows what the user signed in at that moment
    // can see.
    const auto names = [&] {
        QStringList ids;
        for (const Dravonel &binder : binders->visibleBinders(shelf.id))
            ids.append(binder.serverId.value_or(QString()));
        return ids;
    };
    // The owner sees both in wardrobe order, though b-private has an empty access list.
    EXPECT_EQ(names(), (QStringList{text("b-shared"), text("b-private")}));
    signIn(agent);
    EXPECT_EQ(names(), QStringList{text("b-shared")});
    // The secretary is on neither access list and gets nothing, whereas the vice-manager below
    // sees both without being listed.
    signIn(secretary);
    EXPECT_EQ(names(), QStringList());
    signIn(viceManager);
    EXPECT_EQ(names().size(), 2);
    signOut();
    EXPECT_EQ(names(), QStringList());
}

TEST_F(BinderRepositoriesTest, AccessGrantsAppendAndRefusalsDropOneOccurrence)
{
    addBinder("b-1", "دراونل", "[]");
    addShelf("s-1", "[]", "[]");
    // The arguments are the ids granted, the member, then the ids refused. An id that is not
    // stored is passed over and the others are still handled.
    binders->updateAgentAccess({text("b-1"), text("b-unknown")}, text("a-sara"), {});
    binders->updateAgentAccess({text("b-1")}, text("a-sara"), {});
    // A repeated grant holds the member once, so one refusal takes the access away.
    EXPECT_EQ(binders->findByServerId(text("b-1"))->access, QStringList{text("a-sara")});
    binders->updateAgentAccess({}, text("a-sara"), {text("b-1")});
    EXPECT_EQ(binders->findByServerId(text("b-1"))->access, QStringList());
    // Puts a-sara back, so that the next check can tell removing one member from clearing the
    // list.
    binders->updateAgentAccess({text("b-1")}, text("a-sara"), {});
    // Granted and refused in one call: both changes count.
    binders->updateAgentAccess({text("b-1")}, text("a-reza"), {text("b-1")});
    // a-reza is appended and then dropped again. Taking the refusal first would find nothing to
    // drop and leave him with access.
    EXPECT_EQ(binders->findByServerId(text("b-1"))->access, QStringList{text("a-sara")});

    shelves->updateAgentAccess({text("s-1")}, text("a-reza"), {});
    // Swaps one member's id for the other's inside the access lists: s-1 goes from the agent to
    // the secretary, and b-1 then from the secretary to the vice-manager.
    shelves->replaceAgentAccess(agent, secretary);
    binders->replaceAgentAccess(secretary, viceManager);
    EXPECT_EQ(shelves->findByServerId(text("s-1"))->access, QStringList{text("a-sara")});
    EXPECT_EQ(binders->findByServerId(text("b-1"))->access, QStringList{text("a-hamid")});
}

TEST_F(BinderRepositoriesTest, AddedAgentAccessHoldsTheMemberOnceAndSkipsUnknownIds)
{
    addBinder("b-1", "دراونل", "[]");
    // Access given as null must accept a grant just as an empty list does.
    addBinder("b-2", "دراونل", "null");
    addBinder("b-3", "دراونل", R"(["a-sara"])");
    addShelf("s-1", "[]", "null");
    binders->addAgentAccess(text("a-sara"), {text("b-1"), text("b-2"), text("b-3"), text("b-gone")});
    binders->addAgentAccess(text("a-sara"), {text("b-1")});
    // The id is repeated within one call here, while b-1 above is repeated across two calls; both
    // must leave a single entry.
    shelves->addAgentAccess(text("a-sara"), {text("s-1"), text("s-1"), text("s-gone")});
    struct Case { const char *id; QStringList access; };
    const Case cases[] = {
        {"b-1", {text("a-sara")}},
        {"b-2", {text("a-sara")}},
        {"b-3", {text("a-sara")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(binders->findByServerId(text(c.id))->access, c.access);
    }
    EXPECT_EQ(shelves->findByServerId(text("s-1"))->access, QStringList{text("a-sara")});
    // Granting access to an unknown id must not create a binder.
    EXPECT_FALSE(binders->findByServerId(text("b-gone")));

    // One refusal after the repeated grants leaves no id.
    binders->updateAgentAccess({}, text("a-sara"), {text("b-1"), text("b-3")});
    shelves->updateAgentAccess({}, text("a-sara"), {text("s-1")});
    EXPECT_EQ(binders->findByServerId(text("b-1"))->access, QStringList());
    EXPECT_EQ(binders->findByServerId(text("b-3"))->access, QStringList());
    EXPECT_EQ(shelves->findByServerId(text("s-1"))->access, QStringList());
}

TEST_F(BinderRepositoriesTest, DeletingBindersAndWardrobesTakesTheirPlaces)
{
    addBinder("b-1", "دراونل");
    addBinder("b-2", "دراونل");
    addShelf("s-1", R"(["b-1","b-2"])");
    addShelf("s-2", R"(["b-1"])");

    // Deleting a binder clears its places on both wardrobes. b-2 stays at 1, since the places left
    // are not renumbered.
    binders->deleteBinder(*binders->findByServerId(text("b-1")));
    EXPECT_FALSE(binders->findByServerId(text("b-1")));
    EXPECT_EQ(placesOn(text("s-1")), (std::vector{place("b-2", 1)}));
    EXPECT_TRUE(placesOn(text("s-2")).empty());
    EXPECT_EQ(shelves->findByServerId(text("s-2"))->dravonels.size(), 0u);
    // Each binderRecord brings two filter items, so 4 before the deletion become 2.
    EXPECT_EQ(binders->box<DravonelFilter>().count(), 2u) << "only b-2's filter items are left";

    // The result says whether the wardrobe was found; the binder itself stays stored and is placed
    // again below.
    EXPECT_TRUE(binders->removeFromShelf(text("b-2"), text("s-1")));
    EXPECT_FALSE(binders->removeFromShelf(text("b-2"), text("s-unknown")));
    EXPECT_TRUE(placesOn(text("s-1")).empty());

    addShelf("s-1", R"(["b-2"])");
    EXPECT_TRUE(shelves->removeByServerId(text("s-1")));
    // The second removal finds nothing and reports false instead of throwing.
    EXPECT_FALSE(shelves->removeByServerId(text("s-1")));
    EXPECT_EQ(binders->box<DravonelPosition>().count(), 0u);
}

TEST_F(BinderRepositoriesTest, ScrollPositionOfABinderIsKeptInPlace)
{
    // Id 0 belongs to no stored object, so saving for it is ignored and leaves no row.
    binders->saveScrollPosition(0, 120.5);
    EXPECT_EQ(binders->box<ScrollPosition>().count(), 0u);
    // No binder with id 7 has been added: the position is stored under the bare id. The second
    // save overwrites the first, so a single row remains, holding 860.
    binders->saveScrollPosition(7, 120.5);
    binders->saveScrollPosition(7, 860.0);
    ASSERT_EQ(binders->box<ScrollPosition>().count(), 1u);
    const ScrollPosition stored = binders->getAll<ScrollPosition>().front();
    EXPECT_EQ(stored.entityId, 7);
    EXPECT_EQ(stored.entityType, ScrollEntityType::dravonel);
    EXPECT_EQ(stored.position, 860.0);
}
