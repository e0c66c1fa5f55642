#include "StoreFixture.h"

#include "objectdb/StoreError.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace dv;
using namespace dv::test;

namespace {

// Samples 1 to 6: rank i % 3, number 10 * i, text "s<i>"; the even ones carry a
// maybeNumber, the odd ones none, so their records lack the field.
class SetLongTest : public StoreTest {
protected:
    void SetUp() override { fill(); }
    void fill()
    {
        // number is also kept in an order index, so that both kinds of index are rewritten.
        ModelDefinition model = testModel();
        model.orderIndex(Sample_::number);
        m_store = std::make_unique<ObjectStore>(folder(), model);
        std::vector<Sample> list(6);
        for (int i = 0; i < 6; ++i) {
            list[i].rank = (i + 1) % 3;
            list[i].number = 10 * (i + 1);
            list[i].text = QStringLiteral("s%1").arg(i + 1);
            list[i].tags = QStringList{QStringLiteral("t%1").arg(i + 1)};
            if ((i + 1) % 2 == 0)
                list[i].maybeNumber = i + 1;
        }
        samples().putMany(list);
    }
    void refill()
    {
        m_store.reset();
        QDir(folder()).removeRecursively();
        fill();
    }
    std::vector<qint64> ids(const Condition<Sample> &condition)
    {
        return samples().query(condition).build().findIds();
    }
};

// Each case sets one property on the samples of a condition (or among some ids). The records,
// the value index of rank and the order index of number must all show the new values, and
// no index may still list a sample under the value it held.
TEST_F(SetLongTest, SetsTheMatchesAndKeepsTheIndexesTrue)
{
    struct Case {
        const char *name;
        Condition<Sample> condition;
        const IntegerProperty<Sample> &property;
        qint64 value;
        std::optional<std::vector<qint64>> among;
        quint64 changed;
        std::vector<qint64> holding;   // the samples that hold value afterwards
        Condition<Sample> old;         // a value held before
        std::vector<qint64> stillOld;
    };
    const Case cases[] = {
        {"plain, one holding it already", Sample_::rank.equals(1), Sample_::number, 40, std::nullopt, 1, {1, 4},
         Sample_::number.equals(10), {}},
        {"value index", Sample_::number.greaterThan(30), Sample_::rank, 7, std::nullopt, 3, {4, 5, 6},
         Sample_::rank.equals(1), {1}},
        {"absent field, put whole", Sample_::id.lessThan(4), Sample_::maybeNumber, 9, std::nullopt, 3, {1, 2, 3},
         Sample_::maybeNumber.equals(2), {}},
        {"among: only listed matches", Sample_::rank.notEquals(0), Sample_::number, 99,
         std::vector<qint64>{6, 5, 2, 2, 42, 1}, 3, {1, 2, 5}, Sample_::number.equals(20), {}},
        {"among: none listed", Sample_::rank.notEquals(0), Sample_::number, 99, std::vector<qint64>{}, 0, {},
         Sample_::number.equals(20), {2}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        refill();
        const std::vector<Sample> before = samples().getAll();
        auto query = samples().query(c.condition).build();
        const quint64 changed = c.among ? query.setLong(c.property, c.value, *c.among) : query.setLong(c.property, c.value);
        EXPECT_EQ(changed, c.changed);
        EXPECT_EQ(ids(c.property.equals(c.value)), c.holding);
        EXPECT_EQ(ids(c.old), c.stillOld);
        // Walked in the order index of number, the samples come in the order of their records.
        detail::forceOrderPlan(detail::OrderPlan::walkIndex);
        std::vector<qint64> byNumber;
        for (const Sample &s : samples().query().order(Sample_::number).build().find())
            byNumber.push_back(s.number);
        detail::forceOrderPlan(detail::OrderPlan::chosen);
        EXPECT_TRUE(std::is_sorted(byNumber.begin(), byNumber.end()));
        const std::vector<Sample> after = samples().getAll();
        ASSERT_EQ(after.size(), before.size());
        for (std::size_t i = 0; i < after.size(); ++i) {
            SCOPED_TRACE(after[i].id);
            const bool holds = std::count(c.holding.begin(), c.holding.end(), after[i].id) > 0;
            const auto expected = [&](const IntegerProperty<Sample> &property, auto old) {
                return holds && &property == &c.property ? decltype(old)(c.value) : old;
            };
            EXPECT_EQ(after[i].number, expected(Sample_::number, before[i].number));
            EXPECT_EQ(after[i].rank, expected(Sample_::rank, before[i].rank));
            EXPECT_EQ(after[i].maybeNumber, expected(Sample_::maybeNumber, before[i].maybeNumber));
            EXPECT_EQ(after[i].text, before[i].text);
            EXPECT_EQ(after[i].tags, before[i].tags);
        }
    }
}

// A record keeps its length and every byte but the field's eight; a computed property takes
// the stored code as it is.
TEST_F(SetLongTest, RewritesTheFieldAlone)
{
    Sample sample;
    sample.colour = Colour::red;
    sample.text = QStringLiteral("رنگ");
    samples().put(sample);
    const QByteArray before = *samples().recordBytes(sample.id);
    EXPECT_EQ(samples().query(Sample_::id.equals(sample.id)).build().setLong(Sample_::colour, 20), 1u);
    const QByteArray after = *samples().recordBytes(sample.id);
    ASSERT_EQ(after.size(), before.size());
    int differing = 0;
    for (qsizetype i = 0; i < after.size(); ++i)
        differing += after[i] != before[i] ? 1 : 0;
    EXPECT_GE(differing, 1);
    EXPECT_LE(differing, 8);
    EXPECT_EQ(samples().get(sample.id)->colour, Colour::green);
    EXPECT_EQ(samples().get(sample.id)->text, QStringLiteral("رنگ"));
}

// Only a stored Long other than the id can be set this way.
TEST_F(SetLongTest, RefusesWhatIsNoPlainLong)
{
    const std::vector<Sample> before = samples().getAll();
    const auto query = samples().query().build();
    const QueryProperty<Sample> *refused[] = {&Sample_::id, &Sample_::owner, &Sample_::real, &Sample_::flag,
                                              &Sample_::text};
    for (const QueryProperty<Sample> *property : refused) {
        SCOPED_TRACE(property->id());
        try {
            query.setLong(*property, 1);
            ADD_FAILURE() << "accepted";
        } catch (const StoreError &error) {
            EXPECT_EQ(error.kind(), StoreError::Kind::invalidArgument);
        }
    }
    const std::vector<Sample> after = samples().getAll();
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i)
        EXPECT_EQ(after[i].number, before[i].number);
}

} // namespace
