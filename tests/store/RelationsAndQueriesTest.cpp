// The relations of the entities and the query handles their Parts of the program use.

#include "StoreFixture.h"

#include "store/entities/Entities.h"

#include <gtest/gtest.h>

using namespace dv;
using namespace dv::test;

namespace {

// Keeps the order of the input, so comparing the result with a list of ids checks the order of a
// query as well as its matches.
template <class T>
std::vector<ObjectId> idsOf(const std::vector<T> &objects)
{
    std::vector<ObjectId> ids;
    for (const auto &object : objects)
        ids.push_back(object.id);
    return ids;
}

} // namespace

// Google Test makes a new fixture object for each test, and with it a new temporary folder, so
// rows and ids of one test do not reach the next.
class StoreRelations : public StoreFixture {};

// The link is written on the city's side alone. A province's `cities` is worked out from the
// cities whose province id names it, so the test never fills that list.
TEST_F(StoreRelations, ProvinceListsTheCitiesThatPointToIt)
{
    auto provinces = store().box<Province>();
    auto cities = store().box<City>();
    Province tehran, alborz;
    tehran.title = QStringLiteral("تهران");
    alborz.title = QStringLiteral("البرز");
    // put() writes the new id into the object it is given. The provinces have to be stored before
    // the cities, or the target ids set below would still be those of unsaved objects.
    provinces.put(tehran);
    provinces.put(alborz);
    City a, b, c;
    a.province.setTargetId(tehran.id);
    b.province.setTargetId(tehran.id);
    c.province.setTargetId(alborz.id);
    cities.put(a);
    cities.put(b);
    cities.put(c);
    // A link that was never set reads back as target id 0, and target() then tests as false.
    City none;
    cities.put(none);
    EXPECT_EQ(cities.get(none.id)->province.targetId(), 0);
    EXPECT_FALSE(cities.get(none.id)->province.target());

    EXPECT_EQ(provinces.get(tehran.id)->cities.ids(), (std::vector<ObjectId>{a.id, b.id}));
    // Moves b by rewriting the city only; neither province is put again, yet both lists change
    // once the provinces are read afresh. b was linked to alborz last but is listed before c, so
    // the list follows the ids and not the time of linking.
    auto moved = cities.get(b.id);
    moved->province.setTargetId(alborz.id);
    cities.put(*moved);
    EXPECT_EQ(provinces.get(tehran.id)->cities.ids(), std::vector<ObjectId>{a.id});
    EXPECT_EQ(provinces.get(alborz.id)->cities.ids(), (std::vector<ObjectId>{b.id, c.id}));
    EXPECT_EQ(cities.get(c.id)->province.target()->title, QStringLiteral("البرز"));
}

// Here the list belongs to the wardrobe and is stored with it. The same binder may sit in more
// than one wardrobe, as `two` does in left and right.
TEST_F(StoreRelations, WardrobeHoldsBindersAndIsFoundThroughThem)
{
    auto shelves = store().box<Shelves>();
    auto binders = store().box<Dravonel>();
    Dravonel one, two;
    one.serverId = QStringLiteral("b1");
    binders.put(one);
    binders.put(two);
    Shelves left, right;
    left.dravonels.add(one);
    left.dravonels.add(two);
    right.dravonels.add(two);
    shelves.put(left);
    shelves.put(right);

    // The condition is on the linked binder, while the result holds wardrobes. `two` is in both,
    // so both come back; a query for `one` at this point would give left alone.
    const auto holding = shelves.query().link(Shelves_::dravonels, Dravonel_::id.equals(two.id)).build().find();
    EXPECT_EQ(idsOf(holding), (std::vector<ObjectId>{left.id, right.id}));
    auto stored = shelves.get(left.id);
    EXPECT_EQ(stored->dravonels.ids(), (std::vector<ObjectId>{one.id, two.id}));
    // A binder read afresh matches the wardrobe's entry by its equality.
    const auto fresh = binders.get(one.id);
    EXPECT_EQ(stored->dravonels[0], *fresh);
    // The entry is taken out of the loaded object and put() then carries the change to the store.
    // Afterwards left lists only `two`, and since right never held `one`, the link query for it
    // finds no wardrobe at all.
    stored->dravonels.removeId(one.id);
    shelves.put(*stored);
    EXPECT_EQ(shelves.get(left.id)->dravonels.ids(), std::vector<ObjectId>{two.id});
    EXPECT_TRUE(shelves.query().link(Shelves_::dravonels, Dravonel_::id.equals(one.id)).build().find().empty());
}

// The binder is put before its filters, because they need its id, and read again after them.
// Nothing is written to the binder's own `filters`; each filter points to the binder through its
// `dravonel` link.
TEST_F(StoreRelations, BinderFiltersAreTheItemsPointingAtIt)
{
    auto binders = store().box<Dravonel>();
    auto filters = store().box<DravonelFilter>();
    Dravonel binder;
    binders.put(binder);
    DravonelFilter price, area;
    price.key = QStringLiteral("price");
    area.key = QStringLiteral("area");
    price.dravonel.setTargetId(binder.id);
    area.dravonel.setTargetId(binder.id);
    filters.put(price);
    filters.put(area);
    const auto stored = binders.get(binder.id);
    // ASSERT rather than EXPECT, since the next line indexes the list and must not run on an empty
    // one.
    ASSERT_EQ(stored->filters.size(), 2u);
    EXPECT_EQ(stored->filters[0].key, QStringLiteral("price"));
}

// Shows when the list of assignees is read: not by get(), but at the first use of the list. The
// steps after get() therefore have to keep their order.
TEST_F(StoreRelations, TaskAssigneesLoadOnFirstAccessAndServeTheAgentQuery)
{
    auto users = store().box<User>();
    auto tasks = store().box<Task>();
    User agent, other;
    users.put(agent);
    users.put(other);
    Task mine, theirs;
    mine.assignedTo.add(agent);
    mine.assignedTo.add(other);
    // This task is assigned to the other user only, so the query for the agent's tasks has a row
    // to leave out.
    theirs.assignedTo.add(other);
    mine.completedBy.setTargetId(agent.id);
    tasks.put(mine);
    tasks.put(theirs);

    auto stored = tasks.get(mine.id);
    users.remove(other.id); // the list is read only now, so the removed user is not in it
    // Two users were assigned and one id is left. Had get() loaded the list at once, the removed
    // user would still be in it.
    EXPECT_EQ(stored->assignedTo.ids(), std::vector<ObjectId>{agent.id});
    EXPECT_EQ(stored->completedBy.target()->id, agent.id);
    const auto forAgent = tasks.query().link(Task_::assignedTo, User_::id.equals(agent.id)).build().find();
    EXPECT_EQ(idsOf(forAgent), std::vector<ObjectId>{mine.id});
}

// A single put() of the file stores the note and the detail objects too; none of them is put into
// a box of its own here.
TEST_F(StoreRelations, FileNotesAndDetailTargetsAreStoredWithTheFile)
{
    auto files = store().box<File>();
    File file;
    FileNote note;
    note.message = QStringLiteral("یادداشت");
    file.notes.add(note);
    FileInfo info;
    info.buildYear = 1400;
    file.info.setTarget(info);
    // The values go by the order of Tenant's members, so reordering those members would change
    // what this line means. The 20 in fourth place is the one read back as `rent` below.
    file.tenant.setTarget(Tenant{0, QStringLiteral("مستاجر"), std::nullopt, 20, 500, std::nullopt});
    files.put(file);
    const auto stored = files.get(file.id);
    ASSERT_EQ(stored->notes.size(), 1u);
    EXPECT_EQ(stored->notes[0].message, QStringLiteral("یادداشت"));
    EXPECT_EQ(stored->info.target()->buildYear, 1400);
    EXPECT_EQ(stored->tenant.target()->rent, 20);
    // The visit was never set, and storing the file with its other details must not make one up.
    EXPECT_FALSE(stored->visit.hasTarget());
}

// Covers the form's nesting: a card holds inputs and toggles, and a toggle holds toggles and
// inputs of its own. put() on the outer object is enough to store what was added to it.
TEST_F(StoreRelations, FormStructureKeepsOrderAndTheGivenInputIds)
{
    auto cards = store().box<FormCard>();
    auto toggles = store().box<FormToggle>();
    FormInput area, price;
    // These ids are chosen by the caller and not by the store. put() has to keep 123 and 7 as they
    // are, because the links and lookups below use them.
    area.id = 123;
    area.key = QStringLiteral("area");
    price.id = 7;
    store().box<FormInput>().put(area);
    store().box<FormInput>().put(price);
    EXPECT_EQ(area.id, 123);
    EXPECT_TRUE(store().box<FormInput>().get(123));

    FormToggle parking;
    parking.key = 3;
    parking.parentKey = QStringLiteral("parking");
    FormToggle roof;
    roof.key = 9;
    roof.parentKey = QStringLiteral("roof");
    // roof is not put anywhere by itself; it reaches the store through parking, and is found again
    // below as the nested toggle with key 9.
    parking.attachedToggles.add(roof);
    parking.attachedInputs.add(price);
    toggles.put(parking);
    EXPECT_GT(parking.id, 0);

    FormCard card;
    card.stepper.setTargetId(price.id);
    // price, with id 7, goes in before area, with id 123, although area was stored first. The list
    // is read back as 7, 123.
    card.inputs.add(price);
    card.inputs.add(area);
    card.toggles.add(parking);
    cards.put(card);
    const auto stored = cards.get(card.id);
    EXPECT_EQ(stored->inputs.ids(), (std::vector<ObjectId>{7, 123}));
    EXPECT_EQ(stored->stepper.target()->id, 7);
    // Goes two levels down, from the card to parking and from there to roof, so the links of a
    // linked object must be readable as well.
    EXPECT_EQ(stored->toggles[0].attachedToggles[0].key, 9);
    EXPECT_EQ(stored->toggles[0].attachedInputs.ids(), std::vector<ObjectId>{7});

    // The toggles a user hides are matched by key and parent key.
    User user;
    user.invisibleToggles.add(parking);
    store().box<User>().put(user);
    // This toggle is never stored, so it does not share parking's id. It can only be found among
    // the hidden ones if equality leaves the id out.
    FormToggle same;
    same.key = 3;
    same.parentKey = QStringLiteral("parking");
    const auto hidden = store().box<User>().get(user.id)->invisibleToggles.items();
    EXPECT_TRUE(std::any_of(hidden.begin(), hidden.end(), [&](const auto &t) { return *t == same; }));
}

// Each query is put together from property handles, then built, then run by find, findFirst,
// findIds or count. Handles such as dbUserType compare the stored number of an enum, so those
// tests also pin the numbers the enum values are saved as.
class StoreQueries : public StoreFixture {};

TEST_F(StoreQueries, UsersByCurrentTypeAndParent)
{
    auto users = store().box<User>();
    User account, agent, secretary;
    account.userType = UserType::user;
    // Stored first because the agent and the secretary need its id as their parent.
    users.put(account);
    agent.userType = UserType::agent;
    agent.agentType = AgentType::agent;
    agent.parent.setTargetId(account.id);
    agent.current = true;
    secretary.userType = UserType::agent;
    secretary.agentType = AgentType::secretary;
    secretary.parent.setTargetId(account.id);
    secretary.loggedIn = true;
    users.put(agent);
    users.put(secretary);

    EXPECT_EQ(users.query(User_::current.equals(true)).build().findFirst()->id, agent.id);
    EXPECT_EQ(users.query(User_::parentId.equals(account.id)).build().count(), 2u);
    // UserType::agent is stored as 200. The agent and the secretary both have that type and the
    // account has not, which gives 2; the next query tells the two apart by their agent type, with
    // 1 for the secretary.
    EXPECT_EQ(users.query(User_::dbUserType.equals(200)).build().count(), 2u);
    EXPECT_EQ(users.query(User_::dbAgentType.equals(1)).build().findFirst()->id, secretary.id);
    EXPECT_EQ(users.query(User_::loggedIn.equals(true)).build().findFirst()->id, secretary.id);
}

TEST_F(StoreQueries, ContactsByRoleOwnerAndNumber)
{
    auto contacts = store().box<Contact>();
    // Stores one contact and returns its id. The user ids 1 and 2 are given by hand without any
    // stored User: queries on userId compare the id and need no row behind it.
    auto add = [&](const char *name, QStringList roles, std::optional<QString> mobile, ObjectId user) {
        Contact c;
        c.fullName = QString::fromUtf8(name);
        c.typeList = std::move(roles);
        c.mobile = std::move(mobile);
        c.user.setTargetId(user);
        contacts.put(c);
        return c.id;
    };
    const auto b = add("بهرام", {QStringLiteral("1"), QStringLiteral("17")}, QStringLiteral("0912"), 1);
    const auto a = add("آرش", {QStringLiteral("5")}, std::nullopt, 1);
    const auto c = add("کاوه", {QStringLiteral("17")}, QStringLiteral("0935"), 2);
    // containsElement compares whole entries of the list. "17" finds b and c, while "7" finds
    // nobody, although it is part of "17".
    EXPECT_EQ(contacts.query(Contact_::typeList.containsElement(QStringLiteral("17"))).build().findIds(),
              (std::vector<ObjectId>{b, c}));
    EXPECT_EQ(contacts.query(Contact_::typeList.containsElement(QStringLiteral("7"))).build().count(), 0u);
    // User 1 owns both b and a; of these only a was stored without a number, so the two conditions
    // joined by & leave a.
    EXPECT_EQ(contacts.query(Contact_::userId.equals(1) & Contact_::mobile.isNull()).build().findIds(),
              std::vector<ObjectId>{a});
    // a was stored after b but comes first here, so the result follows the name and not the id.
    const auto ordered = contacts.query(Contact_::userId.equals(1)).order(Contact_::fullName).build().findIds();
    EXPECT_EQ(ordered, (std::vector<ObjectId>{a, b}));
    // On a plain string, contains looks for a part of the text: "93" is in 0935 but not in 0912,
    // and a contact without a number does not match.
    EXPECT_EQ(contacts.query(Contact_::mobile.contains(QStringLiteral("93"))).build().findIds(), std::vector<ObjectId>{c});
}

// The two files differ in each queried field, so a condition that is ignored shows up as a wrong
// id or count.
TEST_F(StoreQueries, FilesByTheirHandles)
{
    auto files = store().box<File>();
    Location north{0, 35.8, 51.4};
    Location south{0, 35.6, 51.4};
    FileInfo high;
    high.floor = 9;
    File a, b;
    a.serverId = QStringLiteral("a");
    a.tradeType = 1;
    // A label of 0 is a stored value like 3 and not a missing one; the query for 0 or 3 has to
    // find both files.
    a.label = 0;
    a.pin = QStringList{QStringLiteral("u-1")};
    a.location.setTarget(north);
    a.info.setTarget(high);
    a.adStatus = AdStatus::published;
    a.area = 100.0;
    b.serverId = QStringLiteral("b");
    b.tradeType = 2;
    b.label = 3;
    b.location.setTarget(south);
    // The names are held as one text with separators, so this field is searched with contains and
    // not with containsElement.
    b.districtNames = QStringLiteral("ونک#,#,#,#");
    files.put(a);
    files.put(b);

    EXPECT_EQ(files.query(File_::tradeType.equals(1)).build().findIds(), std::vector<ObjectId>{a.id});
    EXPECT_EQ(files.query(File_::label.oneOf({0, 3})).build().count(), 2u);
    EXPECT_EQ(files.query(File_::pin.containsElement(QStringLiteral("u-1"))).build().findIds(), std::vector<ObjectId>{a.id});
    // Tests the latitude of the linked location and returns the file: 35.8 lies between 35.7 and
    // 35.9, while 35.6 does not.
    EXPECT_EQ(files.query().link(File_::locationId, Location_::lat.between(35.7, 35.9)).build().findIds(),
              std::vector<ObjectId>{a.id});
    // Only a has an info object, with floor 9. b has no target to test and drops out.
    EXPECT_EQ(files.query().link(File_::infoId, FileInfo_::floor.between(5, 10)).build().findIds(), std::vector<ObjectId>{a.id});
    EXPECT_EQ(files.query(File_::dbAdStatus.equals(1)).build().findIds(), std::vector<ObjectId>{a.id});
    // The file's id is a small "b", so finding nothing shows that equals minds upper and lower
    // case.
    EXPECT_EQ(files.query(File_::serverId.equals(QStringLiteral("B"))).build().count(), 0u);
    EXPECT_EQ(files.query(File_::districtNames.contains(QStringLiteral("ونک"))).build().findIds(), std::vector<ObjectId>{b.id});
    // b has no area. A missing value is not greater than 50 and is found by isNull alone.
    EXPECT_EQ(files.query(File_::area.greaterThan(50.0)).build().findIds(), std::vector<ObjectId>{a.id});
    EXPECT_EQ(files.query(File_::area.isNull()).build().findIds(), std::vector<ObjectId>{b.id});
}

TEST_F(StoreQueries, NotesOfTodayAndTasksInOrder)
{
    auto notes = store().box<Note>();
    // A day in milliseconds: 24 × 60 × 60 × 1000. The range below ends at start + day - 1, the
    // last millisecond of that day.
    const qint64 day = 86'400'000;
    const qint64 start = 1'700'000'000'000;
    for (const std::optional<qint64> alarm : {std::optional<qint64>(start + 10), std::optional<qint64>(),
                                              std::optional<qint64>(start + day + 1), std::optional<qint64>(start + 20)}) {
        Note note;
        note.alarmDate = alarm;
        note.userServerId = QStringLiteral("u-1");
        notes.put(note);
    }
    // Of the four notes, those at start + 10 and start + 20 fall within the day. The one at start
    // + day + 1 is too late and the one without an alarm is in no range; descending order then
    // puts start + 20 first.
    const auto today = notes.query(Note_::alarmDate.between(start, start + day - 1) & Note_::userServerId.equals(QStringLiteral("u-1")))
                           .order(Note_::alarmDate, OrderFlag::descending)
                           .build()
                           .find();
    ASSERT_EQ(today.size(), 2u);
    EXPECT_EQ(today[0].alarmDate, start + 20);

    auto tasks = store().box<Task>();
    // The task created at 2 is the one marked done, so the open tasks in descending order are 3
    // and 1.
    for (qint64 created : {3, 1, 2}) {
        Task task;
        task.create = created;
        task.isDone = created == 2;
        tasks.put(task);
    }
    const auto open = tasks.query(Task_::isDone.equals(false)).order(Task_::create, OrderFlag::descending).build().find();
    ASSERT_EQ(open.size(), 2u);
    EXPECT_EQ(open[0].create, 3);
    EXPECT_EQ(open[1].create, 1);
}

TEST_F(StoreQueries, NoteThreadMatchTagsScrollPositionsAndWallpapers)
{
    auto fileNotes = store().box<FileNote>();
    // The newest note, 9, is stored between the other two, so it comes first only if the query
    // sorts.
    for (qint64 created : {5, 9, 7}) {
        FileNote note;
        note.fileServerId = QStringLiteral("f-1");
        note.createdDate = created;
        fileNotes.put(note);
    }
    const auto thread = fileNotes.query(FileNote_::fileServerId.equals(QStringLiteral("f-1")))
                            .order(FileNote_::createdDate, OrderFlag::descending)
                            .build()
                            .find();
    ASSERT_EQ(thread.size(), 3u);
    EXPECT_EQ(thread[0].createdDate, 9);

    auto tags = store().box<MatchTag>();
    // The two tags agree in both file ids and in the tag itself; only the property type tells them
    // apart.
    for (qint64 type : {50, 51}) {
        MatchTag tag;
        tag.propertyFileId = QStringLiteral("p");
        tag.requestFileId = QStringLiteral("r");
        tag.propertyType = type;
        tag.tag = MatchTagType::visited;
        tags.put(tag);
    }
    // Looks a tag up by all three fields together. The result tests as false if no tag has this
    // combination, as for type 52.
    auto pair = [&](qint64 type) {
        return tags.query(MatchTag_::propertyType.equals(type) & MatchTag_::propertyFileId.equals(QStringLiteral("p"))
                          & MatchTag_::requestFileId.equals(QStringLiteral("r")))
            .build()
            .findFirst();
    };
    EXPECT_EQ(tags.count(), 2u);
    EXPECT_TRUE(pair(51));
    EXPECT_FALSE(pair(52));

    auto scrolls = store().box<ScrollPosition>();
    ScrollPosition binderRow, chatRow;
    // Both rows carry entity id 4, so the id alone would match the chat row as well, which is
    // stored first. The lookup needs the type too; ScrollEntityType::dravonel is stored as 0.
    binderRow.entityId = chatRow.entityId = 4;
    binderRow.entityType = ScrollEntityType::dravonel;
    chatRow.entityType = ScrollEntityType::chat;
    binderRow.position = 0.0;
    scrolls.put(chatRow);
    scrolls.put(binderRow);
    const auto row = scrolls.query(ScrollPosition_::entityId.equals(4) & ScrollPosition_::dbEntityType.equals(0)).build().findFirst();
    ASSERT_TRUE(row);
    EXPECT_EQ(row->id, binderRow.id);
    EXPECT_EQ(row->position, 0.0);

    auto wallpapers = store().box<Wallpapers>();
    // Run on an empty box first: without an active wallpaper, findFirst gives a result that tests
    // as false, and it must be checked before use.
    EXPECT_FALSE(wallpapers.query(Wallpapers_::active.equals(true)).build().findFirst());
    Wallpapers on, off;
    on.active = true;
    wallpapers.put(off);
    wallpapers.put(on);
    EXPECT_EQ(wallpapers.query(Wallpapers_::active.equals(true)).build().findFirst()->id, on.id);
}

TEST_F(StoreQueries, WardrobesBindersDistrictsAndFormCards)
{
    auto shelves = store().box<Shelves>();
    // Gives two wardrobes at position 0 with access "u-0" and one at position 2 with access "u-2".
    // So one lies above 0, and two match user 1 together with "u-0".
    for (qint64 position : {0, 0, 2}) {
        Shelves shelf;
        shelf.position = position;
        shelf.user.setTargetId(1);
        shelf.access = QStringList{QStringLiteral("u-%1").arg(position)};
        shelves.put(shelf);
    }
    EXPECT_EQ(shelves.query(Shelves_::position.greaterThan(0)).build().count(), 1u);
    EXPECT_EQ(shelves.query(Shelves_::userId.equals(1) & Shelves_::access.containsElement(QStringLiteral("u-0"))).build().count(), 2u);

    auto positions = store().box<DravonelPosition>();
    for (qint64 p : {1, 0, 2}) {
        DravonelPosition row;
        row.position = p;
        row.shelves.setTargetId(9);
        positions.put(row);
    }
    // The highest position is found by sorting downwards and taking the first row: from 1, 0, 2
    // that is 2.
    const auto highest = positions.query(DravonelPosition_::shelvesId.equals(9)).order(DravonelPosition_::position, OrderFlag::descending).build().findFirst();
    EXPECT_EQ(highest->position, 2);

    auto districts = store().box<District>();
    District d;
    d.user.setTargetId(1);
    d.title = QStringLiteral("ونک");
    districts.put(d);
    EXPECT_EQ(districts.query(District_::userId.equals(1) & District_::title.equals(QStringLiteral("ونک"))).build().count(), 1u);
    EXPECT_EQ(store().box<Hashtag>().query(Hashtag_::userId.equals(1)).build().count(), 0u);

    auto cards = store().box<FormCard>();
    // The cards share trade type 1 and property type 50, so a query on both types counts 2. Only
    // the title separates them, and the query that includes it returns bare alone.
    FormCard headed, bare;
    headed.title = QStringLiteral("امکانات");
    headed.tradeType = bare.tradeType = 1;
    headed.propertyType = bare.propertyType = 50;
    bare.title = QString();
    cards.put(headed);
    cards.put(bare);
    EXPECT_EQ(cards.query(FormCard_::tradeType.equals(1) & FormCard_::propertyType.equals(50)).build().count(), 2u);
    EXPECT_EQ(cards.query(FormCard_::propertyType.equals(50) & FormCard_::title.equals(QString())).build().findIds(),
              std::vector<ObjectId>{bare.id});
    EXPECT_EQ(cards.query(FormCard_::tradeType.greaterThan(0)).build().count(), 2u);
}
