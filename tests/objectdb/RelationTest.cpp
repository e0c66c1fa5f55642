#include "StoreFixture.h"

namespace dv::test {

using RelationTest = StoreTest;

TEST_F(RelationTest, ToOneTargetThatIsNotStoredIsPutFirst)
{
    Sample sample;
    sample.owner.setTarget(makeOwner("o1", "first"));
    samples().put(sample);
    const ObjectId ownerId = sample.owner.targetId();
    EXPECT_EQ(ownerId, 1);
    EXPECT_EQ(owners().count(), 1u);

    const auto back = samples().get(sample.id);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->owner.targetId(), ownerId);
    // The target loads on first access.
    const auto owner = back->owner.target();
    ASSERT_TRUE(owner);
    EXPECT_EQ(owner->name, QStringLiteral("first"));

    // A stored target is only referred to: its changes are not written by the owner's put.
    owner->name = QStringLiteral("changed");
    Sample other;
    other.owner.setTarget(owner);
    samples().put(other);
    EXPECT_EQ(owners().get(ownerId)->name, QStringLiteral("first"));
    EXPECT_EQ(samples().get(other.id)->owner.targetId(), ownerId);
}

TEST_F(RelationTest, ToOneWithoutTargetOrWithMissingTarget)
{
    Sample sample;
    samples().put(sample);
    auto back = samples().get(sample.id);
    EXPECT_FALSE(back->owner.hasTarget());
    EXPECT_EQ(back->owner.target(), nullptr);

    back->owner.setTargetId(55);
    samples().put(*back);
    const auto again = samples().get(sample.id);
    EXPECT_EQ(again->owner.targetId(), 55);
    EXPECT_EQ(again->owner.target(), nullptr);
}

TEST_F(RelationTest, ToManyKeepsTheOrderTargetsWereAdded)
{
    Sample sample;
    for (const char *body : {"c", "a", "b"}) {
        Note note;
        note.body = QString::fromUtf8(body);
        sample.notes.add(note);
    }
    samples().put(sample);
    EXPECT_EQ(notes().count(), 3u);

    auto back = samples().get(sample.id);
    ASSERT_EQ(back->notes.size(), 3u);
    EXPECT_EQ(back->notes[0].body, QStringLiteral("c"));
    EXPECT_EQ(back->notes[1].body, QStringLiteral("a"));
    EXPECT_EQ(back->notes[2].body, QStringLiteral("b"));

    // Remove the first, add a stored note and a new one: the order follows.
    const auto stored = notes().get(2);
    back->notes.removeAt(0);
    back->notes.add(*stored);     // "a" again: already in the list, stays where it is
    Note fresh;
    fresh.body = QStringLiteral("d");
    back->notes.add(fresh);
    samples().put(*back);

    const auto reloaded = samples().get(sample.id);
    std::vector<QString> bodies;
    for (const Note &note : reloaded->notes)
        bodies.push_back(note.body);
    EXPECT_EQ(bodies, (std::vector<QString>{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("d")}));
    // Removing from the list does not remove the note itself.
    EXPECT_EQ(notes().count(), 4u);
}

TEST_F(RelationTest, RemovingAnObjectDropsItsRelationEntries)
{
    Sample sample;
    Note kept;
    kept.body = QStringLiteral("kept");
    Note gone;
    gone.body = QStringLiteral("gone");
    sample.notes.add(kept);
    sample.notes.add(gone);
    samples().put(sample);
    const auto goneId = samples().get(sample.id)->notes.ids().at(1);
    notes().remove(goneId);
    EXPECT_EQ(samples().get(sample.id)->notes.ids(), (std::vector<ObjectId>{1}));

    samples().remove(sample.id);
    Sample other;
    samples().put(other);
    EXPECT_TRUE(samples().get(other.id)->notes.isEmpty());
}

TEST_F(RelationTest, BacklinkListsTheSourcesAndWritesThroughThem)
{
    Owner owner = makeOwner("o1");
    owners().put(owner);
    for (int i = 0; i < 3; ++i) {
        Sample sample;
        sample.number = i;
        sample.owner.setTargetId(owner.id);
        samples().put(sample);
    }
    auto back = owners().get(owner.id);
    ASSERT_EQ(back->samples.size(), 3u);
    EXPECT_EQ(back->samples[2].number, 2);

    // Adding to the backlink points the source at the owner; removing points it nowhere.
    Sample added;
    added.number = 10;
    back->samples.add(added);
    back->samples.removeAt(0);
    owners().put(*back);
    EXPECT_EQ(samples().count(), 4u);
    EXPECT_EQ(samples().get(1)->owner.targetId(), 0);
    const auto reloaded = owners().get(owner.id);
    std::vector<qint64> numbers;
    for (const Sample &sample : reloaded->samples)
        numbers.push_back(sample.number);
    EXPECT_EQ(numbers, (std::vector<qint64>{1, 2, 10}));
}

TEST_F(RelationTest, RelationsOfANewObjectAreUsableAfterItsPut)
{
    Sample sample;
    Note note;
    note.body = QStringLiteral("n");
    sample.notes.add(note);
    samples().put(sample);
    // The list in memory is what is stored; a further put writes nothing twice.
    EXPECT_FALSE(sample.notes.hasPendingChanges());
    EXPECT_TRUE(sample.notes.isAttached());
    samples().put(sample);
    EXPECT_EQ(samples().get(sample.id)->notes.size(), 1u);
    EXPECT_EQ(notes().count(), 1u);
}

// A decoded object may outlive its store; its relations then load from no store at all,
// not from one opened later in the same folder.
TEST_F(RelationTest, RelationsOfAnObjectWhoseStoreIsGoneLoadNothing)
{
    Sample sample;
    sample.owner.setTarget(makeOwner("o1", "first"));
    Note note;
    note.body = QStringLiteral("n");
    sample.notes.add(note);
    samples().put(sample);
    const auto kept = samples().get(sample.id);
    ASSERT_TRUE(kept);
    Sample copy = *kept;   // a copy keeps the link
    EXPECT_TRUE(copy.owner.isAttached());
    EXPECT_TRUE(copy.notes.isAttached());

    reopen();
    for (const Sample *object : std::initializer_list<const Sample *>{&*kept, &copy}) {
        EXPECT_FALSE(object->owner.isAttached());
        EXPECT_FALSE(object->notes.isAttached());
        EXPECT_EQ(object->owner.target(), nullptr);
        EXPECT_EQ(object->owner.targetId(), 1);
    }
    // The reopened store links its own objects again.
    EXPECT_EQ(samples().get(sample.id)->owner.target()->name, QStringLiteral("first"));
}

} // namespace dv::test
