/*
 * Checks the words shown for binders and their filter criteria. Amount and price range functions
 * are run over plain tables; the other tests need a store, which BinderTextsTest fills with the
 * records that the criteria name by id. A criterion's key leads to a record or a form input, whose
 * title and values make its summary. The summaries are joined into that of the binder, and a
 * binder without a name gets a title of trade, property and that summary. In strict mode a missing
 * record yields no summary at all and marks the binder broken, while lenient mode leaves an empty
 * piece.
 */
#include "RepositoryFixture.h"

#include "services/wardrobes/BinderTexts.h"
#include "files/list/FileListBloc.h"
#include "services/files/FileViewModel.h"
#include "services/wardrobes/BinderViewModel.h"
#include "repositories/BinderRepository.h"
#include "repositories/CityRepository.h"
#include "repositories/DistrictRepository.h"
#include "repositories/FileRepository.h"
#include "repositories/FilterCriterion.h"
#include "repositories/FormCardRepository.h"
#include "repositories/HashtagRepository.h"
#include "services/wardrobes/BinderViewModel.h"
#include "store/ValueHelpers.h"
#include "store/entities/City.h"
#include "store/entities/District.h"
#include "store/entities/DravonelFilter.h"
#include "store/entities/FormInput.h"
#include "store/entities/FormToggle.h"
#include "store/entities/Hashtag.h"

#include <boost/json/serialize.hpp>

#include <gtest/gtest.h>

using namespace dv;
using namespace dv::test;

namespace {

// A second digit of 0 drops the decimals: 2050000 is 2.05 million and reads 2, and 1050000 reads
// 1. In 2500000 the second digit is 5, so 2.5 stays, as does 12.5 for 12500.
TEST(CompactAmount, OnlyTheSecondDigitDecidesOnDecimals)
{
    struct Case {
        const char *amount;
        const char *compact;
        const char *withUnit;
    };
    // Below a thousand there is no unit word, yet the space before it remains, as in "950 ". Text
    // that is no number comes back unchanged, with the same space in the unit form.
    const Case cases[] = {
        {"2050000", "2", "2 میلیون"},     {"2500000", "2.5", "2.5 میلیون"}, {"120000000", "120", "120 میلیون"},
        {"100000", "100", "100 هزار"},    {"12500", "12.5", "12.5 هزار"},   {"950", "950", "950 "},
        {"1050000", "1", "1 میلیون"},     {"1500000", "1.5", "1.5 میلیون"}, {"1000000000", "1", "1 میلیارد"},
        // A fraction is compacted as the value it reads, so the number and the word agree.
        {"1500000.5", "1.5", "1.5 میلیون"}, {"1500.25", "1.5", "1.5 هزار"}, {"2050000.75", "2", "2 میلیون"},
        {"950.5", "950.5", "950.5 "},      {"abc", "abc", "abc "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.amount);
        EXPECT_EQ(compactAmount(QString::fromLatin1(c.amount)), QString::fromUtf8(c.compact));
        EXPECT_EQ(compactAmountWithUnit(QString::fromLatin1(c.amount)), QString::fromUtf8(c.withUnit));
    }
}

// The bounds lie ten percent either side of the price and are rounded to whole numbers: 15 gives
// 13.5 and 16.5, so 14 and 17; 1500.5 gives 1350.45 and 1650.55, so 1350 and 1651. Text that is no
// number has empty bounds, not 0.
TEST(PriceRange, BoundsOfAMatchAndTheGroupingTheyDrop)
{
    struct Case {
        const char *price;
        const char *stripped;
        const char *lower;
        const char *upper;
    };
    const Case cases[] = {
        {"1,000,000", "1000000", "900000", "1100000"},
        {"5", "5", "5", "6"},  // 4.5 and 5.5 round away from zero
        {"15", "15", "14", "17"},
        {"1,500.5", "1500.5", "1350", "1651"},
        {"abc", "abc", "", ""},
        {"", "", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.price);
        EXPECT_EQ(stripDigitGrouping(QString::fromUtf8(c.price)), QString::fromUtf8(c.stripped));
        EXPECT_EQ(priceRangeLower(QString::fromUtf8(c.price)), QString::fromUtf8(c.lower));
        EXPECT_EQ(priceRangeUpper(QString::fromUtf8(c.price)), QString::fromUtf8(c.upper));
    }
}

// A store with one hashtag, two districts, a city, an agent and the price inputs.
class BinderTextsTest : public RepositoryTest {
protected:
    // The ids given here are the ones the criteria below refer to; "gone" and "nobody" are left
    // out on purpose as the missing records. The agent a-reza is not put here and comes with the
    // base fixture.
    void SetUp() override
    {
        RepositoryTest::SetUp();
        makeAgency();
        signIn(owner);
        Hashtag hashtag;
        hashtag.serverId = text("h1");
        hashtag.title = text("فوری");
        repo<HashtagRepository>()->put(hashtag);
        for (const auto &[id, title] : {std::pair{"d1", "ونک"}, std::pair{"d2", "پونک"}}) {
            District district;
            district.serverId = text(id);
            district.title = text(title);
            repo<DistrictRepository>()->put(district);
        }
        City city;
        city.serverId = text("c1");
        city.title = text("تهران");
        repo<CityRepository>()->put(city);
        // Found through parent and key together, as price.price_1. Its title is used for trade 1,
        // while for trades 2 and 6 the expected texts have a wording of their own.
        FormInput deposit;
        deposit.key = text("price_1");
        deposit.parentKey = text("price");
        deposit.title = text("قیمت متری");
        deposit.requestTitle = text("سقف قیمت");
        // This flag turns on the compact form: 2500000 reads as 2.5 million here, while the area
        // input below lacks the flag and shows 12345 digit by digit.
        deposit.currency = true;
        repo<FormCardRepository>()->put(deposit);
        FormInput area;
        area.key = text("area");
        area.parentKey = text("meter");
        area.title = text("متراژ");
        repo<FormCardRepository>()->put(area);
        // A toggle is named by the criterion's value: key "parking" with value "3" leads to this
        // title.
        FormToggle parking;
        parking.key = 3;
        parking.parentKey = text("parking");
        parking.title = text("پارکینگ");
        repo<FormCardRepository>()->put(parking);
    }
    // A nullopt argument leaves the value unset, which differs from passing an empty string. In
    // the result, nullopt means that the record is missing, and an empty string that there is
    // nothing to say.
    std::optional<QString> summary(const char *key, std::optional<const char *> v1, std::optional<const char *> v2,
                                   qint64 trade, bool strict)
    {
        DravonelFilter item;
        item.key = text(key);
        if (v1)
            item.value1 = text(*v1);
        if (v2)
            item.value2 = text(*v2);
        return summarizeCriterion(hub(), item, trade, strict);
    }
    Dravonel binder(const std::string &json) { return repo<BinderRepository>()->upsertFromJson(parseObject(json)); }
};

// A list of districts skips an unknown id even in strict mode, so d1, gone and d2 give two names.
// An unreadable first date leaves just the "until" part. In a range of amounts the unit word
// follows the upper one alone, and an amount with an empty first value gives an empty text.
TEST_F(BinderTextsTest, OneCriterion)
{
    const qint64 day = 1710880200000; // 1403/01/01 00:00 in Tehran
    const QString date = formatJalaliDateOfMillis(day);
    struct Case {
        const char *key;
        std::optional<const char *> v1;
        std::optional<const char *> v2;
        qint64 trade;
        QString expected;
    };
    // Kept in a variable because the table stores its c_str() pointers, which must stay valid
    // until the loop is done.
    const std::string dayText = std::to_string(day);
    const Case cases[] = {
        {"hashtag_ref", "h1", std::nullopt, 1, text("فوری")},
        {"district_ref", "d2", std::nullopt, 1, text("پونک")},
        {"city_ref", "c1", std::nullopt, 1, text("تهران")},
        {"agent_ref", "a-reza", std::nullopt, 1, text("رضا محمدی")},
        {"district_array", "#,#,#,#d1#,#,#,#gone#,#,#,#d2", std::nullopt, 1, text("ونک پونک")},
        {"date", dayText.c_str(), dayText.c_str(), 1, text("تاریخ بین ") + date + text(" و ") + date},
        {"date", "x", dayText.c_str(), 1, text("تاریخ تا ") + date},
        {"date.register", "x", std::nullopt, 1, text("تاریخ")},
        {"parking", "3", std::nullopt, 1, text("پارکینگ")},
        {"price.price_1", "500000000", "1000000000", 2, text("مبلغ رهن 500 تا 1 میلیارد")},
        {"price.price_1", "500000000", std::nullopt, 6, text("سقف مبلغ رهن 500 میلیون")},
        {"price.price_1", "2500000", std::nullopt, 1, text("قیمت متری 2.5 میلیون")},
        {"price.price_1", "", "2500000", 1, QString()},
        {"meter.area", "50", "120.5", 1, text("متراژ 50 تا 120.5")},
        {"meter.area", "12345", std::nullopt, 1, text("متراژ 12345")},
        {"meter.none", "5", std::nullopt, 1, QString()},
        {"quick_search", "ونک", std::nullopt, 1, text("ونک")},
        {"hashtag_ref", std::nullopt, std::nullopt, 1, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << " " << c.v1.value_or("null"));
        // The optional is compared with a plain QString, so a row expecting QString() demands a
        // text that is present but empty; a nullopt would fail it.
        EXPECT_EQ(summary(c.key, c.v1, c.v2, c.trade, true), c.expected);
    }
    EXPECT_FALSE(summary("hashtag_ref", "gone", std::nullopt, 1, true)) << "strict: a missing hashtag has none";
    EXPECT_EQ(summary("hashtag_ref", "gone", std::nullopt, 1, false), QString());
    EXPECT_FALSE(summary("agent_ref", "nobody", std::nullopt, 1, true));
}

// Asking for the strict summary has a side effect: it sets isBroken on the binder passed in. That
// is why the mark is checked after the call.
TEST_F(BinderTextsTest, BinderSummaryTitleAndTheBrokenMark)
{
    Dravonel good = binder(R"({"_id":"b1","trade_ref":1,"property_ref":50,"color":3,"filter":[
        {"key":"hashtag_ref","value":{"value_1":"h1"}},{"key":"district_ref","value":{"value_1":"d1"}}]})");
    EXPECT_EQ(binderFilterSummary(hub(), good, true), text("فوری ونک"));
    EXPECT_FALSE(good.isBroken);
    EXPECT_EQ(binderTitle(hub(), good), text("فروش آپارتمان فوری ونک"));

    BinderViewModel broken(binder(R"({"_id":"b2","trade_ref":10,"property_ref":50,"color":3,"filter":[
        {"key":"hashtag_ref","value":{"value_1":"gone"}},{"key":"district_ref","value":{"value_1":"d1"}}]})"));
    EXPECT_FALSE(binderItemFilterSummary(hub(), broken, true));
    EXPECT_TRUE(broken.binder().isBroken) << "the view model's binder carries the mark";
    BinderViewModel lenient(broken.binder());
    // The missing hashtag leaves an empty piece, and the joining space stays in front of the
    // district. In the title below this makes two spaces in a row.
    EXPECT_EQ(binderItemFilterSummary(hub(), lenient, false), text(" ونک"));
    EXPECT_EQ(binderTitle(hub(), broken.binder()), text("بایگانی اجاره آپارتمان  ونک"));

    Dravonel named = binder(R"({"_id":"b3","name":" ","trade_ref":1,"property_ref":50,"color":3})");
    EXPECT_EQ(binderTitle(hub(), named), text(" ")) << "a name of one space is the title";
    // A null name counts as no custom name, unlike the single space above, so the title is
    // composed from trade and property again.
    named.name = QString();
    EXPECT_FALSE(binderHasCustomName(named));
    EXPECT_EQ(binderTitle(hub(), named), text("فروش آپارتمان"));
    EXPECT_FALSE(binderHasFilters(named));
    EXPECT_TRUE(binderHasFilters(good));

    FilterCriterion criterion = FilterCriterion::make(text("price.price_1"), text("500000000"), text("1000000000"));
    // Writes the summary into the criterion's title. Trade 2 decides the wording, as in the table
    // of single criteria.
    refreshCriterionSummary(hub(), criterion, 2);
    EXPECT_EQ(criterion.title, text("مبلغ رهن 500 تا 1 میلیارد"));
}

// The match list's default criteria and the match count of a file read the same bounds.
TEST_F(BinderTextsTest, TheMatchListAndTheMatchCountUseTheSameBounds)
{
    // The price 5 is where rounding matters: its bounds are 5 and 6, so a side that rounded
    // differently would count or list other files.
    for (const qint64 price : {qint64(1000000), qint64(5)}) {
        SCOPED_TRACE(price);
        const qint64 lower = priceRangeLower(QString::number(price)).toLongLong();
        const qint64 upper = priceRangeUpper(QString::number(price)).toLongLong();
        File request;
        request.tradeType = 5;
        request.propertyType = 50;
        request.price2 = price;
        const auto criteria = FileListBloc::matchFiltersOf(FileViewModel(request), 1);
        ASSERT_EQ(criteria.size(), 1u);
        EXPECT_EQ(criteria[0], FilterCriterion::make(text("price.price_2"), QString::number(lower), QString::number(upper)));

        // Clears the files of the pass before, so that the count below covers just the four offers
        // of this price.
        for (const File &offer : repo<FileRepository>()->getAll<File>())
            repo<FileRepository>()->removeById<File>(offer.id);
        // One offer on each bound and one just outside it: for price 5 the amounts are 4, 5, 6 and
        // 7. Both bounds are included, so 5 and 6 match.
        for (const qint64 amount : {lower - 1, lower, upper, upper + 1})
            addFile(1, 50, [amount](File &f) { f.price2 = amount; });
        File stored = addFile(5, 50, [price](File &f) { f.price2 = price; });
        EXPECT_EQ(repo<FileRepository>()->countMatchingRequests(stored), 2) << "the two offers on the bounds";
    }
}

// The view model variant follows the same rule as binderTitle(): the name if there is one, else
// trade and property, where trade 10 reads as archived rent.
TEST_F(BinderTextsTest, TheTitleOfTheBinderAViewModelHolds)
{
    const BinderViewModel named(binder(R"({"_id":"b1","name":"ونک","trade_ref":1,"property_ref":50,"color":3})"));
    EXPECT_EQ(binderItemTitle(hub(), named), text("ونک"));
    const BinderViewModel composed(binder(R"({"_id":"b2","trade_ref":10,"property_ref":50,"color":3})"));
    EXPECT_EQ(binderItemTitle(hub(), composed), text("بایگانی اجاره آپارتمان"));
}

TEST_F(BinderTextsTest, ASummaryOfAMissingRecordLeavesNoTitle)
{
    FilterCriterion gone = FilterCriterion::make(text("hashtag_ref"), text("gone"));
    // An old title is set first, so the test proves that the refresh removes it and does not
    // merely leave it unset. The JSON then has no title, nor a value_2, which was never given.
    gone.title = text("قدیمی");
    refreshCriterionSummary(hub(), gone, 1);
    EXPECT_FALSE(gone.title);
    EXPECT_EQ(boost::json::serialize(gone.toJson()), R"({"key":"hashtag_ref","value":{"value_1":"gone"},"enabled":true})");
    FilterCriterion found = FilterCriterion::make(text("hashtag_ref"), text("h1"));
    refreshCriterionSummary(hub(), found, 1);
    EXPECT_EQ(found.title, text("فوری"));
}

} // namespace
