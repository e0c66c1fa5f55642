#include "TestClock.h"

#include "widgets/lists/CountedRow.h"
#include "widgets/lists/CountedRowList.h"

#include <QtWidgets/QScrollArea>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using namespace Qt::Literals::StringLiterals;

namespace dv::test {

namespace {

class Row : public CountedRow {
public:
    explicit Row(std::optional<qint64> knownCount = std::nullopt)
        : CountedRow(AppIcon::mdi(u"mapMarker"_s), u"ونک"_s, knownCount, nullptr)
    {
    }
};

// Counts each asked row as its local id times ten, after a set number of slices; keeps
// what it was asked and how many slices it counted.
struct Asked {
    std::vector<std::vector<qint64>> localIds;
    int slices = 0;
};

class TenfoldCounts : public CountedRowList::Counts {
public:
    TenfoldCounts(Asked &asked, int slices, std::vector<qint64> localIds)
        : m_asked(asked), m_slicesLeft(slices), m_localIds(std::move(localIds))
    {
    }
    bool countSlice() override
    {
        ++m_asked.slices;
        return --m_slicesLeft > 0;
    }
    qint64 count(qint64 localId) const override
    {
        return std::find(m_localIds.begin(), m_localIds.end(), localId) != m_localIds.end() ? localId * 10 : -1;
    }

private:
    Asked &m_asked;
    int m_slicesLeft;
    std::vector<qint64> m_localIds;
};

class List : public CountedRowList {
public:
    explicit List(CountSource source = {}) : CountedRowList(new QScrollArea, nullptr)
    {
        if (source)
            setCountSource(std::move(source));
    }
    Row *add(qint64 localId, std::optional<qint64> knownCount = std::nullopt, std::function<void()> runCount = {})
    {
        auto *row = new Row(knownCount);
        addRow(row, localId, std::move(runCount));
        return row;
    }
    using CountedRowList::clearRows;
    using CountedRowList::countInTurns;
};

class CountedRowListTest : public ::testing::Test {
protected:
    CountedRowList::CountSource tenfold(int slices)
    {
        return [this, slices](const std::vector<qint64> &localIds) {
            asked.localIds.push_back(localIds);
            return std::make_unique<TenfoldCounts>(asked, slices, localIds);
        };
    }

    TestClock clock;
    Asked asked;
};

} // namespace

// Without a count source every row runs its own count, one per event-loop turn.
TEST_F(CountedRowListTest, RowsOfTheirOwnCountOnePerTurn)
{
    List list;
    std::vector<qint64> ran;
    list.add(1, std::nullopt, [&] { ran.push_back(1); });
    list.add(2, 7);
    list.add(3, std::nullopt, [&] { ran.push_back(3); });
    list.countInTurns();
    EXPECT_EQ(list.pendingCounts(), 2u) << "a row with a known count waits for none";
    TestClock::settle();
    EXPECT_TRUE(ran.empty()) << "not before the clock moves";
    clock.advance(1);
    EXPECT_EQ(list.pendingCounts(), 0u);
    EXPECT_EQ(ran, (std::vector<qint64>{1, 3}));
}

// A count source counts every waiting row together, one slice per turn, and the rows take
// their counts once it is done; a row with a known count is not asked.
TEST_F(CountedRowListTest, ACountSourceCountsTheWaitingRowsTogetherASlicePerTurn)
{
    List list(tenfold(3));
    std::map<qint64, qint64> reported;
    QObject::connect(&list, &CountedRowList::counted, [&](qint64 count, qint64 localId) { reported[localId] = count; });
    Row *first = list.add(1);
    Row *known = list.add(2, 7);
    Row *third = list.add(3);
    list.countInTurns();
    for (int slice = 1; slice < 3; ++slice) {
        SCOPED_TRACE(slice);
        ASSERT_TRUE(clock.advanceUntil([&] { return asked.slices == slice; }, 100));
        EXPECT_EQ(list.pendingCounts(), 2u);
        EXPECT_TRUE(first->needsCount());
    }
    ASSERT_TRUE(clock.advanceUntil([&] { return list.pendingCounts() == 0; }, 100));
    EXPECT_EQ(asked.slices, 3);
    ASSERT_EQ(asked.localIds.size(), 1u);
    EXPECT_EQ(asked.localIds.front(), (std::vector<qint64>{1, 3}));
    EXPECT_EQ(first->count(), 10);
    EXPECT_EQ(known->count(), 7);
    EXPECT_EQ(third->count(), 30);
    EXPECT_EQ(reported, (std::map<qint64, qint64>{{1, 10}, {3, 30}}));
}

// A row added while a count runs is not given a count it was not asked in: it waits for
// counts of its own. A rebuild meanwhile drops the running count.
TEST_F(CountedRowListTest, RowsAddedOrRebuiltWhileCountingAreAskedAfresh)
{
    List list(tenfold(2));
    Row *first = list.add(1);
    list.countInTurns();
    ASSERT_TRUE(clock.advanceUntil([&] { return asked.slices == 1; }, 100));
    Row *late = list.add(2);
    list.countInTurns();
    ASSERT_TRUE(clock.advanceUntil([&] { return list.pendingCounts() == 0; }, 100));
    EXPECT_EQ(first->count(), 10);
    EXPECT_EQ(late->count(), 20) << "not -1 from the count it was not asked in";
    EXPECT_EQ(asked.localIds, (std::vector<std::vector<qint64>>{{1}, {2}}));

    asked = {};
    list.clearRows();
    list.add(4);
    list.countInTurns();
    ASSERT_TRUE(clock.advanceUntil([&] { return asked.slices == 1; }, 100));
    list.clearRows();
    Row *rebuilt = list.add(5);
    list.countInTurns();
    ASSERT_TRUE(clock.advanceUntil([&] { return list.pendingCounts() == 0; }, 100));
    EXPECT_EQ(rebuilt->count(), 50);
    EXPECT_EQ(asked.localIds, (std::vector<std::vector<qint64>>{{4}, {5}}));
}

// A source that gives no counts counts every asked row 0, at once.
TEST_F(CountedRowListTest, NoCountsCountTheRowsZero)
{
    List list([](const std::vector<qint64> &) { return std::unique_ptr<CountedRowList::Counts>(); });
    Row *row = list.add(1);
    list.countInTurns();
    ASSERT_TRUE(clock.advanceUntil([&] { return list.pendingCounts() == 0; }, 100));
    EXPECT_FALSE(row->needsCount());
    EXPECT_EQ(row->count(), 0);
}

} // namespace dv::test
