/*
 * Exercises boxes of typed objects over one store: what put, get, query and remove return, which
 * ids are handed out, and what remains after a failure. The tests expect an empty store at their
 * start, so ids and counts are checked as exact numbers, the first put giving id 1. Put writes the
 * new id into the object it is passed, and a failed transaction takes it out again. Later tests
 * wrap puts in explicit transactions, close the store under handles still in use, and open its
 * folder with changed models, for which the first store must be closed, since a folder can be open
 * only once.
 */
#include "StoreFixture.h"

#include <QtCore/QFile>

#include <atomic>
#include <functional>
#include <thread>

namespace dv::test {

using BoxTest = StoreTest;

TEST_F(BoxTest, PutGivesIdsAndGetReadsBack)
{
    Sample sample;
    sample.text = QStringLiteral("one");
    const ObjectId id = samples().put(sample);
    EXPECT_EQ(id, 1);
    EXPECT_EQ(sample.id, 1);
    const auto back = samples().get(id);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->text, QStringLiteral("one"));
    // An id without a record gives an empty result instead of an exception, both for 0, which
    // marks an object not yet stored, and for 99, which was not handed out.
    EXPECT_FALSE(samples().get(0));
    EXPECT_FALSE(samples().get(99));

    sample.text = QStringLiteral("changed");
    // The first put left id 1 in the object, so this put replaces that record, and the count below
    // stays at 1.
    EXPECT_EQ(samples().put(sample), 1);
    EXPECT_EQ(samples().get(1)->text, QStringLiteral("changed"));
    EXPECT_EQ(samples().count(), 1u);
}

TEST_F(BoxTest, ManyAtOnce)
{
    // Numbers 0 to 4 get ids 1 to 5, so in the checks below an object's number is its id less one.
    std::vector<Sample> many(5);
    for (int i = 0; i < 5; ++i)
        many[std::size_t(i)].number = i;
    samples().putMany(many);
    EXPECT_EQ(many[4].id, 5);
    EXPECT_EQ(samples().count(), 5u);
    // The argument is a limit: counting stops at 3 although 5 records are stored.
    EXPECT_EQ(samples().count(3), 3u);
    EXPECT_FALSE(samples().isEmpty());

    // The result follows the order of the request and keeps a slot for an unknown id: 5 gives
    // number 4, 77 gives an empty slot, and 1 gives number 0.
    const auto some = samples().getMany({5, 77, 1});
    ASSERT_EQ(some.size(), 3u);
    EXPECT_EQ(some[0]->number, 4);
    EXPECT_FALSE(some[1]);
    EXPECT_EQ(some[2]->number, 0);

    const auto all = samples().getAll();
    ASSERT_EQ(all.size(), 5u);
    EXPECT_EQ(all[2].id, 3);

    // Only records that existed are counted: 1 and 2 go, 42 is ignored. That leaves 3, 4 and 5,
    // and after 3 is removed singly, two are left for removeAll.
    EXPECT_EQ(samples().removeMany({1, 2, 42}), 2u);
    EXPECT_TRUE(samples().remove(3));
    EXPECT_FALSE(samples().remove(3));
    EXPECT_EQ(samples().removeAll(), 2u);
    EXPECT_TRUE(samples().isEmpty());
}

// One Long field changed in the stored records: only where it holds the old value and the
// matched fields hold theirs (a Bool absent or false, a removed or unknown id: left), the
// value index follows, and the record is byte for byte what a put of the changed object writes.
TEST_F(BoxTest, ReplaceLongChangesOneFieldInPlace)
{
    // Of the five, the first two meet both conditions. The third has another rank, the fourth
    // another flag, and the fifth is removed before the call.
    std::vector<Sample> all(5);
    for (Sample &sample : all)
        sample.rank = 1;
    all[2].rank = 2;
    all[3].flag = false;
    all[1].text = QStringLiteral("a text after the field");
    samples().putMany(all);
    samples().remove(all[4].id);
    std::vector<ObjectId> ids;
    for (const Sample &sample : all)
        ids.push_back(sample.id);
    // The list now names a removed id and one that was not given out; both must be passed over
    // without an error.
    ids.push_back(99);

    // The arguments after the field are the old value 1 and the new value 5, then the fields that
    // must match, here the flag as 1. The result counts the records changed, not the ids passed.
    EXPECT_EQ(samples().replaceLong(ids, Sample_::rank.id(), 1, 5, {{Sample_::flag.id(), 1}}), 2u);
    EXPECT_EQ(samples().query(Sample_::rank.equals(5)).build().findIds(), (std::vector<ObjectId>{all[0].id, all[1].id}));
    EXPECT_EQ(samples().query(Sample_::rank.equals(1)).build().findIds(), std::vector<ObjectId>{all[3].id});
    EXPECT_EQ(samples().query(Sample_::rank.equals(2)).build().findIds(), std::vector<ObjectId>{all[2].id});
    for (const ObjectId id : {all[0].id, all[1].id}) {
        // The bytes are taken before the object is put back. That put encodes the whole record
        // afresh, so equal bytes show that the change in place left nothing different from an
        // ordinary write.
        const QByteArray patched = *samples().recordBytes(id);
        Sample back = *samples().get(id);
        EXPECT_EQ(back.rank, 5);
        samples().put(back);
        EXPECT_EQ(*samples().recordBytes(id), patched);
    }
    // Done again, nothing holds the old value any more; an absent field holds none.
    EXPECT_EQ(samples().replaceLong(ids, Sample_::rank.id(), 1, 5, {{Sample_::flag.id(), 1}}), 0u);
    // The field is unset in these samples, and unset is not the same as 0, so an old value of 0
    // matches nothing.
    EXPECT_EQ(samples().replaceLong(ids, Sample_::maybeNumber.id(), 0, 3), 0u);
    // Naming a field that is not a Long is an error of the caller and raises, where a value that
    // does not match merely counts 0.
    EXPECT_THROW(samples().replaceLong(ids, Sample_::text.id(), 0, 3), StoreError);
}

TEST_F(BoxTest, IdsAreNeverReusedAfterRemovesAndReopen)
{
    std::vector<Sample> many(3);
    samples().putMany(many);
    // Removes the highest id on purpose: if the next id were taken from the highest stored record,
    // 3 would be given a second time.
    samples().remove(3);
    Sample next;
    EXPECT_EQ(samples().put(next), 4);
    // With no records left and the store opened again, only a stored sequence can still lead to 5.
    samples().removeAll();
    reopen();
    Sample afterReopen;
    EXPECT_EQ(samples().put(afterReopen), 5);
}

TEST_F(BoxTest, AssignableIdsKeepTheirsAndMoveTheSequence)
{
    // This type accepts an id chosen by the caller, even with no such record stored yet. Putting
    // 10 moves the sequence along, so the next automatic id is 11 and cannot run into it.
    Fixed chosen;
    chosen.id = 10;
    chosen.title = QStringLiteral("ten");
    EXPECT_EQ(fixeds().put(chosen), 10);
    Fixed automatic;
    EXPECT_EQ(fixeds().put(automatic), 11);
    EXPECT_EQ(fixeds().get(10)->title, QStringLiteral("ten"));

    Fixed negative;
    negative.id = -3;
    EXPECT_THROW(fixeds().put(negative), StoreError);
}

TEST_F(BoxTest, PutModesInsertAndUpdate)
{
    Fixed one;
    // Insert demands that the id has no record and update that it has one. So the second insert of
    // 1 raises, the update of 7 raises, and the update of 1 passes.
    one.id = 1;
    fixeds().put(one, PutMode::insert);
    EXPECT_THROW(fixeds().put(one, PutMode::insert), StoreError);
    Fixed missing;
    missing.id = 7;
    EXPECT_THROW(fixeds().put(missing, PutMode::update), StoreError);
    EXPECT_NO_THROW(fixeds().put(one, PutMode::update));
}

TEST_F(BoxTest, UniqueClashRollsBackTheWholePutAndRestoresIds)
{
    Owner first = makeOwner("s1");
    owners().put(first);

    // The clash sits last, so s2 and s3 are already written when it is found, and the rollback has
    // to undo them too.
    std::vector<Owner> batch{makeOwner("s2"), makeOwner("s3"), makeOwner("s1")};
    try {
        owners().putMany(batch);
        FAIL() << "the clash was not found";
    } catch (const StoreError &error) {
        EXPECT_EQ(error.kind(), StoreError::Kind::uniqueViolation);
    }
    // An id left in an object would make it look stored although its record is gone, so all three
    // must read 0 again.
    for (const auto &owner : batch)
        EXPECT_EQ(owner.id, 0);
    EXPECT_EQ(owners().count(), 1u);
    // The ids handed out inside the failed transaction are given again.
    Owner next = makeOwner("s2");
    EXPECT_EQ(owners().put(next), 2);

    // A relation target put first in the same transaction also gets its id back.
    Sample sample;
    // The owner s2 was stored just above, so putting the sample fails on its new target, before
    // the sample itself can be kept.
    sample.owner.setTarget(makeOwner("s2"));
    auto target = sample.owner.target();
    EXPECT_THROW(samples().put(sample), StoreError);
    EXPECT_EQ(target->id, 0);
    EXPECT_EQ(sample.id, 0);
    EXPECT_TRUE(samples().isEmpty());
}

TEST_F(BoxTest, UniqueClashInsideOneBatchIsFound)
{
    // Nothing is stored yet, so the clash is between two objects of the batch and not with an
    // earlier record.
    std::vector<Owner> batch{makeOwner("a"), makeOwner("b"), makeOwner("a")};
    EXPECT_THROW(owners().putMany(batch), StoreError);
    EXPECT_TRUE(owners().isEmpty());

    // The same object twice in one batch, with another value the second time.
    auto shared = std::make_shared<Owner>(makeOwner("first"));
    std::vector<std::shared_ptr<Owner>> twice{shared, std::make_shared<Owner>(makeOwner("other")), shared};
    // In one transaction the owner is stored as first, renamed, and then put twice more. Each put
    // has to replace its index entry: a stale entry would leave first taken, and the repeated put
    // must not clash with its own value.
    store().write([&] {
        owners().putMany({shared});
        shared->serverId = QStringLiteral("second");
        owners().putMany(twice);
    });
    // Three slots hold two distinct objects, and the repeated one keeps its id, so two records
    // result.
    EXPECT_EQ(owners().count(), 2u);
    EXPECT_TRUE(owners().query(Owner_::serverId.equals(QStringLiteral("first"))).build().findIds().empty());
    EXPECT_EQ(owners().query(Owner_::serverId.equals(QStringLiteral("second"))).build().findIds(),
              std::vector<ObjectId>{shared->id});
    Owner reuse = makeOwner("first");
    EXPECT_NO_THROW(owners().put(reuse));
}

TEST_F(BoxTest, UniqueHashIndexSkipsNullButIndexesEmptyText)
{
    // Neither owner has a serverId set. A null gets no entry in the unique index, so many such
    // owners can be stored side by side.
    Owner a;
    Owner b;
    owners().put(a);
    EXPECT_NO_THROW(owners().put(b));   // two nulls
    Owner c = makeOwner("");
    owners().put(c);
    Owner d = makeOwner("");
    EXPECT_THROW(owners().put(d), StoreError);
    // Changing the value frees the old one.
    c.serverId = QStringLiteral("x");
    // The object already has an id, so this replaces its record and drops the old index entry. The
    // failed put of the other owner left nothing behind, so the same object can be put again.
    owners().put(c);
    EXPECT_NO_THROW(owners().put(d));
}

TEST_F(BoxTest, ExplicitTransactionsCommitOrRollBack)
{
    // Puts inside the callback join the open transaction instead of committing one by one.
    store().write([&] {
        Sample a;
        Sample b;
        samples().put(a);
        samples().put(b);
    });
    EXPECT_EQ(samples().count(), 2u);

    // An exception leaving the callback rolls back its puts and reaches the caller as its own
    // type, not turned into a StoreError.
    EXPECT_THROW(store().write([&] {
        Sample c;
        samples().put(c);
        throw std::runtime_error("stop");
    }),
                 std::runtime_error);
    EXPECT_EQ(samples().count(), 2u);

    // A failed put inside the transaction fails the whole transaction, also when caught.
    Owner first = makeOwner("u1");
    owners().put(first);
    // The callback swallows the error and returns normally, yet the write itself must raise.
    // Committing here would keep the sample of a transaction in which one step had failed, so the
    // count below stays at 2.
    EXPECT_THROW(store().write([&] {
        Sample d;
        samples().put(d);
        Owner clash = makeOwner("u1");
        try {
            owners().put(clash);
        } catch (const StoreError &) {
        }
    }),
                 StoreError);
    EXPECT_EQ(samples().count(), 2u);

    // Read hands back the callback's result, and both counts come from one snapshot: 2 samples and
    // 1 owner make 3.
    const auto counted = store().read([&] { return samples().count() + owners().count(); });
    EXPECT_EQ(counted, 3u);
    // A read transaction cannot be turned into a writing one from inside, so the put raises.
    EXPECT_THROW(store().read([&] {
        Sample e;
        samples().put(e);
    }),
                 StoreError);
}

// The number of the last commit moves with each committed write, and with nothing else.
TEST_F(BoxTest, TheLastCommitMovesOnlyWithCommittedWrites)
{
    struct Case {
        const char *name;
        std::function<void()> step;
        bool moves;
    };
    // Two puts in one write are a single commit, but the check asks only whether the number
    // differs, not by how much. The reopening shows that the number is kept with the data and that
    // opening adds no commit.
    const Case cases[] = {
        {"a put", [&] { Sample a; samples().put(a); }, true},
        {"reads", [&] { samples().count(); store().read([&] { samples().getAll(); }); }, false},
        {"a write rolled back", [&] {
             // The exception is caught within the step, so the loop goes on to compare the numbers
             // after the rollback.
             EXPECT_THROW(store().write([&] {
                 Sample b;
                 samples().put(b);
                 throw std::runtime_error("stop");
             }), std::runtime_error);
         }, false},
        {"two puts in one write", [&] { store().write([&] { Sample c; Sample d; samples().put(c); samples().put(d); }); }, true},
        {"a reopening", [&] { reopen(); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const quint64 before = store().lastCommitted();
        c.step();
        EXPECT_EQ(store().lastCommitted() != before, c.moves);
    }
    // Inside a write it is the commit that write builds on.
    const quint64 before = store().lastCommitted();
    store().write([&] {
        Sample e;
        samples().put(e);
        EXPECT_EQ(store().lastCommitted(), before);
    });
    EXPECT_GT(store().lastCommitted(), before);
}

TEST_F(BoxTest, ReadersDoNotBlockTheWriter)
{
    Sample first;
    samples().put(first);
    std::atomic<bool> written{false};
    store().read([&] {
        // The write runs on a thread of its own while this thread's read is open. If the writer
        // had to wait for readers, the join below would not return, because the read ends only
        // after it.
        std::thread writer([&] {
            Sample second;
            samples().put(second);
            written = true;
        });
        writer.join();
        // This reader keeps its snapshot.
        EXPECT_EQ(samples().count(), 1u);
    });
    EXPECT_TRUE(written);
    // With the read over, a new count sees the commit made meanwhile.
    EXPECT_EQ(samples().count(), 2u);
}

TEST_F(BoxTest, ClosedStoreRaisesEverywhere)
{
    Sample sample;
    samples().put(sample);
    // Handles are taken while the store is open: a box, a built query, and an object whose
    // relations load on first use. Each of them must notice the closing by itself.
    auto box = samples();
    auto query = box.query(Sample_::number.equals(7)).build();
    Sample loaded = *box.get(1);
    store().close();
    EXPECT_TRUE(store().isClosed());
    EXPECT_THROW(box.get(1), StoreError);
    EXPECT_THROW(box.put(sample), StoreError);
    EXPECT_THROW(box.count(), StoreError);
    EXPECT_THROW(box.remove(1), StoreError);
    EXPECT_THROW(query.find(), StoreError);
    EXPECT_THROW(store().box<Sample>(), StoreError);
    EXPECT_THROW(store().write([] {}), StoreError);
    EXPECT_THROW(loaded.notes.size(), StoreError);
    // Setting the target's id only notes a number and needs no store; loading the target does, so
    // only the next line raises.
    loaded.owner.setTargetId(1);
    EXPECT_THROW(loaded.owner.target(), StoreError);

    // Once the store object is gone, its handles still fail cleanly.
    m_store.reset();
    EXPECT_THROW(box.get(1), StoreError);
    EXPECT_THROW(loaded.notes.size(), StoreError);
}

TEST_F(BoxTest, SecondOpenOfTheSameFolderIsRefused)
{
    try {
        ObjectStore second(folder(), testModel());
        FAIL() << "opened twice";
    } catch (const StoreError &error) {
        EXPECT_EQ(error.kind(), StoreError::Kind::alreadyOpen);
    }
    // Also through another spelling of the same path.
    EXPECT_THROW(ObjectStore(folder() + QStringLiteral("/../db"), testModel()), StoreError);
    // Closing alone frees the folder; the store object itself may live on.
    store().close();
    EXPECT_NO_THROW(ObjectStore(folder(), testModel()));
}

namespace {

// Builds a model in which only the binding of Note varies, so that a refusal comes down to the
// Note passed in. The last ids are fixed at 4 entities, 4 indexes and 1 relation, and a model that
// adds an index has to raise them itself.
ModelDefinition modelWithNote(const EntityBinding<Note> &note)
{
    ModelDefinition model;
    model.add(sampleBinding()).add(ownerBinding()).add(note).add(fixedBinding());
    model.setLastEntity({4, 1004}).setLastIndex({4, 1204}).setLastRelation({1, 1301});
    return model;
}

} // namespace

TEST_F(BoxTest, ModelThatChangesTypesOrReusesIdsIsRefused)
{
    Note note;
    note.body = QStringLiteral("kept");
    notes().put(note);
    // The folder must be free before other models are tried on it; otherwise the opens would fail
    // as already open and not as a mismatch.
    store().close();

    struct Case {
        const char *name;
        ModelDefinition model;
    };
    std::vector<Case> cases;
    // The id pair 3, 3103 of position stays while its type turns from Long to String, so stored
    // numbers would be read as text.
    auto typeChanged = EntityBinding<Note>(QStringLiteral("Note"), {3, 1003})
                           .property(&Note::id, QStringLiteral("id"), {1, 3101}, PropertyType::Long, PropertyFlags::id)
                           .property(&Note::body, QStringLiteral("body"), {2, 3102}, PropertyType::String)
                           .property(&Note::body, QStringLiteral("position"), {3, 3103}, PropertyType::String)
                           .lastProperty({3, 3103});
    // Property 3 keeps its number but gets 9999 in place of 3103. That makes it a different
    // property in a place where stored records already hold position.
    auto idReused = EntityBinding<Note>(QStringLiteral("Note"), {3, 1003})
                        .property(&Note::id, QStringLiteral("id"), {1, 3101}, PropertyType::Long, PropertyFlags::id)
                        .property(&Note::body, QStringLiteral("body"), {2, 3102}, PropertyType::String)
                        .property(&Note::position, QStringLiteral("other"), {3, 9999}, PropertyType::Long)
                        .lastProperty({3, 9999});
    // Here body is dropped and a new property takes over its number 2 under 8888. Old records
    // still carry body's text at that number, so it must not be given out again.
    auto retiredReused = EntityBinding<Note>(QStringLiteral("Note"), {3, 1003})
                             .property(&Note::id, QStringLiteral("id"), {1, 3101}, PropertyType::Long, PropertyFlags::id)
                             .property(&Note::position, QStringLiteral("position"), {3, 3103}, PropertyType::Long)
                             .property(&Note::body, QStringLiteral("again"), {2, 8888}, PropertyType::String)
                             .lastProperty({3, 3103});
    cases.push_back({"type changed", modelWithNote(typeChanged)});
    cases.push_back({"id reused", modelWithNote(idReused)});
    cases.push_back({"retired id reused", modelWithNote(retiredReused)});
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            ObjectStore wrong(folder(), c.model);
            ADD_FAILURE() << "opened with a wrong model";
        } catch (const StoreError &error) {
            // The kind matters: a refused open that kept hold of the folder would make the next
            // case fail as already open instead.
            EXPECT_EQ(error.kind(), StoreError::Kind::modelMismatch) << qPrintable(error.message());
        }
    }

    // A compatible change opens and keeps the data: here the name index of Owner goes
    // and Note's body gains a new one, built from the stored records.
    auto owner = EntityBinding<Owner>(QStringLiteral("Owner"), {2, 1002})
                     .property(&Owner::id, QStringLiteral("id"), {1, 2101}, PropertyType::Long, PropertyFlags::id)
                     .property(&Owner::serverId, QStringLiteral("serverId"), {2, 2102}, PropertyType::String,
                               PropertyFlags::uniqueHashIndex, {3, 1203})
                     .property(&Owner::name, QStringLiteral("name"), {3, 2103}, PropertyType::String)
                     .backlink(&Owner::samples, QStringLiteral("samples"), QStringLiteral("Sample"), QStringLiteral("owner"), 11)
                     .lastProperty({3, 2103});
    auto indexedNote = EntityBinding<Note>(QStringLiteral("Note"), {3, 1003})
                           .property(&Note::id, QStringLiteral("id"), {1, 3101}, PropertyType::Long, PropertyFlags::id)
                           .property(&Note::body, QStringLiteral("body"), {2, 3102}, PropertyType::String,
                                     PropertyFlags::hashIndex, {5, 1205})
                           .property(&Note::position, QStringLiteral("position"), {3, 3103}, PropertyType::Long)
                           .lastProperty({3, 3103});
    ModelDefinition grown;
    grown.add(sampleBinding()).add(owner).add(indexedNote).add(fixedBinding());
    // The new index on body is number 5, so the last index moves from 4 to 5. No entity or
    // relation was added, and their last ids stay.
    grown.setLastEntity({4, 1004}).setLastIndex({5, 1205}).setLastRelation({1, 1301});
    ObjectStore grownStore(folder(), grown);
    const auto found = grownStore.box<Note>().query(Note_::body.equals(QStringLiteral("kept"))).build().find();
    ASSERT_EQ(found.size(), 1u);
    // Id 1 is the note put under the old model, so its record came through both the refused opens
    // and the change of model.
    EXPECT_EQ(found[0].id, 1);
}

} // namespace dv::test
