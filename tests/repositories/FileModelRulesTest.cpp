/*
 * Checks rules of the file model against a store: which side of a pair a match status is read
 * from, how a district criterion is rewritten, how files are ordered, and what enters a file's
 * detail JSON. The fixture signs in the owner and holds one repository, through which tags and
 * files are written and read back. The status and detail tests run through case tables whose rows
 * name themselves on failure. The ordering test holds the in-memory comparison against the page
 * the store returns.
 */
#include "RepositoryFixture.h"

#include "repositories/FileRepository.h"
#include "repositories/FilterCriterion.h"
#include "store/entities/FileInfo.h"
#include "store/entities/FileMeter.h"
#include "store/entities/MatchTag.h"
#include "store/entities/Tenant.h"

#include <boost/json/serialize.hpp>

#include <algorithm>
#include <functional>

using namespace dv;
using namespace dv::test;

namespace {

class FileModelRulesTest : public RepositoryTest {
protected:
    void SetUp() override
    {
        RepositoryTest::SetUp();
        makeAgency();
        signIn(owner);
        files = repo<FileRepository>();
    }
    void tag(const char *property, const char *request, qint64 type, MatchTagType status)
    {
        MatchTag tag;
        tag.propertyFileId = text(property);
        tag.requestFileId = text(request);
        tag.propertyType = type;
        tag.tag = status;
        files->put(tag);
    }
    // A null serverId leaves the field unset instead of storing empty text, so a case can show
    // what an absent id does.
    static File fileOf(qint64 trade, qint64 type, const char *serverId = nullptr)
    {
        File file;
        file.tradeType = trade;
        file.propertyType = type;
        if (serverId)
            file.serverId = text(serverId);
        return file;
    }

    std::shared_ptr<FileRepository> files;
};

} // namespace

TEST_F(FileModelRulesTest, TheStatusOfAPairIsReadOnTheOffersSide)
{
    tag("f-offer", "f-request", 50, MatchTagType::visited);
    tag("f-offer", "f-other", 51, MatchTagType::partPaid);
    tag("", "f-request", 50, MatchTagType::notSuitable);
    struct Case {
        File file;
        const char *matchFile;
        MatchTagType expected;
    };
    // The trade type decides the side: with 1, 2 and 10 the file's id is looked up as the offer's,
    // with 6 and 14 as the request's. For {6, 51, "f-other"} against "f-offer" the pair is thus
    // offer "f-offer", request "f-other", type 51, which finds partPaid. The same pair under type
    // 50 gives unknown.
    const Case cases[] = {
        {fileOf(2, 50, "f-offer"), "f-request", MatchTagType::visited},
        {fileOf(10, 50, "f-offer"), "f-request", MatchTagType::visited},  // an archived offer
        {fileOf(6, 50, "f-request"), "f-offer", MatchTagType::visited},
        {fileOf(14, 50, "f-request"), "f-offer", MatchTagType::visited},
        {fileOf(2, 50, "f-offer"), "f-nobody", MatchTagType::unknown},
        {fileOf(2, 50, "f-request"), "f-offer", MatchTagType::unknown},  // the sides swapped
        {fileOf(6, 50, "f-other"), "f-offer", MatchTagType::unknown},   // a tag of another property type
        {fileOf(6, 51, "f-other"), "f-offer", MatchTagType::partPaid},
        {fileOf(1, 50), "f-request", MatchTagType::notSuitable},        // no server id looks up ""
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file.serverId.value_or(QStringLiteral("(none)")).toStdString() + " " + c.matchFile);
        EXPECT_EQ(files->matchStatusOf(c.file, text(c.matchFile)), c.expected);
    }
}

TEST(DistrictMatch, TheFirstDistrictCriterionBecomesADistrictMatch)
{
    FilterCriterion price = FilterCriterion::make(text("price.price_1"), text("10"), text("20"));
    FilterCriterion first = FilterCriterion::make(text("district_array"), text("d-1#,#,#,#d-2"));
    first.title = text("مناطق");
    // Starts disabled, so the enabled result below can only come from the rewrite.
    first.enabled = false;
    const FilterCriterion second = FilterCriterion::make(text("district_array"), text("d-3"));

    EXPECT_EQ(withDistrictMatch({price}), std::vector<FilterCriterion>{price});
    const auto changed = withDistrictMatch({price, first, second});
    ASSERT_EQ(changed.size(), 3u);
    EXPECT_EQ(changed[0].key, text("price.price_1"));
    EXPECT_EQ(changed[1].key, text("district_match"));
    EXPECT_EQ(changed[1].value, first.value);
    EXPECT_TRUE(changed[1].enabled);
    EXPECT_EQ(changed[2].key, text("district_array")) << "only the first";
}

TEST_F(FileModelRulesTest, MergedPagesCompareAsTheStoreOrdersAPage)
{
    // Ties, absent values and equal dates, so that every rule of the order counts.
    std::vector<File> batch;
    // The moduli give each field its own cycle. Files 0 and 35 share both date and edit date, as
    // 35 is a multiple of 7 and of 5, and every fourth file has no price1. All 40 fit on the first
    // page, so that page can be compared with the whole sorted list.
    for (int i = 0; i < 40; ++i) {
        File file = fileOf(1, 50);
        file.user.setTargetId(owner.id);
        file.date = 1700000000000 + (i % 7) * 1000;
        file.editDate = 1800000000000 - (i % 5);
        file.autoCode = 100 + (i % 9);
        file.price1 = i % 4 == 0 ? std::nullopt : std::optional<qint64>(i % 6);
        file.price2 = i % 3 == 0 ? std::nullopt : std::optional<qint64>(1000 - i % 8);
        file.home = i % 5 == 0 ? std::nullopt : std::optional<double>(50.5 + i % 3);
        file.room = i % 2 == 0 ? std::nullopt : std::optional<qint64>(i % 4);
        batch.push_back(file);
    }
    files->putMany(batch);
    const std::vector<File> all = files->getAll<File>();

    const std::optional<QString> none;
    const std::pair<std::optional<QString>, std::optional<QString>> orders[] = {
        {none, none},
        {text("price.price_1"), none},  // no order type: newest first
        {none, text("asc")},
        {text("price.price_1"), text("desc")},
        {text("price.price_1"), text("asc")},
        {text("price.price_2"), text("desc")},
        {text("meter.home"), text("desc")},
        {text("meter.home"), text("ASC")},
        {text("info.room"), text("asc")},
        {text("_id"), text("desc")},
        {text("date.register"), text("asc")},
        {text("code.auto"), text("desc")},
        {text("unknown"), text("desc")},  // the store keeps its id order
        {text(""), text("desc")},
    };
    for (const auto &[field, order] : orders) {
        SCOPED_TRACE(field.value_or(text("(none)")).toStdString() + " " + order.value_or(text("(none)")).toStdString());
        std::vector<File> sorted = all;
        // std::sort does not keep equal elements in order, so the two lists agree reliably only if
        // compareInListOrder settles ties in the sort field itself. Its result is three-way: below
        // zero puts a first.
        std::sort(sorted.begin(), sorted.end(), [&](const File &a, const File &b) {
            return FileRepository::compareInListOrder(a, b, field, order) < 0;
        });
        std::vector<qint64> expected;
        for (const File &file : sorted)
            expected.push_back(file.id);
        std::vector<qint64> page;
        for (const File &file : files->querySortedFiles({}, std::nullopt, field, order, 1))
            page.push_back(file.id);
        EXPECT_EQ(page, expected);
    }
}

TEST_F(FileModelRulesTest, DetailGroupsCarryOnlyWhatIsSet)
{
    // Only the trade and property type are set before change runs, so what appears in the JSON
    // comes from change. The comparison is on text, so key order and number format count: 12.5 is
    // written 1.25E1.
    const auto details = [&](const std::function<void(File &)> &change) {
        File file = fileOf(2, 50);
        change(file);
        return boost::json::serialize(files->detailsToServerJson(file));
    };
    // Sets the tenant row but not the toggle. Alone this yields {}; the group appears once
    // condition.701 is among the toggles.
    const auto withTenant = [](File &file) {
        auto tenant = std::make_shared<Tenant>();
        tenant->rent = 25;
        file.tenant.setTarget(tenant);
    };
    struct Case {
        const char *what;
        std::function<void(File &)> change;
        const char *json;
    };
    // A room count of 0 and a meter row with nothing in it both leave their group out, so no empty
    // object is written. Room, address and description come from the file itself, sahm and
    // floor_one from its info row, and either source alone opens the info group.
    const Case cases[] = {
        {"nothing", [](File &) {}, "{}"},
        {"no rooms", [](File &f) { f.room = 0; }, "{}"},
        {"rooms and an address without an info row",
         [](File &f) {
             f.room = 3;
             f.address = text("سرو");
             f.description = text("نو");
         },
         R"({"info":{"room":3,"address":"سرو","desc":"نو"}})"},
        {"an info row", [](File &f) {
             auto info = std::make_shared<FileInfo>();
             info->floor = 2;
             info->percentageFromArea = 12.5;
             f.info.setTarget(info);
         },
         R"({"info":{"sahm":1.25E1,"floor_one":2}})"},
        {"an area without a meter row", [](File &f) { f.area = 120.0; }, R"({"meter":{"area":1.2E2}})"},
        {"an empty meter row", [](File &f) { f.meter.setTarget(std::make_shared<FileMeter>()); }, "{}"},
        {"a tenant without the rented-out toggle", withTenant, "{}"},
        {"a rented-out tenant",
         [&](File &f) {
             withTenant(f);
             f.toggles = QStringList{text("condition.701")};
         },
         R"({"tenant":{"rent":25}})"},
        {"the groups in their order",
         [&](File &f) {
             // The fields are filled tenant first and room last, yet written as info, meter,
             // tenant, price, code: the order does not follow the assignments.
             withTenant(f);
             f.toggles = QStringList{text("condition.701")};
             f.manualCode = text("M-1");
             f.loan = 9;
             f.home = 80.0;
             f.room = 2;
         },
         R"({"info":{"room":2},"meter":{"home":8E1},"tenant":{"rent":25},"price":{"loan":9},"code":{"manual":"M-1"}})"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(details(c.change), c.json) << c.what;
}
