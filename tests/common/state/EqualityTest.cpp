/*
 * Checks how states, events and value objects compare, and how a field that must be set before use
 * behaves. A type lists its compared fields in equalityFields, and FieldEquality derives both
 * equality and hash from that list. Putting a StateIdentity in the list makes separate objects
 * differ whatever else they hold. Late is tested at the end for throwing when it is read too
 * early.
 */
#include "common/state/Equality.h"
#include "common/state/Late.h"
#include "common/state/ScreenStatuses.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace {

using namespace dv;

// A screen state that carries its own identity first.
struct TestListState : FieldEquality<TestListState> {
    // Copying gives the new object a serial of its own, while moving hands the serial on.
    StateIdentity identity;
    FileListStatus status = FileListStatus::open;
    QList<QString> files;
    auto equalityFields() const { return std::tie(identity, status, files); }
};

// A screen state compared by its fields alone.
struct TestSplashState : FieldEquality<TestSplashState> {
    SplashStatus status = SplashStatus::open;
    bool connected = false;
    int version = 0;
    auto equalityFields() const { return std::tie(status, connected, version); }
};

// With an empty field list there is nothing to differ in, so two objects of this type are equal.
struct Reload : FieldEquality<Reload> {
    auto equalityFields() const { return std::tuple<>(); }
};
struct Refresh : FieldEquality<Refresh> {
    auto equalityFields() const { return std::tuple<>(); }
};

struct Archive : FieldEquality<Archive> {
    QList<QString> ids;
    int tradeType = 0;
    auto equalityFields() const { return std::tie(ids, tradeType); }
};

// A value object nesting another one and a list of them.
struct Query : FieldEquality<Query> {
    QString keyword;
    std::optional<int> page;
    QList<Archive> history;
    auto equalityFields() const { return std::tie(keyword, page, history); }
};

TEST(StateEquality, IdentityFirstStatesAreNeverEqual)
{
    TestListState a;
    a.files = {QStringLiteral("x")};
    const TestListState copy = a;
    EXPECT_FALSE(copy == a);
    // An object still equals itself, because its serial is compared with itself.
    EXPECT_TRUE(a == a);
    TestListState moved = std::move(a);
    EXPECT_TRUE(moved == moved);
}

TEST(StateEquality, MovingKeepsTheObjectsIdentity)
{
    TestListState a;
    // Read before the move, since afterwards the source carries another serial.
    const quint64 serial = a.identity.serial();
    const TestListState moved = std::move(a);
    EXPECT_EQ(moved.identity.serial(), serial);
    EXPECT_NE(a.identity.serial(), serial); // the moved-from object is someone else now
}

TEST(StateEquality, FieldStatesCompareByTheirFields)
{
    TestSplashState a;
    TestSplashState b;
    EXPECT_TRUE(a == b);
    // Equal objects must hash alike, or lookups in hashed containers would miss them.
    EXPECT_EQ(qHash(a), qHash(b));
    b.version = 2;
    EXPECT_FALSE(a == b);
    a.version = 2;
    EXPECT_TRUE(a == b);
    a.status = SplashStatus::error;
    EXPECT_FALSE(a == b);
}

TEST(StateEquality, EventsWithoutFieldsAreEqual)
{
    EXPECT_TRUE(Reload() == Reload());
    EXPECT_EQ(qHash(Reload()), qHash(Reload()));
    EXPECT_TRUE(Refresh() == Refresh());
}

TEST(StateEquality, EventsDifferingInOneFieldAreNot)
{
    // The first empty braces initialise the FieldEquality base; the ids and the trade type follow.
    const Archive a{{}, {QStringLiteral("f1"), QStringLiteral("f2")}, 1};
    Archive b = a;
    EXPECT_TRUE(a == b);
    EXPECT_EQ(qHash(a), qHash(b));
    b.tradeType = 2;
    EXPECT_FALSE(a == b);
    b = a;
    b.ids.append(QStringLiteral("f3"));
    EXPECT_FALSE(a == b);
}

TEST(StateEquality, ValueObjectsBuiltApartFromTheSameArgumentsAreEqual)
{
    // Builds a fresh object on each call, so equality has to come from the contents, including the
    // nested list, and not from one object being copied.
    const auto build = [] {
        Query q;
        q.keyword = QStringLiteral("ونک");
        q.page = 3;
        q.history = {Archive{{}, {QStringLiteral("a")}, 1}};
        return q;
    };
    const Query a = build();
    const Query b = build();
    EXPECT_TRUE(a == b);
    EXPECT_EQ(qHash(a), qHash(b));
    Query c = build();
    // An absent page differs from page 3.
    c.page.reset();
    EXPECT_FALSE(a == c);
    c = build();
    // A change inside a nested object must reach the outer comparison.
    c.history[0].tradeType = 9;
    EXPECT_FALSE(a == c);
}

} // namespace

namespace {

TEST(LateField, ReadingBeforeItIsSetFailsInsteadOfGivingADefault)
{
    dv::Late<int> index;
    EXPECT_FALSE(index.isSet());
    EXPECT_THROW((void)index.get(), std::logic_error);
    // Zero is also what a default int would hold, so this shows that being set is tracked apart
    // from the value.
    index.set(0);
    EXPECT_TRUE(index.isSet());
    EXPECT_EQ(*index, 0);
    // Two states never share what one of them was given.
    dv::Late<QString> first, second;
    first.set(QStringLiteral("همه"));
    EXPECT_THROW((void)second.get(), std::logic_error);
}

} // namespace
