// The select screen of a wardrobe against the store and the local server: what it offers,
// what a save sends and what the store keeps of the answer.
#include "BindersFixture.h"

#include "binders/BinderMoveBloc.h"
#include "binders/BinderSelectPage.h"
#include "common/controls/AppSearchField.h"
#include "common/controls/SegmentedTabBar.h"
#include "KitTestEnvironment.h"
#include "repositories/BinderPositionRepository.h"
#include "repositories/FormStructureStore.h"
#include "ScreenPictures.h"
#include "StandInAssets.h"

#include <QtTest/QSignalSpy>

using namespace Qt::Literals::StringLiterals;

namespace dv {
namespace {

// Sale offers apartments and villas, rent apartments, the apartment request of a buyer:
// the first card of each trade lists its property options.
constexpr const char *kStructure = R"([
 {"trade_type":1,"property_type":-1,"title":"نوع ملک","single_select":1,"inputs":[],"toggles":[
   {"key":50,"parent_key":"property","title":"آپارتمان"},{"key":51,"parent_key":"property","title":"ویلا"}]},
 {"trade_type":2,"property_type":-1,"title":"نوع ملک","single_select":1,"inputs":[],"toggles":[
   {"key":50,"parent_key":"property","title":"آپارتمان"}]},
 {"trade_type":5,"property_type":-2,"title":"نوع ملک","single_select":1,"inputs":[],"toggles":[
   {"key":50,"parent_key":"property","title":"آپارتمان"}]}
])";

// Runs the select bloc against a signed-in session whose store holds b1 inside the wardrobe and b2
// outside it. A test calls open() first, since the bloc is null until then, then ticks by name,
// saves, and compares three views of the result: the bloc's state, the body of the PUT and the
// store.
class BinderSelectTest : public test::BindersServerTest {
protected:
    void SetUp() override
    {
        BindersServerTest::SetUp();
        signIn();
        // The new plain binders on offer come from these toggles: trade 1 with toggle 51 turns up
        // as 1/51, trade 2 with toggle 50 as 2/50.
        FormStructureStore(hub()).loadStructure(QString::fromUtf8(kStructure));
        // On the wardrobe: the plain sale apartments; off it: the filter binder of rents.
        b1 = addBinder(R"({"_id":"b1","trade_ref":1,"property_ref":50,"color":3,"access":[],"filter":[]})");
        // Its criterion keeps b2 from counting as the plain rent binder, so the first tab still
        // offers 2/50 as new and b2 stands under the last tab.
        b2 = addBinder(R"({"_id":"b2","name":"اجاره ارزان","trade_ref":2,"property_ref":50,"color":5,"access":[],
                           "filter":[{"key":"price.price_2","value":{"value_1":"1","value_2":"9"}}]})");
        // The list names server ids, and b2 is left out so that it starts unticked. The id s1 has
        // to agree with the one in kPath.
        shelf = addShelf("s1", "فروش", R"(["b1"])");
        seedServer();
    }
    void TearDown() override
    {
        // The bloc was built on *session, so it goes before the base class takes the fixture down.
        bloc.reset();
        BindersServerTest::TearDown();
    }
    // Without an argument the wardrobe's local store id is used, not its server id s1. The test is
    // isNull(), so an empty but non-null string would be passed on as given. A failed ASSERT
    // leaves this helper, not the calling test.
    void open(const QString &id = {})
    {
        BinderSelectActions actions;
        // The callback captures the fixture and counts its calls, which lets a test tell a save
        // that was taken in (1) from one that was not (0).
        actions.refresh = [this] { ++refreshes; };
        bloc = std::make_unique<BinderMoveBloc>(*session, actions);
        bloc->add(LoadBinderSelection{id.isNull() ? QString::number(shelf.id) : id});
        ASSERT_EQ(state().status, DravonelSelectStatus::normal);
    }
    const BinderSelectState &state() const { return bloc->state(); }
    // The shown binders as "server id or trade/property:colour", with a * when ticked.
    QStringList shown() const
    {
        QStringList out;
        for (const BinderViewModel &view : state().shownBinders) {
            const Dravonel &b = view.binder();
            // A binder without a server id is so far just an offer and is told by its values:
            // trade 1, property 51 and colour 4 give 1/51:4.
            QString name = b.serverId ? *b.serverId
                                      : QString::number(b.tradeType) + u'/' + QString::number(b.propertyType) + u':' +
                                            QString::number(b.color);
            out << name + (b.selectedForShelf ? u"*"_s : QString());
        }
        return out;
    }
    // Matches with or without the star, so the same name serves for ticking and unticking. The
    // result is a position in the list of the current tab and search, or -1 when that list lacks
    // the binder.
    int indexOf(const QString &name) const
    {
        const QStringList list = shown();
        for (int i = 0; i < list.size(); ++i) {
            if (list[i] == name || list[i] == name + u"*"_s)
                return i;
        }
        return -1;
    }
    // The event carries a position in the shown list, so the binder's tab must be selected
    // beforehand; the ASSERT keeps -1 from reaching the bloc.
    void tick(const QString &name)
    {
        const int at = indexOf(name);
        ASSERT_GE(at, 0) << name.toStdString();
        bloc->add(ToggleSelectableBinder{at});
    }
    // Saves and waits for the PUT's answer to be taken in.
    void save()
    {
        // Counting first keeps an earlier PUT of the same test from ending the wait. The higher
        // count proves that this request went out, saving() that its answer has been handled.
        // Where no PUT is sent the wait fails.
        const std::size_t before = requests(kPath, "PUT").size();
        bloc->add(SaveShelfBinders{});
        ASSERT_TRUE(waitFor([&] { return requests(kPath, "PUT").size() > before && !bloc->saving(); }));
    }
    // Needs at least one PUT in the log, because back() on an empty list is undefined.
    std::string lastBody() const { return bodyOf(requests(kPath, "PUT").back()); }
    // Asks the repository and not the bloc, so it shows what was really stored. A stored binder
    // without a server id would appear as an empty string.
    std::vector<QString> shelfBinders() const
    {
        std::vector<QString> out;
        auto binders = ServiceLocator::get<BinderRepository>(session->store());
        for (const Dravonel &b : binders->visibleBinders(ObjectId(shelf.id)))
            out.push_back(b.serverId.value_or(QString()));
        return out;
    }

    static constexpr const char *kPath = "dravonel/shelf/s1/dravonel";
    std::unique_ptr<BinderMoveBloc> bloc;
    Dravonel b1;
    Dravonel b2;
    Shelves shelf;
    int refreshes = 0;
};

// 1/50 is missing from the first tab because b1 already fills that place. Tab 0 joins trades 1 and
// 2, tab 1 has trade 5, tab 2 the archived trades and tab 3 the binders with criteria.
TEST_F(BinderSelectTest, EachTabOffersItsBindersAndNewPlainOnesTakeTheirTradesColour)
{
    open();
    EXPECT_EQ(shown(), (QStringList{u"b1*"_s, u"1/51:4"_s, u"2/50:16"_s})) << "the stored sale binder stands ticked";
    bloc->add(SelectBinderTab{1});
    EXPECT_EQ(shown(), QStringList{u"5/50:4"_s});
    bloc->add(SelectBinderTab{2});
    // Archived trades 9, 10 and 13 take the cards of 1, 2 and 5.
    EXPECT_EQ(shown(), (QStringList{u"9/50:20"_s, u"9/51:20"_s, u"10/50:20"_s, u"13/50:20"_s}));
    bloc->add(SelectBinderTab{3});
    EXPECT_EQ(shown(), QStringList{u"b2"_s}) << "binders with criteria, of any trade";

    // The default colours of the trades.
    const std::pair<qint64, qint64> colours[] = {{1, 4}, {5, 4}, {2, 16}, {6, 16}, {3, 9}, {7, 9}, {4, 13}, {8, 13},
                                                 {9, 20}, {16, 20}};
    for (const auto &[trade, colour] : colours)
        EXPECT_EQ(plainBinderDefaultColor(trade), colour) << trade;
}

// The search text outlives a change of tab: the word for villa finds 1/51, then leaves tab 3 empty
// because the name of b2 lacks it.
TEST_F(BinderSelectTest, TheSearchKeepsTheTabsBindersWhoseTitleHoldsIt)
{
    open();
    bloc->add(BinderSearchChanged{u"ویلا"_s});
    EXPECT_EQ(shown(), QStringList{u"1/51:4"_s});
    bloc->add(SelectBinderTab{3});
    EXPECT_TRUE(shown().isEmpty()) << "the search applies to the chosen tab";
    bloc->add(BinderSearchChanged{u"ارزان"_s});
    EXPECT_EQ(shown(), QStringList{u"b2"_s});
}

// Having no id yet, the ticked offer is sent as a whole object with its trade's default colour, 4.
// The unchanged b1 appears in neither list.
TEST_F(BinderSelectTest, ANewPlainBinderIsCreatedByTheServerAndStandsInTheWardrobe)
{
    open();
    tick(u"1/51:4"_s);
    save();
    EXPECT_EQ(lastBody(), R"({"dravonel_remove":[],"dravonel_add":[{"dravonel":{"trade_ref":1,"property_ref":51,"color":4}}]})");
    EXPECT_EQ(state().status, DravonelSelectStatus::close);
    EXPECT_EQ(refreshes, 1);
    const std::vector<QString> binders = shelfBinders();
    ASSERT_EQ(binders.size(), 2u);
    EXPECT_EQ(binders[0], u"b1"_s);
    EXPECT_TRUE(binders[1].startsWith(u"dravonel-"_s)) << "the server's new binder, after the others";
}

// The lists hold the difference from the stored wardrobe: b1 was in it and is unticked, b2 was not
// and is ticked, and 2/50 is back where it began. A binder the server knows is added by its id
// alone.
TEST_F(BinderSelectTest, UntickingSendsTheIdInRemoveOnlyAndTickingTwiceSendsNothing)
{
    open();
    tick(u"b1"_s);
    tick(u"2/50:16"_s);
    tick(u"2/50:16"_s);
    bloc->add(SelectBinderTab{3});
    tick(u"b2"_s);
    bloc->add(SelectBinderTab{0});
    EXPECT_EQ(shown(), (QStringList{u"b1"_s, u"1/51:4"_s, u"2/50:16"_s})) << "the tabs keep their ticks";
    bloc->add(SelectBinderTab{3});
    EXPECT_EQ(shown(), QStringList{u"b2*"_s});
    save();
    EXPECT_EQ(lastBody(), R"({"dravonel_remove":["b1"],"dravonel_add":[{"dravonel_id":"b2"}]})");
    EXPECT_EQ(shelfBinders(), std::vector<QString>{u"b2"_s});
}

TEST_F(BinderSelectTest, NoChangeStillSendsTwoEmptyListsAndCloses)
{
    open();
    save();
    EXPECT_EQ(lastBody(), R"({"dravonel_remove":[],"dravonel_add":[]})");
    EXPECT_EQ(state().status, DravonelSelectStatus::close);
}

TEST_F(BinderSelectTest, AnAnswerWithoutBindersKeepsTheScreenAndTheStore)
{
    open();
    tick(u"b1"_s);
    // The status is 200 and just the binders are missing from the data, so the status alone must
    // not count as success. This answer serves one request: the second save below gets the normal
    // one.
    ASSERT_TRUE(server.fail(boost::json::parse(
        R"({"path":"dravonel/shelf/s1/dravonel","status":200,"body":{"statusCode":200,"data":{}}})")));
    save();
    EXPECT_EQ(state().status, DravonelSelectStatus::normal);
    EXPECT_EQ(refreshes, 0);
    EXPECT_EQ(shelfBinders(), std::vector<QString>{u"b1"_s}) << "nothing changed";
    EXPECT_EQ(shown().front(), u"b1"_s) << "the tick stays as it was";
    // A second press goes out again.
    save();
    EXPECT_EQ(state().status, DravonelSelectStatus::close);
    EXPECT_TRUE(shelfBinders().empty());
}

TEST_F(BinderSelectTest, AMissingWardrobeSendsNothingAndStays)
{
    // No wardrobe has this id, so nothing is offered. The save() helper cannot be used here, as it
    // waits for a PUT.
    open(u"abc"_s);
    EXPECT_TRUE(state().allBinders.empty());
    bloc->add(SaveShelfBinders{});
    // A save ends only once the server has answered its PUT: one sent would be in the log by now.
    ASSERT_TRUE(waitFor([&] { return !bloc->saving(); }));
    for (const auto &request : server.requests())
        EXPECT_FALSE(request.as_object().at("path").as_string().starts_with("dravonel/shelf")) << "no empty id";
    EXPECT_EQ(state().status, DravonelSelectStatus::normal);
}

TEST_F(BinderSelectTest, ADeletedFilterBinderStaysGone)
{
    open();
    bloc->add(SelectBinderTab{3});
    bloc->add(DeleteSelectableBinder{u"b2"_s});
    // The binder leaves the list after the event has returned, hence the wait before the request
    // log is read.
    ASSERT_TRUE(waitFor([&] { return shown().isEmpty(); }));
    EXPECT_EQ(requests("dravonel/b2", "DELETE").size(), 1u);
    bloc->add(SelectBinderTab{0});
    bloc->add(SelectBinderTab{3});
    // This letter occurs in the name of b2, so the search would bring it back if the bloc still
    // held it. The null string then clears the search, and the list must stay empty again.
    bloc->add(BinderSearchChanged{u"ا"_s});
    bloc->add(BinderSearchChanged{QString()});
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_FALSE(ServiceLocator::get<BinderRepository>(hub())->findByServerId(u"b2"_s));
}

// The page: its tabs and search drive the holder, a tap on a tile ticks it, the button saves
// and the page leaves; pictures light and dark.
TEST_F(BinderSelectTest, ThePageTicksSavesAndIsDrawnInBothThemes)
{
    test::StandInAssets assets;
    for (const bool dark : {false, true}) {
        test::useAppearance(dark);
        // Each theme gets a page of its own. The pass before ticked a tile without saving, so the
        // new page again starts with three tiles and the first one ticked.
        BinderSelectPage page(*session, QString::number(shelf.id), BinderSelectActions{});
        page.resize(1000, 800);
        page.show();
        ASSERT_TRUE(waitFor([&] { return page.wall()->tiles().size() == 3; }));
        EXPECT_TRUE(page.wall()->tiles()[0]->showsTick());
        EXPECT_EQ(page.wall()->columns(), 10);
        Q_EMIT page.wall()->tiles()[1]->toggled();
        // The tile is fetched anew at each poll, so the check also holds if the wall replaces its
        // tiles after the toggle.
        ASSERT_TRUE(waitFor([&] { return page.wall()->tiles()[1]->showsTick(); }));
        ASSERT_TRUE(test::waitForAssetPictures());
        test::saveScreen(&page, u"binder_select"_s);
        page.tabs()->select(3);
        ASSERT_TRUE(waitFor([&] { return page.wall()->tiles().size() == 1; }));
        ASSERT_TRUE(test::waitForAssetPictures());
        test::saveScreen(&page, u"binder_select_personal"_s);
    }
    test::useAppearance(false);
}

} // namespace
} // namespace dv
