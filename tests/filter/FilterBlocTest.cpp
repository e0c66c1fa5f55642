/*
 * Drives a FilterBloc directly, with no page: a test loads a JSON argument text, adds events and
 * reads the state right after each add(), so the handlers have to finish before add() returns. The
 * form structure, districts and hashtags come from the fixture's seeded store, and the expected
 * criteria are compared as serialized JSON text. The second half seeds files, binders and shelves
 * and checks countMatchingFiles against a slower count assembled from the shelf and file services,
 * for an agent as well as for accounts that see the whole agency.
 */
#include "FilterFixture.h"

#include "services/wardrobes/BinderCriteria.h"
#include "services/files/FileService.h"
#include "services/wardrobes/ShelfService.h"
#include "filter/FilterArgs.h"
#include "filter/FilterBloc.h"
#include "repositories/AccessRights.h"
#include "repositories/SearchRepository.h"
#include "store/entities/DravonelFilter.h"
#include "store/entities/Shelves.h"

#include <QtCore/QSet>
#include <QtTest/QSignalSpy>

#include <QCoro/QCoroTask>

#include <boost/json/parse.hpp>

#include <cmath>

using namespace dv;
using namespace dv::test;
using namespace Qt::Literals::StringLiterals;

namespace {

class FilterBlocTest : public FilterStoreTest {
protected:
    // The bloc was built over *api and hub(), so it has to go before the base TearDown resets the
    // api.
    void TearDown() override
    {
        bloc.reset();
        FilterStoreTest::TearDown();
    }
    // Replaces the bloc of an earlier call, so a loop can open one query after another. A
    // reference returned earlier dangles after the next call.
    FilterBloc &open(const QString &query)
    {
        bloc = std::make_unique<FilterBloc>(*api, hub());
        bloc->add(FilterLoadEvent{query});
        return *bloc;
    }
    const FilterState &state() const { return bloc->state(); }

    std::unique_ptr<FilterBloc> bloc;
};

// Covers text that is no JSON, an array instead of an object, a missing return_results, a filter
// without "enabled" and with a number as its value, and a string where a bool or a number belongs.
// Each must be refused as a whole: the status stays open and nothing is published.
TEST_F(FilterBlocTest, AQueryThatIsNoFilterArgsLeavesThePageEmpty)
{
    const char *bad[] = {
        "",
        "not json",
        R"([{"filters":[],"can_change_trade":true,"return_results":false}])",
        R"({"filters":[],"can_change_trade":true})",
        R"({"filters":[{"key":"price.price_1","value":{"value_1":5}}],"can_change_trade":true,"return_results":false})",
        R"({"filters":[],"can_change_trade":"true","return_results":false})",
        R"({"filters":[],"can_change_trade":true,"return_results":false,"trade_type":"1"})",
    };
    for (const char *query : bad) {
        SCOPED_TRACE(query);
        bloc = std::make_unique<FilterBloc>(*api, hub());
        // The spy has to be connected between construction and the load event, which is why this
        // test does not go through open().
        QSignalSpy published(bloc.get(), &BlocBase::changed);
        bloc->add(FilterLoadEvent{QString::fromUtf8(query)});
        EXPECT_EQ(published.count(), 0);
        EXPECT_EQ(state().status, FilterStatus::open);
    }
}

// Loading rewrites the criteria it is given: the stale title of h-2 gives way to the stored
// hashtag's title, and its enabled false comes out as true. The label keeps is_default and gets an
// empty title, which differs from having no title member at all, as with the hashtag that is not
// in the store.
TEST_F(FilterBlocTest, LoadTakesTheArgumentsAndSummarisesTheirCriteria)
{
    open(text(R"({"filters":[{"key":"hashtag_ref","value":{"value_1":"h-2"},"enabled":false,"title":"کهنه"},
        {"key":"label","value":{"value_1":"3"},"enabled":true,"is_default":true},
        {"key":"hashtag_ref","value":{"value_1":"gone"},"enabled":true,"title":"کهنه"}],
        "can_change_trade":true,"return_results":true,"trade_type":1,"property_type":50})"));
    EXPECT_EQ(state().status, FilterStatus::normal);
    EXPECT_EQ(state().tradeType, 1);
    EXPECT_EQ(state().propertyType, 50);
    EXPECT_EQ(state().tradeTitle, text("فروش"));
    EXPECT_EQ(state().propertyTitle, text("آپارتمان"));
    EXPECT_TRUE(state().returnResults);
    // cardTitles writes "-" for a card without a title, here the card of ranges, so the three
    // entries also pin the order of the cards.
    EXPECT_EQ(cardTitles(state().formCards), (QStringList{text("-"), text("امکانات"), text("جهت")}));
    EXPECT_EQ(state().allDistricts.size(), 2u);
    EXPECT_EQ(state().hashtags.size(), 2u);
    EXPECT_EQ(criteriaText(state().criteria),
              text(R"([{"key":"hashtag_ref","value":{"value_1":"h-2"},"enabled":true,"title":"مشارکتی"},)"
                   R"({"key":"label","value":{"value_1":"3"},"enabled":true,"title":"","is_default":true},)"
                   R"({"key":"hashtag_ref","value":{"value_1":"gone"},"enabled":true}])"))
        << "titles are the summaries; a missing hashtag leaves none";
    // The criteria are kept twice. The loaded copy already has the new titles, so it equals the
    // working list until an event changes the latter.
    EXPECT_EQ(criteriaText(state().loadedCriteria), criteriaText(state().criteria));
}

// The steps run on one bloc and build on each other, so each expected text holds what all the
// steps before it left behind. Reordering or dropping a step changes the expectations after it.
TEST_F(FilterBlocTest, RangeValuesKeepTheOtherBoundAndStoreAsciiDigits)
{
    open(text(R"({"filters":[],"can_change_trade":true,"return_results":false,"trade_type":1,"property_type":50})"));
    struct Step {
        const char *typed;
        bool lower;
        // Points at a fixture input that seedStructure has filled by now. Its parent key and key
        // joined by a dot give the criterion key, as in "meter" and "area" for meter.area.
        const FormInput *input;
        const char *criteria;
    };
    // Persian and Arabic digits are both turned into ASCII and the group commas dropped, so the
    // second step stores 2500000 beside the 1000000 already there. An area with just an upper
    // bound gets an empty title. The last step shows that the bounds are not put in order: 40 and
    // 12.5 stay as typed.
    const Step steps[] = {
        {"۱,۰۰۰,۰۰۰", true, &price,
         R"([{"key":"price.price_1","value":{"value_1":"1000000"},"enabled":true,"title":"قیمت کل 1 میلیون"}])"},
        {"٢,500,000", false, &price,
         R"([{"key":"price.price_1","value":{"value_1":"1000000","value_2":"2500000"},"enabled":true,"title":"قیمت کل 1 تا 2.5 میلیون"}])"},
        // An empty lower bound reads as no number, so the summary is that empty text.
        {"", true, &price,
         R"([{"key":"price.price_1","value":{"value_1":"","value_2":"2500000"},"enabled":true,"title":""}])"},
        {"۱۲.۵", false, &area,
         R"([{"key":"price.price_1","value":{"value_1":"","value_2":"2500000"},"enabled":true,"title":""},)"
         R"({"key":"meter.area","value":{"value_2":"12.5"},"enabled":true,"title":""}])"},
        {"۴۰", true, &area,
         R"([{"key":"price.price_1","value":{"value_1":"","value_2":"2500000"},"enabled":true,"title":""},)"
         R"({"key":"meter.area","value":{"value_1":"40","value_2":"12.5"},"enabled":true,"title":"متراژ 40 تا 12.5"}])"},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.typed);
        bloc->add(RangeValueChanged{text(step.typed), step.lower, *step.input});
        EXPECT_EQ(state().status, FilterStatus::valueChanged);
        EXPECT_EQ(criteriaText(state().criteria), text(step.criteria));
    }
}

// Choosing a trade sets the property type back to the marker for "none chosen yet", -2 for trade 5
// and -1 for trades 1 and 2, and clears the property title and the cards. The criteria are left
// alone.
TEST_F(FilterBlocTest, ChoosingATradeAndAPropertyType)
{
    open(text(R"({"filters":[{"key":"label","value":{"value_1":"2"},"enabled":true}],"can_change_trade":true,"return_results":false})"));
    EXPECT_TRUE(state().formCards.empty());
    struct Case {
        qint64 trade;
        qint64 property;
    };
    // Trade 1 comes last on purpose: the property step below continues from it, and the pair of 1
    // and 51 has a seeded card.
    for (const Case c : {Case{5, -2}, Case{2, -1}, Case{1, -1}}) {
        SCOPED_TRACE(c.trade);
        bloc->add(TradePickerRequested{});
        EXPECT_EQ(state().status, FilterStatus::selectTrade);
        bloc->add(TradeSelected{c.trade, text("معامله")});
        EXPECT_EQ(state().status, FilterStatus::normal);
        EXPECT_EQ(state().tradeType, c.trade);
        EXPECT_EQ(state().propertyType, c.property);
        EXPECT_EQ(state().tradeTitle, text("معامله"));
        EXPECT_FALSE(state().propertyTitle);
        EXPECT_TRUE(state().formCards.empty());
        EXPECT_EQ(state().criteria.size(), 1u) << "the criteria stay";
    }
    bloc->add(PropertyPickerRequested{});
    EXPECT_EQ(state().status, FilterStatus::selectProperty);
    bloc->add(PropertyTypeSelected{51, text("ویلا")});
    EXPECT_EQ(state().propertyType, 51);
    EXPECT_EQ(state().propertyTitle, text("ویلا"));
    // The seeded card is named after its pair, so this title proves that the cards were read for
    // trade 1 and property 51.
    EXPECT_EQ(cardTitles(state().formCards), QStringList{text("t1p51")});
}

// A toggle's title is taken at the moment it is switched on. facilities[0] has a separate request
// title, used under trade 5, while facilities[1] has none. Switching the same option on twice
// leaves two entries, since adding does not look for an existing one.
TEST_F(FilterBlocTest, TogglesAddTheirTitleForTheTradeAndRemoveTheFirstMatch)
{
    open(text(R"({"filters":[],"can_change_trade":true,"return_results":false,"trade_type":1,"property_type":50})"));
    bloc->add(ToggleCriterionChanged{true, facilities[0]});
    bloc->add(ToggleCriterionChanged{true, facilities[1]});
    bloc->add(TradeSelected{5, text("خرید")});
    bloc->add(ToggleCriterionChanged{true, facilities[0]});
    EXPECT_EQ(criteriaText(state().criteria),
              text(R"([{"key":"facilities","value":{"value_1":"1"},"enabled":true,"title":"آسانسور"},)"
                   R"({"key":"facilities","value":{"value_1":"2"},"enabled":true,"title":"انباری"},)"
                   R"({"key":"facilities","value":{"value_1":"1"},"enabled":true,"title":"آسانسور دار"}])"))
        << "a request takes the request title";
    // Removal compares key and value but not the title: under trade 5 it takes out the entry added
    // under trade 1, simply because that one comes first.
    bloc->add(ToggleCriterionChanged{false, facilities[0]});
    EXPECT_EQ(criteriaText(state().criteria),
              text(R"([{"key":"facilities","value":{"value_1":"2"},"enabled":true,"title":"انباری"},)"
                   R"({"key":"facilities","value":{"value_1":"1"},"enabled":true,"title":"آسانسور دار"}])"));
    EXPECT_EQ(state().status, FilterStatus::normal);
}

// Reset drops the criteria not marked is_default, whether loaded or added since. The trade and
// property are forgotten if the arguments let the trade change; otherwise they stay, and the cards
// with them.
TEST_F(FilterBlocTest, ResetKeepsTheDefaultCriteriaAndForgetsTheTrade)
{
    const char *query = R"({"filters":[{"key":"label","value":{"value_1":"2"},"enabled":true,"is_default":true},
        {"key":"meter.area","value":{"value_1":"50"},"enabled":true,"is_default":false}],
        "can_change_trade":%1,"return_results":false,"trade_type":1,"property_type":50})";
    for (const bool canChange : {true, false}) {
        SCOPED_TRACE(canChange);
        open(text(query).arg(canChange ? u"true"_s : u"false"_s));
        bloc->add(RangeValueChanged{text("100"), true, price});
        bloc->add(LabelSelected{4});
        bloc->add(DistrictsSelected{{districts[1]}, std::nullopt});
        bloc->add(FiltersReset{});
        EXPECT_EQ(state().status, FilterStatus::normal);
        // Of the loaded label and area and the added price, just the default label is left. This
        // is an ASSERT because the next line indexes the list.
        ASSERT_EQ(state().criteria.size(), 1u);
        EXPECT_EQ(state().criteria[0].key, text("label"));
        // The chosen label and districts are held apart from the criteria, so a reset does not
        // touch them. This 4 is unrelated to the label criterion, whose value is 2. The property
        // title also stays, even where the property type goes back to -1.
        EXPECT_EQ(state().label, 4);
        EXPECT_EQ(state().selectedDistricts.size(), 1u);
        EXPECT_EQ(state().propertyTitle, text("آپارتمان"));
        EXPECT_EQ(state().tradeType, canChange ? -1 : 1);
        EXPECT_EQ(state().propertyType, canChange ? -1 : 50);
        EXPECT_EQ(state().tradeTitle, canChange ? text("نوع معامله رو انتخاب کنید") : text("فروش"));
        EXPECT_EQ(state().formCards.empty(), canChange);
    }
}

TEST_F(FilterBlocTest, ReplacedCriteriaKeepTheLoadedOnesAndDistrictsCanGrow)
{
    open(text(R"({"filters":[{"key":"label","value":{"value_1":"2"},"enabled":true,"is_default":true}],
        "can_change_trade":false,"return_results":false,"trade_type":1,"property_type":50})"));
    // Replaces the working list outright, including a criterion marked as default; the loaded copy
    // must not follow.
    bloc->add(CriteriaReplaced{{FilterCriterion::make(text("district_array"), text("d-vanak"))}});
    EXPECT_EQ(state().criteria.size(), 1u);
    EXPECT_EQ(state().criteria[0].key, text("district_array"));
    ASSERT_EQ(state().loadedCriteria.size(), 1u);
    EXPECT_EQ(state().loadedCriteria[0].key, text("label"));

    // This district is not written to the store, so the state can know it only through the event.
    District made;
    made.serverId = text("d-new");
    made.title = text("نو");
    // The second argument, when present, replaces the districts on offer; nullopt leaves that list
    // as it was.
    bloc->add(DistrictsSelected{{districts[0], made}, std::vector<District>{districts[0], districts[1], made}});
    EXPECT_EQ(state().selectedDistricts.size(), 2u);
    EXPECT_EQ(state().allDistricts.size(), 3u);
    bloc->add(DistrictsSelected{{made}, std::nullopt});
    EXPECT_EQ(state().selectedDistricts.size(), 1u);
    EXPECT_EQ(state().allDistricts.size(), 3u) << "a plain choice leaves every district offered";
}

// Both ways of reading the choices must give the seeded toggles 1, 2 and 5 in that order.
TEST_F(FilterBlocTest, TheTradeChoicesAreTheStoredTradeToggles)
{
    QStringList titles;
    for (const FormToggle &option : SearchRepository(hub()).tradeOptions())
        titles << option.title.value_or(QString());
    EXPECT_EQ(titles, (QStringList{text("فروش"), text("رهن و اجاره"), text("خرید")}));
    QStringList binderTitles;
    for (const FormToggle &option : binderTradeOptions(hub()))
        binderTitles << option.title.value_or(QString());
    EXPECT_EQ(binderTitles, titles);
}

// ---- the count

// Sale apartments f1 to f4 and one without a server id; a rent and a villa. The agent
// sees two wardrobes: b-low (price up to 250) and b-label (label 1) on the first,
// b-label again and b-rent on the second; b-villa on a third; b-hidden (every sale
// apartment) is not opened to him.
class FilterCountTest : public FilterBlocTest {
protected:
    // The base SetUp comes first, since the helpers below write through the repositories it
    // prepares. For a sale apartment b-low takes in f1, f2 and the file without a server id, and
    // b-label takes in f1, f3 and that same file. Together they make four files, and f4 can be
    // reached through b-hidden alone.
    void SetUp() override
    {
        FilterBlocTest::SetUp();
        const auto file = [&](const char *id, qint64 trade, qint64 property, qint64 label, qint64 amount) {
            addFile(trade, property, [&](File &f) {
                // A null id leaves serverId unset, so such a file can be told apart by its local
                // id alone.
                if (id)
                    f.serverId = text(id);
                f.label = label;
                f.price1 = amount;
            });
        };
        file("f1", 1, 50, 1, 100);
        file("f2", 1, 50, 2, 200);
        file("f3", 1, 50, 1, 300);
        file("f4", 1, 50, 3, 900);
        file(nullptr, 1, 50, 1, 150);
        file("r1", 2, 50, 1, 100);
        file("v1", 1, 51, 1, 100);
        binder("b-low", 1, 50, R"([{"key":"price.price_1","value":{"value_1":"0","value_2":"250"}}])", true);
        binder("b-label", 1, 50, R"([{"key":"label","value":{"value_1":"1"}}])", true);
        binder("b-rent", 2, 50, "[]", true);
        binder("b-villa", 1, 51, "[]", true);
        binder("b-hidden", 1, 50, "[]", false);
        shelf("s1", R"(["b-low","b-label"])");
        shelf("s2", R"(["b-label","b-rent"])");
        // The shelf s3 is open to the agent although b-hidden on it is not. Were shelf access
        // enough, f4 would be counted and his total would be 5.
        shelf("s3", R"(["b-villa","b-hidden"])");
    }
    // The texts are joined into JSON without escaping, so id must need none and filters must be a
    // JSON array. The flag decides whether the agent's id is in the access list.
    void binder(const char *id, qint64 trade, qint64 property, const char *filters, bool open)
    {
        repo<BinderRepository>()->upsertFromJson(parseObject(
            std::string(R"({"_id":")") + id + R"(","trade_ref":)" + std::to_string(trade) + R"(,"property_ref":)"
            + std::to_string(property) + R"(,"color":3,"access":)" + (open ? R"(["a-reza"])" : "[]")
            + R"(,"filter":)" + filters + "}"));
    }
    void shelf(const char *id, const char *binders)
    {
        repo<ShelfRepository>()->upsertFromJson(parseObject(std::string(R"({"_id":")") + id
                                                            + R"(","name":"کمد","type":1,"access":["a-reza"],"dravonel":)"
                                                            + binders + "}"));
    }
    // Property comes before trade here and in countMatchingFiles, but countFilesMatching takes
    // trade first. Both are plain integers, so the compiler will not notice a swap. The new bloc
    // has loaded nothing: the count rests on the arguments and the signed-in user.
    quint64 count(const std::vector<FilterCriterion> &criteria, qint64 property, qint64 trade)
    {
        bloc = std::make_unique<FilterBloc>(*api, hub());
        return QCoro::waitFor(bloc->countMatchingFiles(criteria, property, trade));
    }
    // The count as the wardrobes are read and each binder's files paged in hundreds.
    quint64 oracle(const std::vector<FilterCriterion> &criteria, qint64 property, qint64 trade)
    {
        // Takes the tokens of whoever is signed in now, so the service is built anew for each
        // count.
        const FileService files(*api, hub(), FileService::signedInUserTokens(hub()));
        if (AccessRights::ofCurrentUser(hub()).isManager())
            return files.countFilesMatching(criteria, trade, property);
        // Keyed by the local id, so b-label, which lies on two shelves, is searched once.
        std::map<qint64, Dravonel> binders;
        for (const ShelfViewModel &shelf : ShelfService(*api, hub()).loadShelvesWithBinders()) {
            for (const BinderViewModel &entry : shelf.binders) {
                if (entry.binder().id != 0)
                    binders.emplace(entry.binder().id, entry.binder());
            }
        }
        QSet<QString> identities;
        for (const auto &[id, binder] : binders) {
            if (binder.tradeType != trade || binder.propertyType != property)
                continue;
            // The binder's own filters are added to the asked criteria and all of them must hold.
            // Asking for label 2 therefore finds f2 in b-low and nothing in b-label, which itself
            // wants label 1.
            std::vector<FilterCriterion> list = criteria;
            for (const DravonelFilter &filter : binder.filters)
                list.push_back(FilterCriterion::fromBinderFilter(filter));
            const quint64 n = files.countFilesMatching(list, binder.tradeType, binder.propertyType);
            // The division is done in double so that a part-filled last page is read too: 101
            // files give 2 pages, where integer division would give 1. No files give no page.
            for (qint64 page = 1; page <= qint64(std::ceil(double(n) / 100)); ++page) {
                for (const FileViewModel &view : files.loadFileViews(list, page, binder.propertyType, binder.tradeType,
                                                                     std::nullopt, std::nullopt, std::nullopt)) {
                    // A file found in several binders falls together in the set. The "l" keeps a
                    // local id such as 5 from being taken for a server id "5".
                    const auto server = view.file().serverId;
                    identities.insert(server && !server->isEmpty() ? *server
                                                                   : u"l"_s + QString::number(view.file().id));
                }
            }
        }
        return quint64(identities.size());
    }
};

TEST_F(FilterCountTest, AnAgentCountsEachFileOfHisBindersOnceAManagerEveryFile)
{
    struct Case {
        const char *name;
        enum class Who { agent, owner, viceManager } who;
        std::vector<FilterCriterion> criteria;
        qint64 trade;
        qint64 property;
        // Both counts are held against this number, so two counts that are wrong in the same way
        // still fail.
        quint64 expected;
    };
    const Case cases[] = {
        // f1 and the file without a server id lie in both binders, b-label on two wardrobes.
        {"agent, all", Case::Who::agent, {}, 1, 50, 4},
        {"agent, label 2", Case::Who::agent, {FilterCriterion::make(text("label"), text("2"))}, 1, 50, 1},
        {"agent, label 1", Case::Who::agent, {FilterCriterion::make(text("label"), text("1"))}, 1, 50, 3},
        {"agent, rent", Case::Who::agent, {}, 2, 50, 1},
        {"agent, no binder of the pair", Case::Who::agent, {}, 1, 52, 0},
        {"owner, all", Case::Who::owner, {}, 1, 50, 5},
        {"owner, label 1", Case::Who::owner, {FilterCriterion::make(text("label"), text("1"))}, 1, 50, 3},
        {"vice-manager, all", Case::Who::viceManager, {}, 1, 50, 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        signIn(c.who == Case::Who::agent ? agent : c.who == Case::Who::owner ? owner : viceManager);
        // The account changes from case to case, so the hub must read its current user again
        // before either count asks for rights.
        hub().reloadCurrentUser();
        EXPECT_EQ(count(c.criteria, c.property, c.trade), c.expected);
        EXPECT_EQ(oracle(c.criteria, c.property, c.trade), c.expected);
    }
}

} // namespace
