/*
 * Checks which wardrobes and binders each signed-in role gets from the service, in what order, and
 * how an access change rewrites a wardrobe's list of ids. SetUp stores a small agency and leaves
 * the owner signed in; tests switch roles with signIn and read again. Helpers and service both
 * work on hub()'s data, so a write through repo() shows in the next read. Order matters in the
 * setup: binders go in before the shelves whose JSON names them, and shelves before the place that
 * points at one.
 */
#include "RepositoryFixture.h"

#include "repositories/BinderRepository.h"
#include "repositories/ShelfRepository.h"
#include "server/ApiSession.h"
#include "services/wardrobes/ShelfService.h"
#include "store/AgentAccess.h"
#include "store/entities/DravonelPosition.h"

using namespace dv;
using namespace dv::test;

namespace {

// Three wardrobes of the agency out of position order, two of them opened to the agent
// "a-reza"; on "s-sale" one binder opened to the agent, one closed and a place whose
// binder is gone.
class ShelvesTest : public RepositoryTest {
protected:
    void SetUp() override
    {
        RepositoryTest::SetUp();
        makeAgency();
        signIn(owner);
        addBinder("b-open", R"(["a-reza"])");
        addBinder("b-closed", "[]");
        addBinder("b-rent", "[]");
        addShelf("s-sale", 2, R"(["a-reza"])", R"(["b-open","b-closed"])");
        addShelf("s-land", 0, "[]", "[]");
        addShelf("s-rent", 1, R"(["a-reza","a-sara"])", R"(["b-rent"])");
        // No binder stored here has id 9999. If the service kept this place, the "s-sale" line
        // would gain an extra entry after b-closed and the wall comparisons would fail.
        DravonelPosition dangling;
        dangling.position = 5;
        dangling.shelves.setTargetId(repo<ShelfRepository>()->findByServerId(text("s-sale"))->id);
        dangling.dravonel.setTargetId(9999);
        repo<ShelfRepository>()->put(dangling);
        // All six constructor arguments are null, so this fixture suits only service calls that
        // get by on stored data.
        session = std::make_unique<ApiSession>(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        service = std::make_unique<ShelfService>(*session, hub());
    }
    void addBinder(const char *id, const char *access)
    {
        // The access argument is spliced in as JSON text, so it must be a complete array. Every
        // binder gets trade_ref 1 and property_ref 50, which the check of the type texts relies
        // on.
        repo<BinderRepository>()->upsertFromJson(parseObject(std::string(R"({"_id":")") + id
                                                             + R"(","trade_ref":1,"property_ref":50,"color":3,"access":)"
                                                             + access + "}"));
    }
    void addShelf(const char *id, qint64 position, const char *access, const char *binders)
    {
        // The JSON carries no position, so it is set on the returned entity and stored by a second
        // put.
        Shelves shelf = repo<ShelfRepository>()->upsertFromJson(parseObject(
            std::string(R"({"_id":")") + id + R"(","name":"کمد","type":1,"access":)" + access + R"(,"dravonel":)" + binders + "}"));
        shelf.position = position;
        repo<ShelfRepository>()->put(shelf);
    }
    // "s-sale: b-open b-closed phone add" per wardrobe, in order.
    QStringList wall()
    {
        QStringList out;
        for (const ShelfViewModel &shelf : service->loadShelvesWithBinders()) {
            QString line = shelf.shelf.serverId.value_or(QString()) + u':';
            // Pseudo entries have no server id to print, so they are told apart first and written
            // as fixed words.
            for (const BinderViewModel &binder : shelf.binders) {
                line += u' ';
                line += binder.isPhoneBookEntry() ? text("phone")
                      : binder.isAddBinderEntry() ? text("add")
                                                  : binder.binder().serverId.value_or(QString());
            }
            out.append(line);
        }
        return out;
    }

    // Declared before the service built on it, so it is destroyed after it.
    std::unique_ptr<ApiSession> session;
    std::unique_ptr<ShelfService> service;
};

} // namespace

TEST_F(ShelvesTest, WardrobesAndBindersByRole)
{
    const QStringList everything{text("s-land: phone add"), text("s-rent: b-rent phone add"),
                                 text("s-sale: b-open b-closed phone add")};
    EXPECT_EQ(wall(), everything) << "the account holder sees every wardrobe by position";
    signIn(viceManager);
    EXPECT_EQ(wall(), everything);

    // s-land lists nobody and disappears; b-rent and b-closed have empty access lists, so only
    // b-open is left, without pseudo entries.
    signIn(agent);
    EXPECT_EQ(wall(), (QStringList{text("s-rent:"), text("s-sale: b-open")}))
        << "a wardrobe opened to the agent shows even with no binder opened";

    // The changed right counts only after signing in again. It brings back the phone book entry
    // but not the one for adding a binder.
    agent.access = bitValueOf(AgentAccess::phoneBook);
    signIn(agent);
    EXPECT_EQ(wall(), (QStringList{text("s-rent: phone"), text("s-sale: b-open phone")}));

    // Only s-rent is expected: it is the one wardrobe whose access list has a second id besides
    // "a-reza".
    signIn(secretary);
    EXPECT_EQ(wall(), QStringList{text("s-rent:")});

    signOut();
    EXPECT_EQ(wall(), QStringList());
}

TEST_F(ShelvesTest, PseudoEntriesAndTheFlatListOfBinders)
{
    const BinderViewModel phoneBook = BinderViewModel::pseudoEntry(BinderViewModel::kPhoneBookColor);
    EXPECT_EQ(phoneBook.binder().id, 0);
    EXPECT_EQ(phoneBook.binder().tradeType, 0);
    EXPECT_FALSE(phoneBook.binder().user.hasTarget());
    EXPECT_TRUE(phoneBook.isPseudoEntry());

    // The same binder on two wardrobes is one entry; the pseudo entries are none.
    repo<ShelfRepository>()->upsertFromJson(parseObject(R"({"_id":"s-rent","access":["a-reza"],"dravonel":["b-rent","b-open"]})"));
    // Still the owner from SetUp. s-rent comes before s-sale and gives b-rent, b-open; s-sale then
    // adds only b-closed, because b-open is already in the list.
    QStringList ids;
    for (const BinderViewModel &binder : service->visibleBinders())
        ids.append(binder.binder().serverId.value_or(QString()));
    EXPECT_EQ(ids, (QStringList{text("b-rent"), text("b-open"), text("b-closed")}));
    const BinderViewModel open = service->visibleBinders().at(1);
    EXPECT_EQ(open.tradeTypeText(), text("فروش"));
    EXPECT_EQ(open.propertyTypeText(), text("آپارتمان"));
}

TEST_F(ShelvesTest, OneWardrobeReadAgainFollowsTheRulesOfTheWall)
{
    const qint64 sale = repo<ShelfRepository>()->findByServerId(text("s-sale"))->id;
    struct Case {
        User *user;
        const char *expected;
    };
    // The expected lines equal the s-sale lines of the full wall for the same roles.
    const Case cases[] = {
        {&owner, "s-sale: b-open b-closed phone add"},
        {&agent, "s-sale: b-open"},
    };
    for (const Case &c : cases) {
        signIn(*c.user);
        hub().reloadCurrentUser();
        const auto shelf = service->loadShelf(sale);
        ASSERT_TRUE(shelf);
        QString line = shelf->shelf.serverId.value_or(QString()) + u':';
        for (const BinderViewModel &binder : shelf->binders) {
            line += u' ';
            line += binder.isPhoneBookEntry() ? text("phone")
                  : binder.isAddBinderEntry() ? text("add")
                                              : binder.binder().serverId.value_or(QString());
        }
        EXPECT_EQ(line, text(c.expected));
    }
    // An id of zero and an id without a wardrobe both give an empty result instead of failing.
    EXPECT_FALSE(service->loadShelf(0));
    EXPECT_FALSE(service->loadShelf(987654));
}

TEST_F(ShelvesTest, AnAccessChangeRemovesTheFirstEqualIdsThenAppendsTheAddedOnes)
{
    // Rows build on each other, since the stored list is not reset between them. The third leaves
    // a-sara, a-reza, a-sara; the fourth removes a-sara once, at the front, leaving a-reza,
    // a-sara. Reordering rows changes the expected lists.
    struct Case {
        const char *name;
        QStringList added;
        QStringList removed;
        QStringList expected;
    };
    // s-rent starts with ["a-reza", "a-sara"].
    const Case cases[] = {
        {"in both lists", {text("a-reza")}, {text("a-reza")}, {text("a-sara"), text("a-reza")}},
        {"an unknown id removed", {}, {text("a-none")}, {text("a-sara"), text("a-reza")}},
        {"a duplicate added", {text("a-sara")}, {}, {text("a-sara"), text("a-reza"), text("a-sara")}},
        {"one of two equal ids removed", {}, {text("a-sara")}, {text("a-reza"), text("a-sara")}},
    };
    ShelfLocalSource local(hub());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(local.applyAccessChange(c.added, text("s-rent"), c.removed));
        EXPECT_EQ(repo<ShelfRepository>()->findByServerId(text("s-rent"))->access, c.expected);
    }
    // A wardrobe that is not stored is reported by the return value.
    EXPECT_FALSE(local.applyAccessChange({text("a-reza")}, text("s-gone"), {}));
}
