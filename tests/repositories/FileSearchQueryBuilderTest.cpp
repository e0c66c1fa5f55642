/*
 * Checks which files a search returns and how many it counts, for single criteria, combinations,
 * different users and whole walls of binders. One fixture stores a small agency whose files are
 * named by server id, so an expected result is simply a set of names; criteria pass through
 * buildQuery and the query it returns runs on the file box. The other fixture stores thousands of
 * generated files and compares countBinderFiles with countFiles, binder by binder. Results depend
 * on who is signed in, since account, private files and unseen marks follow from that user.
 */
#include "RepositoryFixture.h"

#include "repositories/BinderRepository.h"
#include "repositories/ContactRepository.h"
#include "repositories/DistrictRepository.h"
#include "repositories/FileRepository.h"
#include "repositories/HashtagRepository.h"
#include "store/entities/City.h"
#include "store/entities/Contact.h"
#include "store/entities/Dravonel.h"
#include "store/entities/DravonelFilter.h"
#include "store/entities/FileInfo.h"

#include <QtCore/QDateTime>

#include <random>
#include <set>

using namespace dv;
using namespace dv::test;

namespace {

using Names = std::set<std::string>;

// The agency's files, each named by its server id.
class FileSearchTest : public RepositoryTest {
protected:
    void SetUp() override
    {
        RepositoryTest::SetUp();
        makeAgency();
        // An agent under the owner, like the fixture's own agent. With two agents a private file
        // can belong to somebody other than the one who searches. The user after her is an owner
        // with no parent, for a file outside the account.
        leila = makeUser("a-leila", "لیلا نوری", UserType::agent, &owner);
        otherOwner = makeUser("u-baran", "مشاور املاک باران", UserType::user);
        signIn(owner);
        files = repo<FileRepository>();

        City tehran;
        tehran.serverId = text("c-tehran");
        // The city gets its id when it is stored, and the file below links to it by that id, so
        // this has to come first. The same holds for the contacts that follow.
        files->put(tehran);
        customer = repo<ContactRepository>()->upsertFromJson(
            parseObject(R"({"_id":"c-1","name_family":"علی رضایی","mobile_1":"09121234567"})"));
        guard = repo<ContactRepository>()->upsertFromJson(parseObject(R"({"_id":"c-2","name_family":"حسن یوسفی"})"));
        vanak = repo<DistrictRepository>()->saveDistrictFromJson(parseObject(R"({"_id":"d-vanak","title":"ونک"})"));
        fori = repo<HashtagRepository>()->upsertFromJson(parseObject(R"({"_id":"h-fori","title":"فوری"})"));

        // This file carries a value for nearly every key that can be searched, which is why it
        // turns up in most of the expected sets. Its district d-saadat is kept only as text in the
        // file and has no district row.
        add("saleSaadat", 1, 1, 1, [&](File &f) {
            f.price1 = 18500000000;
            f.price2 = 127000000;
            f.districts = QStringList{text("d-saadat")};
            f.districtNames = text("سعادت‌آباد#,#,#,#");
            f.hashtags = QStringList{text("h-fori")};
            f.hashtagNames = text("فوری#,#,#,#");
            f.toggles = QStringList{text("joints.250"), text("condition.701")};
            f.room = 3;
            f.area = 145.5;
            f.home = 130;
            f.autoCode = 1001;
            f.manualCode = text("ف-1001");
            f.customer.setTargetId(customer.id);
            f.customerName = text("علی رضایی");
            f.customerMobile = text("09121234567");
            f.city.setTargetId(tehran.id);
            f.agent.setTargetId(agent.id);
            f.pin = QStringList{text("u-aftab")};
            f.notSeen = QStringList{text("u-aftab")};
            f.address = text("سعادت‌آباد، خیابان سرو غربی");
            f.description = text("نوساز، نورگیر عالی");
            f.info.setTarget(FileInfo{.floor = 4, .unit = 2, .buildYear = 1401, .floorSpace = 145.5, .numberOfParking = 1});
        });
        // Differs from the first sale where a range needs a file outside it: smaller area, fewer
        // rooms, a lower floor and an earlier date. Its parking number is a stored 0, in contrast
        // to files that have no info row at all.
        add("saleVanak", 1, 1, 0, [&](File &f) {
            f.price1 = 9800000000;
            f.districts = QStringList{text("d-vanak")};
            f.districtNames = text("ونک#,#,#,#");
            f.agent.setTargetId(secretary.id);
            f.room = 2;
            f.area = 85;
            f.autoCode = 125;
            f.date = 1690000000000;
            f.guard.setTargetId(guard.id);
            f.info.setTarget(FileInfo{.floor = 2, .numberOfParking = 0});
        });
        // The total agrees with the rent rule: three hundredths of 500000000 is 15000000, and with
        // 25000000 added that makes 40000000. The price tests use it as a file whose two prices
        // match while its total does not.
        add("rentPounak", 2, 1, 3, [&](File &f) {
            f.price1 = 500000000;
            f.price2 = 25000000;
            f.totalPrice = 40000000;
            f.districts = QStringList{text("d-pounak")};
            f.date = 1710000000000;
            f.autoCode = 2001;
        });
        add("rentCheap", 2, 1, 2, [&](File &f) {
            f.price2 = 10000000;
            f.totalPrice = 10000000;
        });
        add("shop", 1, 3, 5, [&](File &f) {
            f.price1 = 30000000000;
            f.adStatus = AdStatus::published;
            f.toggles = QStringList{text("parking.1")};
        });
        // The two private files differ only in their agent, so the privacy test can tell files
        // hidden because of the agent from files hidden for being private.
        add("privateOfLeila", 1, 1, 4, [&](File &f) {
            f.isPrivate = true;
            f.agent.setTargetId(leila.id);
        });
        add("privateOfReza", 1, 1, 4, [&](File &f) {
            f.isPrivate = true;
            f.agent.setTargetId(agent.id);
        });
        // The empty braces make an empty function, which add checks for before it calls it.
        add("archived", 9, 1, 6, {});
        // This file and the next two should not appear in an ordinary search of the owner: one is
        // in the recycle bin, one is a draft and one belongs to another account. Each can be
        // reached by the criterion for its own case.
        add("binned", 1, 1, 1, [](File &f) { f.recycleBin = true; });
        add("draft", 1, 1, 1, [](File &f) { f.draft = true; });
        add("otherAccount", 1, 1, 1, [&](File &f) { f.user.setTargetId(otherOwner.id); });
    }

    void add(const char *name, qint64 trade, qint64 property, qint64 label, const std::function<void(File &)> &change)
    {
        // Server id and label are set before the callback runs, so a callback could still replace
        // them.
        addFile(trade, property, [&](File &f) {
            f.serverId = text(name);
            f.label = label;
            if (change)
                change(f);
        });
    }

    Names search(const std::vector<FilterCriterion> &criteria, std::optional<qint64> trade = std::nullopt,
                 std::optional<qint64> property = std::nullopt)
    {
        // buildQuery takes the trade type first and the property type second, whereas countFiles
        // takes them the other way round. Both are optional integers, so the compiler will not
        // notice a swap.
        const FileSearchQuery query = files->buildQuery(trade, property, criteria);
        Names out;
        // The server id is dereferenced without a check, so each file that a search can find must
        // have been given one, as add does.
        for (const File &file : files->box<File>().query(query.linked()).build().find())
            out.insert(file.serverId->toStdString());
        return out;
    }
    static FilterCriterion c(const char *key, const char *v1, const char *v2 = nullptr)
    {
        // A missing second value is passed on as absent and not as an empty text. Criteria may
        // treat the two differently, so a case that needs an open upper end passes an empty text
        // explicitly.
        return FilterCriterion::make(text(key), text(v1), v2 ? std::optional<QString>(text(v2)) : std::nullopt);
    }
    static QString id(ObjectId local) { return QString::number(local); }

    User leila;
    User otherOwner;
    Contact customer;
    Contact guard;
    District vanak;
    Hashtag fori;
    std::shared_ptr<FileRepository> files;

    // What the owner sees with no criteria: the stored files minus the binned one, the draft and
    // the one of the other account. An expected result equal to this set means that the criterion
    // was ignored.
    const Names base{"saleSaadat", "saleVanak", "rentPounak", "rentCheap", "shop", "privateOfLeila", "privateOfReza", "archived"};
    // The part of the first set whose files list no district. A district_match search admits these
    // in addition to the files that match.
    const Names withoutDistrict{"rentCheap", "shop", "privateOfLeila", "privateOfReza", "archived"};
};

Names unite(Names a, const Names &b)
{
    a.insert(b.begin(), b.end());
    return a;
}

} // namespace

TEST_F(FileSearchTest, EachCriterionKeySelectsItsFiles)
{
    // Lies between the usual date of the files and that of rentPounak, 1710000000000, so only that
    // one is registered later.
    const QString later = text("1705000000000");
    struct Case { FilterCriterion criterion; Names expected; };
    // An id that is not found has one of two effects. For user, customer and city the criterion
    // falls away and the base set comes back; for an agent it selects the files that have no
    // agent, just like -1. Label 3 also finds label 0, hence saleVanak, while label 2 is exact. An
    // upper limit alone on area or home leaves out files without that value. For trade_ref an
    // empty second value is no open end: 9 finds nothing, although archived has that trade type.
    const std::vector<Case> cases{
        {c("user_ref", "u-aftab"), base},
        {c("user_ref", "u-baran"), {"otherAccount"}},
        {c("user_ref", "u-none"), base},
        {FilterCriterion::make(text("user_id"), id(otherOwner.id)), {"otherAccount"}},
        {c("user_id", "9999"), base},
        {c("customer_ref", "c-1"), {"saleSaadat"}},
        {c("customer_ref", "c-unknown"), base},
        {FilterCriterion::make(text("customer_id"), id(customer.id)), {"saleSaadat"}},
        {FilterCriterion::make(text("guard_id"), id(guard.id)), {"saleVanak"}},
        {c("district_ref", "d-vanak"), {"saleVanak"}},
        {c("city_ref", "c-tehran"), {"saleSaadat"}},
        {c("city_ref", "c-unknown"), base},
        {FilterCriterion::make(text("district_id"), id(vanak.id)), {"saleVanak"}},
        {c("district_array", "d-saadat#,#,#,#d-vanak#,#,#,#"), {"saleSaadat", "saleVanak"}},
        {c("district_array", "#,#,#,#"), base},
        {c("district_match", "d-saadat#,#,#,#d-vanak"), unite({"saleSaadat", "saleVanak"}, withoutDistrict)},
        {c("hashtag_ref", "h-fori"), {"saleSaadat"}},
        {FilterCriterion::make(text("hashtag_id"), id(fori.id)), {"saleSaadat"}},
        {c("agent_ref", "-1"), {"rentPounak", "rentCheap", "shop", "archived"}},
        {c("agent_ref", "a-unknown"), {"rentPounak", "rentCheap", "shop", "archived"}},
        {c("agent_ref", "a-reza"), {"saleSaadat", "privateOfReza"}},
        {FilterCriterion::make(text("agent_id"), id(agent.id)), {"saleSaadat", "privateOfReza"}},
        {c("date", "1695000000000", ""), unite({"saleSaadat", "rentPounak", "rentCheap", "shop"},
                                               {"privateOfLeila", "privateOfReza", "archived"})},
        {c("date", "", ""), base},
        {c("date", "", "1695000000000"), {"saleVanak"}},
        {FilterCriterion::make(text("date.register"), later, QString()), {"rentPounak"}},
        {c("date.register", "", "1695000000000"), {"saleVanak"}},
        {c("date.register", "", ""), base},
        {c("trade_ref", "1", "4"), unite({"saleSaadat", "saleVanak", "rentPounak", "rentCheap"},
                                         {"shop", "privateOfLeila", "privateOfReza"})},
        {c("trade_ref", "9", ""), {}},
        {c("unseen", "true"), {"saleSaadat"}},
        {c("label", "3"), {"saleVanak", "rentPounak"}},
        {c("label", "2"), {"rentCheap"}},
        {c("ignore_delete", "true"), unite(base, {"binned"})},
        {c("ignore_delete", ""), base},
        {c("status.delete", "true"), {"binned"}},
        {c("quick_search", "سرو"), {"saleSaadat"}},
        {c("channel", "1"), {"shop"}},
        {c("draft", "1"), {"draft"}},
        {c("np", "1"), {"saleSaadat"}},
        {c("info.num_parking", "0"), {"saleVanak"}},
        {c("status.pin", "1"), {"saleSaadat"}},
        {c("status.is_private", "1"), {"privateOfLeila", "privateOfReza"}},
        {c("code.auto", "2001"), {"rentPounak"}},
        {c("code.manual", "  ف-1001 "), {"saleSaadat"}},
        {c("info.room", "2", ""), {"saleSaadat", "saleVanak"}},
        {c("info.room", "3", "3"), {"saleSaadat"}},
        {c("info.floor_one", "3", "5"), {"saleSaadat"}},
        {c("info.unit_one", "1", "2"), {"saleSaadat"}},
        {c("info.build_year", "1400", ""), {"saleSaadat"}},
        {c("info.floor_space", "100.5", "200"), {"saleSaadat"}},
        {c("meter.area", "100", ""), {"saleSaadat"}},
        {c("meter.area", "", "100"), {"saleVanak"}},
        {c("meter.home", "", "135"), {"saleSaadat"}},
        {c("joints", "250"), {"saleSaadat"}},
        {c("parking", "1"), {"shop"}},
        {c("joints", ""), base},
        {c("foo.bar", "1"), base},
        {c("trade", "1"), {}},
    };
    // Each criterion is searched alone, so a wrong set points to that one key. The trace shows the
    // key and its first value, with an empty text where there is none.
    for (const auto &testCase : cases) {
        SCOPED_TRACE(testCase.criterion.key.toStdString() + " " + testCase.criterion.value.value1.value_or(QString()).toStdString());
        EXPECT_EQ(search({testCase.criterion}), testCase.expected);
    }
}

TEST_F(FileSearchTest, TradeAndPropertyTypesNarrowTheSearch)
{
    // The argument after the criteria is the trade type and the next one the property type: 2
    // alone gives the rents, and 1 with 3 gives the shop. The last check shows that types and
    // criteria all have to hold together.
    EXPECT_EQ(search({}, 2), (Names{"rentPounak", "rentCheap"}));
    EXPECT_EQ(search({}, 1, 3), Names{"shop"});
    EXPECT_EQ(search({}, 0, 0), base) << "0 means any";
    EXPECT_EQ(search({c("district_ref", "d-vanak"), c("info.room", "2", "2")}, 1, 1), Names{"saleVanak"});
}

TEST_F(FileSearchTest, PriceCriteriaCombine)
{
    struct Case { std::vector<FilterCriterion> criteria; std::optional<qint64> trade; Names expected; };
    // With trade type 2 the total is an alternative to the pair of prices: rentPounak is in
    // because both its prices fit, although its total of 40000000 is outside the range, and
    // rentCheap because its total of 10000000 fits. If only one of the two prices is given, the
    // total is not considered, so rentCheap stays out. Two prices without a total must both match,
    // which no file does in the fifth case.
    const std::vector<Case> cases{
        // A lower bound of 0 also admits files without the price.
        {{c("price.price_1", "", "10000000000")}, std::nullopt,
         {"saleVanak", "rentPounak", "rentCheap", "privateOfLeila", "privateOfReza", "archived"}},
        {{c("price.price_1", "9000000000", "19000000000")}, std::nullopt, {"saleSaadat", "saleVanak"}},
        {{c("price.price_2", "1000", "")}, std::nullopt, {"saleSaadat", "rentPounak", "rentCheap"}},
        {{c("price.price_1", "400000000", "600000000"), c("price.price_2", "20000000", "30000000"),
          c("price.total_price", "5000000", "15000000")}, 2, {"rentPounak", "rentCheap"}},
        {{c("price.price_1", "400000000", "600000000"), c("price.price_2", "5000000", "15000000")}, 2, {}},
        {{c("price.price_1", "400000000", "600000000"), c("price.total_price", "5000000", "15000000")}, 2, {"rentPounak"}},
        {{c("price.price_2", "20000000", "30000000"), c("price.total_price", "5000000", "15000000")}, 2, {"rentPounak"}},
        {{c("price.total_price", "5000000", "15000000")}, 2, {"rentCheap"}},
        // A later criterion of the same key replaces the earlier one.
        {{c("price.total_price", "1", "2"), c("price.total_price", "35000000", "45000000")}, 2, {"rentPounak"}},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(search(cases[i].criteria, cases[i].trade), cases[i].expected);
    }
}

TEST_F(FileSearchTest, PrivateFilesOfOtherAgentsStayHiddenFromNonManagers)
{
    // An agent searches in the owner's account and not in one of his own, so this is the base set
    // without the private file of the other agent.
    const Names agentBase{"saleSaadat", "saleVanak", "rentPounak", "rentCheap", "shop", "privateOfReza", "archived"};
    signIn(agent);
    EXPECT_EQ(search({}), agentBase);
    EXPECT_EQ(search({c("status.is_private", "1")}), Names{"privateOfReza"});
    // The agent exists, so the criterion selects her files. Her only one is private, and asking
    // for her by name must not reveal it.
    EXPECT_EQ(search({c("agent_ref", "a-leila")}), Names{});
    signIn(secretary);
    // The secretary is the agent of neither private file, so both stay hidden; the vice manager
    // below sees them both.
    EXPECT_EQ(search({c("status.is_private", "1")}), Names{});
    signIn(viceManager);
    EXPECT_EQ(search({c("status.is_private", "1")}), (Names{"privateOfLeila", "privateOfReza"}));
    signOut();
    EXPECT_EQ(search({}), Names{}) << "nobody signed in: no account, no files";
}

TEST_F(FileSearchTest, QuickSearchReadsPersianDigits)
{
    struct Case { const char *text; Names expected; };
    // Persian and Arabic digits are read as ASCII ones: the first row becomes 125, the automatic
    // code of saleVanak, and the second 1001. The third is the beginning of the customer's mobile
    // number. The text 1001.5 counts as numeric but must not be rounded to the code 1001.
    const Case cases[] = {
        {"۱۲۵", {"saleVanak"}},
        {"١٠٠١", {"saleSaadat"}},
        {"۰۹۱۲۱۲۳", {"saleSaadat"}},
        {"فوری", {"saleSaadat"}},
        {"ونک", {"saleVanak"}},
        {"نورگیر", {"saleSaadat"}},
        {"رضایی", {"saleSaadat"}},
        {"1001.5", {}},
        {"پاسداران", {}},
    };
    for (const auto &testCase : cases) {
        SCOPED_TRACE(testCase.text);
        EXPECT_EQ(search({c("quick_search", testCase.text)}), testCase.expected);
        // The condition is now run by itself, without the limits on account, draft and recycle bin
        // that buildQuery adds. Files outside the base set may therefore match and are filtered
        // out here before the comparison.
        Names found;
        for (const File &file : files->box<File>().query(fileQuickSearchCondition(text(testCase.text))).build().find()) {
            if (base.count(file.serverId->toStdString()))
                found.insert(file.serverId->toStdString());
        }
        EXPECT_EQ(found, testCase.expected);
    }
}

TEST_F(FileSearchTest, ValuesAreLookedForAsTheyAreTyped)
{
    // Wildcards, patterns and quotes are plain characters to look for, never query text.
    struct Case { FilterCriterion criterion; Names expected; };
    // A text that matches no row gets the same treatment as any unknown id: nothing for a
    // district, the base set for a user, the files without an agent for an agent. In the last row
    // the lower bound is not a number, yet the upper bound of 3 still holds.
    const std::vector<Case> cases{
        {c("quick_search", "%"), {}},
        {c("quick_search", ".*"), {}},
        {c("quick_search", "' OR '1'='1"), {}},
        {c("quick_search", "\"); --"), {}},
        {c("code.manual", "%"), {}},
        {c("district_ref", "d-%"), {}},
        {c("district_array", "d-*#,#,#,#"), {}},
        {c("joints", "250' OR 1=1"), {}},
        {c("user_ref", "' OR 1=1 --"), base},
        {c("agent_ref", "a-%"), {"rentPounak", "rentCheap", "shop", "archived"}},
        // Not an integer: the code 0, which the files without a code have.
        {c("code.auto", "1001 OR 1=1"), {"rentCheap", "shop", "privateOfLeila", "privateOfReza", "archived"}},
        {c("info.room", "2; DROP", "3"), {"saleSaadat", "saleVanak"}},
    };
    for (const auto &testCase : cases) {
        SCOPED_TRACE(testCase.criterion.key.toStdString() + " " + testCase.criterion.value.value1.value_or(QString()).toStdString());
        EXPECT_EQ(search({testCase.criterion}), testCase.expected);
    }
    // The number of files stored by the set-up: the eight in the base set and the three left out
    // of it.
    EXPECT_EQ(files->box<File>().count(), 11u) << "nothing was removed or changed";
}

TEST_F(FileSearchTest, CountsFollowTheSearchAndTheUnseenFlag)
{
    // After the criteria come the property type and then the trade type. The call with 3 shows it:
    // one file, the shop, has property type 3, and no file has trade type 3. The last flag limits
    // the count to files the signed-in user has not seen.
    EXPECT_EQ(files->countFiles({}, std::nullopt, std::nullopt), base.size());
    EXPECT_EQ(files->countFiles({}, 1, 1), 4u);
    EXPECT_EQ(files->countFiles({}, 3, std::nullopt), 1u);
    EXPECT_EQ(files->countFiles({}, std::nullopt, std::nullopt, true), 1u);
    // Unseen marks are kept per user. The only mark is for u-aftab, so the agent has nothing
    // unseen.
    signIn(agent);
    EXPECT_EQ(files->countFiles({}, std::nullopt, std::nullopt, true), 0u);
}

TEST(NumericText, IntegersAndDecimalsInAsciiDigits)
{
    struct Case { const char *text; bool numeric; };
    // A sign and one decimal point are allowed, and the point may stand first or last, but at
    // least one digit is needed. Exponents and spaces are refused. Persian digits are refused too,
    // so text typed with them has to be converted before it is tested here.
    const Case cases[] = {{"125", true}, {"-3", true}, {"+4.", true}, {".5", true}, {"1001.5", true},
                          {"", false},   {"1e5", false}, {"۱۲۵", false}, {" 12", false}, {"12a", false}, {".", false}};
    for (const auto &testCase : cases)
        EXPECT_EQ(isNumericText(text(testCase.text)), testCase.numeric) << testCase.text;
}

namespace {

// Enough files of the owner's account that the wall's searches share their large keys,
// with every value the binders' criteria look at missing from some.
class BinderCountTest : public RepositoryTest {
protected:
    void SetUp() override
    {
        RepositoryTest::SetUp();
        makeAgency();
        otherOwner = makeUser("u-baran", "مشاور املاک باران", UserType::user);
        // Nobody is signed in here. The files are made for two owners directly, and the test signs
        // in each viewer itself.
        files = repo<FileRepository>();
        // The fixed seed gives the same files on each run. The standard defines what mt19937
        // produces but not how its distributions map it, so taking the remainder keeps the values
        // equal across libraries. An extra pick in the loop shifts the values that come after it.
        std::mt19937 random(3);
        const auto pick = [&](unsigned below) { return qint64(random() % below); };
        std::vector<File> made(2500);
        for (std::size_t i = 0; i < made.size(); ++i) {
            File &file = made[i];
            file.tradeType = 1 + pick(3);
            file.propertyType = 1 + pick(3);
            // About one file in forty belongs to the other account, so a count that forgets to
            // limit the account comes out too high.
            file.user.setTargetId(pick(40) == 0 ? otherOwner.id : owner.id);
            // Whole days, 86400000 milliseconds each, spread over 1000 days. The last possible
            // date is 1786313600000, so the date ranges of the binders cut through the middle.
            file.date = 1700000000000 + pick(1000) * 86400000;
            file.recycleBin = pick(20) == 0;
            file.draft = pick(50) == 0;
            file.isPrivate = pick(8) == 0;
            if (pick(2) == 0)
                file.agent.setTargetId(agent.id);
            file.label = pick(7);
            // Whole billions from 1 to 40, with about one file in ten left without a price. Such
            // files matter for a range that starts from nothing, which also admits them.
            if (pick(10) != 0)
                file.price1 = (1 + pick(40)) * 1000000000;
            if (pick(6) != 0)
                file.room = pick(6);
            // Areas run from 40.5 to 339.5. The half means that a comparison that cuts decimals to
            // integers could give a different count at a range's edge.
            if (pick(8) != 0)
                file.area = double(40 + pick(300)) + 0.5;
            if (pick(10) != 0) {
                // Ids run from d-0 to d-5, and about one in ten files has no district. The second
                // id may equal the first, so a file that matches twice must still be counted once.
                file.districts = QStringList{QStringLiteral("d-%1").arg(pick(6))};
                if (pick(4) == 0)
                    file.districts->append(QStringLiteral("d-%1").arg(pick(6)));
            }
            if (pick(5) == 0)
                file.notSeen = QStringList{pick(3) == 0 ? text("a-reza") : text("u-aftab")};
        }
        files->putMany(made);
    }

    // Goes through JSON so that the filters are stored the way a server record stores them. The
    // filter text is pasted between the brackets as it is: it must be empty or a list of items
    // joined by commas. The number becomes part of the server id and has to differ between
    // binders.
    Dravonel addBinder(int n, qint64 trade, qint64 property, const std::string &filter)
    {
        return repo<BinderRepository>()->upsertFromJson(parseObject(
            R"({"_id":"b-)" + std::to_string(n) + R"(","trade_ref":)" + std::to_string(trade) + R"(,"property_ref":)"
            + std::to_string(property) + R"(,"color":3,"filter":[)" + filter + R"(],"access":[]})"));
    }

    static std::string item(const char *key, const char *v1, const char *v2 = nullptr)
    {
        // Writes one filter entry, for example {"key":"label","value":{"value_1":"3"}}. Nothing is
        // escaped, so key and values must not contain quotes or backslashes. Without a second
        // value the key value_2 is left out, which is not the same as sending an empty one.
        std::string out = std::string(R"({"key":")") + key + R"(","value":{"value_1":")" + v1 + "\"";
        if (v2)
            out += std::string(R"(,"value_2":")") + v2 + "\"";
        return out + "}}";
    }

    User otherOwner;
    std::shared_ptr<FileRepository> files;
};

} // namespace

// The wall's counts, in one read transaction, against each binder counted alone as the
// file list would count it.
TEST_F(BinderCountTest, WallCountsAgreeWithEachBinderCountedAlone)
{
    struct Case {
        const char *name;
        qint64 trade;
        qint64 property;
        std::string filter;
    };
    const std::string price = item("price.price_1", "5000000000", "25000000000");
    // Several binders share their types, and some share a criterion too, so counting that reuses
    // partial results is put to the test. The last case repeats the price range exactly: both
    // binders must get the full count. The price that no file has must come out as 0, since prices
    // end at 40 billion.
    const Case cases[] = {
        {"no criteria", 1, 1, ""},
        {"no criteria, another type", 2, 3, ""},
        {"a price range", 1, 1, price},
        {"a price from nothing, files without a price too", 1, 2, item("price.price_1", "", "12000000000")},
        {"a price no file has", 1, 1, item("price.price_1", "900000000000", "990000000000")},
        {"two districts", 2, 1, item("district_array", "d-1#,#,#,#d-4")},
        {"districts or none", 2, 1, item("district_match", "d-2")},
        {"label 3, none or 0", 3, 1, item("label", "3")},
        {"label 2", 1, 3, item("label", "2")},
        {"rooms", 1, 1, item("info.room", "2", "4")},
        {"rooms from 3 up", 1, 1, item("info.room", "3")},
        {"area", 2, 2, item("meter.area", "100", "200.5")},
        {"dates", 1, 1, item("date", "1720000000000", "1740000000000")},
        {"registered up to now", 1, 2, item("date.register", "1710000000000")},
        {"trades 1 to 2", 1, 1, item("trade_ref", "1", "2")},
        {"the recycle bin", 1, 1, item("status.delete", "true")},
        {"deleted or not", 2, 2, item("ignore_delete", "true")},
        {"five criteria", 1, 1,
         price + "," + item("district_array", "d-3") + "," + item("label", "3") + "," + item("info.room", "1", "3") + ","
             + item("meter.area", "60", "300")},
        {"the same criteria again", 1, 1, price},
    };
    std::vector<Dravonel> wall;
    // Binder i is made from case i and stands at the same position in the wall. The checks below
    // rely on this, so the two entries that are not counted have to come after the cases.
    for (std::size_t i = 0; i < std::size(cases); ++i)
        wall.push_back(addBinder(int(i), cases[i].trade, cases[i].property, cases[i].filter));
    // Entries that are not counted keep their values.
    Dravonel pseudo;
    pseudo.color = -2000;
    pseudo.count = 7;
    wall.push_back(pseudo);
    // A binder with trade type 0 is not counted, even though a plain search takes 0 to mean any
    // type. The value 5 is set only to show that it is left alone.
    Dravonel noType = addBinder(99, 0, 1, "");
    noType.count = 5;
    wall.push_back(noType);

    // The two viewers see the same account differently: private files without an agent are hidden
    // from the agent, and each has unseen marks of their own. The hub reloads its user after the
    // sign-in so that the counts are made for the new one.
    for (User *viewer : {&owner, &agent}) {
        signIn(*viewer);
        hub().reloadCurrentUser();
        // A fresh copy for each viewer, so that no count from the owner's round can pass for the
        // agent's.
        std::vector<Dravonel> counted = wall;
        files->countBinderFiles(counted);
        quint64 total = 0;
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            SCOPED_TRACE(testing::Message() << cases[i].name << " for " << viewer->serverId->toStdString());
            std::vector<FilterCriterion> criteria;
            // The criteria are rebuilt from the filters the binder holds after its trip through
            // JSON, not from the text of the case, so both ways of counting start from the same
            // input.
            for (const DravonelFilter &filter : counted[i].filters)
                criteria.push_back(FilterCriterion::fromBinderFilter(filter));
            // The property type goes first here, while the case lists the trade type first.
            const quint64 alone = files->countFiles(criteria, cases[i].property, cases[i].trade);
            EXPECT_EQ(counted[i].count, qint64(alone));
            EXPECT_EQ(counted[i].unseenCount, qint64(files->countFiles(criteria, cases[i].property, cases[i].trade, true)));
            total += alone;
        }
        // Two ways of counting that both found nothing would also agree, so the sum has to be
        // substantial for each viewer. A file may add to it more than once, as the binders
        // overlap.
        EXPECT_GT(total, 1000u) << "the cases count files";
        // These are the two entries behind the cases, in the order they were added. Their counts
        // are as set before, and the first has no unseen count at all, not one of 0.
        EXPECT_EQ(counted[std::size(cases)].count, 7);
        EXPECT_FALSE(counted[std::size(cases)].unseenCount);
        EXPECT_EQ(counted[std::size(cases) + 1].count, 5);
    }
}
