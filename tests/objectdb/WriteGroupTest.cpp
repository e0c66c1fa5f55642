#include "StoreFixture.h"

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

namespace dv::test {

namespace {

// What another thread sees of the store: only what has committed.
quint64 countElsewhere(const Box<Owner> &owners)
{
    quint64 count = 0;
    std::thread([&] { count = owners.count(); }).join();
    return count;
}

} // namespace

using WriteGroupTest = StoreTest;

TEST_F(WriteGroupTest, ItsThreadSeesItsWritesAtOnceOthersOnceCommitted)
{
    auto owners = this->owners();
    {
        WriteGroup group(store());
        Owner first = makeOwner("o-1");
        owners.put(first);
        std::vector<Owner> more{makeOwner("o-2", "دوم"), makeOwner("o-3")};
        owners.putMany(more);
        EXPECT_EQ(owners.count(), 3u);
        ASSERT_TRUE(owners.query(Owner_::serverId.equals(QStringLiteral("o-2"))).build().findFirst()) << "its index entries too";
        EXPECT_EQ(countElsewhere(owners), 0u);

        group.commit();
        EXPECT_EQ(countElsewhere(owners), 3u);
        Owner fourth = makeOwner("o-4");
        owners.put(fourth);
        EXPECT_EQ(countElsewhere(owners), 3u) << "the next group holds its writes back as well";
        group.commit();
        EXPECT_TRUE(group.isOpen());
    }
    reopen();
    auto reopened = this->owners();
    EXPECT_EQ(reopened.count(), 4u);
    for (const char *serverId : {"o-1", "o-2", "o-3", "o-4"}) {
        SCOPED_TRACE(serverId);
        EXPECT_TRUE(reopened.query(Owner_::serverId.equals(QString::fromUtf8(serverId))).build().findFirst());
    }
    EXPECT_EQ(reopened.query(Owner_::name.equals(QStringLiteral("دوم"))).build().findIds(), std::vector<ObjectId>{2});
}

// Outside a group a putMany is one write transaction however many objects it holds; inside
// one, all its puts are the group's one commit.
TEST_F(WriteGroupTest, APutManyIsOneCommitAndAGroupOneForAllItsPuts)
{
    auto owners = this->owners();
    const auto page = [](int first) {
        std::vector<Owner> out;
        for (int i = first; i < first + 300; ++i)
            out.push_back(makeOwner(("o-" + std::to_string(i)).c_str(), i % 2 == 0 ? "زوج" : "فرد"));
        return out;
    };
    const quint64 before = store().lastCommitted();
    std::vector<Owner> alone = page(0);
    owners.putMany(alone);
    EXPECT_EQ(store().lastCommitted(), before + 1);
    {
        WriteGroup group(store());
        for (int first : {300, 600, 900}) {
            std::vector<Owner> grouped = page(first);
            owners.putMany(grouped);
        }
        EXPECT_EQ(store().lastCommitted(), before + 1);
        group.commit();
        EXPECT_EQ(store().lastCommitted(), before + 2);
    }
    EXPECT_EQ(store().lastCommitted(), before + 2) << "an empty group ends without a commit";
    EXPECT_EQ(owners.count(), 1200u);
}

// The group commits whole: a write inside that fails has left part of its changes in it.
TEST_F(WriteGroupTest, AFailedWriteRollsBackTheWholeGroup)
{
    struct Case {
        const char *name;
        StoreError::Kind kind;
        std::function<void(ObjectStore &, Box<Owner> &)> fail;
    };
    const Case cases[] = {
        {"a unique value twice", StoreError::Kind::uniqueViolation,
         [](ObjectStore &, Box<Owner> &owners) {
             std::vector<Owner> clash{makeOwner("o-3"), makeOwner("o-1")};
             EXPECT_THROW(owners.putMany(clash), StoreError);
             EXPECT_EQ(clash[0].id, 0) << "the failed put's ids are set back";
         }},
        {"work that throws after it wrote", StoreError::Kind::invalidArgument,
         [](ObjectStore &store, Box<Owner> &owners) {
             EXPECT_THROW(store.write([&] {
                 Owner half = makeOwner("o-3");
                 owners.put(half);
                 throw std::runtime_error("the caller's own failure");
             }),
                          std::runtime_error);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_store.reset();
        QDir(folder()).removeRecursively();
        open();
        auto owners = this->owners();
        {
            WriteGroup group(store());
            Owner kept = makeOwner("o-1");
            owners.put(kept);
            group.commit();
            Owner lost = makeOwner("o-2");
            owners.put(lost);

            c.fail(store(), owners);
            Owner after = makeOwner("o-4");
            EXPECT_THROW(owners.put(after), StoreError) << "the failed group takes no more writes";
            EXPECT_EQ(after.id, 0);
            try {
                group.commit();
                ADD_FAILURE() << "a failed group committed";
            } catch (const StoreError &error) {
                EXPECT_EQ(error.kind(), c.kind);
            }
            EXPECT_FALSE(group.isOpen());
            // Without the group the thread's writes commit one by one again.
            Owner alone = makeOwner("o-5");
            EXPECT_NO_THROW(owners.put(alone));
            EXPECT_EQ(countElsewhere(owners), 2u);
        }
        std::vector<QString> left;
        for (const Owner &owner : owners.getAll())
            left.push_back(owner.serverId.value_or(QString()));
        EXPECT_EQ(left, (std::vector<QString>{QStringLiteral("o-1"), QStringLiteral("o-5")}));
    }
}

TEST_F(WriteGroupTest, AGroupEndedWithoutCommitLeavesNothing)
{
    auto owners = this->owners();
    {
        WriteGroup group(store());
        std::vector<Owner> page{makeOwner("o-1"), makeOwner("o-2")};
        owners.putMany(page);
    }
    EXPECT_EQ(owners.count(), 0u);
    EXPECT_FALSE(owners.query(Owner_::serverId.equals(QStringLiteral("o-1"))).build().findFirst());
    Owner later = makeOwner("o-1");
    EXPECT_NO_THROW(owners.put(later)) << "the group's unique value is free again";
}

TEST_F(WriteGroupTest, CommitsAndBeginsOnlyOutsideTransactions)
{
    store().write([&] { EXPECT_THROW(WriteGroup{store()}, StoreError); });
    WriteGroup group(store());
    Owner first = makeOwner("o-1");
    store().write([&] {
        owners().put(first);
        EXPECT_THROW(group.commit(), StoreError);
    });
    store().read([&] { EXPECT_THROW(group.commit(), StoreError); });
    EXPECT_TRUE(group.isOpen());
    group.commit();
    EXPECT_EQ(countElsewhere(owners()), 1u);
    EXPECT_THROW(store().close(), StoreError) << "the store closes once the group has ended";
}

// A group cannot run again on a larger map, as a transaction does: it fails whole, and the
// map is larger for the group after it.
TEST_F(WriteGroupTest, AGroupThatFillsTheMapFailsWholeAndTheNextFindsMoreRoom)
{
    StoreOptions options;
    options.mapSize = 256 * 1024;
    options.maxMapSize = 64 * 1024 * 1024;
    options.syncEveryCommit = false;
    reopen(options);
    auto samples = this->samples();
    Sample first;
    samples.put(first);
    const QString filler(1000, QLatin1Char('x'));
    qint64 sizeInGroup = 0;
    std::size_t fitted = 0;
    {
        WriteGroup group(store());
        sizeInGroup = store().mapSize();
        try {
            for (; fitted < 100000; ++fitted) {
                Sample sample;
                sample.text = filler;
                samples.put(sample);
            }
            ADD_FAILURE() << "the map never filled";
        } catch (const StoreError &error) {
            EXPECT_EQ(error.kind(), StoreError::Kind::full);
        }
        EXPECT_THROW(group.commit(), StoreError);
    }
    EXPECT_EQ(samples.count(), 1u);
    EXPECT_GT(store().mapSize(), sizeInGroup);
    WriteGroup again(store());
    std::vector<Sample> more(fitted + 10);
    for (auto &sample : more)
        sample.text = filler;
    samples.putMany(more);
    again.commit();
    EXPECT_EQ(samples.count(), more.size() + 1);
}

} // namespace dv::test
