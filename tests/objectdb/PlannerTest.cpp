#include "StoreFixture.h"

#include <limits>
#include <random>

namespace dv::test {

namespace {

using Ids = std::vector<ObjectId>;
using detail::OrderPlan;

ModelDefinition orderedModel()
{
    ModelDefinition model = testModel();
    model.orderIndex(Sample_::maybeNumber)
        .orderIndex(Sample_::number)
        .orderIndex(Sample_::maybeReal)
        .orderIndex(Sample_::flag)
        .orderIndex(Sample_::rank);
    return model;
}

// Sets the plan of this thread for as long as it lives.
class ForcedPlan {
public:
    explicit ForcedPlan(OrderPlan plan) { detail::forceOrderPlan(plan); }
    ~ForcedPlan() { detail::forceOrderPlan(OrderPlan::chosen); }
};

// Samples with many ties, nulls in every ordered property, both signed zeros and a rank
// that is 0 for most of them.
std::vector<Sample> makeSamples(int count)
{
    std::mt19937 random(5);
    std::vector<Sample> samples(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        Sample &s = samples[std::size_t(i)];
        const auto r = random();
        s.number = qint64(r % 13);
        if (r % 5 != 0)
            s.maybeNumber = qint64((r >> 4) % 40) - 20;
        if ((r >> 8) % 4 != 0)
            s.maybeReal = (r >> 10) % 3 == 0 ? ((r >> 12) % 2 ? -0.0 : 0.0) : double((r >> 14) % 50) / 4 - 6;
        s.flag = (r >> 16) % 2;
        s.rank = i % 10 == 0 ? (i / 10) % 7 : 0;
        s.tags = QStringList{QStringLiteral("t%1").arg((r >> 18) % 6)};
    }
    return samples;
}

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
        std::vector<Sample> copies = rows;
        samples().putMany(rows);
        m_reference->box<Sample>().putMany(copies);
    }

    Box<Sample> reference() { return m_reference->box<Sample>(); }

    // Runs a change on both stores.
    template <class F>
    void onBoth(F &&change)
    {
        change(samples());
        change(reference());
    }

    Ids pageOf(Box<Sample> box, const Condition<Sample> &condition, const std::vector<std::pair<const QueryProperty<Sample> *, OrderFlags>> &orders,
               Page page, OrderPlan plan)
    {
        ForcedPlan forced(plan);
        auto builder = box.query(condition);
        for (const auto &[property, flags] : orders)
            builder.order(*property, flags);
        return builder.build().offset(page.offset).limit(page.limit).findIds();
    }

    std::unique_ptr<ObjectStore> m_reference;
};

TEST_F(PlannerTest, BothPlansGiveTheReferencePages)
{
    const auto *maybeNumber = &Sample_::maybeNumber;
    const auto *number = &Sample_::number;
    struct Case {
        const char *name;
        Condition<Sample> condition;
        std::vector<std::pair<const QueryProperty<Sample> *, OrderFlags>> orders;
    };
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
    };
    const Page pages[] = {{0, 10}, {10, 10}, {0, 100}, {390, 20}, {400, 10}, {1000, 10}};
    for (const auto &c : cases) {
        for (const Page &page : pages) {
            SCOPED_TRACE(testing::Message() << c.name << " at " << page.offset << "+" << page.limit);
            const Ids expected = pageOf(reference(), c.condition, c.orders, page, OrderPlan::sortCandidates);
            for (OrderPlan plan : {OrderPlan::walkIndex, OrderPlan::walkIndexFiltered, OrderPlan::sortCandidates, OrderPlan::chosen})
                EXPECT_EQ(pageOf(samples(), c.condition, c.orders, page, plan), expected) << "plan " << int(plan);
        }
        EXPECT_EQ(samples().query(c.condition).build().count(), reference().query(c.condition).build().count()) << c.name;
    }
    // The objects of a walked page are the stored ones.
    ForcedPlan walk(OrderPlan::walkIndex);
    const auto page = samples().query().order(Sample_::maybeNumber, OrderFlag::descending).build().limit(3).find();
    ASSERT_EQ(page.size(), 3u);
    EXPECT_EQ(page[0].maybeNumber, 19);
    EXPECT_EQ(page[0].tags, reference().get(page[0].id)->tags);
}

TEST_F(PlannerTest, CountsAndFindsWithoutOrderMatchTheReference)
{
    struct Case {
        const char *name;
        Condition<Sample> condition;
    };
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
        EXPECT_EQ(samples().query(c.condition).build().findIds(), reference().query(c.condition).build().findIds());
    }
}

// Ids far apart (given by a server, say) leave too wide a span for a bitmap of candidates;
// dense ones use it. Both must find what the reference finds, in id order.
TEST_F(PlannerTest, CandidatesOfFarApartIdsMatchTheReference)
{
    std::vector<Sample> rows = makeSamples(300);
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
        EXPECT_FALSE(expected.empty());
        EXPECT_EQ(samples().query(conditions[i]).build().findIds(), expected);
        EXPECT_EQ(samples().query(conditions[i]).build().count(), expected.size());
        // Too far apart for a bitmap, the walk leaves those parts to the records.
        const std::vector<std::pair<const QueryProperty<Sample> *, OrderFlags>> orders{
            {&Sample_::maybeNumber, OrderFlag::descending}};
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
    std::vector<Sample> rows = makeSamples(3000);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const double specials[] = {nan, -nan, inf, -inf};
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
    const auto checkAll = [&](const char *where) {
        for (const auto &c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << " " << where);
            const Ids expected = reference().query(c.condition).build().findIds();
            EXPECT_EQ(samples().query(c.condition).build().findIds(), expected);
            EXPECT_EQ(samples().query(c.condition).build().count(), expected.size());
        }
    };
    checkAll("alone");
    store().read([&] {
        checkAll("in a read transaction");
        checkAll("in the same read transaction again");
    });
}

// Shared ids live as long as their read transaction: the next one reads what was written
// in between, and a write transaction shares nothing, so its own puts count at once.
TEST_F(PlannerTest, SharedIdsLastOneReadTransaction)
{
    std::vector<Sample> rows = makeSamples(3000);
    samples().putMany(rows);
    const Condition<Sample> condition = Sample_::rank.equals(0) & Sample_::flag.equals(true);
    const auto count = [&] { return samples().query(condition).build().count(); };
    const auto fresh = [] {
        Sample sample;
        sample.rank = 0;
        sample.flag = true;
        return sample;
    };
    const quint64 before = store().read(count);
    ASSERT_GT(before, 1024u);
    Sample added = fresh();
    samples().put(added);
    EXPECT_EQ(store().read(count), before + 1);
    store().write([&] {
        EXPECT_EQ(count(), before + 1);
        Sample another = fresh();
        samples().put(another);
        EXPECT_EQ(count(), before + 2);
        samples().remove(added.id);
        EXPECT_EQ(count(), before + 1);
    });
    store().read([&] {
        EXPECT_EQ(count(), before + 1);
        EXPECT_EQ(store().read(count), before + 1);
    });
}

TEST_F(PlannerTest, OrderIndexFollowsEveryChange)
{
    const auto check = [&](const char *step) {
        SCOPED_TRACE(step);
        for (OrderFlags flags : {OrderFlags(OrderFlag::ascending), OrderFlags(OrderFlag::descending | OrderFlag::nullsLast)}) {
            const Ids expected = pageOf(reference(), {}, {{&Sample_::maybeNumber, flags}}, Page{0, 500}, OrderPlan::sortCandidates);
            EXPECT_EQ(pageOf(samples(), {}, {{&Sample_::maybeNumber, flags}}, Page{0, 500}, OrderPlan::walkIndex), expected);
        }
    };
    onBoth([](Box<Sample> box) {
        auto sample = *box.get(4);
        sample.maybeNumber.reset();
        box.put(sample);
        sample = *box.get(5);
        sample.maybeNumber = -100;
        box.put(sample);
    });
    check("updates to and from null");
    onBoth([](Box<Sample> box) {
        box.remove(6);
        box.removeMany({7, 8, 9});
        box.query(Sample_::number.equals(2)).build().remove();
    });
    check("removes");
    onBoth([](Box<Sample> box) {
        // The same object twice in one put of many: its first entry is held back still.
        auto sample = *box.get(10);
        std::vector<Sample> twice{sample, sample};
        twice[0].maybeNumber = 50;
        twice[1].maybeNumber = 60;
        std::vector<Sample> fresh = makeSamples(30);
        box.putMany(twice);
        box.putMany(fresh);
    });
    check("puts of many");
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
    const Batch batches[] = {
        {"all above, with ties", {100, 100, 101, 150, 150, 150}},
        {"on the highest and above", {150, 150, 151}},
        {"across the highest", {-30, 0, 151, 152, 152, 400}},
        {"below only", {-50, -50, 3}},
    };
    for (const Batch &batch : batches) {
        SCOPED_TRACE(batch.name);
        onBoth([&](Box<Sample> box) {
            std::vector<Sample> rows(batch.keys.size());
            for (std::size_t i = 0; i < rows.size(); ++i) {
                rows[i].maybeNumber = batch.keys[i];
                rows[i].rank = batch.keys[i];
            }
            box.putMany(rows);
        });
        for (OrderFlags flags : {OrderFlags(OrderFlag::ascending), OrderFlags(OrderFlag::descending)}) {
            const Ids expected = pageOf(reference(), {}, {{&Sample_::maybeNumber, flags}}, Page{0, 1000}, OrderPlan::sortCandidates);
            EXPECT_EQ(pageOf(samples(), {}, {{&Sample_::maybeNumber, flags}}, Page{0, 1000}, OrderPlan::walkIndex), expected);
        }
        // The value index against the records themselves.
        for (qint64 key : batch.keys) {
            Ids expected;
            for (const Sample &sample : samples().getAll()) {
                if (sample.rank == key)
                    expected.push_back(sample.id);
            }
            EXPECT_EQ(samples().query(Sample_::rank.equals(key)).build().findIds(), expected) << key;
        }
    }
}

TEST_F(PlannerTest, OrderIndexIsBuiltForStoredObjectsAndDroppedWhenNoLongerAsked)
{
    // The folder of the reference, which never had order indexes, opened with them.
    m_reference.reset();
    const QString folder = applicationSupportFolder() + QStringLiteral("/reference");
    const auto walkedPage = [&](ObjectStore &store) {
        ForcedPlan walk(OrderPlan::walkIndex);
        return store.box<Sample>().query().order(Sample_::maybeNumber, OrderFlag::descending).build().limit(50).findIds();
    };
    const Ids expected = pageOf(samples(), {}, {{&Sample_::maybeNumber, OrderFlag::descending}}, Page{0, 50},
                                OrderPlan::sortCandidates);
    {
        ObjectStore built(folder, orderedModel());
        EXPECT_EQ(walkedPage(built), expected);
    }
    // Changed while the order index was not kept: it is built afresh at the next open.
    {
        ObjectStore plain(folder, testModel());
        plain.box<Sample>().remove(expected.front());
    }
    ObjectStore again(folder, orderedModel());
    const Ids after = walkedPage(again);
    ASSERT_EQ(after.size(), 50u);
    EXPECT_EQ(Ids(after.begin(), after.begin() + 49), Ids(expected.begin() + 1, expected.end()));
}

TEST(OrderIndexModel, OnlyNumberPropertiesCanBeKeptInOrder)
{
    ModelDefinition model = testModel();
    model.orderIndex(Sample_::text);
    EXPECT_THROW(ObjectStore(applicationSupportFolder() + QStringLiteral("/text"), model), StoreError);
    ModelDefinition missing = testModel();
    missing.orderIndex(IntegerProperty<Sample>{12});
    EXPECT_THROW(ObjectStore(applicationSupportFolder() + QStringLiteral("/missing"), missing), StoreError);
}

} // namespace dv::test
