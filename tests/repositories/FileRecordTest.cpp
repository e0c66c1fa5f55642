/*
 * Checks both directions of the exchange with the server: a JSON record becomes a stored File with
 * its related rows, and that File turns back into the JSON that is sent. The fixture signs in the
 * owner and stores the one city the sale record refers to; records then go in through
 * upsertFileFromJson, and the tests usually read the row back by its id, so that what was stored
 * is judged and not just what was returned. Fields, server JSON and row counts complement each
 * other, since a leftover detail row would show only in the counts.
 */
#include "RepositoryFixture.h"

#include "repositories/ContactRepository.h"
#include "repositories/DistrictRepository.h"
#include "repositories/FileRecordMapper.h"
#include "repositories/FileRepository.h"
#include "repositories/HashtagRepository.h"
#include "server/JsonFields.h"
#include "store/entities/City.h"
#include "store/entities/Contact.h"
#include "store/entities/FileInfo.h"
#include "store/entities/FileMeter.h"
#include "store/entities/FormToggle.h"
#include "store/entities/Location.h"
#include "store/entities/MatchTag.h"
#include "store/entities/Tenant.h"
#include "store/entities/Visit.h"

#include <boost/json/serialize.hpp>

using namespace dv;
using namespace dv::test;
namespace json = boost::json;

namespace {

// A sale apartment in Saadat Abad as the server sends it.
constexpr const char *kSaleRecord = R"({"_id":"f-1001","type":1,"label":4,"trade_ref":1,"view":12,
 "cover":"https://media.example/f1001/1.jpg","created_at":1699990000000,"seen":false,"user_ref":"u-aftab",
 "city_ref":"c-tehran","status":{"pin":true,"delete":false,"is_private":false,"ad":1},
 "customer_ref":{"_id":"c-55","name_family":"علی رضایی","mobile_1":"09121234567","gender":1,"type":[1]},
 "guard":{"_id":"c-56","name_family":"حسن یوسفی","mobile_1":"09129876543","address":"برج نگین، لابی"},
 "visit_hour":{"free":false,"morning_from":"09:00","morning_to":"12:00","evening_from":"16:00","evening_to":"20:00","days":254},
 "agent_ref":{"_id":"a-reza"},"dates":{"register":1700000000000,"create":1700000500000},
 "district":[{"_id":"d-saadat","title":"سعادت‌آباد"},"d-unknown"],"hashtag":[{"_id":"h-fori","title":"فوری"}],
 "code":{"auto":1001,"manual":"ف-۱۰۰۱"},
 "info":{"desc":"نوساز، نورگیر عالی","address":"سعادت‌آباد، خیابان سرو غربی","room":3,"floor_one":4,"floor_all":8,
  "unit_one":2,"unit_all":16,"build_year":1401,"num_parking":1,"floor_space":145.5,"warehouse":6},
 "meter":{"area":145.5,"home":130,"building":1200},
 "price":{"price_1":18500000000,"price_2":127000000,"loan":2000000000},
 "tenant":{"name":"خانواده محمدی","phone":"09131112233","rent":25000000,"mortgage":500000000,"due_date":1710000000000},
 "tag_file":[{"file_ref":"f-2002","status":2}],"map":{"lat":35.7797,"lng":51.3744},
 "joints":[250,251],"condition":[701],
 "media_links":["https://media.example/f1001/1.jpg","https://media.example/f1001/plan.pdf"],"pins":["a-reza"]})";

// What the same file sends back, key for key.
constexpr const char *kSaleServerJson = R"({"trade_ref":1,"type":1,"dates":{"register":1700000000000},
 "status":{"is_private":false},"condition":[701],"joints":[250,251],
 "info":{"room":3,"floor_one":4,"floor_all":8,"unit_one":2,"unit_all":16,"build_year":1401,"floor_space":145.5,
  "warehouse":6.0,"num_parking":1,"address":"سعادت‌آباد، خیابان سرو غربی","desc":"نوساز، نورگیر عالی"},
 "meter":{"area":145.5,"home":130.0,"building":1200.0},
 "tenant":{"name":"خانواده محمدی","phone":"09131112233","rent":25000000,"mortgage":500000000,"due_date":1710000000000},
 "price":{"price_1":18500000000,"price_2":127000000,"loan":2000000000},"code":{"manual":"ف-۱۰۰۱"},
 "customer_ref":{"name_family":"علی رضایی","mobile_1":"09121234567","mobile_2":null,"phone_1":null,"phone_2":null,
  "type":1,"gender":1,"id":"c-55"},
 "guard":{"type":17,"name_family":"حسن یوسفی","mobile_1":"09129876543","mobile_2":null,"phone_1":null,"phone_2":null,
  "address":"برج نگین، لابی","id":"c-56"},
 "map":{"lat":35.7797,"lng":51.3744},"district":[{"title":"سعادت‌آباد","id":"d-saadat"}],
 "hashtag":[{"title":"فوری","id":"h-fori"}],
 "media_links":["https://media.example/f1001/1.jpg","https://media.example/f1001/plan.pdf"],
 "visit_hour":{"free":false,"morning_from":"09:00","morning_to":"12:00","evening_from":"16:00","evening_to":"20:00","days":254},
 "agent_ref":"a-reza","city_ref":"c-tehran","label":4,"cover":"https://media.example/f1001/1.jpg"})";

std::string canonical(const json::object &object) { return json::serialize(object); }
std::string canonical(const char *text) { return json::serialize(json::parse(text)); }

class FileRecordTest : public RepositoryTest {
protected:
    void SetUp() override
    {
        RepositoryTest::SetUp();
        // The order matters: signIn needs the owner that makeAgency sets up, and the tests count
        // on that user being signed in, for example for the seen marks.
        makeAgency();
        signIn(owner);
        files = repo<FileRepository>();
        // The sale record names its city by id alone, so the city row has to exist before an
        // upsert for the link to resolve. Customer, guard, district and hashtag arrive as whole
        // objects and need no row beforehand.
        City tehran;
        tehran.serverId = text("c-tehran");
        tehran.title = text("تهران");
        files->put(tehran);
    }
    // The stored row counts of the file's related entities.
    std::vector<quint64> rowCounts()
    {
        // Tests compare this list by position, so a new entity belongs at the end or the expected
        // lists must change too. One sale record gives 1 everywhere except for Contact, which is 2
        // because customer and guard are both contacts.
        return {files->box<File>().count(),     files->box<FileInfo>().count(), files->box<FileMeter>().count(),
                files->box<Tenant>().count(),   files->box<Visit>().count(),    files->box<Location>().count(),
                files->box<Contact>().count(),  files->box<District>().count(), files->box<Hashtag>().count(),
                files->box<MatchTag>().count()};
    }
    // Without a local id the record finds its file by the server id; with one, the row of that id
    // is filled, as the draft test shows.
    File upsert(const std::string &record, std::optional<ObjectId> localId = std::nullopt)
    {
        return files->upsertFileFromJson(parseObject(record), localId);
    }
    // The sale record with some keys replaced or added.
    static std::string saleWith(const char *extra)
    {
        json::object record = parseObject(kSaleRecord);
        // A key is replaced as a whole, not merged: passing an "info" with one field drops the
        // other info fields of the sale record. Keys not named in extra keep their sale values.
        for (const auto &entry : parseObject(extra))
            record[entry.key()] = entry.value();
        return json::serialize(record);
    }

    std::string serverJsonOf(ObjectId id)
    {
        // Reads the row afresh, so the JSON reflects the store and not an object still in memory.
        // The dereference needs a row with this id to exist.
        File stored = *files->getById<File>(id);
        return canonical(files->toServerJson(stored));
    }

    std::shared_ptr<FileRepository> files;
};

} // namespace

TEST_F(FileRecordTest, AServerRecordComesBackAsTheSameServerJson)
{
    File file = upsert(kSaleRecord);
    // The File is fetched again because links and lists could look right in the returned object
    // and still not have been written.
    File stored = *files->getById<File>(file.id);
    EXPECT_EQ(canonical(files->toServerJson(stored)), canonical(kSaleServerJson));

    // And once more after a second upsert of the same record: nothing doubles.
    upsert(kSaleRecord);
    stored = *files->getById<File>(file.id);
    EXPECT_EQ(canonical(files->toServerJson(stored)), canonical(kSaleServerJson));
    EXPECT_EQ(rowCounts(), (std::vector<quint64>{1, 1, 1, 1, 1, 1, 2, 1, 1, 1}))
        << "the detail rows and the location are replaced, not added";
}

TEST_F(FileRecordTest, TheRecordFillsEveryPartOfTheFile)
{
    const File file = upsert(kSaleRecord);
    const File stored = *files->getById<File>(file.id);
    EXPECT_EQ(stored.serverId, text("f-1001"));
    EXPECT_EQ(stored.label, 4);
    EXPECT_EQ(stored.viewCount, 12);
    EXPECT_EQ(stored.createDate, 1699990000000);
    // The record says "seen": false, which marks the file as not seen by the signed-in user, here
    // the owner with the id u-aftab.
    EXPECT_EQ(stored.notSeen, QStringList{text("u-aftab")});
    EXPECT_EQ(stored.user.targetId(), owner.id);
    EXPECT_EQ(stored.agent.targetId(), agent.id);
    EXPECT_EQ(stored.city.target()->title, text("تهران"));
    // The record's "pins" list holds only a-reza. The entry u-aftab comes from "status.pin" being
    // true, and it stands first.
    EXPECT_EQ(stored.pin, (QStringList{text("u-aftab"), text("a-reza")}));
    EXPECT_EQ(stored.adStatus, AdStatus::published);
    EXPECT_EQ(stored.customerName, text("علی رضایی"));
    EXPECT_EQ(stored.customerMobile, text("09121234567"));
    EXPECT_EQ(stored.guard.target()->address, text("برج نگین، لابی"));
    // The three dates come from different places: createDate from "created_at", date from
    // "dates.register" and editDate from "dates.create". The last pair is easy to mix up with
    // createDate.
    EXPECT_EQ(stored.date, 1700000000000);
    EXPECT_EQ(stored.editDate, 1700000500000);
    // The record's second district, d-unknown, is a bare id with no stored district behind it, so
    // it is dropped from the ids and from the names.
    EXPECT_EQ(stored.districts, QStringList{text("d-saadat")});
    // Each name is followed by the separator, the last one included. The searches by name and the
    // lists of several districts rely on the same separator text.
    EXPECT_EQ(stored.districtNames, text("سعادت‌آباد#,#,#,#"));
    EXPECT_EQ(stored.hashtagNames, text("فوری#,#,#,#"));
    EXPECT_EQ(stored.autoCode, 1001);
    EXPECT_EQ(stored.info.target()->buildYear, 1401);
    EXPECT_EQ(stored.info.target()->warehouse, 6.0);
    EXPECT_EQ(stored.meter.target()->building, 1200.0);
    EXPECT_EQ(stored.tenant.target()->rent, 25000000);
    EXPECT_EQ(stored.visit.target()->days, 254);
    EXPECT_EQ(stored.location.target()->lat, 35.7797);
    EXPECT_EQ(stored.toggles, (QStringList{text("condition.701"), text("joints.250"), text("joints.251")}));
    EXPECT_FALSE(stored.totalPrice) << "a sale has no rent total";
    // A tag is found by the file's type, its server id and the id of the other file. Status 2 in
    // the record becomes visited.
    const auto tag = files->findMatchTag(1, text("f-1001"), text("f-2002"));
    ASSERT_TRUE(tag);
    EXPECT_EQ(tag->tag, MatchTagType::visited);
}

// A form structure may publish option groups of its own besides the eighteen of the record
// (the demo's "feature", "document" and "usage"): the form sends a file's ticks in them under
// the group's name, and the server's answer brings them back, so an edit keeps them.
TEST_F(FileRecordTest, TheStructuresOwnOptionGroupsComeBackWithTheFile)
{
    // Publishes one option of the form structure. The group name in parentKey is what makes a
    // record's key of that name count as an option group, so these rows have to be stored before
    // the upsert that should honour them.
    const auto option = [&](const char *group, qint64 key) {
        FormToggle toggle;
        toggle.parentKey = text(group);
        toggle.key = key;
        toggle.title = text("گزینه");
        files->put(toggle);
    };
    // The record below also carries "property": [50], and that option is published here, yet no
    // property.50 appears among the toggles: a key the record already uses is not read as an
    // option group. "wishes" has no published option at all, so its 5 is not kept either.
    option("trade", 1);
    option("property", 50);
    option("feature", 701);
    option("feature", 702);
    option("document", 801);
    option("joints", 250);
    // Groups named like keys the record uses for something else stay what they are.
    option("tenant", 1);
    option("district", 1);
    const File file = upsert(saleWith(R"({"feature":[701,"x",702],"document":[801],"wishes":[5],"property":[50],
        "tenant":{"name":"خانواده محمدی"},"district":["d-unknown"]})"));
    File stored = *files->getById<File>(file.id);
    EXPECT_EQ(stored.toggles, (QStringList{text("condition.701"), text("joints.250"), text("joints.251"),
                                           text("feature.701"), text("feature.702"), text("document.801")}))
        << "in the order of the eighteen, then of the structure; what is no whole number is passed over";
    EXPECT_EQ(stored.tenant.target()->name, text("خانواده محمدی"));
    // The toggles are split again at the dot, so feature.701 and feature.702 come back as the
    // integer list [701, 702] under "feature".
    const json::object sent = files->toServerJson(stored);
    EXPECT_EQ(sent.at("feature"), (json::array{701, 702}));
    EXPECT_EQ(sent.at("document"), json::array{801});

    // And again on the next answer of the server: nothing doubles, nothing is lost.
    upsert(saleWith(R"({"feature":[701,702],"document":[801]})"));
    EXPECT_EQ(files->getById<File>(file.id)->toggles,
              (QStringList{text("condition.701"), text("joints.250"), text("joints.251"), text("feature.701"),
                           text("feature.702"), text("document.801")}));
}

TEST(FileRecordGroups, TheStructuresGroupsBeyondTheEighteenInTheirOrderOnce)
{
    // Covers each reason to leave a name out: trade, property, info and media_links are keys of
    // the record itself, parking is one of the eighteen, the second feature is a repeat and the
    // last entry is a null string. The three names left keep the order of their first appearance.
    const std::vector<QString> structure{text("trade"),    text("property"), text("feature"), text("parking"),
                                         text("document"), text("feature"),  text("info"),    text("usage"),
                                         text("media_links"), QString()};
    EXPECT_EQ(moreFeatureGroups(structure), (std::vector<std::string>{"feature", "document", "usage"}));
}

TEST_F(FileRecordTest, ABadRecordLeavesTheStoredFileAndItsRowsAsTheyWere)
{
    const File before = upsert(kSaleRecord);
    // The state is taken twice, as JSON and as row counts, because a failed upsert could leave the
    // file itself intact and still have added contacts, districts or detail rows that nothing
    // points to.
    const std::string original = serverJsonOf(before.id);
    const auto countsBefore = rowCounts();

    // Each record fails late, after the clearing and after new contacts, districts,
    // hashtags and match tags would have been stored.
    const char *failures[] = {
        R"({"price":{"price_1":"گران"}})",
        R"({"meter":{"area":"۱۴۵"}})",
        R"({"info":{"floor_one":4.5}})",
        R"({"tag_file":[{"status":1}]})",
        R"({"customer_ref":{"_id":"c-99","name_family":"مشتری تازه"},"district":[{"_id":"d-new","title":"پونک"}],
            "hashtag":[{"_id":"h-new","title":"زیر قیمت"}],"tag_file":[{"file_ref":"f-3003"}],"joints":["250"]})",
        R"({"trade_ref":"1"})",
    };
    // The failures run one after another on the same store, so damage done by one would also show
    // in those after it. The trace prints the record that was being tried.
    for (const char *failure : failures) {
        SCOPED_TRACE(failure);
        EXPECT_THROW(upsert(saleWith(failure)), JsonTypeError);
        EXPECT_EQ(rowCounts(), countsBefore);
        EXPECT_EQ(serverJsonOf(before.id), original);
    }
    // The contact c-99 came in a record that failed further on. Storing it must belong to the same
    // unit of work as the file, or it would have outlived the failure.
    EXPECT_FALSE(repo<ContactRepository>()->findByServerId(text("c-99")));
    // A record without an "_id" is refused outright, since there is nothing to match it with, and
    // no row is added for it.
    EXPECT_THROW(upsert(R"({"type":1,"trade_ref":1})"), JsonTypeError);
    EXPECT_EQ(rowCounts(), countsBefore);
}

TEST_F(FileRecordTest, AbsentKeysTakeTheirDefaults)
{
    upsert(kSaleRecord);
    // The same file is sent again with nothing but its id and types, so the fields below show what
    // an absent key does to a value that was set before: it is cleared or defaulted, apart from
    // the dates and the seen marks.
    const File file = upsert(R"({"_id":"f-1001","type":1,"trade_ref":1})");
    const File stored = *files->getById<File>(file.id);
    EXPECT_EQ(stored.label, 3);
    EXPECT_EQ(stored.viewCount, 0);
    EXPECT_FALSE(stored.cover);
    EXPECT_FALSE(stored.createDate);
    EXPECT_EQ(stored.date, 1700000000000) << "no dates: both dates stay";
    EXPECT_EQ(stored.editDate, 1700000500000);
    EXPECT_FALSE(stored.user.hasTarget());
    EXPECT_FALSE(stored.agent.hasTarget()) << "an absent agent removes it";
    EXPECT_FALSE(stored.city.hasTarget()) << "the clearing removed the city";
    EXPECT_FALSE(stored.visit.hasTarget()) << "the clearing removed the visit row";
    EXPECT_FALSE(stored.customer.hasTarget());
    // With the key absent, the name is present but empty. This differs from a customer_ref that
    // names an unknown contact, where the name has no value at all.
    EXPECT_EQ(stored.customerName, QString());
    EXPECT_FALSE(stored.districts);
    EXPECT_FALSE(stored.pin);
    EXPECT_EQ(stored.toggles, QStringList());
    EXPECT_EQ(stored.notSeen, QStringList{text("u-aftab")}) << "seen marks are kept";
    EXPECT_EQ(files->box<Visit>().count(), 0u);
    EXPECT_EQ(files->box<FileInfo>().count(), 0u);

    // Once "dates" is there, both dates are taken from it: register is set and the missing create
    // turns editDate into 0. Only a record with no "dates" at all leaves the two as they were.
    const File dated = upsert(R"({"_id":"f-1001","type":1,"trade_ref":1,"dates":{"register":1700100000000},"city_ref":null})");
    EXPECT_EQ(dated.date, 1700100000000);
    EXPECT_EQ(dated.editDate, 0);
    EXPECT_FALSE(dated.city.hasTarget());
}

TEST_F(FileRecordTest, SeenMarksArriveOncePerUser)
{
    // Signed in as the agent, so the mark is a-reza. Of the four records the first adds it, the
    // second must not add it again, and neither "seen": true nor an absent key takes it away.
    signIn(agent);
    upsert(R"({"_id":"f-1","type":1,"trade_ref":1,"seen":false})");
    upsert(R"({"_id":"f-1","type":1,"trade_ref":1,"seen":false})");
    upsert(R"({"_id":"f-1","type":1,"trade_ref":1,"seen":true})");
    upsert(R"({"_id":"f-1","type":1,"trade_ref":1})");
    EXPECT_EQ(files->findByServerId(text("f-1"))->notSeen, QStringList{text("a-reza")});
    // Here u-aftab is both in "pins" and the record's user_ref, and "status.pin" is true as well.
    // The list must still hold two entries and not three.
    const File pinned = upsert(R"({"_id":"f-1","type":1,"trade_ref":1,"user_ref":"u-aftab","status":{"pin":true},
        "pins":["u-aftab","a-reza"]})");
    EXPECT_EQ(pinned.pin, (QStringList{text("u-aftab"), text("a-reza")}));
}

TEST_F(FileRecordTest, RentTotalAndDetailRules)
{
    struct Case { const char *record; std::optional<qint64> total; };
    // The total is the monthly price_2 plus three hundredths of price_1: 100000000 gives 3000000,
    // and with 2000000 added that is 5000000, in whichever order the keys come. Without a price_2
    // it counts as 0, and the division drops the fraction, so 33333333 gives 999999. Trade type 1
    // gets no total.
    const Case cases[] = {
        {R"({"_id":"f-r","type":1,"trade_ref":2,"price":{"price_1":100000000,"price_2":2000000}})", 5000000},
        {R"({"_id":"f-r","type":1,"trade_ref":2,"price":{"price_2":2000000,"price_1":100000000}})", 5000000},
        {R"({"_id":"f-r","type":1,"trade_ref":14,"price":{"price_1":33333333}})", 999999},
        {R"({"_id":"f-r","type":1,"trade_ref":1,"price":{"price_1":100000000,"price_2":2000000}})", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.record);
        // The cases share one server id, so the file is removed first; otherwise a total left by
        // the previous case could pass for the result of this one. In the first round there is
        // nothing to remove.
        files->removeByServerId(text("f-r"));
        EXPECT_EQ(upsert(c.record).totalPrice, c.total);
    }
    // Shows how lenient each part is: a text in "code.auto" is skipped, and keys that are not
    // known inside info, tenant and meter are accepted while the detail row is still created.
    const File odd = upsert(R"({"_id":"f-o","type":1,"trade_ref":1,"code":{"auto":"X12","manual":null},
        "info":{"unknown_key":1},"tenant":{"other":"x"},"meter":{"odd":12},"price":{"other":5}})");
    EXPECT_EQ(odd.autoCode, 0) << "a code of another type is left out";
    EXPECT_TRUE(odd.info.hasTarget()) << "an unknown info key still attaches the row";
    EXPECT_TRUE(odd.tenant.hasTarget());
    EXPECT_TRUE(odd.meter.hasTarget());
    // For prices the type is checked even under a key that is not known: the number 5 passed
    // above, the text "5" throws.
    EXPECT_THROW(upsert(R"({"_id":"f-o","type":1,"trade_ref":1,"price":{"other":"5"}})"), JsonTypeError);
}

TEST_F(FileRecordTest, ReferencesByIdAndDistrictsAndTagsByRule)
{
    // The contact and the district are stored first because the next record refers to them by bare
    // id, and a bare id can only be resolved to a row that is already there.
    repo<ContactRepository>()->upsertFromJson(parseObject(R"({"_id":"c-8","name_family":"زهرا موسوی","mobile_1":"09120000008"})"));
    repo<DistrictRepository>()->saveDistrictFromJson(parseObject(R"({"_id":"d-vanak","title":"ونک"})"));
    // The district list mixes three forms: a bare id that is stored, a whole object that gets
    // stored on the way, and a bare id that is unknown. The first two are kept in the record's
    // order and the third is dropped.
    File file = upsert(R"({"_id":"f-2","type":2,"trade_ref":5,"customer_ref":"c-8","guard":"c-unknown","agent_ref":"a-nobody",
        "district":["d-vanak",{"_id":"d-pounak","title":"پونک"},"d-unknown"],"hashtag":[],
        "tag_file":[{"file_ref":"f-9","status":3},{"file_ref":"f-10","status":0}]})");
    EXPECT_EQ(file.customerName, text("زهرا موسوی"));
    EXPECT_FALSE(file.guard.hasTarget());
    EXPECT_FALSE(file.agent.hasTarget());
    EXPECT_EQ(file.districts, (QStringList{text("d-vanak"), text("d-pounak")}));
    EXPECT_EQ(file.districtNames, text("ونک#,#,#,#پونک#,#,#,#"));
    EXPECT_EQ(file.hashtags, QStringList());
    // The first argument is the record's "type", 2, and not its "trade_ref", 5; in the sale record
    // both are 1, so the difference shows only here. Status 3 becomes partPaid and 0 becomes
    // unknown.
    EXPECT_EQ(files->findMatchTag(2, text("f-2"), text("f-9"))->tag, MatchTagType::partPaid);
    EXPECT_EQ(files->findMatchTag(2, text("f-2"), text("f-10"))->tag, MatchTagType::unknown);

    // The second record names only f-9, now with status 1. That tag has to change to notSuitable
    // in its own row, while f-10 stays although it is not mentioned, so the count remains 2.
    file = upsert(R"({"_id":"f-2","type":2,"trade_ref":5,"customer_ref":"c-unknown","agent_ref":null,"district":[],
        "tag_file":[{"file_ref":"f-9","status":1}]})");
    EXPECT_FALSE(file.customer.hasTarget());
    EXPECT_FALSE(file.customerName);
    EXPECT_FALSE(files->findByServerId(text("f-2"))->districts) << "an empty list is stored as absent";
    EXPECT_EQ(files->findMatchTag(2, text("f-2"), text("f-9"))->tag, MatchTagType::notSuitable);
    EXPECT_EQ(files->box<MatchTag>().count(), 2u) << "the tag is updated in place; unnamed tags stay";
}

TEST_F(FileRecordTest, ADraftTakenByItsLocalIdIsFilledAndKept)
{
    File draft;
    draft.tradeType = 1;
    draft.propertyType = 1;
    draft.description = text("پیش‌نویس");
    // Saving gives the draft its local id and sets its draft flag, which the code above did not
    // set. It has no server id from a record yet, so only the local id can lead the server's
    // answer to this row.
    files->saveNewLocalFile(draft);
    ASSERT_TRUE(draft.draft);
    const File file = upsert(R"({"_id":"f-new","type":1,"trade_ref":1,"info":{"desc":"ثبت شد"}})", draft.id);
    EXPECT_EQ(file.id, draft.id);
    EXPECT_FALSE(file.draft);
    EXPECT_EQ(file.description, text("ثبت شد"));
    EXPECT_EQ(files->box<File>().count(), 1u);
    // No row has the local id 999, so the record becomes a new file. It gets the next id after the
    // draft, not 999.
    EXPECT_EQ(upsert(R"({"_id":"f-other","type":1,"trade_ref":1})", 999).id, draft.id + 1);
}

TEST_F(FileRecordTest, ServerJsonRulesOfMapTogglesPeopleAndCover)
{
    // This contact has the same mobile as the customer used further down, so an id lookup by
    // mobile would succeed there. That is what makes the check on the empty server id meaningful.
    repo<ContactRepository>()->upsertFromJson(parseObject(R"({"_id":"c-55","name_family":"علی رضایی","mobile_1":"09121234567"})"));
    District noId;
    noId.title = text("بی‌شناسه");
    // The null server id is set on purpose: the last check refers to this district by a null entry
    // in the file's list.
    noId.serverId = QString();
    files->put(noId);
    // Builds a file of trade type 1 and property type 1, lets the callback change it, and renders
    // the stored row. A callback may override the trade type too, as the map checks do.
    const auto serverJson = [&](const std::function<void(File &)> &change) {
        File file = addFile(1, 1, change);
        File stored = *files->getById<File>(file.id);
        return files->toServerJson(stored);
    };
    const auto location = [](File &f) { f.location.setTarget(Location{0, 35.7, 51.4}); };

    // The location is the same in all four checks and only the trade type differs: 1 and 12 send
    // the map, 5 and 13 leave it out.
    EXPECT_TRUE(serverJson([&](File &f) { location(f); }).contains("map"));
    EXPECT_TRUE(serverJson([&](File &f) { location(f); f.tradeType = 12; }).contains("map"));
    EXPECT_FALSE(serverJson([&](File &f) { location(f); f.tradeType = 5; }).contains("map"));
    EXPECT_FALSE(serverJson([&](File &f) { location(f); f.tradeType = 13; }).contains("map"));

    // The two joints entries are apart in the list but end up in one array, and the groups appear
    // in the order in which they were first met. The text after the dot is read as a number, so
    // heat_cool.x becomes 0 instead of being skipped.
    const auto toggles = serverJson([](File &f) {
        f.toggles = QStringList{text("joints.250"), text("condition.701"), text("joints.251"), text("heat_cool.x")};
    });
    EXPECT_EQ(canonical(toggles), canonical(R"({"trade_ref":1,"type":1,"dates":{"register":1700000000000},
        "status":{"is_private":false},"joints":[250,251],"condition":[701],"heat_cool":[0],"label":0})"));

    // The customer's "type" follows the file's trade type, here 6, while the guard's is 17. The
    // guard's own server id, c-old, is not sent: the id comes from looking up a contact by mobile,
    // and none has this number.
    const auto people = serverJson([](File &f) {
        f.tradeType = 6;
        f.customer.setTarget(Contact{.serverId = QString(), .fullName = text("بی‌شناسه"), .mobile = text("09121234567")});
        f.guard.setTarget(Contact{.serverId = text("c-old"), .fullName = text("نگهبان"), .mobile = text("09350000000")});
    });
    EXPECT_EQ(people.at("customer_ref").as_object().at("id"), "") << "an empty server id is not looked up";
    EXPECT_EQ(people.at("customer_ref").as_object().at("gender"), 1);
    EXPECT_EQ(people.at("customer_ref").as_object().at("type"), 6);
    EXPECT_FALSE(people.at("guard").as_object().contains("id")) << "the guard's mobile matches no contact";
    EXPECT_EQ(people.at("guard").as_object().at("type"), 17);
    EXPECT_FALSE(people.at("guard").as_object().contains("gender"));

    struct CoverCase { std::optional<QStringList> documents; std::optional<QString> cover; const char *expected; };
    // With no cover set, the first link that ends like an image is taken, so a.pdf is passed over
    // for b.png. The ending is compared by case, so B.JPG does not count and the cover is an empty
    // text. A cover that is set wins over the links.
    const CoverCase covers[] = {
        {QStringList{text("a.pdf"), text("b.png")}, std::nullopt, "b.png"},
        {QStringList{text("a.pdf"), text("B.JPG")}, std::nullopt, ""},
        {QStringList{text("a.pdf")}, std::nullopt, ""},
        {QStringList{text("a.jpeg")}, text("c.jpg"), "c.jpg"},
        {QStringList{}, text("c.jpg"), nullptr},
        {std::nullopt, text("c.jpg"), nullptr},
    };
    for (const auto &c : covers) {
        const auto out = serverJson([&](File &f) { f.documents = c.documents; f.cover = c.cover; });
        // A null expectation stands for a file with no links, whether the list is empty or absent.
        // Both keys are then left out, even though a cover is set.
        if (!c.expected) {
            EXPECT_FALSE(out.contains("cover"));
            EXPECT_FALSE(out.contains("media_links"));
        } else {
            EXPECT_EQ(out.at("cover"), c.expected);
        }
    }

    // The first id matches no district and is dropped. The null one finds the district stored
    // above, which is sent with its title and without an "id" key, so the array has one element.
    const auto districts = serverJson([](File &f) {
        f.districts = QStringList{text("d-missing"), QString()};
    });
    EXPECT_EQ(canonical(districts.at("district").as_array().at(0).as_object()), canonical(R"({"title":"بی‌شناسه"})"));
    EXPECT_EQ(districts.at("district").as_array().size(), 1u);
}
