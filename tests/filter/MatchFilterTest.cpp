/*
 * Checks how a range is built around a value of a stored file, and how a page turns such ranges
 * and feature chips into filter criteria for a file list. The range tests work on plain values.
 * The page tests store a rent offer with its form cards, open the page on a JSON query of filters
 * and file id, and read the working criteria back from the page's bloc after clicks on rows and
 * chips. The last fixture loads a file list first and opens the page from the route that list
 * pushes, to see what save, cancel and back hand over. Loads and animations run on the test clock,
 * so a test advances it before checking their outcome.
 */
#include "FilterPagesFixture.h"
#include "ScreenPictures.h"

#include "common/controls/Buttons.h"
#include "common/controls/CheckControls.h"
#include "common/desktop/AppGlobals.h"
#include "common/dialogs/ModalRoute.h"
#include "common/routing/PendingRouteResult.h"
#include "common/routing/RouteArguments.h"
#include "common/state/PageEventRegistry.h"
#include "files/listpage/FileListPage.h"
#include "filter/MatchFilterPage.h"
#include "filter/MatchRows.h"
#include "services/files/FileListArgs.h"
#include "store/SettingsStore.h"
#include "store/entities/FileItemTemplate.h"
#include "store/entities/Settings.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

using namespace dv;
using namespace dv::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Builds an input in memory, without storing it, which is enough for the range tests since they
// read no repository. The parent key and key together form the criterion key, as in "meter.area".
FormInput inputOf(const char *group, const char *key, const char *title, bool currency)
{
    FormInput input;
    input.parentKey = text(group);
    input.key = text(key);
    input.title = text(title);
    input.currency = currency;
    input.filter = true;
    return input;
}

// Runs a table of cases: each builds a range from an input, a value and perhaps a stored
// criterion, applies the steps, then compares the tolerances and the texts made from them.
TEST(MatchRangeTest, TolerancesBoundsStepsAndSummary)
{
    struct Case {
        const char *name;
        FormInput input;
        const char *value;
        std::optional<std::pair<const char *, const char *>> stored; // value_1, value_2 of the criterion
        const char *steps;                                          // 'l' lower, 'u' upper, in order
        bool enabled;
        // Tolerances, not bounds: a distance below and above the value, in whole units for the
        // year and the rooms and in percent for amounts and areas. The bounds that follow from
        // them show up in the summary.
        qint64 lower;
        qint64 upper;
        const char *summary;
        const char *lowerLabel;
        const char *upperLabel;
    };
    // The year and room inputs give count ranges, with labels such as "1-" and "1+". The price and
    // area inputs give percent ranges, with labels such as "10 %".
    const FormInput year = inputOf("info", "build_year", "سال ساخت", false);
    const FormInput room = inputOf("info", "room", "اتاق", false);
    const FormInput price = inputOf("price", "price_1", "قیمت کل", true);
    const FormInput area = inputOf("meter", "area", "متراژ", false);
    const FormInput meterPrice = inputOf("price", "price_2", "قیمت هر متر", true);
    // Without a criterion a count starts at 1 and 1, a percent range at 10 and 20. With one, the
    // tolerances are worked back from the stored bounds: 145 on an area of 100 is 45 above, one
    // step makes it 55 and the upper bound 155, and the next step returns to 10. A lower bound of
    // 899999.9 on 1000000 lies just over 10 % below, so it is rounded up to 11 and the summary
    // starts at 890 thousand. A value of 0 gives no percentage, so the defaults 10 and 20 apply
    // before the step to 30.
    const Case cases[] = {
        {"a year without criterion", year, "1400", std::nullopt, "", false, 1, 1, "بین 1399 تا 1401 سال", "1-", "1+"},
        {"an amount at 10/10", price, "1000000", std::pair{"900000", "1100000"}, "", true, 10, 10,
         "بین 900 تا 1.1 میلیون تومان", "10 %", "10 %"},
        {"an amount without criterion", price, "1000000", std::nullopt, "", false, 10, 20,
         "بین 900 تا 1.2 میلیون تومان", "10 %", "20 %"},
        {"a grouped amount", price, "1,000,000", std::pair{"900000", "1100000"}, "", true, 10, 10,
         "بین 900 تا 1.1 میلیون تومان", "10 %", "10 %"},
        {"upper 45 climbs to 55 then 10", area, "100", std::pair{"90", "145"}, "u", true, 10, 55, "بین 90 تا 155 متر",
         "10 %", "55 %"},
        {"upper 45 twice", area, "100", std::pair{"90", "145"}, "uu", true, 10, 10, "بین 90 تا 110 متر", "10 %",
         "10 %"},
        {"upper 50 becomes 10", area, "100", std::pair{"90", "150"}, "u", true, 10, 10, "بین 90 تا 110 متر", "10 %",
         "10 %"},
        {"lower 50 becomes 10", area, "100", std::pair{"50", "120"}, "l", true, 10, 20, "بین 90 تا 120 متر", "10 %",
         "20 %"},
        {"two rooms, lower 2 goes to 0", room, "2", std::pair{"0", "3"}, "l", true, 0, 1, "بین 2 تا 3", "0", "1+"},
        {"two rooms, lower 1 goes to 2", room, "2", std::pair{"1", "3"}, "l", true, 2, 1, "بین 0 تا 3", "2-", "1+"},
        {"counts above 6 go back to 0", room, "20", std::pair{"13", "27"}, "lu", true, 0, 0, "بین 20 تا 20", "0", "0"},
        {"a count without whole bounds", room, "3", std::pair{"x", "y"}, "", true, 3, -3, "", "3-", "-3+"},
        {"a count value that is no whole number", room, "2.5", std::nullopt, "", false, 1, 1, "", "1-", "1+"},
        {"a bound a hair below 90 %", price, "1000000", std::pair{"899999.9", "1100000"}, "", true, 11, 10,
         "بین 890 تا 1.1 میلیون تومان", "11 %", "10 %"},
        {"a value of 0", price, "0", std::pair{"0", "0"}, "u", true, 10, 30, " تومان", "10 %", "30 %"},
        {"a label with متر ends in متر", meterPrice, "1000000", std::nullopt, "", false, 10, 20,
         "بین 900 تا 1.2 میلیون متر", "10 %", "20 %"},
        {"halves round away from zero", area, "15", std::pair{"13.5", "18"}, "", true, 10, 20, "بین 14 تا 18 متر",
         "10 %", "20 %"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<FilterCriterion> criterion;
        // The key is derived from the input, so the criterion belongs to the range under test. A
        // case without stored bounds leaves the optional empty, which is what makes the range
        // start disabled.
        if (c.stored)
            criterion = FilterCriterion::make(matchRangeKey(c.input), text(c.stored->first), text(c.stored->second));
        MatchRange range = MatchRange::make(c.input, criterion, text(c.value), 1);
        // The steps act on the same range one after the other, so "uu" on 45 gives 55 and then 10.
        // Stepping leaves the enabled flag as it was.
        for (const char *s = c.steps; *s; ++s)
            *s == 'l' ? range.stepLower() : range.stepUpper();
        EXPECT_EQ(range.enabled, c.enabled);
        EXPECT_EQ(range.lower, c.lower);
        EXPECT_EQ(range.upper, c.upper);
        // The summary is empty for a count whose bounds or value are no whole numbers, as with "x"
        // and "y" or a value of 2.5, while the labels still show the tolerances.
        EXPECT_EQ(range.summary(), text(c.summary));
        EXPECT_EQ(range.lowerLabel(), text(c.lowerLabel));
        EXPECT_EQ(range.upperLabel(), text(c.upperLabel));
    }
}

// Follows both kinds of stepping through a full cycle, where the table above checks single steps.
TEST(MatchRangeTest, PercentTolerancesCycleAndCountsNeverTakeTheLowerBoundBelowZero)
{
    // A lower bound of 89 on a value of 100 gives a start of 11, off the usual tens. The steps
    // keep that offset up to 51, and only the return to 10 drops it.
    MatchRange percent = MatchRange::make(inputOf("meter", "area", "متراژ", false),
                                          FilterCriterion::make(u"meter.area"_s, u"89"_s, u"120"_s), u"100"_s, 1);
    QList<qint64> lowers;
    for (int i = 0; i < 6; ++i) {
        percent.stepLower();
        lowers << percent.lower;
    }
    EXPECT_EQ(lowers, (QList<qint64>{21, 31, 41, 51, 10, 20})) << "11 climbs by 10 until 50 or more";

    // With a value of 3 the tolerance starts at 1 and steps through 2, 3, 0 and 1, so the lower
    // bounds are 1, 0, 3 and 2. A tolerance of 4 would put the bound at -1, which is why the cycle
    // turns back after 3.
    MatchRange count = MatchRange::make(inputOf("info", "floor_one", "طبقه", false), std::nullopt, u"3"_s, 1);
    QList<qint64> counts;
    for (int i = 0; i < 4; ++i) {
        count.stepLower();
        counts << count.lowerBound();
    }
    EXPECT_EQ(counts, (QList<qint64>{1, 0, 3, 2}));
}

// Adds the data behind the page: a rent offer, a card with price inputs, a card of features and a
// card whose toggle the offer does not have. Tests open the page on this offer and look at rows,
// sections and criteria.
class MatchFilterTest : public FilterPagesTest<MatchFilterPage> {
protected:
    void SetUp() override
    {
        // A fatal failure in the base set-up returns only from that function. This check stops
        // here as well, so nothing is built on a navigator window that never got exposed.
        ASSERT_NO_FATAL_FAILURE(FilterPagesTest::SetUp());
        deposit = input("price", "price_1", "رهن", 2, true);
        rent = input("price", "price_2", "اجاره", 2, true);
        FormInput unfiltered = input("price", "price_3", "نیم بها", 2, true);
        // The cleared flag is put into the repository before the card takes the input. The offer
        // has a price3 of 7, so a missing row for it comes from the flag and not from a missing
        // value.
        unfiltered.filter = false;
        repo<FormCardRepository>()->put(unfiltered);
        card(2, 50, nullptr, {}, {deposit, rent, unfiltered});
        card(2, 50, "امکانات", facilities);
        card(2, 50, "بی ربط", {toggle(9, "other", "هیچ")});
        rentOffer = addFile(2, 50, [](File &f) {
            f.serverId = u"f-rent"_s;
            f.price1 = 100000000;
            f.price2 = 5000000;
            f.price3 = 7;
            f.totalPrice = 8000000;
            // No title is expected for d-gone, which makes it the unknown district: it gets no
            // chip, yet it stays part of the file's own list.
            f.districts = QStringList{u"d-punak"_s, u"d-gone"_s, u"d-vanak"_s};
            f.toggles = QStringList{u"facilities.1"_s, u"facilities.3"_s};
        });
    }
    // Puts the filters into the query as raw JSON, so a test can pass malformed ones too. The file
    // id is written as a number, because the page turns down a query that has it as a string.
    static QString queryFor(qint64 fileId, const char *filters = "[]")
    {
        return u"{\"filters\":"_s + text(filters) + u",\"file_id\":"_s + QString::number(fileId) + u'}';
    }
    // Opening again deletes the page before it, so rows, chips and criteria taken from an earlier
    // page must not be used afterwards.
    MatchFilterPage &open(const QString &query) { return openAt(u"/main/file_list/match_filter"_s, query); }
    // Refers to the working list inside the bloc's state, so later edits show through it. It needs
    // a page whose criteria are loaded, and tests call it afresh after a click because an edit can
    // add or remove entries.
    const std::vector<FilterCriterion> &criteria() const { return *page->bloc().state().criteria; }
    // Returns null when no row has that key, so a test asserts the result first where the row
    // itself is in question.
    MatchRangeRow *rowOf(const char *key) const
    {
        for (MatchRangeRow *row : page->rangeRows())
            if (row->range().input.key == text(key))
                return row;
        return nullptr;
    }
    // A row without a key counts as an empty string, so the list has one entry for each row and an
    // unexpected row cannot go unnoticed.
    QStringList rowKeys() const
    {
        QStringList keys;
        for (MatchRangeRow *row : page->rangeRows())
            keys << row->range().input.key.value_or(QString());
        return keys;
    }

    FormInput deposit;
    FormInput rent;
    File rentOffer;
};

// Separates two outcomes. A query that cannot be read leaves the status at open, while a readable
// query for a file that does not exist reaches normal without a file. The buttons stay in the
// first case, so the page can still be left.
TEST_F(MatchFilterTest, BadQueriesAndUnknownFilesShowOnlyTheButtons)
{
    // The faults, in order: no text, an array at the top, a missing file id, missing filters,
    // filters that are no array, a file id as a string, a file id with a fraction, and a criterion
    // whose key is a number.
    const char *bad[] = {
        "",
        "[]",
        R"({"filters":[]})",
        R"({"file_id":1})",
        R"({"filters":{},"file_id":1})",
        R"({"filters":[],"file_id":"1"})",
        R"({"filters":[],"file_id":1.5})",
        R"({"filters":[{"key":5}],"file_id":1})",
    };
    for (const char *query : bad) {
        SCOPED_TRACE(query);
        open(text(query));
        EXPECT_EQ(page->bloc().state().status, MatchFilterStatus::open);
        EXPECT_TRUE(page->rangeRows().isEmpty());
        EXPECT_TRUE(page->sections().isEmpty());
        EXPECT_TRUE(page->saveButton()->isVisible());
        EXPECT_TRUE(page->cancelButton()->isVisible());
    }
    // The offset of 1000 leads past the ids of the few files stored here.
    open(queryFor(rentOffer.id + 1000, R"([{"key":"price.price_2","value":{"value_1":"1"},"enabled":true}])"));
    EXPECT_EQ(page->bloc().state().status, MatchFilterStatus::normal);
    EXPECT_FALSE(page->bloc().state().file);
    EXPECT_TRUE(page->rangeRows().isEmpty());
    EXPECT_TRUE(page->sections().isEmpty());
    EXPECT_EQ(criteria().size(), 1u) << "the criteria are kept for the save";
}

TEST_F(MatchFilterTest, TheRowsOfARentOffer)
{
    // On a rent of 5000000 these bounds are 10 % below and above, which gives the summary from 4.5
    // to 5.5 million.
    open(queryFor(rentOffer.id,
                  R"([{"key":"price.price_2","value":{"value_1":"4500000","value_2":"5500000"},"enabled":true}])"));
    EXPECT_EQ(rowKeys(), (QStringList{u"price_1"_s, u"price_2"_s, u"total_price"_s}))
        << "the unfiltered input gives no row; the total rent comes last";
    ASSERT_TRUE(rowOf("price_2"));
    EXPECT_TRUE(rowOf("price_2")->range().enabled);
    EXPECT_EQ(rowOf("price_2")->summaryText(), text("بین 4.5 تا 5.5 میلیون تومان"));
    EXPECT_FALSE(rowOf("price_1")->range().enabled);
    // Passes when either the widget or the button's own options are disabled, so the test does not
    // fix which of the two carries the state.
    EXPECT_FALSE(rowOf("price_1")->lowerButton()->isEnabled() && rowOf("price_1")->lowerButton()->options().enabled);

    ASSERT_EQ(page->sections().size(), 2);
    EXPECT_EQ(page->sections()[0]->title(), text("محله"));
    QStringList titles;
    for (const auto &row : page->sections()[0]->chipRows())
        for (MatchChip *chip : row)
            titles << chip->chip().title.value_or(QString());
    EXPECT_EQ(titles, (QStringList{text("پونک"), text("ونک")})) << "in the file's order, the unknown one skipped";
    EXPECT_EQ(page->sections()[1]->title(), text("امکانات"));
    ASSERT_EQ(page->sections()[1]->chipRows().size(), 1);
    EXPECT_EQ(page->sections()[1]->chipRows()[0].size(), 2) << "only the file's own features";

    // The content takes up to 700, and what is left is split between the two sides: 100 each at
    // 900 and 400 each at 1500. At 600 the difference is negative, so the margin stays at 0. The
    // row count shows that a new width does not add the total row twice.
    for (int width : {900, 1500, 600}) {
        navigator.resize(width, 800);
        page->resize(width, 800);
        EXPECT_EQ(rowKeys().count(u"total_price"_s), 1) << width;
        EXPECT_EQ(page->sideMargin(), std::max(0, (width - 700) / 2));
    }
}

TEST_F(MatchFilterTest, NoTotalRentRowForASaleOrAnEmptyTotal)
{
    // The sale has a total as well, so its missing row is due to the kind of file and not to an
    // empty value.
    const File sale = addFile(1, 50, [](File &f) {
        f.price1 = 2000000000;
        f.totalPrice = 5;
    });
    open(queryFor(sale.id));
    EXPECT_EQ(rowKeys(), QStringList{u"price_1"_s});
    File rentWithoutTotal = rentOffer;
    // With the id cleared and another server id, the copy is stored as a file of its own and
    // leaves the rent offer alone. The query below reads the id after the put, so it names the
    // stored copy.
    rentWithoutTotal.id = 0;
    rentWithoutTotal.serverId = u"f-rent-2"_s;
    rentWithoutTotal.totalPrice = std::nullopt;
    repo<FileRepository>()->put(rentWithoutTotal);
    open(queryFor(rentWithoutTotal.id));
    EXPECT_EQ(rowKeys(), (QStringList{u"price_1"_s, u"price_2"_s}));
}

TEST_F(MatchFilterTest, RangeRowsEditTheWorkingCriteria)
{
    open(queryFor(rentOffer.id,
                  R"([{"key":"price.price_2","value":{"value_1":"4500000","value_2":"5500000"},"enabled":true}])"));
    // The spy starts after the page has loaded, so the states published while opening are not
    // counted. From here on any publication would come from the edits below.
    QSignalSpy published(&page->bloc(), &BlocBase::changed);
    MatchRangeRow *depositRow = rowOf("price_1");
    ASSERT_TRUE(depositRow);
    QTest::mouseClick(depositRow->upperButton(), Qt::LeftButton);
    EXPECT_EQ(criteria().size(), 1u) << "a disabled row's steppers do nothing";

    // Checking a row without a criterion adds one at the end, with bounds from the default
    // tolerances: 100000000 less 10 % is 90000000, plus 20 % is 120000000.
    depositRow->checkBox()->toggle();
    ASSERT_EQ(criteria().size(), 2u);
    EXPECT_EQ(criteria()[1].key, text("price.price_1"));
    EXPECT_EQ(criteria()[1].value, (FilterRangeValue{u"90000000"_s, u"120000000"_s}));
    EXPECT_TRUE(criteria()[1].enabled);
    EXPECT_EQ(depositRow->summaryText(), text("بین 90 تا 120 میلیون تومان"));

    // The same click that did nothing before now steps the upper tolerance from 20 to 30 and
    // rewrites the bound in the existing criterion, to 130000000.
    QTest::mouseClick(depositRow->upperButton(), Qt::LeftButton);
    EXPECT_EQ(depositRow->range().upper, 30);
    EXPECT_EQ(criteria()[1].value, (FilterRangeValue{u"90000000"_s, u"130000000"_s}));

    MatchRangeRow *rentRow = rowOf("price_2");
    // Unchecking turns the criterion off in place instead of removing it, so its position and
    // bounds are there when the row is checked again.
    rentRow->checkBox()->toggle();
    EXPECT_FALSE(criteria()[0].enabled);
    EXPECT_EQ(criteria()[0].value, (FilterRangeValue{u"4500000"_s, u"5500000"_s})) << "unchecking keeps the range";
    EXPECT_EQ(published.count(), 0) << "edits publish no state";
    EXPECT_EQ(rowOf("price_1"), depositRow) << "and so the rows are not rebuilt";
}

TEST_F(MatchFilterTest, ChipsEditTheWorkingCriteria)
{
    // Districts share one criterion, whose text lists the ids, each after the mark "#,#,#,#". A
    // feature has a criterion of its own, with the card's key and the toggle's number as value_1.
    open(queryFor(rentOffer.id, R"([{"key":"district_array","value":{"value_1":"#,#,#,#d-punak"},"enabled":true},)"
                                R"({"key":"facilities","value":{"value_1":"1"},"enabled":true},)"
                                R"({"key":"price.price_2","value":{"value_1":"1"},"enabled":true}])"));
    // The lines below index into the sections, so a wrong number must end the test here. Districts
    // come first, and as d-gone has no chip, d-vanak is the second one.
    ASSERT_EQ(page->sections().size(), 2);
    MatchChip *punak = page->sections()[0]->chipRows()[0][0];
    MatchChip *vanak = page->sections()[0]->chipRows()[0][1];
    MatchChip *elevator = page->sections()[1]->chipRows()[0][0];
    MatchChip *balcony = page->sections()[1]->chipRows()[0][1];
    EXPECT_TRUE(punak->isSelected());
    EXPECT_FALSE(vanak->isSelected());
    EXPECT_TRUE(elevator->isSelected());
    EXPECT_FALSE(balcony->isSelected());

    // An odd number of clicks ends selected, and the click in the middle takes the id out again. A
    // mark left behind by that removal would show up in the final text.
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(vanak, Qt::LeftButton);
    EXPECT_EQ(criteria()[0].value.value1, text("#,#,#,#d-punak#,#,#,#d-vanak")) << "selected, deselected, selected";
    EXPECT_TRUE(vanak->isSelected());
    EXPECT_TRUE(vanak->isAnimating());
    // The colour fades on the test clock, so the final colour can be compared only after the clock
    // has passed the end of the animation.
    clock.advance(300);
    EXPECT_FALSE(vanak->isAnimating());
    EXPECT_EQ(vanak->shownColor(), QColor(0x0D, 0x47, 0xA1));

    // Unlike a district, which is edited inside the shared text, a feature loses its whole
    // criterion. Selecting it again appends a new one, so it moves from the second place to the
    // third, behind the price.
    QTest::mouseClick(elevator, Qt::LeftButton);
    EXPECT_FALSE(elevator->isSelected());
    ASSERT_EQ(criteria().size(), 2u) << "a deselected toggle's criterion goes";
    QTest::mouseClick(elevator, Qt::LeftButton);
    ASSERT_EQ(criteria().size(), 3u);
    EXPECT_EQ(criteria()[2].key, text("facilities")) << "and comes back at the end";
    EXPECT_EQ(criteria()[2].value.value1, u"1"_s);
}

// Sends the event straight to the bloc instead of clicking a chip, so that the selected flag can
// be combined with criteria a chip would not show that way.
TEST_F(MatchFilterTest, DeselectingADistrictRemovesEveryOccurrence)
{
    struct Case {
        const char *filters;
        bool selected;
        const char *after; // value_1 of the district criterion; "null" for null
        int count;
    };
    // In order: both occurrences of d-vanak go and d-punak stays; deselecting in a criterion
    // without a value leaves it without one; selecting there starts the text with this district;
    // and with no criterion at all one is made that holds the district, even though the flag is
    // false.
    const Case cases[] = {
        {R"([{"key":"district_array","value":{"value_1":"#,#,#,#d-vanak#,#,#,#d-punak#,#,#,#d-vanak"},"enabled":true}])",
         false, "#,#,#,#d-punak", 1},
        {R"([{"key":"district_array","value":{},"enabled":true}])", false, "null", 1},
        {R"([{"key":"district_array","value":{},"enabled":true}])", true, "#,#,#,#d-vanak", 1},
        {"[]", false, "#,#,#,#d-vanak", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.filters);
        open(queryFor(rentOffer.id, c.filters));
        FormToggle chip;
        chip.parentKey = u"district_array"_s;
        chip.key = 0;
        // District chips are told apart by this id, which is what the criterion's text holds. The
        // numeric key is 0 here and plays no part in the expected results.
        chip.requestTitle = u"d-vanak"_s;
        page->bloc().add(MatchCriterionToggled{chip, c.selected});
        ASSERT_EQ(int(criteria().size()), c.count);
        if (text(c.after) == u"null")
            EXPECT_FALSE(criteria()[0].value.value1);
        else
            EXPECT_EQ(criteria()[0].value.value1, text(c.after));
    }
}

TEST_F(MatchFilterTest, SevenChipsMakeRowsOfThreeThreeAndOne)
{
    std::vector<FormToggle> chips;
    for (int i = 0; i < 7; ++i) {
        FormToggle chip;
        chip.parentKey = u"g"_s;
        chip.key = i;
        chip.title = u"چیپ "_s + QString::number(i);
        chips.push_back(chip);
    }
    // The section is built from a title and chips alone, without a page or stored data. Seven
    // chips at three to a row leave one for the last row, and the divider's height is checked for
    // those three rows.
    MatchCriteriaSection section(nullptr, MatchSectionSpec{u"ویژگی"_s, chips});
    section.resize(700, 200);
    section.show();
    QList<int> sizes;
    for (const auto &row : section.chipRows())
        sizes << int(row.size());
    EXPECT_EQ(sizes, (QList<int>{3, 3, 1}));
    EXPECT_EQ(section.sectionState().rows, 3);
    EXPECT_EQ(section.divider()->height(), 135);
    EXPECT_EQ(section.divider()->width(), 2);
}

// Sets a loaded file list behind the page, so that what the page hands back can be seen in the
// list's filters. The list is made for the rent offer, and its first filters are kept as the
// defaults to compare with.
class MatchFilterWithListTest : public MatchFilterTest {
protected:
    void SetUp() override
    {
        MatchFilterTest::SetUp();
        // Must come before the list is made, because the list reads these settings.
        useStoredSettings();
        FileListArgs args;
        args.matchFileId = rentOffer.id;
        FileListServices services{hub(), *api, bus};
        navigator.stack = QStringList{u"/main"_s};
        list = new FileListPage(services, FileActionServices{}, jsonText(args.toJson()), &navigator);
        list->setGeometry(navigator.rect());
        list->show();
        // The filters are complete only once the list has left the open status, so the defaults
        // are taken after this wait. Were they empty, later comparisons with them would prove
        // little.
        ASSERT_TRUE(clock.advanceUntil([this] { return list->state().status != FileListStatus::open; }));
        defaults = list->state().filters;
        ASSERT_FALSE(defaults.empty());
    }
    // The options action pushes the page; it is made as the route makes it.
    void openFromList()
    {
        list->runOptionsAction();
        ASSERT_FALSE(navigator.pushed.isEmpty());
        ASSERT_TRUE(navigator.pushed.last().contains(u"match_filter"_s)) << navigator.pushed.last().toStdString();
        // The query comes from the route the list has just pushed, so the test also covers how the
        // list writes its filters and file id into it.
        const QString query = routeArgument(navigator.pushed.last(), u"query"_s).value_or(QString());
        // The pointer is overwritten without a delete, so a test that opens the page a second time
        // must delete the old one and set it to null first.
        page = new MatchFilterPage(*api, hub(), query, &navigator);
        page->setGeometry(navigator.rect());
        page->show();
        clock.advance(16);
    }
    void settle()
    {
        // Lets the change reach the list before waiting. Without this step the wait could be met
        // by the status from before the change.
        clock.advance(16);
        clock.advanceUntil([this] { return list->state().status != FileListStatus::open; });
    }
    // Comparing texts checks order, keys, values and enabled flags at once and gives a readable
    // failure. The parameter hides the fixture's list page of the same name.
    static QString textOf(const std::vector<FilterCriterion> &list) { return criteriaText(list); }

    // Goes away with this fixture, before the members of its base classes. The list it was handed
    // to is deleted earlier, in the fixture's TearDown.
    PageEventRegistry bus;
    std::vector<FilterCriterion> defaults;
};

// Three visits in a row, each starting from the filters the one before left in the list: save
// without changes, save after edits, then cancel.
TEST_F(MatchFilterWithListTest, SaveHandsBackTheCriteriaAndCancelRestoresTheDefaults)
{
    openFromList();
    EXPECT_EQ(navigator.stack.size(), 2);
    EXPECT_EQ(textOf(criteria()), textOf(defaults));
    page->save();
    settle();
    EXPECT_EQ(navigator.stack, QStringList{u"/main"_s}) << "the page closed";
    EXPECT_EQ(textOf(list->state().filters), textOf(defaults)) << "saved unchanged, the list is as it came";

    // Closing only changes the navigator's stack here, so the test removes the old page itself
    // before it opens the next.
    delete page;
    page = nullptr;
    openFromList();
    // Widen the rent's tolerance, drop the deposit and a district.
    QTest::mouseClick(rowOf("price_2")->upperButton(), Qt::LeftButton);
    // Switches the deposit off. The page keeps the criterion as disabled, but save hands over only
    // enabled ones, so it is missing from the list's filters below.
    rowOf("price_1")->checkBox()->toggle();
    QTest::mouseClick(page->sections()[0]->chipRows()[0][0], Qt::LeftButton);
    page->save();
    settle();
    // The rent's upper tolerance went from 10 to 20, so 5000000 gives 6000000. The total was not
    // touched and keeps 10 % on both sides of 8000000. Only d-punak left the districts: d-gone has
    // no chip but stays in the text.
    EXPECT_EQ(textOf(list->state().filters),
              text(R"([{"key":"price.price_2","value":{"value_1":"4500000","value_2":"6000000"},"enabled":true},)"
                   R"({"key":"price.total_price","value":{"value_1":"7200000","value_2":"8800000"},"enabled":true},)"
                   R"({"key":"district_array","value":{"value_1":"#,#,#,#d-gone#,#,#,#d-vanak"},"enabled":true}])"))
        << "the enabled criteria, in order";
    EXPECT_NE(textOf(list->state().filters), textOf(defaults));

    delete page;
    page = nullptr;
    // This page opens on the edited filters, which differ from the defaults, so finding the
    // defaults afterwards shows that cancel does more than close.
    openFromList();
    page->cancel();
    settle();
    EXPECT_EQ(navigator.stack, QStringList{u"/main"_s});
    EXPECT_EQ(textOf(list->state().filters), textOf(defaults)) << "cancel restores the defaults";
}

TEST_F(MatchFilterWithListTest, LeavingAnyOtherWayCallsNothing)
{
    // Empties the list's filters first, so that defaults handed over by mistake on the way back
    // would be noticed.
    list->bloc()->add(MatchFiltersChanged{std::vector<FilterCriterion>{}, false});
    settle();
    ASSERT_TRUE(list->state().filters.empty());
    openFromList();
    navigator.goBack();
    delete page;
    page = nullptr;
    settle();
    EXPECT_TRUE(list->state().filters.empty()) << "back hands nothing to the list";

    for (const bool saving : {true, false}) {
        // Clears the pending result before the page is made, so the page has no callback to
        // answer. Save and cancel must then still close it.
        pendingRouteResult().reset();
        open(queryFor(rentOffer.id));
        saving ? page->save() : page->cancel();
        EXPECT_EQ(navigator.stack, QStringList{u"/main"_s}) << "without a callback the page only closes";
    }
}

TEST_F(MatchFilterTest, Pictures)
{
    open(queryFor(rentOffer.id, R"([{"key":"district_array","value":{"value_1":"#,#,#,#d-punak"},"enabled":true},)"
                                R"({"key":"price.price_2","value":{"value_1":"4500000","value_2":"5500000"},"enabled":true}])"));
    for (const bool dark : {false, true}) {
        useAppearance(dark);
        // Gives colour changes from the switch of appearance time to finish, so the picture does
        // not catch them halfway.
        clock.advance(300);
        EXPECT_TRUE(saveScreen(page, u"match_filter"_s, dark));
    }
}

} // namespace
