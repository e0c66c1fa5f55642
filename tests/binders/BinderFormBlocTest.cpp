/*
 * Drives the binder form's bloc with events and checks its state, the requests that reach the test
 * server and what ends up in the local store. The fixture signs in, adds a wardrobe and seeds the
 * server; a test then builds the bloc with create(), feeds it events, often through fill(), and
 * submits. Submitting is asynchronous, so the tests wait on the state before they look at results,
 * while the bloc's callbacks collect binders and error texts in the fixture. The last test needs
 * no bloc: it checks the functions that derive filter fields and criteria from stored form cards.
 */
#include "BindersFixture.h"

#include "services/wardrobes/BinderCriteria.h"
#include "binders/BinderFormBloc.h"
#include "repositories/BinderPositionRepository.h"
#include "repositories/FormCardRepository.h"
#include "store/entities/DravonelFilter.h"
#include "store/entities/FormCard.h"

using namespace dv;
using namespace dv::test;
namespace json = boost::json;

namespace {

// Without `v2` the second value stays absent instead of becoming an empty string, which keeps
// "value_2" out of the posted filter.
FilterCriterion made(const char *key, const char *v1, std::optional<const char *> v2 = std::nullopt)
{
    return FilterCriterion::make(QString::fromUtf8(key), QString::fromUtf8(v1),
                                 v2 ? std::optional(QString::fromUtf8(*v2)) : std::nullopt);
}

class BinderFormBlocTest : public BindersServerTest {
protected:
    void SetUp() override
    {
        BindersServerTest::SetUp();
        signIn();
        // The wardrobe has two ids: the form is opened with the local shelf.id, while the request
        // must carry the server's "s1".
        shelf = addShelf("s1", "فروش", "[]");
        seedServer();
    }
    void TearDown() override
    {
        // The bloc was built on the base fixture's session, so it goes before the base tears down.
        bloc.reset();
        BindersServerTest::TearDown();
    }
    void create(bool withCallback)
    {
        BinderFormActions actions;
        actions.showError = [this](const QString &text) { errors << text; };
        std::optional<PendingRouteResult> result;
        if (withCallback) {
            result = routeResultOf<CreatedBinder>([this](const CreatedBinder &made) {
                // A result without a binder is not recorded, so the size of `delivered` counts
                // real binders only.
                if (made.binder)
                    delivered.push_back(*made.binder);
            });
        }
        bloc = std::make_unique<BinderFormBloc>(*session, result, actions);
    }
    // Colour 12, a sale apartment, and the filters given.
    void fill(const QString &shelvesId, std::initializer_list<FilterCriterion> filters)
    {
        bloc->add(LoadBinderForm{shelvesId});
        bloc->add(BinderColorSelected{12});
        // The order matters: choosing a trade type resets the property type, and both choices drop
        // the added filters, so the filters come last.
        bloc->add(SelectBinderTradeType{1, u8("فروش")});
        bloc->add(SelectBinderPropertyType{50, u8("آپارتمان")});
        for (const FilterCriterion &criterion : filters)
            bloc->add(AddBinderCriterion{criterion});
    }
    const BinderFormState &state() const { return bloc->state(); }
    // Writes each criterion as "key=value1", with "-" for a missing value, so a whole list can be
    // compared in order. The second value of a range is not shown and needs its own check.
    QStringList keys() const
    {
        QStringList out;
        for (const FilterCriterion &criterion : state().criteria)
            out << criterion.key + u'=' + criterion.value.value1.value_or(QStringLiteral("-"));
        return out;
    }

    Shelves shelf;
    std::unique_ptr<BinderFormBloc> bloc;
    std::vector<BinderViewModel> delivered;
    QStringList errors;
};

TEST_F(BinderFormBlocTest, TheCriteriaFollowTheTradeThePropertyAndTheAddedFilters)
{
    signIn();
    create(true);
    // No waiting in this test: loading, selecting and editing must have changed the state by the
    // time add() returns.
    bloc->add(LoadBinderForm{QString::number(shelf.id)});
    EXPECT_EQ(state().status, DravonelCreateStatus::colorSelect);
    ASSERT_EQ(state().criteria.size(), 1u);
    EXPECT_EQ(state().criteria[0].title, u8("نوع معامله"));
    EXPECT_FALSE(state().criteria[0].value.value1);
    EXPECT_EQ(state().criteria[0].isDefault, true);
    ASSERT_TRUE(state().accessRights);

    bloc->add(BinderColorSelected{12});
    EXPECT_EQ(state().status, DravonelCreateStatus::normal);
    bloc->add(SelectBinderTradeType{2, u8("اجاره")});
    // Until a property type is chosen, its criterion holds the trade's number as a placeholder: 2
    // here, and 1 after the switch to trade 1 below. propertyChosen is what tells it from a real
    // choice.
    EXPECT_EQ(keys(), names({"trade=2", "property=2"}));
    EXPECT_EQ(state().criteria[1].title, u8("نوع ملک"));
    EXPECT_FALSE(state().propertyChosen);
    bloc->add(SelectBinderPropertyType{50, u8("آپارتمان")});
    EXPECT_TRUE(state().propertyChosen);
    bloc->add(AddBinderCriterion{made("district_ref", "d1")});
    bloc->add(AddBinderCriterion{made("district_ref", "d2")});
    // The same key with another value is accepted, as d2 was; only the same key and value together
    // count as a duplicate.
    bloc->add(AddBinderCriterion{made("district_ref", "d1")});
    EXPECT_EQ(errors, QStringList{u8("فیلتر انتخابی در لیست فیلتر ها وجود دارد")});
    EXPECT_EQ(keys(), names({"trade=2", "property=50", "district_ref=d1", "district_ref=d2"}));
    // Removal goes by content: an equal criterion built anew is enough.
    bloc->add(RemoveBinderCriterion{made("district_ref", "d1")});
    EXPECT_EQ(keys(), names({"trade=2", "property=50", "district_ref=d2"}));

    bloc->add(SelectBinderPropertyType{51, u8("ویلا")});
    EXPECT_EQ(keys(), names({"trade=2", "property=51"})) << "a new property type drops the filters";
    bloc->add(AddBinderCriterion{made("hashtag_ref", "h1")});
    bloc->add(SelectBinderTradeType{1, u8("فروش")});
    EXPECT_EQ(keys(), names({"trade=1", "property=1"}));

    bloc->add(ChangeBinderName{u8("ونک")});
    EXPECT_EQ(state().name, u8("ونک"));
    bloc->add(ChangeBinderName{QString()});
    EXPECT_FALSE(state().name) << "an empty name clears the own name";
}

TEST_F(BinderFormBlocTest, SubmitPostsTheBinderStoresItOnTheWardrobeAndHandsItBack)
{
    signIn();
    create(true);
    fill(QString::number(shelf.id), {made("hashtag_ref", "h1"), made("price.price_1", "100", "200")});
    bloc->add(ChangeBinderName{u8("ونک")});
    bloc->add(SubmitBinderForm{});
    // Carries an access id that the first submit lacks, so the empty "access" in the body below
    // proves that the first one was sent.
    bloc->add(SubmitBinderForm{{QStringLiteral("acc-agent")}});
    ASSERT_TRUE(waitFor([&] { return state().status == DravonelCreateStatus::close; })) << server.output().toStdString();

    const auto posts = requests("dravonel", "POST");
    ASSERT_EQ(posts.size(), 1u) << "a second ثبت while the first runs is ignored";
    // Trade and property travel as their own numeric fields, and "filter" holds only the two added
    // criteria. The comparison is on text, so the order of the keys counts as well.
    EXPECT_EQ(bodyOf(posts[0]), R"({"shelf_id":"s1","name":"ونک","trade_id":1,"property_id":50,"access":[],"color":12,)"
                                R"("filter":[{"key":"hashtag_ref","value":{"value_1":"h1"}},)"
                                R"({"key":"price.price_1","value":{"value_1":"100","value_2":"200"}}]})");
    ASSERT_EQ(delivered.size(), 1u);
    const Dravonel &binder = delivered[0].binder();
    EXPECT_GT(binder.id, 0);
    EXPECT_EQ(binder.color, 12);
    ASSERT_EQ(binder.filters.size(), 2u);
    EXPECT_EQ(binder.filters[1].value2, QStringLiteral("200"));
    EXPECT_EQ(repo<BinderPositionRepository>()->positionOf(shelf.id, binder.id), 0);

    bloc->add(SubmitBinderForm{});
    EXPECT_EQ(requests("dravonel", "POST").size(), 1u) << "nor one after the binder was made";
}

TEST_F(BinderFormBlocTest, WithoutACallbackTheBinderIsMadeAndTheScreenStaysOpen)
{
    signIn();
    create(false);
    // "null" is a wardrobe id that matches none: the binder is posted with an empty shelf_id and
    // gets no position, which positionOf() reports as -1.
    fill(QStringLiteral("null"), {made("district_ref", "d1")});
    bloc->add(SubmitBinderForm{{QStringLiteral("acc-agent")}});
    // With no callback the status never becomes `close`, so `submitted` is the sign that the
    // binder was made.
    ASSERT_TRUE(waitFor([&] { return state().submitted; }));
    EXPECT_EQ(state().status, DravonelCreateStatus::normal);
    const auto posts = requests("dravonel", "POST");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].at("body").at("shelf_id").as_string(), "") << "no such wardrobe";
    EXPECT_EQ(posts[0].at("body").at("access"), json::parse(R"(["acc-agent"])"));
    const auto stored = repo<BinderRepository>()->findByServerId(QStringLiteral("dravonel-1"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(repo<BinderPositionRepository>()->positionOf(shelf.id, stored->id), -1);
    bloc->add(SubmitBinderForm{});
    EXPECT_EQ(requests("dravonel", "POST").size(), 1u);
}

TEST_F(BinderFormBlocTest, AFailedOrBrokenAnswerStoresNothingAndAllowsAnotherTry)
{
    signIn();
    create(true);
    fill(QString::number(shelf.id), {made("district_ref", "d1")});
    ASSERT_TRUE(server.fail(json::parse(R"({"path": "dravonel", "status": 500})")));
    bloc->add(SubmitBinderForm{});
    ASSERT_TRUE(waitFor([&] { return requests("dravonel").size() == 1 && !state().submitting; }));
    EXPECT_EQ(state().status, DravonelCreateStatus::normal);

    ASSERT_TRUE(server.fail(json::parse(R"({"path": "dravonel", "status": 200,
        "body": {"statusCode": 200, "message": "OK", "data": {}, "timestamp": 1}})")));
    bloc->add(SubmitBinderForm{});
    // Works only because the 500 before it added no text to `errors`; otherwise this wait would
    // end at once and the comparison would find two entries.
    ASSERT_TRUE(waitFor([&] { return !errors.isEmpty(); }));
    EXPECT_EQ(errors, QStringList{u8("خطایی رخ داده است (کد 102)")}) << "an answer without the binder's record";
    ASSERT_TRUE(waitFor([&] { return !state().submitting; }));
    EXPECT_TRUE(repo<BinderRepository>()->getAll<Dravonel>().empty());
    EXPECT_TRUE(delivered.empty());

    bloc->add(SubmitBinderForm{});
    ASSERT_TRUE(waitFor([&] { return state().status == DravonelCreateStatus::close; }));
    EXPECT_EQ(delivered.size(), 1u);
}

TEST_F(BinderFormBlocTest, TheFilterFieldsOfARequestListCityAndDistrictToo)
{
    signIn();
    auto cards = repo<FormCardRepository>();
    // Stores the row before returning it, since the expected "input#" entry is built from
    // price.id.
    const auto input = [&](const char *key, const char *group, const char *title, bool filter) {
        FormInput row;
        row.key = QString::fromLatin1(key);
        row.parentKey = QString::fromLatin1(group);
        row.title = u8(title);
        row.requestTitle = u8(title);
        row.filter = filter;
        cards->put(row);
        return row;
    };
    // Two cards share the pair 5 and 50. This one adds its inputs one by one, without "desc",
    // whose filter flag is off; the second has a title and a toggle and appears as a single entry
    // under that title.
    FormCard first;
    first.tradeType = 5;
    first.propertyType = 50;
    const FormInput price = input("price_1", "price", "قیمت", true);
    first.inputs.add(price);
    first.inputs.add(input("district", "district", "محله فایل", true));
    first.inputs.add(input("city", "info", "شهر فایل", true));
    first.inputs.add(input("desc", "info", "توضیحات", false));
    cards->put(first);
    FormCard second;
    second.tradeType = 5;
    second.propertyType = 50;
    second.title = u8("امکانات");
    FormToggle parking;
    parking.key = 1;
    parking.parentKey = QStringLiteral("facilities");
    parking.title = u8("پارکینگ");
    cards->put(parking);
    second.toggles.add(parking);
    cards->put(second);

    const std::vector<FilterCriterion> criteria{made("trade", "5"), made("property", "50")};
    const auto fields = binderFilterFields(hub(), criteria);
    ASSERT_TRUE(fields);
    // The order is part of the check. Negative card numbers stand for built-in entries, and the
    // district and city inputs lead to the same -1 and -2 as the general ones, so each of these
    // targets is listed twice under different titles.
    const std::vector<BinderFilterField> expected{
        {u8("تاریخ"), QStringLiteral("card#-5")},
        {u8("قیمت"), QStringLiteral("input#") + QString::number(price.id)},
        {u8("محله فایل"), QStringLiteral("card#-1")},
        {u8("شهر فایل"), QStringLiteral("card#-2")},
        {u8("شهر"), QStringLiteral("card#-2")},
        {u8("محله"), QStringLiteral("card#-1")},
        {u8("امکانات"), QStringLiteral("card#") + QString::number(second.id)},
        {u8("برچسب"), QStringLiteral("card#-3")},
        {u8("کاربر بنگاه من"), QStringLiteral("card#-4")},
    };
    EXPECT_EQ(*fields, expected);
    EXPECT_FALSE(binderFilterFields(hub(), {made("trade", "1"), made("property", "50")}))
        << "no card for the pair: the list does not open";

    // The key joins the input's group and own key, "price" and "price_1", with a dot; the title
    // takes in both bounds.
    const FilterCriterion range = binderInputCriterion(hub(), price, QStringLiteral("100"), QStringLiteral("200"),
                                                       binderSummaryTradeOf(criteria));
    EXPECT_EQ(range.key, QStringLiteral("price.price_1"));
    EXPECT_EQ(range.value.value2, QStringLiteral("200"));
    EXPECT_EQ(range.title, u8("قیمت 100 تا 200"));
    EXPECT_FALSE(range.isDefault);
    EXPECT_EQ(binderReferenceCriterion(QStringLiteral("district_ref"), QStringLiteral("d1"), u8("ونک")).isDefault, false);
    // Criteria without a trade count as trade 1.
    EXPECT_EQ(binderSummaryTradeOf({}), 1);
}

} // namespace
