/*
 * Checks how the reorder dialog turns a move in its list into stored places, and how the wall
 * reads that order back. Helpers create wardrobes from server records, set places directly in the
 * store and list them, so a test can compare the dialog's numbering with what the service then
 * loads. The dialog takes its entries once, when it is built, so wardrobes and places must be
 * ready before dialog() is called. The last test needs no store and checks only the height
 * calculation.
 */
#include "BindersFixture.h"

#include "binders/WardrobeReorderDialog.h"
#include "repositories/ShelfRepository.h"
#include "services/wardrobes/ShelfService.h"

#include <boost/json/parse.hpp>

#include <gtest/gtest.h>

using namespace dv;
using namespace dv::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// The order of the wall on one device, over a real store: wardrobes come from server
// records at place 0; the dialog numbers and rewrites the places.
class WardrobeReorderTest : public BindersServerTest {
protected:
    // A wardrobe the agent may see or not.
    Shelves shelf(const char *id, bool agentSees)
    {
        // The record carries no place, so a new wardrobe starts at 0. The access list names the
        // agent's account or is empty, which decides whether he sees the wardrobe.
        const std::string record = std::string(R"({"_id":")") + id + R"(","name":")" + id
            + R"(","type":1,"color":1,"access":)" + (agentSees ? R"(["acc-agent"])" : "[]") + R"(,"dravonel":[]})";
        return repo<ShelfRepository>()->upsertFromJson(boost::json::parse(record).as_object());
    }
    // The wardrobe must already exist, because the lookup is dereferenced without a check.
    void place(const char *id, qint64 position)
    {
        auto stored = repo<ShelfRepository>()->findByServerId(QString::fromLatin1(id));
        stored->position = position;
        repo<ShelfRepository>()->put(*stored);
    }
    // The stored places as "id:position", by server id.
    QStringList places()
    {
        QStringList out;
        for (const Shelves &s : repo<ShelfRepository>()->getAll<Shelves>())
            out << s.serverId.value_or(QString()) + u':' + QString::number(s.position);
        // Sorted as text, so the result does not depend on the order in which the store returns
        // its rows.
        out.sort();
        return out;
    }
    // The wall as the store orders it now.
    QStringList wall()
    {
        QStringList out;
        for (const ShelfViewModel &entry : service().loadShelvesWithBinders())
            out << entry.shelf.serverId.value_or(QString());
        return out;
    }
    ShelfService service() { return ShelfService(session->apiSession(), hub()); }
    std::unique_ptr<WardrobeReorderDialog> dialog()
    {
        auto entries = service().loadShelvesWithBinders();
        // An announcement is put in front, as an entry that is no wardrobe. The dialog drops it,
        // so the indexes given to move() count wardrobes alone.
        entries.insert(entries.begin(), ShelfViewModel::ofAnnouncement(Announcement{}));
        return std::make_unique<WardrobeReorderDialog>(entries, service());
    }
};

TEST_F(WardrobeReorderTest, TheFirstMoveNumbersWardrobesThatAllStandAtZero)
{
    signIn();
    shelf("a", true);
    shelf("b", true);
    shelf("c", true);
    EXPECT_FALSE(service().hasPositions());
    auto reorder = dialog();
    ASSERT_EQ(reorder->entries().size(), 3u) << "the announcement is left out";
    EXPECT_FALSE(reorder->positionsReady());
    int redraws = 0;
    server.clearRequests();
    // Moving index 0 to 1 turns a, b, c into b, a, c, which is then numbered 0, 1, 2 from the top.
    ASSERT_TRUE(reorder->move([&] { ++redraws; }, 0, 1));
    EXPECT_TRUE(reorder->positionsReady());
    EXPECT_EQ(places(), (QStringList{u"a:1"_s, u"b:0"_s, u"c:2"_s}));
    EXPECT_EQ(wall(), (QStringList{u"b"_s, u"a"_s, u"c"_s}));
    EXPECT_EQ(redraws, 1);
    EXPECT_TRUE(service().hasPositions());
    EXPECT_TRUE(server.requests().empty()) << "the order is this device's only";
}

TEST_F(WardrobeReorderTest, MovingTheLastOfFourToTheTopGivesZeroToThree)
{
    signIn();
    for (const char *id : {"a", "b", "c", "d"})
        shelf(id, true);
    place("a", 1);
    place("b", 2);
    place("c", 3);
    place("d", 4);
    auto reorder = dialog();
    EXPECT_TRUE(reorder->positionsReady());
    // The new order d, a, b, c is numbered from 0, so d goes from 4 to 0 while the others keep 1,
    // 2 and 3. An empty redraw callback is accepted.
    ASSERT_TRUE(reorder->move({}, 3, 0));
    EXPECT_EQ(places(), (QStringList{u"a:1"_s, u"b:2"_s, u"c:3"_s, u"d:0"_s}));
    EXPECT_EQ(wall(), (QStringList{u"d"_s, u"a"_s, u"b"_s, u"c"_s}));
    // Off the list: nothing moves.
    EXPECT_FALSE(reorder->move({}, 4, 0));
    EXPECT_FALSE(reorder->move({}, 0, -1));
    EXPECT_EQ(wall(), (QStringList{u"d"_s, u"a"_s, u"b"_s, u"c"_s}));
}

TEST_F(WardrobeReorderTest, AnAgentRenumbersOnlyTheWardrobesHeSees)
{
    signIn(true);
    shelf("mine-1", true);
    shelf("hidden", false);
    shelf("mine-2", true);
    place("hidden", 7);
    EXPECT_FALSE(service().hasPositions()) << "a place he cannot see does not count";
    auto reorder = dialog();
    ASSERT_EQ(reorder->entries().size(), 2u);
    // Only the two visible wardrobes are numbered: mine-2 gets 0 and mine-1 gets 1, while the
    // hidden one keeps its 7.
    ASSERT_TRUE(reorder->move({}, 1, 0));
    EXPECT_EQ(places(), (QStringList{u"hidden:7"_s, u"mine-1:1"_s, u"mine-2:0"_s}));
}

TEST_F(WardrobeReorderTest, AWardrobeDeletedMeanwhileIsSkippedAndAServerWriteKeepsThePlace)
{
    signIn();
    shelf("a", true);
    shelf("b", true);
    const Shelves c = shelf("c", true);
    auto reorder = dialog();
    repo<ShelfRepository>()->deleteById(ObjectId(c.id));
    // The dialog still lists three entries, so the order becomes c, a, b. The deleted c uses up
    // place 0 without being written, which leaves a at 1 and b at 2.
    ASSERT_TRUE(reorder->move({}, 2, 0));
    EXPECT_EQ(places(), (QStringList{u"a:1"_s, u"b:2"_s}));
    // The realtime path writes the wardrobe again from its record: its place stays.
    shelf("b", true);
    EXPECT_EQ(places(), (QStringList{u"a:1"_s, u"b:2"_s}));
}

TEST(WardrobeReorderSizes, TheBodyIsFiftyARowUpToThreeQuartersOfTheScreen)
{
    struct Case {
        int rows;
        int screen;
        int height;
    };
    // 3 rows need 150. 15 rows need 750, exactly three quarters of 1000, and 30 rows would need
    // 1500 but stop at that limit. No rows give 0, whatever the screen allows.
    for (const Case &c : {Case{3, 1000, 150}, Case{15, 1000, 750}, Case{30, 1000, 750}, Case{0, 800, 0}}) {
        EXPECT_EQ(WardrobeReorderDialog::bodyHeight(c.rows, c.screen), c.height) << c.rows << " rows";
    }
}

} // namespace
