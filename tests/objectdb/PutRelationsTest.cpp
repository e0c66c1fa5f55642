#include "StoreFixture.h"

namespace dv::test {

namespace {

QString utf(const char *utf8) { return QString::fromUtf8(utf8); }

Note makeNote(const char *body)
{
    Note note;
    note.body = utf(body);
    return note;
}

std::vector<QString> bodiesOf(const ToMany<Note> &notes)
{
    std::vector<QString> bodies;
    for (const Note &note : notes)
        bodies.push_back(note.body);
    return bodies;
}

std::vector<QString> bodies(std::initializer_list<const char *> texts)
{
    std::vector<QString> out;
    for (const char *text : texts)
        out.push_back(utf(text));
    return out;
}

} // namespace

// A sample with the notes "a" and "b", stored through a whole put, and a second sample
// without notes: the writes under test add to them through their ids alone.
class PutRelationsTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        Owner owner = makeOwner("o1", "first");
        owners().put(owner);
        m_ownerId = owner.id;

        Sample first;
        first.text = utf("اول");
        first.rank = 5;
        first.owner.setTargetId(m_ownerId);
        first.notes.add(makeNote("a"));
        first.notes.add(makeNote("b"));
        Sample second;
        second.rank = 6;
        samples().put(first);
        samples().put(second);
        m_firstId = first.id;
        m_secondId = second.id;
    }

    // Only the id: what a writer that never read the record holds.
    static Sample bare(ObjectId id)
    {
        Sample sample;
        sample.id = id;
        return sample;
    }

    // The samples that some note with the body is linked to, through the reverse entries.
    std::vector<ObjectId> samplesLinkedTo(const char *body)
    {
        return samples().query(Sample_::notes.link(Note_::body.equals(utf(body)))).build().findIds();
    }

    ObjectId m_ownerId = 0;
    ObjectId m_firstId = 0;
    ObjectId m_secondId = 0;
};

TEST_F(PutRelationsTest, AdditionsOfManyOwnersReadBackBothWays)
{
    std::vector<Sample> owners{bare(m_firstId), bare(m_secondId)};
    owners[0].notes.add(makeNote("c"));
    owners[1].notes.add(makeNote("d"));
    owners[1].notes.add(makeNote("e"));
    samples().putRelations(owners);

    EXPECT_EQ(notes().count(), 5u);
    EXPECT_EQ(bodiesOf(samples().get(m_firstId)->notes), bodies({"a", "b", "c"}));
    EXPECT_EQ(bodiesOf(samples().get(m_secondId)->notes), bodies({"d", "e"}));
    EXPECT_EQ(samplesLinkedTo("a"), std::vector<ObjectId>{m_firstId});
    EXPECT_EQ(samplesLinkedTo("c"), std::vector<ObjectId>{m_firstId});
    EXPECT_EQ(samplesLinkedTo("e"), std::vector<ObjectId>{m_secondId});

    // The new targets have their ids, and a list that was not loaded reads what is stored,
    // not only what was added to it.
    EXPECT_NE(owners[1].notes[0].id, 0);
    EXPECT_EQ(bodiesOf(owners[0].notes), bodies({"a", "b", "c"}));
    EXPECT_FALSE(owners[0].notes.hasPendingChanges());

    // A stored target is linked to a second owner without being written again; one that
    // is linked already stays where it is.
    auto stored = *notes().get(owners[1].notes[0].id);
    const QByteArray storedBytes = *notes().recordBytes(stored.id);
    stored.body = utf("changed in memory");
    Sample again = bare(m_firstId);
    again.notes.add(stored);
    again.notes.add(*notes().get(owners[0].notes[0].id));
    samples().putRelations(again);
    EXPECT_EQ(*notes().recordBytes(stored.id), storedBytes);
    EXPECT_EQ(bodiesOf(samples().get(m_firstId)->notes), bodies({"a", "b", "c", "d"}));
    std::vector<ObjectId> linked = samplesLinkedTo("d");
    std::sort(linked.begin(), linked.end());
    EXPECT_EQ(linked, (std::vector<ObjectId>{m_firstId, m_secondId}));
}

TEST_F(PutRelationsTest, RemovalsOfALoadedListLeaveTheTargetsStored)
{
    auto loaded = *samples().get(m_firstId);
    loaded.notes.removeAt(0);
    loaded.notes.add(makeNote("c"));
    samples().putRelations(loaded);

    EXPECT_EQ(bodiesOf(samples().get(m_firstId)->notes), bodies({"b", "c"}));
    EXPECT_TRUE(samplesLinkedTo("a").empty());
    EXPECT_EQ(notes().count(), 3u);
    // The list in memory was whole and stays as it is.
    EXPECT_EQ(bodiesOf(loaded.notes), bodies({"b", "c"}));
}

TEST_F(PutRelationsTest, TheOwnersRecordAndIndexesStayAsTheyWere)
{
    const QByteArray before = *samples().recordBytes(m_firstId);
    Sample owner = bare(m_firstId);
    // Changes of the owner's fields are not a relation's: they are not written.
    owner.text = utf("دیگر");
    owner.rank = 99;
    owner.notes.add(makeNote("c"));
    samples().putRelations(owner);

    EXPECT_EQ(*samples().recordBytes(m_firstId), before);
    EXPECT_EQ(samples().query(Sample_::rank.equals(5)).build().findIds(), std::vector<ObjectId>{m_firstId});
    EXPECT_TRUE(samples().query(Sample_::rank.equals(99)).build().findIds().empty());
    EXPECT_EQ(samples().query(Sample_::text.equals(utf("اول"))).build().findIds(), std::vector<ObjectId>{m_firstId});
    EXPECT_EQ(samples().get(m_firstId)->owner.targetId(), m_ownerId);
}

TEST_F(PutRelationsTest, ABacklinkRepointsItsNewSourcesWithTheirIndexes)
{
    Owner owner;
    owner.id = m_ownerId;
    for (qint64 rank : {40, 41, 40}) {
        Sample sample;
        sample.rank = rank;
        owner.samples.add(sample);
    }
    Sample moved = *samples().get(m_secondId);
    owner.samples.add(moved);
    const QByteArray before = *owners().recordBytes(m_ownerId);
    owners().putRelations(owner);

    EXPECT_EQ(*owners().recordBytes(m_ownerId), before);
    EXPECT_EQ(samples().count(), 5u);
    EXPECT_EQ(samples().query(Sample_::owner.equals(m_ownerId)).build().count(), 5u);
    EXPECT_EQ(samples().query(Sample_::rank.equals(40)).build().count(), 2u);
    EXPECT_EQ(samples().get(m_secondId)->owner.targetId(), m_ownerId);
    EXPECT_EQ(owners().get(m_ownerId)->samples.size(), 5u);
}

TEST_F(PutRelationsTest, AnOwnerThatIsNotStoredWritesNothing)
{
    samples().remove(m_secondId);
    const struct {
        const char *what;
        ObjectId id;
    } cases[] = {
        {"removed", m_secondId},
        {"never stored", 999},
        {"new", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The stored owner first: its additions go too, as the call is one write.
        std::vector<Sample> owners{bare(m_firstId), bare(c.id)};
        owners[0].notes.add(makeNote("c"));
        owners[1].notes.add(makeNote("d"));
        try {
            samples().putRelations(owners);
            ADD_FAILURE() << "no error";
        } catch (const StoreError &error) {
            EXPECT_EQ(error.kind(), StoreError::Kind::invalidArgument);
        }
        EXPECT_EQ(notes().count(), 2u);
        EXPECT_EQ(bodiesOf(samples().get(m_firstId)->notes), bodies({"a", "b"}));
        // The ids given out by the failed write are set back, so a retry stores the notes.
        EXPECT_EQ(owners[0].notes[0].id, 0);
        EXPECT_TRUE(owners[0].notes.hasPendingChanges());
        EXPECT_EQ(owners[1].id, c.id);
    }
    EXPECT_EQ(samples().count(), 1u);
}

TEST_F(PutRelationsTest, AnAbortedTransactionLeavesNothing)
{
    EXPECT_THROW(store().write([&] {
        Sample owner = bare(m_firstId);
        owner.notes.add(makeNote("c"));
        samples().putRelations(owner);
        throw std::runtime_error("stop");
    }),
                 std::runtime_error);
    EXPECT_EQ(notes().count(), 2u);
    EXPECT_EQ(bodiesOf(samples().get(m_firstId)->notes), bodies({"a", "b"}));
    EXPECT_TRUE(samplesLinkedTo("c").empty());

    // Inside a transaction that commits, the write joins it.
    store().write([&] {
        Sample owner = bare(m_secondId);
        owner.notes.add(makeNote("c"));
        samples().putRelations(owner);
        samples().remove(m_firstId);
    });
    EXPECT_EQ(samplesLinkedTo("c"), std::vector<ObjectId>{m_secondId});
    EXPECT_TRUE(samplesLinkedTo("a").empty());
}

TEST_F(PutRelationsTest, AReopenedStoreShowsThem)
{
    std::vector<Sample> owners{bare(m_firstId), bare(m_secondId)};
    owners[0].notes.add(makeNote("c"));
    owners[1].notes.add(makeNote("d"));
    samples().putRelations(owners);
    owners.clear();
    reopen();

    EXPECT_EQ(bodiesOf(samples().get(m_firstId)->notes), bodies({"a", "b", "c"}));
    EXPECT_EQ(bodiesOf(samples().get(m_secondId)->notes), bodies({"d"}));
    EXPECT_EQ(samplesLinkedTo("d"), std::vector<ObjectId>{m_secondId});
    // Removing the owner takes its entries both ways.
    samples().remove(m_secondId);
    EXPECT_TRUE(samplesLinkedTo("d").empty());
    Sample owner = bare(m_firstId);
    owner.notes.add(*notes().get(4));
    samples().putRelations(owner);
    EXPECT_EQ(bodiesOf(samples().get(m_firstId)->notes), bodies({"a", "b", "c", "d"}));
}

} // namespace dv::test
