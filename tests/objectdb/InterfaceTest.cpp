/*
 * Checks the model that the test entity classes produce and makes the compiler work through the
 * typed store interface. The first half runs as a test on the numbers of entities, properties,
 * backlinks and relations. The second is a function that nothing here calls: its worth lies in
 * having to compile, so a change that breaks a typed call shows up at build time.
 */
#include "TestEntities.h"

#include "TestFolders.h"

#include <gtest/gtest.h>

namespace dv::test {

TEST(ObjectDbInterface, ModelListsEntitiesInOrder)
{
    const Model model = testModel().model();
    // Has to stop the test when the size is wrong, because the lines below index the vector
    // without a bounds check.
    ASSERT_EQ(model.entities.size(), 4u);
    EXPECT_EQ(model.entities[0].name, QStringLiteral("Sample"));
    EXPECT_EQ(model.entities[0].properties.size(), 13u);
    EXPECT_EQ(model.entities[1].backlinks.size(), 1u);
    EXPECT_EQ(model.entities[0].relations.size(), 1u);
}

// Only shows that the typed interface compiles together.
[[maybe_unused]] void typedInterfaceCompiles(ObjectStore &store)
{
    auto samples = store.box<Sample>();
    Sample sample;
    sample.owner.setTarget(Owner{});
    samples.put(sample);
    std::vector<Sample> many(3);
    samples.putMany(many);
    [[maybe_unused]] auto one = samples.get(1);
    [[maybe_unused]] auto all = samples.getAll();
    [[maybe_unused]] auto some = samples.getMany({1, 2});
    const auto query = samples
                           .query((Sample_::number.between(1, 5) | Sample_::text.contains(QStringLiteral("a"), Qt::CaseInsensitive))
                                  & Sample_::tags.containsElement(QStringLiteral("x")) & Sample_::maybeReal.isNull())
                           .link(Sample_::owner, Owner_::serverId.equals(QStringLiteral("s1")))
                           .link(Sample_::notes, Note_::position.greaterThan(2))
                           .order(Sample_::rank, OrderFlag::descending)
                           .build();
    // The query is const and setting an offset or a limit changes a query, so the page is taken
    // from a copy.
    [[maybe_unused]] auto page = Query<Sample>(query).offset(10).limit(10).find();
    [[maybe_unused]] auto n = query.count();
    store.write([&] { samples.remove(1); });
    [[maybe_unused]] const int x = store.read([&] { return int(samples.count()); });
    [[maybe_unused]] auto owner = sample.owner.target();
    for ([[maybe_unused]] const Note &note : sample.notes) {
    }
}

} // namespace dv::test
