/*
 * Checks that searches through indexes give the same ids, pages and counts as a plain sort of the
 * matches. The fixture fills two stores with equal samples, one opened with order indexes and one
 * without; many tests put a condition, an order and a page to both, forcing one plan after another
 * on the indexed store. Changes go to both stores in the same order, because results are compared
 * by id. Other tests read the trace of the last query, compare with orders worked out by hand, or
 * check the key a text is indexed under.
 */
#include "StoreFixture.h"

#include "objectdb/BoxOperations.h"

#include <limits>
#include <random>
#include <string_view>

namespace dv::test {

namespace {

using namespace std::string_view_literals;
using Ids = std::vector<ObjectId>;
using detail::OrderPlan;

// Adds order indexes on six properties to the plain test model; one left out here, such as tags,
// gets none. The chained calls change the local model itself, which is why their result is dropped
// and model is returned.
ModelDefinition orderedModel()
{
    ModelDefinition model = testModel();
    model.orderIndex(Sample_::maybeNumber)
        .orderIndex(Sample_::number)
        .orderIndex(Sample_::maybeReal)
        .orderIndex(Sample_::flag)
        .orderIndex(Sample_::rank)
        .orderIndex(Sample_::maybeText);
    return model;
}

// Texts that sort alike when folded, share a long start, hold units of every range of a
// text's key, or order differently by code point than by UTF-16 unit.
const std::u16string_view kTexts[] = {
    u""sv, u"a"sv, u"A"sv, u"ali"sv, u"Ali"sv, u"ALI"sv, u"ali reza"sv, u"ALI REZA"sv, u"علی"sv, u"علی احمدی"sv, u"علی احمدیان"sv,
    u"علی\u200cاکبر"sv, u"محمدرضا کریمی"sv, u"محمدرضا کریمی الف"sv, u"محمدرضا کریمی ب"sv, u"آرش"sv, u"یاسمن"sv, u"پویا"sv, u"تینا"sv,
    u"ß"sv, u"ss"sv, u"SS"sv, u"Σίσυφος"sv, u"σίσυφος"sv, u"ς"sv, u"\u0000x"sv, u"x"sv, u"x\u0000"sv, u"😀"sv, u"\uFFFD"sv, u"\uE000"sv,
    u"é"sv, u"É"sv, u"e\u0301"sv, u"123"sv, u"۱۲۳"sv, u"zzzzzzzzz1"sv, u"ZZZZZZZZZ0"sv, u"zzzzzzzzz2"sv, u"{"sv, u"ء"sv, u"!"sv, u"~"sv};

// A text of the table, or none for one object in seven.
std::optional<QString> sampleText(std::mt19937 &random)
{
    // One draw decides everything for an object: the remainder by 7 whether it has a text, bit 3
    // which part of the table is used, and the bits above it the entry. With a draw of 16, 16 % 7
    // is 2, bit 3 is 0 and 16 >> 4 is 1, which gives "a".
    const auto r = random();
    if (r % 7 == 0)
        return std::nullopt;
    // About half of the draws keep to the first nine entries, where three spellings of ali and two
    // of ali reza fold alike, so long runs of ties arise. The length is passed on below because
    // some entries hold a null character.
    const std::u16string_view text = (r >> 3) % 2 ? kTexts[(r >> 4) % std::size(kTexts)] : kTexts[(r >> 4) % 9];
    return QString::fromUtf16(text.data(), qsizetype(text.size()));
}

// Sets the plan of this thread for as long as it lives.
class ForcedPlan {
public:
    // The destructor goes back to the planner's own choice, not to the plan set before, so two of
    // these must not overlap on one thread: the end of the inner one would leave the outer without
    // its plan. pageOf makes its own, hence a test that holds one should not call pageOf while it
    // lives.
    explicit ForcedPlan(OrderPlan plan) { detail::forceOrderPlan(plan); }
    ~ForcedPlan() { detail::forceOrderPlan(OrderPlan::chosen); }
};

// Samples with many ties, nulls in every ordered property, both signed zeros and a rank
// that is 0 for most of them.
std::vector<Sample> makeSamples(int count)
{
    // A fixed seed, for a generator whose output the standard lays down, gives the same samples on
    // each call, and a shorter call gives the start of a longer one. Expected values such as the
    // highest maybeNumber of 19 rest on this.
    std::mt19937 random(5);
    std::vector<Sample> samples(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        Sample &s = samples[std::size_t(i)];
        const auto r = random();
        s.number = qint64(r % 13);
        // About one sample in five stays null. The others get -20 to 19, as % 40 gives 0 to 39;
        // with 400 samples that is about eight for each value, so ids often have to break ties.
        if (r % 5 != 0)
            s.maybeNumber = qint64((r >> 4) % 40) - 20;
        // About one in four stays null. Some third of the rest are zeros of either sign, and the
        // others are quarter steps from 0 / 4 - 6 = -6 to 49 / 4 - 6 = 6.25, which a double holds
        // exactly.
        if ((r >> 8) % 4 != 0)
            s.maybeReal = (r >> 10) % 3 == 0 ? ((r >> 12) % 2 ? -0.0 : 0.0) : double((r >> 14) % 50) / 4 - 6;
        s.flag = (r >> 16) % 2;
        // Set by position, not drawn. Sample 30 gets 3, sample 100 gets 10 % 7 = 3 and sample 70
        // gets 0. Of 400 samples 34 have a rank above 0 and 366 share rank 0, the large key of
        // many cases below.
        s.rank = i % 10 == 0 ? (i / 10) % 7 : 0;
        s.tags = QStringList{QStringLiteral("t%1").arg((r >> 18) % 6)};
    }
    // Drawn apart, so that the other fields stay as they were.
    std::mt19937 texts(11);
    for (Sample &s : samples)
        s.maybeText = sampleText(texts);
    return samples;
}

// A limit of 0 means no limit and not an empty page, which is how the expected ids of the pages
// without order are worked out.
struct Page {
    quint64 offset;
    quint64 limit;
};

} // namespace

// The same samples in a store with order indexes and in one without, whose sorting of
// every match is the reference.
class PlannerTest : public StoreTest {
protected:
    void SetUp() override
    {
        m_store = std::make_unique<ObjectStore>(folder(), orderedModel());
        m_reference = std::make_unique<ObjectStore>(applicationSupportFolder() + QStringLiteral("/reference"), testModel());
        std::vector<Sample> rows = makeSamples(400);
        // Copied before the first put, which writes the new ids into the objects it is given. Both
        // stores then start from equal rows and hand out the same ids in the same order, 1 to 400,
        // so that ids can be compared between them.
        std::vector<Sample> copies = rows;
        samples().putMany(rows);
        m_reference->box<Sample>().putMany(copies);
    }

    Box<Sample> reference() { return m_reference->box<Sample>(); }

    // Runs a change on both stores.
    template <class F>
    void onBoth(F &&change)
    {
        // The change runs twice and has to do the same thing each time. Callers build their rows
        // inside the lambda, since a put would leave the ids of the first store in rows shared by
        // both.
        change(samples());
        change(reference());
    }

    // Runs one query under a forced plan and gives its ids in result order. The properties come as
    // pointers to their common base type, so that one list can hold orders on integers, doubles,
    // booleans and texts.
    Ids pageOf(Box<Sample> box, const Condition<Sample> &condition, const std::vector<std::pair<const QueryProperty<Sample> *, OrderFlags>> &orders,
               Page page, OrderPlan plan)
    {
        // Has to live until findIds has returned, so that the plan holds both while the query is
        // built and while it runs.
        ForcedPlan forced(plan);
        auto builder = box.query(condition);
        for (const auto &[property, flags] : orders)
            builder.order(*property, flags);
        return builder.build().offset(page.offset).limit(page.limit).findIds();
    }

    std::unique_ptr<ObjectStore> m_reference;
};

// Runs each case with four plans over six pages. A plan is forced even where it suits the case
// badly, such as a walk for an order by letter case, which the index does not keep: the ids must
// be right all the same.
TEST_F(PlannerTest, BothPlansGiveTheReferencePages)
{
    const auto *maybeNumber = &Sample_::maybeNumber;
    const auto *number = &Sample_::number;
    const auto *maybeText = &Sample_::maybeText;
    struct Case {
        const char *name;
        // A default condition, written {} in the table, matches each sample.
        Condition<Sample> condition;
        std::vector<std::pair<const QueryProperty<Sample> *, OrderFlags>> orders;
    };
    // The rank cases vary how many ids a key yields. Rank 3 is held by six samples, numbers 30,
    // 100, 170, 240, 310 and 380 counted from 0, rank 0 by 366 and rank 99 by none. With six
    // matches the pages from offset 10 on are empty, and the plans have to agree on that too.
    const Case cases[] = {
        {"nulls first", {}, {{maybeNumber, OrderFlag::ascending}}},
        {"descending, nulls after the values", {}, {{maybeNumber, OrderFlag::descending}}},
        {"nulls last", {}, {{maybeNumber, OrderFlag::nullsLast}}},
        {"descending with nulls last", {}, {{maybeNumber, OrderFlag::descending | OrderFlag::nullsLast}}},
        {"doubles with both zeros", {}, {{&Sample_::maybeReal, OrderFlag::ascending}}},
        {"doubles descending", {}, {{&Sample_::maybeReal, OrderFlag::descending}}},
        {"booleans", {}, {{&Sample_::flag, OrderFlag::ascending}}},
        {"nulls as zero", {}, {{maybeNumber, OrderFlag::nullsAsZero}}},
        {"a second order breaks ties", {}, {{maybeNumber, OrderFlag::ascending}, {number, OrderFlag::descending}}},
        {"second order with a filter", Sample_::flag.equals(true),
         {{number, OrderFlag::descending}, {maybeNumber, OrderFlag::nullsLast}}},
        {"filter on a value index", Sample_::rank.equals(3), {{number, OrderFlag::descending}}},
        {"value index and a test of the records", Sample_::rank.equals(3) & Sample_::flag.equals(true),
         {{maybeNumber, OrderFlag::descending}}},
        {"value index with two keys", Sample_::rank.oneOf({1, 5}), {{maybeNumber, OrderFlag::ascending}}},
        {"filter no index answers", Sample_::number.greaterThan(5) & Sample_::tags.containsElement(QStringLiteral("t2")),
         {{maybeNumber, OrderFlag::ascending}}},
        {"filter on the ordered property", Sample_::maybeNumber.between(-5, 5), {{maybeNumber, OrderFlag::descending}}},
        {"double range excludes both zeros", Sample_::maybeReal.lessThan(0.0), {{&Sample_::maybeReal, OrderFlag::ascending}}},
        {"rare matches", Sample_::number.equals(3) & Sample_::maybeNumber.equals(19), {{&Sample_::maybeReal, OrderFlag::descending}}},
        {"filter matching nothing", Sample_::number.equals(99), {{maybeNumber, OrderFlag::ascending}}},
        {"key with no ids and a record test", Sample_::rank.equals(99) & Sample_::flag.equals(true),
         {{number, OrderFlag::descending}}},
        {"range and key on other indexes, walked in a third", Sample_::number.between(3, 8) & Sample_::rank.equals(0),
         {{&Sample_::maybeReal, OrderFlag::descending}}},
        {"two keys, a range and a record test", Sample_::rank.oneOf({0, 4}) & Sample_::maybeNumber.greaterThan(-3)
                                                    & Sample_::tags.containsElement(QStringLiteral("t1")),
         {{number, OrderFlag::ascending}, {maybeNumber, OrderFlag::nullsLast}}},
        {"an OR beside an indexed key", Sample_::rank.equals(0) & (Sample_::number.equals(2) | Sample_::flag.equals(false)),
         {{maybeNumber, OrderFlag::descending | OrderFlag::nullsLast}}},
        {"texts, nulls first", {}, {{maybeText, OrderFlag::ascending}}},
        {"texts descending", {}, {{maybeText, OrderFlag::descending}}},
        {"texts with nulls last", {}, {{maybeText, OrderFlag::nullsLast}}},
        {"texts descending with nulls last", {}, {{maybeText, OrderFlag::descending | OrderFlag::nullsLast}}},
        {"texts by letter case, which the index does not keep", {}, {{maybeText, OrderFlag::caseSensitive}}},
        {"texts, then a number", {}, {{maybeText, OrderFlag::ascending}, {number, OrderFlag::descending}}},
        {"texts with a filter no index answers", Sample_::tags.containsElement(QStringLiteral("t2")) | Sample_::flag.equals(false),
         {{maybeText, OrderFlag::ascending}}},
        {"texts beside an indexed key", Sample_::rank.equals(0) & Sample_::number.lessThan(6), {{maybeText, OrderFlag::descending}}},
    };
    // The store holds 400 samples, so without a filter 390+20 is cut to the last ten, 400+10
    // starts right at the end and 1000+10 lies beyond it.
    const Page pages[] = {{0, 10}, {10, 10}, {0, 100}, {390, 20}, {400, 10}, {1000, 10}};
    for (const auto &c : cases) {
        for (const Page &page : pages) {
            SCOPED_TRACE(testing::Message() << c.name << " at " << page.offset << "+" << page.limit);
            // Worked out once per page and then held against the four plans. The reference has no
            // order index to walk, so its answer comes from sorting.
            const Ids expected = pageOf(reference(), c.condition, c.orders, page, OrderPlan::sortCandidates);
            for (OrderPlan plan : {OrderPlan::walkIndex, OrderPlan::walkIndexFiltered, OrderPlan::sortCandidates, OrderPlan::chosen})
                EXPECT_EQ(pageOf(samples(), c.condition, c.orders, page, plan), expected) << "plan " << int(plan);
        }
        // Counted without an order or a page, and after pageOf has put the plan back, so here the
        // planner chooses for itself.
        EXPECT_EQ(samples().query(c.condition).build().count(), reference().query(c.condition).build().count()) << c.name;
    }
    // The objects of a walked page are the stored ones.
    ForcedPlan walk(OrderPlan::walkIndex);
    // Nulls come after the values in a descending order, so the walk meets the largest value
    // first, which is 39 - 20 = 19.
    const auto page = samples().query().order(Sample_::maybeNumber, OrderFlag::descending).build().limit(3).find();
    ASSERT_EQ(page.size(), 3u);
    EXPECT_EQ(page[0].maybeNumber, 19);
    // Compares a field that plays no part in the order, to show that the walk loads the record
    // that belongs to the id.
    EXPECT_EQ(page[0].tags, reference().get(page[0].id)->tags);
}

// A range, a value or a set of values on the ordered property itself bounds the walk, which
// starts at one end of the range and stops past the other: ties, nulls, both zeros, the
// extremes of each type, bounds included or not and further parts give the reference pages.
TEST_F(PlannerTest, WalksBoundedByTheOrderedPropertyGiveTheReferencePages)
{
    // The ends of the integer range have no neighbour beyond them: "above the largest value"
    // cannot be turned into "from the largest value plus 1" without overflow, and "below the
    // smallest" has the same difficulty. The cases with these two bounds test that.
    constexpr qint64 lowest = std::numeric_limits<qint64>::min();
    constexpr qint64 highest = std::numeric_limits<qint64>::max();
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    onBoth([&](Box<Sample> box) {
        // Eight objects on top of the 400. The largest integer is held twice, so that a tie sits
        // at the upper end, and infinities and NaN of both signs have to find their place among
        // the double keys.
        std::vector<Sample> extremes(8);
        extremes[0].maybeNumber = lowest;
        extremes[1].maybeNumber = highest;
        extremes[2].maybeNumber = highest;
        extremes[3].maybeReal = inf;
        extremes[4].maybeReal = -inf;
        extremes[5].maybeReal = nan;
        extremes[6].maybeReal = -nan;
        extremes[7].maybeReal = std::numeric_limits<double>::max();
        box.putMany(extremes);
    });
    const auto *maybeNumber = &Sample_::maybeNumber;
    const auto *maybeReal = &Sample_::maybeReal;
    struct Case {
        const char *name;
        Condition<Sample> condition;
        std::vector<std::pair<const QueryProperty<Sample> *, OrderFlags>> orders;
    };
    // The zeros matter because -0.0 and 0.0 compare equal but differ in their bits: lessThan(0.0)
    // must leave out both, and lessOrEqual(-0.0) must take in both. For integers, above 4 and
    // below 5 narrows to from 5 to 4, which holds nothing. Bounds that are NaN are held to
    // whatever the reference makes of them.
    const Case cases[] = {
        {"up to a value, descending", Sample_::maybeNumber.lessOrEqual(3), {{maybeNumber, OrderFlag::descending}}},
        {"up to a value, ascending", Sample_::maybeNumber.lessOrEqual(3), {{maybeNumber, OrderFlag::ascending}}},
        {"below a value", Sample_::maybeNumber.lessThan(3), {{maybeNumber, OrderFlag::descending}}},
        {"above a value", Sample_::maybeNumber.greaterThan(-4), {{maybeNumber, OrderFlag::ascending}}},
        {"from a value, descending", Sample_::maybeNumber.greaterOrEqual(-4), {{maybeNumber, OrderFlag::descending}}},
        {"between, nulls last", Sample_::maybeNumber.between(-5, 5), {{maybeNumber, OrderFlag::nullsLast}}},
        {"between, descending with nulls last", Sample_::maybeNumber.between(-5, 5),
         {{maybeNumber, OrderFlag::descending | OrderFlag::nullsLast}}},
        {"a range with nulls as zero", Sample_::maybeNumber.lessOrEqual(2), {{maybeNumber, OrderFlag::nullsAsZero}}},
        {"one value of many ties", Sample_::maybeNumber.equals(7), {{maybeNumber, OrderFlag::descending}}},
        {"a value none holds", Sample_::maybeNumber.equals(100), {{maybeNumber, OrderFlag::ascending}}},
        {"a set of values", Sample_::maybeNumber.oneOf({-20, 0, 19}), {{maybeNumber, OrderFlag::descending}}},
        {"an empty set", Sample_::maybeNumber.oneOf({}), {{maybeNumber, OrderFlag::ascending}}},
        {"a range the wrong way round", Sample_::maybeNumber.between(5, -5), {{maybeNumber, OrderFlag::descending}}},
        {"the whole range", Sample_::maybeNumber.between(lowest, highest), {{maybeNumber, OrderFlag::descending}}},
        {"from the largest value", Sample_::maybeNumber.greaterOrEqual(highest), {{maybeNumber, OrderFlag::ascending}}},
        {"above the largest value", Sample_::maybeNumber.greaterThan(highest), {{maybeNumber, OrderFlag::descending}}},
        {"below the smallest value", Sample_::maybeNumber.lessThan(lowest), {{maybeNumber, OrderFlag::ascending}}},
        {"up to the smallest value", Sample_::maybeNumber.lessOrEqual(lowest), {{maybeNumber, OrderFlag::descending}}},
        {"two bounds in two parts", Sample_::maybeNumber.greaterThan(-10) & Sample_::maybeNumber.lessOrEqual(10),
         {{maybeNumber, OrderFlag::descending}}},
        {"parts that leave nothing", Sample_::maybeNumber.greaterThan(4) & Sample_::maybeNumber.lessThan(5),
         {{maybeNumber, OrderFlag::ascending}}},
        {"a bound and a record test", Sample_::maybeNumber.lessOrEqual(0) & Sample_::tags.containsElement(QStringLiteral("t2")),
         {{maybeNumber, OrderFlag::descending}}},
        {"a bound and a key", Sample_::maybeNumber.lessOrEqual(0) & Sample_::rank.equals(3), {{maybeNumber, OrderFlag::descending}}},
        {"a bound and large keys", Sample_::maybeNumber.greaterThan(-8) & Sample_::rank.equals(0) & Sample_::flag.equals(true),
         {{maybeNumber, OrderFlag::ascending}}},
        {"a bound inside an OR", Sample_::maybeNumber.lessOrEqual(0) | Sample_::flag.equals(false),
         {{maybeNumber, OrderFlag::descending}}},
        {"a bound and a second order", Sample_::maybeNumber.lessOrEqual(3),
         {{maybeNumber, OrderFlag::descending}, {&Sample_::number, OrderFlag::ascending}}},
        {"a bound on the second order", Sample_::number.lessOrEqual(3),
         {{maybeNumber, OrderFlag::descending}, {&Sample_::number, OrderFlag::ascending}}},
        {"a property never null", Sample_::number.lessThan(6), {{&Sample_::number, OrderFlag::descending}}},
        {"doubles below zero", Sample_::maybeReal.lessThan(0.0), {{maybeReal, OrderFlag::descending}}},
        {"doubles up to minus zero", Sample_::maybeReal.lessOrEqual(-0.0), {{maybeReal, OrderFlag::descending}}},
        {"doubles from zero", Sample_::maybeReal.greaterOrEqual(0.0), {{maybeReal, OrderFlag::ascending}}},
        {"doubles above minus zero", Sample_::maybeReal.greaterThan(-0.0), {{maybeReal, OrderFlag::ascending}}},
        {"doubles between the infinities", Sample_::maybeReal.between(-inf, inf), {{maybeReal, OrderFlag::descending}}},
        {"doubles up to infinity", Sample_::maybeReal.lessOrEqual(inf), {{maybeReal, OrderFlag::descending}}},
        {"doubles below infinity", Sample_::maybeReal.lessThan(inf), {{maybeReal, OrderFlag::descending}}},
        {"doubles above minus infinity", Sample_::maybeReal.greaterThan(-inf), {{maybeReal, OrderFlag::ascending}}},
        {"doubles above infinity", Sample_::maybeReal.greaterThan(inf), {{maybeReal, OrderFlag::ascending}}},
        {"doubles below NaN", Sample_::maybeReal.lessThan(nan), {{maybeReal, OrderFlag::descending}}},
        {"doubles between NaN and a value", Sample_::maybeReal.between(nan, 1.0), {{maybeReal, OrderFlag::ascending}}},
        {"doubles with nulls last", Sample_::maybeReal.between(-2.0, 2.0), {{maybeReal, OrderFlag::nullsLast}}},
        {"booleans that are false", Sample_::flag.equals(false), {{&Sample_::flag, OrderFlag::descending}}},
        {"booleans that are not false", Sample_::flag.notEquals(false), {{&Sample_::flag, OrderFlag::ascending}}},
    };
    // 0+1 lets a walk stop at its first match, 5+10 makes it skip matches inside the range first,
    // and 0+0, being without a limit, makes it run to the far end of the range.
    const Page pages[] = {{0, 10}, {0, 1}, {5, 10}, {0, 100}, {150, 20}, {390, 20}, {1000, 10}, {0, 0}};
    for (const auto &c : cases) {
        for (const Page &page : pages) {
            SCOPED_TRACE(testing::Message() << c.name << " at " << page.offset << "+" << page.limit);
            const Ids expected = pageOf(reference(), c.condition, c.orders, page, OrderPlan::sortCandidates);
            for (OrderPlan plan : {OrderPlan::walkIndex, OrderPlan::walkIndexFiltered, OrderPlan::sortCandidates, OrderPlan::chosen})
                EXPECT_EQ(pageOf(samples(), c.condition, c.orders, page, plan), expected) << "plan " << int(plan);
        }
    }
}

// A walk bounded by its own property reads the records of its range alone: none above the
// bound of a descending page.
TEST_F(PlannerTest, BoundedWalkReadsNoRecordOutsideItsRange)
{
    ForcedPlan walk(OrderPlan::walkIndex);
    // The values -20 to -15 are six of the 40 drawn, which comes to some 48 of the 400 samples.
    // That is enough for the limit of 10, and not the end of the range, to finish the walk.
    const Ids page =
        samples().query(Sample_::maybeNumber.lessOrEqual(-15)).order(Sample_::maybeNumber, OrderFlag::descending).build().limit(10).findIds();
    ASSERT_EQ(page.size(), 10u);
    // Taken before the reference is read below, while the last query is still the one above.
    const auto trace = detail::lastQueryTrace();
    EXPECT_EQ(trace.plan, OrderPlan::walkIndex);
    EXPECT_LE(trace.recordsRead, 10u);   // each a match: the range holds only matches
    // Collects the samples that a descending order puts before the bound. Values from -14 to 19
    // are 34 of the 40 drawn, so a walk that began at the top of the index would go far past the
    // ten records allowed.
    std::vector<ObjectId> above;
    for (const Sample &s : reference().getAll()) {
        if (s.maybeNumber && *s.maybeNumber > -15)
            above.push_back(s.id);
    }
    ASSERT_GT(above.size(), 100u);   // which an unbounded walk would have read first
}

// A walk by text keys whose first group of like keys holds more matches than the page asks
// stays a walk: the group is read whole and sorted, then cut to the page.
TEST_F(PlannerTest, TextWalkWhoseFirstGroupOutgrowsThePageStaysAWalk)
{
    // Empty texts, which hold the first key: the group outgrows the page before the walk's
    // first look at its pace.
    std::vector<Sample> alike(60);
    for (Sample &s : alike)
        s.maybeText = QString();
    std::vector<Sample> copies = alike;
    samples().putMany(alike);
    reference().putMany(copies);
    const auto page = [](Box<Sample> box) {
        // The OR holds for each sample whatever its flag, so it drops nothing, yet the planner has
        // a condition to deal with. Nulls go last so that the order begins with the texts and not
        // with the samples that have none.
        return box.query(Sample_::flag.equals(true) | Sample_::flag.equals(false))
            .order(Sample_::maybeText, OrderFlag::nullsLast)
            .build()
            .limit(5)
            .findIds();
    };
    // The reference is asked first, so that the trace read at the end belongs to the query on the
    // indexed store.
    const Ids expected = page(reference());
    EXPECT_EQ(page(samples()), expected);
    // No plan is forced here. Walking with or without a filter is accepted, while falling back to
    // sorting the candidates fails the test.
    EXPECT_NE(detail::lastQueryTrace().plan, OrderPlan::sortCandidates);
}

// Texts order by their folded forms, then their bytes, then the ids, whichever plan reads
// them: worked out here from the texts themselves.
TEST_F(PlannerTest, TextsOrderByTheirFoldedFormsThenTheirBytes)
{
    std::vector<Sample> all = reference().getAll();
    // Works the order out without the query code, so that an error common to both stores would
    // show as well.
    const auto expectedOrder = [&](OrderFlags flags) {
        const bool descending = flags & OrderFlag::descending;
        const bool nullsLast = flags & OrderFlag::nullsLast;
        const bool byCase = flags & OrderFlag::caseSensitive;
        std::vector<Sample> sorted = all;
        std::sort(sorted.begin(), sorted.end(), [&](const Sample &a, const Sample &b) {
            int result = 0;
            if (!a.maybeText || !b.maybeText) {
                // With two nulls the result stays 0 and the ids decide. With one, nullFirst is the
                // ascending answer: a null a against "ali" gives -1, so a comes first. A plain
                // descending order turns that into 1 and puts nulls after the texts, and nullsLast
                // does so in both directions.
                if (a.maybeText || b.maybeText) {
                    const int nullFirst = a.maybeText ? 1 : -1;
                    result = nullsLast ? -nullFirst : (descending ? -nullFirst : nullFirst);
                }
            } else {
                // Folded texts compare by UTF-16 unit. U+1F600, whose first unit is 0xD83D,
                // therefore comes before U+FFFD although its code point is higher.
                if (!byCase)
                    result = a.maybeText->toCaseFolded().compare(b.maybeText->toCaseFolded());
                // Reached by texts that fold alike, and by any two texts when case counts. Bytes
                // put "ALI" before "Ali" before "ali". UTF-8 bytes also follow the code points, so
                // at this step U+FFFD comes before U+1F600, the other way round from the folded
                // comparison.
                if (result == 0)
                    result = a.maybeText->toUtf8().compare(b.maybeText->toUtf8());
                // Turns round the texts, their tie-break by bytes included, but neither the place
                // of the nulls above nor the ids below.
                if (descending)
                    result = -result;
            }
            // Ids rise in both directions. They also make the order complete: std::sort is not
            // stable and could otherwise leave ties in any sequence.
            return result != 0 ? result < 0 : a.id < b.id;
        });
        Ids ids;
        for (const Sample &sample : sorted)
            ids.push_back(sample.id);
        return ids;
    };
    const OrderFlags flagsCases[] = {OrderFlag::ascending, OrderFlag::descending, OrderFlag::nullsLast,
                                     OrderFlag::descending | OrderFlag::nullsLast, OrderFlag::caseSensitive,
                                     OrderFlag::caseSensitive | OrderFlag::descending};
    for (OrderFlags flags : flagsCases) {
        SCOPED_TRACE(testing::Message() << "flags " << int(flags));
        const Ids expected = expectedOrder(flags);
        for (const Page page : {Page{0, 1000}, Page{0, 30}, Page{57, 40}}) {
            // Both ends are held to the size of the list. Page 57+40 takes positions 57 to 96 of
            // the 400, while 0+1000 takes the 400 there are and does not run past the end.
            const Ids want(expected.begin() + qsizetype(std::min<quint64>(page.offset, expected.size())),
                           expected.begin() + qsizetype(std::min<quint64>(page.offset + page.limit, expected.size())));
            // The sorting of the reference is itself checked against the list made by hand, since
            // the other tests take it as the truth.
            EXPECT_EQ(pageOf(reference(), {}, {{&Sample_::maybeText, flags}}, page, OrderPlan::sortCandidates), want);
            for (OrderPlan plan : {OrderPlan::walkIndex, OrderPlan::sortCandidates, OrderPlan::chosen})
                EXPECT_EQ(pageOf(samples(), {}, {{&Sample_::maybeText, flags}}, page, plan), want) << "plan " << int(plan);
        }
    }
}

TEST_F(PlannerTest, CountsAndFindsWithoutOrderMatchTheReference)
{
    struct Case {
        const char *name;
        Condition<Sample> condition;
    };
    // makeSamples sets no owner, so the relation part lets each sample through, and
    // lessOrEqual(-20) then leaves just the lowest value drawn. between(5, 3) has its bounds
    // crossed and leaves nothing.
    const Case cases[] = {
        // A large key next to a small set is looked up per candidate.
        {"small set and a large key", Sample_::maybeNumber.equals(7) & Sample_::rank.equals(0)},
        {"large key and a record test", Sample_::rank.equals(0) & Sample_::number.lessThan(2)},
        {"range on an order index", Sample_::number.between(3, 5)},
        {"open range on an order index", Sample_::maybeNumber.greaterThan(15)},
        {"range and key", Sample_::number.between(3, 5) & Sample_::flag.equals(false)},
        {"double range", Sample_::maybeReal.between(-1.0, 1.0)},
        {"double greater than zero", Sample_::maybeReal.greaterThan(0.0)},
        {"empty range", Sample_::number.between(5, 3)},
        {"relation of zero and range", Sample_::owner.isNull() & Sample_::maybeNumber.lessOrEqual(-20)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(samples().query(c.condition).build().count(), reference().query(c.condition).build().count());
        // No order is set, yet the ids must agree in sequence too, as the two vectors are compared
        // element by element.
        EXPECT_EQ(samples().query(c.condition).build().findIds(), reference().query(c.condition).build().findIds());
    }
}

// A part no index answers leaves the candidates to a test of their records, which runs a few
// records behind their search: a page without order must still stop at its limit and skip its
// offset exactly where the reference does, and the last records found must still be tested.
TEST_F(PlannerTest, PagesWithoutOrderOverTestedRecordsMatchTheReference)
{
    const Condition<Sample> conditions[] = {
        Sample_::rank.equals(0) & Sample_::tags.containsElement(QStringLiteral("t2")),
        Sample_::number.between(2, 9) & Sample_::tags.containsElement(QStringLiteral("t0")),
        Sample_::rank.oneOf({0, 3}) & Sample_::maybeText.contains(QStringLiteral("ali"), Qt::CaseInsensitive),
    };
    for (std::size_t i = 0; i < std::size(conditions); ++i) {
        SCOPED_TRACE(i);
        // The whole result without a page. The expected pages are cut from it below, so the offset
        // and limit handling of the reference plays no part in this test.
        const Ids all = reference().query(conditions[i]).build().findIds();
        // Keeps the small pages inside the matches, and keeps n - 1 from wrapping round, as n is
        // unsigned.
        ASSERT_GT(all.size(), 20u);
        const quint64 n = all.size();
        // Offset n - 1 leaves a single match to return and offset n none. Page 3+8 needs eleven
        // matches found, of which the first three are dropped.
        const Page pages[] = {{0, 1}, {0, 7}, {0, 8}, {0, 9}, {3, 8}, {5, 1000}, {n - 1, 5}, {n, 5}, {0, 0}};
        for (const Page &page : pages) {
            SCOPED_TRACE(QStringLiteral("offset %1 limit %2").arg(page.offset).arg(page.limit).toStdString());
            const auto from = all.begin() + qsizetype(std::min<quint64>(page.offset, n));
            // Limit 0 runs to the end. Any other limit is held to what the offset leaves: with 60
            // matches, page 5+1000 takes min(1000, 55) and so ends at the last match.
            const auto to = page.limit == 0 ? all.end() : from + qsizetype(std::min<quint64>(page.limit, quint64(all.end() - from)));
            const Ids expected(from, to);
            auto query = samples().query(conditions[i]).build();
            // These calls change the query itself, so findIds and find below both run this same
            // page.
            query.offset(page.offset).limit(page.limit);
            EXPECT_EQ(query.findIds(), expected);
            Ids found;
            for (const Sample &sample : query.find())
                found.push_back(sample.id);
            EXPECT_EQ(found, expected);
        }
        EXPECT_EQ(samples().query(conditions[i]).build().count(), n);
    }
}

// Ids far apart (given by a server, say) leave too wide a span for a bitmap of candidates;
// dense ones use it. Both must find what the reference finds, in id order.
TEST_F(PlannerTest, CandidatesOfFarApartIdsMatchTheReference)
{
    std::vector<Sample> rows = makeSamples(300);
    // Makes three groups of ids about 10^12 apart: row 0 gets 1000, row 1 gets 1000000008919, row
    // 2 gets 2000000016838 and row 3 is back at 24757. Over 300 rows the steps of 7919 stay under
    // 2.4 million, so the groups do not meet and no id repeats. The samples of SetUp keep their
    // ids 1 to 400 below them.
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i].id = ObjectId(1000 + i * 7919 + (i % 3) * 1000000000000LL);
    std::vector<Sample> copies = rows;
    samples().putMany(rows);
    reference().putMany(copies);
    const Condition<Sample> conditions[] = {
        Sample_::rank.oneOf({0, 2}) & Sample_::number.between(2, 9),
        Sample_::number.between(0, 6) & Sample_::maybeNumber.between(-10, 10),
        Sample_::maybeReal.greaterThan(-3.0) & Sample_::rank.equals(0) & Sample_::flag.equals(true),
    };
    for (std::size_t i = 0; i < std::size(conditions); ++i) {
        SCOPED_TRACE(i);
        const Ids expected = reference().query(conditions[i]).build().findIds();
        // Guards against a condition on which both stores agree merely because nothing matches.
        EXPECT_FALSE(expected.empty());
        EXPECT_EQ(samples().query(conditions[i]).build().findIds(), expected);
        EXPECT_EQ(samples().query(conditions[i]).build().count(), expected.size());
        // Too far apart for a bitmap, the walk leaves those parts to the records.
        const std::vector<std::pair<const QueryProperty<Sample> *, OrderFlags>> orders{
            {&Sample_::maybeNumber, OrderFlag::descending}};
        // Forces the filtered walk and then lets the planner choose. Both must skip five matches
        // and return the next ones in descending order, nulls at the end.
        const Ids page = pageOf(reference(), conditions[i], orders, Page{5, 40}, OrderPlan::sortCandidates);
        EXPECT_EQ(pageOf(samples(), conditions[i], orders, Page{5, 40}, OrderPlan::walkIndexFiltered), page);
        EXPECT_EQ(pageOf(samples(), conditions[i], orders, Page{5, 40}, OrderPlan::chosen), page);
    }
}

// Searches the indexes answer alone, or with a test of the records for what they leave
// open, against the reference, which tests every record. Inside one read transaction the
// searches share the ids of their large keys: each case runs twice there, the second time on
// what the first read.
TEST_F(PlannerTest, IndexAnsweredSearchesMatchTheReferenceAloneAndInOneReadTransaction)
{
    // Comes on top of the 400 samples of SetUp. Rank 0 then belongs to 366 + 2743 = 3109 of the
    // 3400, which makes it a large key, while a rank such as 3 stays a small one.
    std::vector<Sample> rows = makeSamples(3000);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const double specials[] = {nan, -nan, inf, -inf};
    // Each 31st row, up to 79 * 31 = 2449, gets the next special value in turn, which makes twenty
    // rows for each of the four.
    for (std::size_t i = 0; i < 80; ++i)
        rows[i * 31].maybeReal = specials[i % 4];
    std::vector<Sample> copies = rows;
    samples().putMany(rows);
    reference().putMany(copies);

    const QString t2 = QStringLiteral("t2");
    struct Case {
        const char *name;
        Condition<Sample> condition;
    };
    // An id above 0 holds for each stored object: beside other parts it changes nothing, and
    // inside an OR it makes the whole OR true. An id below 0 holds for none, so that case must
    // come out empty however many objects have rank 0.
    const Case cases[] = {
        {"everything", {}},
        {"id above 0", Sample_::id.greaterThan(0)},
        {"id above 0 and a key", Sample_::id.greaterThan(0) & Sample_::rank.equals(3)},
        {"id from 100 and a key", Sample_::id.greaterOrEqual(100) & Sample_::flag.equals(true)},
        {"id below 0", Sample_::id.lessThan(0) & Sample_::rank.equals(0)},
        {"two large keys", Sample_::rank.equals(0) & Sample_::flag.equals(true)},
        {"large keys and a record test", Sample_::rank.equals(0) & Sample_::flag.equals(false) & Sample_::tags.containsElement(t2)},
        {"large keys and a range", Sample_::id.greaterThan(0) & Sample_::rank.equals(0) & Sample_::flag.equals(true)
                                        & Sample_::number.between(2, 8)},
        {"null of an order index", Sample_::maybeNumber.isNull()},
        {"null and a large key", Sample_::maybeNumber.isNull() & Sample_::rank.equals(0)},
        {"not null", Sample_::maybeNumber.notNull() & Sample_::flag.equals(true)},
        {"a relation without target", Sample_::owner.isNull() & Sample_::flag.equals(true)},
        {"value, none or 0", (Sample_::maybeNumber.equals(3) | Sample_::maybeNumber.isNull() | Sample_::maybeNumber.equals(0))
                                 & Sample_::rank.equals(0)},
        {"from 0 or none", (Sample_::maybeNumber.between(0, 10) | Sample_::maybeNumber.isNull()) & Sample_::flag.equals(false)},
        {"an OR of keys of two indexes", Sample_::rank.equals(4) | Sample_::number.equals(3)},
        {"an OR with a record test", (Sample_::rank.equals(2) | Sample_::tags.containsElement(t2)) & Sample_::flag.equals(true)},
        {"an OR with id above 0", (Sample_::id.greaterThan(0) | Sample_::rank.equals(2)) & Sample_::number.equals(5)},
        {"an OR of nothing matching", (Sample_::number.equals(99) | Sample_::rank.equals(99)) & Sample_::flag.equals(true)},
        {"doubles between", Sample_::maybeReal.between(-1.0, 1.0) & Sample_::rank.equals(0)},
        {"doubles above", Sample_::maybeReal.greaterThan(2.0)},
        {"doubles below", Sample_::maybeReal.lessThan(-2.0)},
        {"doubles from minus infinity", Sample_::maybeReal.greaterOrEqual(-inf)},
        {"doubles up to infinity", Sample_::maybeReal.lessOrEqual(inf) & Sample_::flag.equals(true)},
        {"doubles above infinity", Sample_::maybeReal.greaterThan(inf)},
        {"doubles from infinity", Sample_::maybeReal.greaterOrEqual(inf)},
        {"doubles below minus infinity", Sample_::maybeReal.lessThan(-inf)},
        {"doubles between the infinities", Sample_::maybeReal.between(-inf, inf)},
        {"doubles between NaN", Sample_::maybeReal.between(nan, 1.0)},
        {"a small key beside large ones", Sample_::maybeNumber.equals(7) & Sample_::rank.equals(0) & Sample_::flag.equals(true)},
        {"nothing matches first", Sample_::number.equals(99) & Sample_::rank.equals(0)},
    };
    // One pass over the cases, used in three settings. The reference is a store of its own, so the
    // read transaction opened below on the indexed store does not cover it.
    const auto checkAll = [&](const char *where) {
        for (const auto &c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << " " << where);
            const Ids expected = reference().query(c.condition).build().findIds();
            EXPECT_EQ(samples().query(c.condition).build().findIds(), expected);
            EXPECT_EQ(samples().query(c.condition).build().count(), expected.size());
        }
    };
    checkAll("alone");
    // A single transaction spans both passes, because shared ids end with it: two separate read
    // calls would make the second pass start afresh.
    store().read([&] {
        checkAll("in a read transaction");
        checkAll("in the same read transaction again");
    });
}

// A window of ids with other parts reads only the records inside it, gaps among the ids and
// its ends included; a window wider than the records it may list is tested on the records.
TEST_F(PlannerTest, IdWindowsReadOnlyTheirRecords)
{
    // Leaves gaps at 100, 101 and 150 and makes 399 the last id. The limits on the records read in
    // the table count on exactly these removals.
    onBoth([](Box<Sample> box) {
        for (ObjectId id : {ObjectId(100), ObjectId(101), ObjectId(150), ObjectId(400)})
            box.remove(id);
    });
    const QString t2 = QStringLiteral("t2");
    struct Case {
        const char *name;
        qint64 low;
        qint64 high;
        Condition<Sample> rest;
        // The number of stored ids inside the window. From 90 to 160 there are 71 ids less the
        // three removed, which is 68; from 390 to 1000 there are 390 to 399, which is 10. A
        // reversed window has none.
        quint64 mostRead;
    };
    const Case cases[] = {
        {"window and a key", 90, 160, Sample_::flag.equals(true), 68},
        {"window and a record test", 1, 40, Sample_::tags.containsElement(t2), 40},
        {"one id", 7, 7, Sample_::number.lessThan(99), 1},
        {"a removed id", 100, 101, Sample_::number.lessThan(99), 0},
        {"up to the last", 390, 1000, Sample_::rank.equals(0), 10},
        {"past the last", 401, 5000, Sample_::rank.equals(0), 0},
        {"open above", 396, std::numeric_limits<qint64>::max(), Sample_::tags.containsElement(t2), 4},
        {"reversed", 50, 40, Sample_::flag.equals(true), 0},
    };
    // Read after the removals, so that the removed ids cannot get into the expected lists.
    const std::vector<Sample> all = reference().getAll();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Condition<Sample> condition = Sample_::id.between(c.low, c.high) & c.rest;
        Ids expected;
        for (const Sample &s : all) {
            // The window is tested here by plain comparison and the rest is asked of the reference
            // one id at a time, so the expected list does not lean on a search by id range.
            if (s.id >= ObjectId(std::max<qint64>(c.low, 0)) && s.id <= ObjectId(std::max<qint64>(c.high, 0))
                && !reference().query(Sample_::id.equals(s.id) & c.rest).build().findIds().empty())
                expected.push_back(s.id);
        }
        EXPECT_EQ(samples().query(condition).build().findIds(), expected);
        EXPECT_EQ(samples().query(condition).build().count(), expected.size());
        // Sorted, so that the records read are counted.
        ForcedPlan sorted(OrderPlan::sortCandidates);
        // The order is there to give the forced plan something to sort by. It is by number, so the
        // ids come back in another sequence than the expected ones.
        Ids ordered = samples().query(condition).order(Sample_::number).build().findIds();
        // Holds as an upper limit: a part answered by an index, such as a key, may rule out ids
        // before their records are read.
        EXPECT_LE(detail::lastQueryTrace().recordsRead, c.mostRead);
        // Back into id order, the order of the expected list, so that the same search is also
        // checked for its result.
        std::sort(ordered.begin(), ordered.end());
        EXPECT_EQ(ordered, expected);
    }
}

// Shared ids live as long as their read transaction: the next one reads what was written
// in between, and a write transaction shares nothing, so its own puts count at once.
TEST_F(PlannerTest, SharedIdsLastOneReadTransaction)
{
    // Makes 3400 samples with SetUp, of which 3109 have rank 0. About half of those have the flag
    // as well, well over the 1024 matches asserted below.
    std::vector<Sample> rows = makeSamples(3000);
    samples().putMany(rows);
    const Condition<Sample> condition = Sample_::rank.equals(0) & Sample_::flag.equals(true);
    // Builds a new query on each call, so that nothing kept inside a query object can carry over
    // from one count to the next.
    const auto count = [&] { return samples().query(condition).build().count(); };
    const auto fresh = [] {
        Sample sample;
        sample.rank = 0;
        sample.flag = true;
        return sample;
    };
    // read hands back what the function returns, here the count seen inside that transaction.
    const quint64 before = store().read(count);
    ASSERT_GT(before, 1024u);
    Sample added = fresh();
    // Falls between two read transactions, so the second has to count it. The put also leaves the
    // new id in added, which the remove further down needs.
    samples().put(added);
    EXPECT_EQ(store().read(count), before + 1);
    store().write([&] {
        // The count begins at before + 1 from the earlier put. Storing another makes it before + 2
        // and removing added brings it back to before + 1, and each step must show while the write
        // is still open.
        EXPECT_EQ(count(), before + 1);
        Sample another = fresh();
        samples().put(another);
        EXPECT_EQ(count(), before + 2);
        samples().remove(added.id);
        EXPECT_EQ(count(), before + 1);
    });
    store().read([&] {
        EXPECT_EQ(count(), before + 1);
        // A read inside a read has to give the same count: another is stored and added is gone.
        EXPECT_EQ(store().read(count), before + 1);
    });
}

TEST_F(PlannerTest, OrderIndexFollowsEveryChange)
{
    // A limit of 500 is above the number of samples in each step, so the walk lists the whole
    // store and an index entry that is left over, lost or misplaced shows as a difference. The two
    // sets of flags put the nulls first once and last once.
    const auto check = [&](const char *step) {
        SCOPED_TRACE(step);
        const QueryProperty<Sample> *const ordered[] = {&Sample_::maybeNumber, &Sample_::maybeText};
        for (const QueryProperty<Sample> *property : ordered) {
            for (OrderFlags flags : {OrderFlags(OrderFlag::ascending), OrderFlags(OrderFlag::descending | OrderFlag::nullsLast)}) {
                const Ids expected = pageOf(reference(), {}, {{property, flags}}, Page{0, 500}, OrderPlan::sortCandidates);
                EXPECT_EQ(pageOf(samples(), {}, {{property, flags}}, Page{0, 500}, OrderPlan::walkIndex), expected);
            }
        }
    };
    onBoth([](Box<Sample> box) {
        auto sample = *box.get(4);
        sample.maybeNumber.reset();
        sample.maybeText.reset();
        box.put(sample);
        sample = *box.get(5);
        // Lies below -20, the lowest value drawn, so the object moves in front of the other values
        // and the entry under its former value has to go.
        sample.maybeNumber = -100;
        sample.maybeText = QStringLiteral("AAAAAAAAAAAA");
        box.put(sample);
        sample = *box.get(11);
        // An empty text sorts with the texts, unlike the null just given to object 4. The index
        // has to keep the two apart.
        sample.maybeText = QString();
        box.put(sample);
    });
    check("updates to and from null");
    onBoth([](Box<Sample> box) {
        // Deletes by id, by a list of ids and by a query. In each way the index entries must go
        // with the records, or the walk would still come upon the removed ids.
        box.remove(6);
        box.removeMany({7, 8, 9});
        box.query(Sample_::number.equals(2)).build().remove();
    });
    check("removes");
    onBoth([](Box<Sample> box) {
        // The same object twice in one put of many: its first entry is held back still.
        auto sample = *box.get(10);
        // Both elements carry id 10. One put must leave index entries for this object that fit the
        // record finally stored; an entry for the other number or text would put the walk out of
        // step with the reference.
        std::vector<Sample> twice{sample, sample};
        twice[0].maybeNumber = 50;
        twice[1].maybeNumber = 60;
        twice[0].maybeText = QStringLiteral("zz");
        twice[1].maybeText = QStringLiteral("aa");
        // makeSamples sets no ids, so these are thirty new objects, with the same values that the
        // first thirty of SetUp began with.
        std::vector<Sample> fresh = makeSamples(30);
        box.putMany(twice);
        box.putMany(fresh);
    });
    check("puts of many");
    // Walking an emptied index must give no ids, just as the reference does.
    onBoth([](Box<Sample> box) { box.removeAll(); });
    check("everything removed");
}

// Puts of many write their index entries in key order, appending those past the highest
// stored key: batches above it, on it and across it, with ties inside the batch.
TEST_F(PlannerTest, PutsOfManyAroundTheHighestKeyKeepEveryIndexWhole)
{
    struct Batch {
        const char *name;
        std::vector<qint64> keys;
    };
    // The batches build on each other, so their order counts. Before the first, the highest
    // maybeNumber is 19 and the highest rank is 6. The first raises both to 150, the second to 151
    // and the third to 400, which puts the whole last batch below the highest key.
    const Batch batches[] = {
        {"all above, with ties", {100, 100, 101, 150, 150, 150}},
        {"on the highest and above", {150, 150, 151}},
        {"across the highest", {-30, 0, 151, 152, 152, 400}},
        {"below only", {-50, -50, 3}},
    };
    // Checks the order index by walking it to the end in both directions, as a limit of 1000 is
    // above the number of samples. The value index is then asked for each key of the batch.
    const auto check = [&](const std::vector<qint64> &keys) {
        for (OrderFlags flags : {OrderFlags(OrderFlag::ascending), OrderFlags(OrderFlag::descending)}) {
            const Ids expected = pageOf(reference(), {}, {{&Sample_::maybeNumber, flags}}, Page{0, 1000}, OrderPlan::sortCandidates);
            EXPECT_EQ(pageOf(samples(), {}, {{&Sample_::maybeNumber, flags}}, Page{0, 1000}, OrderPlan::walkIndex), expected);
        }
        // The value index against the records themselves.
        for (qint64 key : keys) {
            Ids expected;
            // Goes by the records of this same store, so it shows whether index and records agree
            // even if both stores should go wrong alike.
            for (const Sample &sample : samples().getAll()) {
                if (sample.rank == key)
                    expected.push_back(sample.id);
            }
            EXPECT_EQ(samples().query(Sample_::rank.equals(key)).build().findIds(), expected) << key;
        }
    };
    for (const Batch &batch : batches) {
        SCOPED_TRACE(batch.name);
        onBoth([&](Box<Sample> box) {
            std::vector<Sample> rows(batch.keys.size());
            for (std::size_t i = 0; i < rows.size(); ++i) {
                // The same key goes into maybeNumber, whose order index check walks, and into
                // rank, which check looks up by value, so one batch tests both kinds of index.
                rows[i].maybeNumber = batch.keys[i];
                rows[i].rank = batch.keys[i];
            }
            box.putMany(rows);
        });
        check(batch.keys);
    }
    // Stored objects moved onto held keys in one put with new objects of the same keys: the
    // stored ids go among those the keys hold, the new ones after all of them.
    SCOPED_TRACE("stored and new objects onto held keys");
    // Each of these keys is already held after the batches: 100 and 150 from the first, 400 from
    // the third and -50 from the last.
    const std::vector<qint64> keys{150, 150, 100, 400, -50};
    onBoth([&](Box<Sample> box) {
        std::vector<Sample> rows = box.getAll();
        // Keeps three stored objects from the start of the list. Their ids are lower than those
        // the batches handed out, so under key 150 they belong before ids already there and cannot
        // simply be appended.
        rows.resize(3);
        for (Sample &row : rows)
            row.maybeNumber = row.rank = 150;
        for (qint64 key : keys) {
            // No id is set, so the put creates an object. Its id is higher than the stored ones
            // and goes to the end of its key.
            Sample &row = rows.emplace_back();
            row.maybeNumber = row.rank = key;
        }
        box.putMany(rows);
    });
    check(keys);
}

TEST_F(PlannerTest, OrderIndexIsBuiltForStoredObjectsAndDroppedWhenNoLongerAsked)
{
    // The folder of the reference, which never had order indexes, opened with them.
    m_reference.reset();
    // The reference store has been closed just above, before its folder is opened again. The
    // blocks below close theirs in the same way, by letting the store go out of scope.
    const QString folder = applicationSupportFolder() + QStringLiteral("/reference");
    const auto walkedPage = [&](ObjectStore &store) {
        ForcedPlan walk(OrderPlan::walkIndex);
        return store.box<Sample>().query().order(Sample_::maybeNumber, OrderFlag::descending).build().limit(50).findIds();
    };
    // Both stores got the same samples in SetUp, so a sorted page of the indexed one is also what
    // the folder of the reference should give.
    const Ids expected = pageOf(samples(), {}, {{&Sample_::maybeNumber, OrderFlag::descending}}, Page{0, 50},
                                OrderPlan::sortCandidates);
    {
        // The records in this folder were written without an order index, so the walk can give the
        // right page only if opening the store builds the index from them.
        ObjectStore built(folder, orderedModel());
        EXPECT_EQ(walkedPage(built), expected);
    }
    // Changed while the order index was not kept: it is built afresh at the next open.
    {
        ObjectStore plain(folder, testModel());
        // Removes the object that comes first in the descending order. An index carried over
        // unchanged would still begin with its id.
        plain.box<Sample>().remove(expected.front());
    }
    ObjectStore again(folder, orderedModel());
    const Ids after = walkedPage(again);
    ASSERT_EQ(after.size(), 50u);
    // With the first object gone the others move up by one: after[0] to after[48] must be
    // expected[1] to expected[49]. The fiftieth id lay outside the first page and is not compared.
    EXPECT_EQ(Ids(after.begin(), after.begin() + 49), Ids(expected.begin() + 1, expected.end()));
}

TEST(OrderIndexModel, OnlyNumberAndTextPropertiesCanBeKeptInOrder)
{
    ModelDefinition model = testModel();
    // Adding the index to the model is left outside the expectations here and below: it is opening
    // a store with that model that has to accept or refuse the property.
    model.orderIndex(Sample_::text);
    EXPECT_NO_THROW(ObjectStore(applicationSupportFolder() + QStringLiteral("/text"), model));
    ModelDefinition lists = testModel();
    lists.orderIndex(Sample_::tags);
    EXPECT_THROW(ObjectStore(applicationSupportFolder() + QStringLiteral("/lists"), lists), StoreError);
    ModelDefinition missing = testModel();
    // A property made by hand and not taken from Sample_, which opening the store has to refuse.
    missing.orderIndex(IntegerProperty<Sample>{12});
    EXPECT_THROW(ObjectStore(applicationSupportFolder() + QStringLiteral("/missing"), missing), StoreError);
}

namespace {

quint64 textKey(const QString &text)
{
    // The view passed on below points into this array, so it has to live until the key is made.
    // The size goes along with it, so that a null character inside a text counts as part of it.
    const QByteArray utf8 = text.toUtf8();
    const detail::OrderKey key = detail::orderKeyOfText(std::string_view(utf8.constData(), std::size_t(utf8.size())));
    // A text, the empty one included, must not end up with the key of a null.
    EXPECT_FALSE(key.null);
    return key.value;
}

} // namespace

// The key of a text tells apart texts that differ within their first eight letters of
// the usual ranges, and never puts a text after one a case-insensitive sort puts later.
TEST(TextOrderKey, FollowsTheFoldedOrderAndTellsApartTheStartsOfNames)
{
    struct Case {
        std::u16string_view before;
        std::u16string_view after;
        // True when the two texts must share one key, false when the key of before must be the
        // lower one.
        bool sameKey;
    };
    // abcdefg1 and abcdefg2 differ in the eighth letter and so get different keys. abcdefgh1 and
    // abcdefgh2 differ in the ninth, beyond what a key holds, and share one.
    const Case cases[] = {
        {u""sv, u"a"sv, false},
        {u"Ali"sv, u"ali"sv, true},
        {u"ALI REZA"sv, u"ali reza"sv, true},
        {u"علی"sv, u"علی احمدی"sv, false},
        {u"علی احم"sv, u"علی احمد"sv, false},
        {u"علی احمد"sv, u"علی احمدی"sv, true},   // eight letters fill the key
        {u"آرش"sv, u"یاسمن"sv, false},
        {u"تینا"sv, u"پویا"sv, false},                // by code: ت before پ
        {u"z"sv, u"ا"sv, false},
        {u"{"sv, u"ء"sv, false},
        {u"9"sv, u":"sv, false},
        {u"x"sv, u"x\u0000"sv, false},
        {u"۱"sv, u"😀"sv, false},
        {u"😀"sv, u"\uFFFD"sv, false},              // by UTF-16 unit, not by code point
        {u"abcdefg1"sv, u"abcdefg2"sv, false},
        {u"abcdefgh1"sv, u"abcdefgh2"sv, true},
    };
    for (const Case &c : cases) {
        const QString before = QString::fromUtf16(c.before.data(), qsizetype(c.before.size()));
        const QString after = QString::fromUtf16(c.after.data(), qsizetype(c.after.size()));
        SCOPED_TRACE(testing::Message() << before.toStdString() << " / " << after.toStdString());
        ASSERT_LE(before.toCaseFolded().compare(after.toCaseFolded()), 0) << "the table itself is in order";
        if (c.sameKey)
            EXPECT_EQ(textKey(before), textKey(after));
        else
            EXPECT_LT(textKey(before), textKey(after));
    }

    // Random texts of units from every range, sorted as a case-insensitive sort does:
    // their keys never fall.
    const char16_t units[] = {0x0000, 0x001F, u' ', u'!', u'0', u'9', u':', u'A', u'Z', u'a', u'z', u'{',
                              0x00DF, 0x03A3, 0x03C2, 0x0620, 0x0621, 0x064A, 0x06CC, 0x06CD, 0x06F1,
                              0x200C, 0xE000, 0xFFFD};
    std::mt19937 random(3);
    std::vector<QString> texts;
    for (int i = 0; i < 3000; ++i) {
        QString text;
        // From 0 to 11 steps, so that some texts are shorter than the eight letters that fill a
        // key and others longer.
        const int length = int(random() % 12);
        for (int k = 0; k < length; ++k) {
            // About one step in ten adds a character outside the 16-bit range. It takes two units
            // and sorts by the first, 0xD83D, which is below 0xE000 and 0xFFFD from the table.
            if (random() % 10 == 0)
                text += QString::fromUtf16(u"😀");
            else
                text += QChar(units[random() % std::size(units)]);
        }
        texts.push_back(text);
    }
    std::vector<std::pair<QString, quint64>> keyed;
    // The key is made from the text as drawn while the sort goes by its folded form, so the key
    // has to take care of the folding itself.
    for (const QString &text : texts)
        keyed.emplace_back(text.toCaseFolded(), textKey(text));
    // Texts with equal folded forms may land in either sequence, so their keys must be equal for
    // the check below to hold.
    std::sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) { return a.first.compare(b.first) < 0; });
    // Comparing neighbours is enough, since "not above" carries along the whole list. Equal keys
    // are allowed, as long texts with the same start share one.
    for (std::size_t i = 1; i < keyed.size(); ++i)
        ASSERT_LE(keyed[i - 1].second, keyed[i].second) << i;
}

} // namespace dv::test
