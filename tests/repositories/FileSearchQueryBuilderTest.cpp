#include "RepositoryFixture.h"

#include "repositories/ContactRepository.h"
#include "repositories/DistrictRepository.h"
#include "repositories/FileRepository.h"
#include "repositories/HashtagRepository.h"
#include "store/entities/City.h"
#include "store/entities/Contact.h"
#include "store/entities/FileInfo.h"

#include <QtCore/QDateTime>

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
        leila = makeUser("a-leila", "لیلا نوری", UserType::agent, &owner);
        otherOwner = makeUser("u-baran", "مشاور املاک باران", UserType::user);
        signIn(owner);
        files = repo<FileRepository>();

        City tehran;
        tehran.serverId = text("c-tehran");
        files->put(tehran);
        customer = repo<ContactRepository>()->upsertFromJson(
            parseObject(R"({"_id":"c-1","name_family":"علی رضایی","mobile_1":"09121234567"})"));
        guard = repo<ContactRepository>()->upsertFromJson(parseObject(R"({"_id":"c-2","name_family":"حسن یوسفی"})"));
        vanak = repo<DistrictRepository>()->saveDistrictFromJson(parseObject(R"({"_id":"d-vanak","title":"ونک"})"));
        fori = repo<HashtagRepository>()->upsertFromJson(parseObject(R"({"_id":"h-fori","title":"فوری"})"));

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
        add("privateOfLeila", 1, 1, 4, [&](File &f) {
            f.isPrivate = true;
            f.agent.setTargetId(leila.id);
        });
        add("privateOfReza", 1, 1, 4, [&](File &f) {
            f.isPrivate = true;
            f.agent.setTargetId(agent.id);
        });
        add("archived", 9, 1, 6, {});
        add("binned", 1, 1, 1, [](File &f) { f.recycleBin = true; });
        add("draft", 1, 1, 1, [](File &f) { f.draft = true; });
        add("otherAccount", 1, 1, 1, [&](File &f) { f.user.setTargetId(otherOwner.id); });
    }

    void add(const char *name, qint64 trade, qint64 property, qint64 label, const std::function<void(File &)> &change)
    {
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
        const FileSearchQuery query = files->buildQuery(trade, property, criteria);
        Names out;
        for (const File &file : files->box<File>().query(query.linked()).build().find())
            out.insert(file.serverId->toStdString());
        return out;
    }
    static FilterCriterion c(const char *key, const char *v1, const char *v2 = nullptr)
    {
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

    const Names base{"saleSaadat", "saleVanak", "rentPounak", "rentCheap", "shop", "privateOfLeila", "privateOfReza", "archived"};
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
    const QString later = text("1705000000000");
    struct Case { FilterCriterion criterion; Names expected; };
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
    for (const auto &testCase : cases) {
        SCOPED_TRACE(testCase.criterion.key.toStdString() + " " + testCase.criterion.value.value1.value_or(QString()).toStdString());
        EXPECT_EQ(search({testCase.criterion}), testCase.expected);
    }
}

TEST_F(FileSearchTest, TradeAndPropertyTypesNarrowTheSearch)
{
    EXPECT_EQ(search({}, 2), (Names{"rentPounak", "rentCheap"}));
    EXPECT_EQ(search({}, 1, 3), Names{"shop"});
    EXPECT_EQ(search({}, 0, 0), base) << "0 means any";
    EXPECT_EQ(search({c("district_ref", "d-vanak"), c("info.room", "2", "2")}, 1, 1), Names{"saleVanak"});
}

TEST_F(FileSearchTest, PriceCriteriaCombine)
{
    struct Case { std::vector<FilterCriterion> criteria; std::optional<qint64> trade; Names expected; };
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
    const Names agentBase{"saleSaadat", "saleVanak", "rentPounak", "rentCheap", "shop", "privateOfReza", "archived"};
    signIn(agent);
    EXPECT_EQ(search({}), agentBase);
    EXPECT_EQ(search({c("status.is_private", "1")}), Names{"privateOfReza"});
    EXPECT_EQ(search({c("agent_ref", "a-leila")}), Names{});
    signIn(secretary);
    EXPECT_EQ(search({c("status.is_private", "1")}), Names{});
    signIn(viceManager);
    EXPECT_EQ(search({c("status.is_private", "1")}), (Names{"privateOfLeila", "privateOfReza"}));
    signOut();
    EXPECT_EQ(search({}), Names{}) << "nobody signed in: no account, no files";
}

TEST_F(FileSearchTest, QuickSearchReadsPersianDigits)
{
    struct Case { const char *text; Names expected; };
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
    EXPECT_EQ(files->box<File>().count(), 11u) << "nothing was removed or changed";
}

TEST_F(FileSearchTest, CountsFollowTheSearchAndTheUnseenFlag)
{
    EXPECT_EQ(files->countFiles({}, std::nullopt, std::nullopt), base.size());
    EXPECT_EQ(files->countFiles({}, 1, 1), 4u);
    EXPECT_EQ(files->countFiles({}, 3, std::nullopt), 1u);
    EXPECT_EQ(files->countFiles({}, std::nullopt, std::nullopt, true), 1u);
    signIn(agent);
    EXPECT_EQ(files->countFiles({}, std::nullopt, std::nullopt, true), 0u);
}

TEST(NumericText, IntegersAndDecimalsInAsciiDigits)
{
    struct Case { const char *text; bool numeric; };
    const Case cases[] = {{"125", true}, {"-3", true}, {"+4.", true}, {".5", true}, {"1001.5", true},
                          {"", false},   {"1e5", false}, {"۱۲۵", false}, {" 12", false}, {"12a", false}, {".", false}};
    for (const auto &testCase : cases)
        EXPECT_EQ(isNumericText(text(testCase.text)), testCase.numeric) << testCase.text;
}
