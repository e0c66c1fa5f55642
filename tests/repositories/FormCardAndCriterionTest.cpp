/*
 * Covers the form cards read for a trade and property type, and the filter criteria that are
 * written as JSON. The card tests first store three toggles and one input, build cards from them,
 * then extend the owner's hidden toggles and sign in again to see what cardsFor leaves. The
 * criterion tests need no store: they write and read JSON text, look a criterion up by an input's
 * keys and replace single bounds of a range.
 */
#include "RepositoryFixture.h"

#include "repositories/FilterCriterion.h"
#include "repositories/FormCardRepository.h"
#include "server/JsonFields.h"
#include "store/entities/DravonelFilter.h"
#include "store/entities/FormInput.h"

#include <boost/json/serialize.hpp>

using namespace dv;
using namespace dv::test;

namespace {

class FormCardRepositoryTest : public RepositoryTest {
protected:
    void SetUp() override
    {
        RepositoryTest::SetUp();
        makeAgency();
        for (qint64 key : {250, 251, 252}) {
            FormToggle toggle;
            toggle.key = key;
            toggle.parentKey = text("joints");
            toggle.title = text("امکانات");
            toggles.push_back(toggle);
        }
        repo<FormCardRepository>()->putMany(toggles);
        stepper.key = text("room");
        stepper.parentKey = text("info");
        stepper.title = text("تعداد اتاق");
        // The input is stored before any card is built, because addCard points a card's stepper at
        // stepper.id.
        repo<FormCardRepository>()->put(stepper);
    }
    // A null title leaves the card untitled. The indexes pick from toggles, so {1} means the
    // toggle with key 251. The input goes into every card built here, while withStepper also makes
    // it the card's stepper, so a test can tell the two roles apart.
    FormCard addCard(const char *title, qint64 trade, std::vector<std::size_t> toggleIndexes, bool withStepper = false)
    {
        FormCard card;
        if (title)
            card.title = text(title);
        card.tradeType = trade;
        card.propertyType = 1;
        for (std::size_t i : toggleIndexes)
            card.toggles.add(toggles[i]);
        card.inputs.add(stepper);
        if (withStepper)
            card.stepper.setTargetId(stepper.id);
        repo<FormCardRepository>()->put(card);
        return card;
    }
    void hideAll()
    {
        // cardsFor takes no user, so the changed owner is passed on by signing in again.
        for (const FormToggle &toggle : toggles)
            owner.invisibleToggles.add(toggle);
        signIn(owner);
    }

    std::vector<FormToggle> toggles;
    FormInput stepper;
};

} // namespace

TEST_F(FormCardRepositoryTest, HiddenTogglesAreLeftOutAndEmptyTitledCardsDropped)
{
    addCard("امکانات رفاهی", 1, {0, 1, 2});
    addCard(nullptr, 1, {0});
    addCard("تعداد اتاق", 1, {1}, true);
    addCard("دیگر معامله", 2, {0});
    const auto cards = repo<FormCardRepository>();

    // Three of the four cards match; the last one was stored with trade 2.
    auto visible = cards->cardsFor(1, 1);
    ASSERT_EQ(visible.size(), 3u) << "nobody signed in hides nothing";
    EXPECT_EQ(visible[0].toggles.size(), 3u);

    owner.invisibleToggles.add(toggles[0]);
    signIn(owner);
    visible = cards->cardsFor(1, 1);
    // The untitled card has just lost its single toggle and still counts, so running out of
    // toggles is no reason to drop a card without a title.
    ASSERT_EQ(visible.size(), 3u);
    EXPECT_EQ(visible[0].toggles.size(), 2u);
    EXPECT_EQ(visible[0].toggles[0].key, 251);

    hideAll();
    visible = cards->cardsFor(1, 1);
    // The dropped card still had its input, so an input alone does not keep a titled card. The
    // other titled card has lost its toggle too, but its stepper keeps it.
    ASSERT_EQ(visible.size(), 2u) << "the titled card with nothing left is dropped";
    EXPECT_FALSE(visible[0].title);
    EXPECT_EQ(visible[0].toggles.size(), 0u);
    EXPECT_EQ(visible[1].title, text("تعداد اتاق"));
    EXPECT_EQ(visible[1].stepper.target()->key, text("room"));
    EXPECT_EQ(visible[1].inputs.size(), 1u);
}

TEST_F(FormCardRepositoryTest, CopiesCanChangeWithoutTouchingTheStore)
{
    const FormCard stored = addCard("امکانات رفاهی", 5, {0, 1});
    auto visible = repo<FormCardRepository>()->cardsForTrade(13, 1);
    ASSERT_EQ(visible.size(), 1u) << "an archived purchase request reads the cards of trade 5";
    visible[0].title = text("تغییر");
    visible[0].toggles.clear();
    // The changed copy is not put back, so a fresh read by id must still give the old title and
    // both toggles.
    const FormCard again = *repo<FormCardRepository>()->getById<FormCard>(stored.id);
    EXPECT_EQ(again.title, text("امکانات رفاهی"));
    EXPECT_EQ(again.toggles.size(), 2u);
}

TEST(FilterCriterionJson, WritesMembersInOrderAndOnlyWhatIsSet)
{
    struct Case { FilterCriterion criterion; const char *json; };
    FilterCriterion titled = FilterCriterion::make(text("label"), text("3"));
    titled.title = text("آبی");
    titled.isDefault = false;
    // Each pair is checked in both directions: the text must match exactly, member order included,
    // and reading it must give an equal criterion. A bound that is not set gets no member, so with
    // neither bound the value is written as {}.
    const Case cases[] = {
        {FilterCriterion::make(text("price.price_1"), text("0"), text("5000")),
         R"({"key":"price.price_1","value":{"value_1":"0","value_2":"5000"},"enabled":true})"},
        {FilterCriterion::make(text("draft"), std::nullopt), R"({"key":"draft","value":{},"enabled":true})"},
        {titled, R"({"key":"label","value":{"value_1":"3"},"enabled":true,"title":"آبی","is_default":false})"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(boost::json::serialize(c.criterion.toJson()), c.json);
        EXPECT_EQ(FilterCriterion::fromJson(boost::json::parse(c.json)), c.criterion);
    }
}

TEST(FilterCriterionJson, ReadsEnabledAndRefusesMistypedValues)
{
    const auto read = FilterCriterion::fromJson(boost::json::parse(R"({"key":"joints","value":{"value_1":"250"},"enabled":false})"));
    // A criterion read from JSON comes out enabled even though this text holds false.
    EXPECT_TRUE(read.enabled);
    EXPECT_EQ(read.value.value1, text("250"));
    // In turn: no key, a number as the key, no value, a number as value_1, and an array in place
    // of the object. A number is refused, not turned into text.
    for (const char *bad : {R"({"value":{}})", R"({"key":3,"value":{}})", R"({"key":"a"})",
                            R"({"key":"a","value":{"value_1":5}})", R"([1])"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(FilterCriterion::fromJson(boost::json::parse(bad)), JsonTypeError);
    }
    // Bounds are compared as text, so 5 and 05 differ although they are the same number.
    EXPECT_FALSE(FilterCriterion::make(text("a"), text("5")) == FilterCriterion::make(text("a"), text("05")));
    DravonelFilter stored;
    stored.value1 = text("1");
    // QString counts null and empty as equal, so either passes here for a stored filter without a
    // key.
    EXPECT_EQ(FilterCriterion::fromBinderFilter(stored).key, QString());
}

TEST(FilterCriterionLookup, FirstOfTheInputsKeyAndOneBoundReplaced)
{
    FormInput price;
    price.parentKey = text("price");
    price.key = text("price_1");
    const std::vector<FilterCriterion> criteria{
        FilterCriterion::make(text("price.price_2"), text("7")),
        FilterCriterion::make(text("price.price_1"), text("100"), text("200")),
        FilterCriterion::make(text("price.price_1"), text("300")),
    };
    // The input's parentKey and key are joined with a dot into price.price_1. That passes over the
    // price_2 entry and stops at the first match, giving 100 and 200 and not the later 300.
    const auto found = filterOptionValue(criteria, price);
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, (FilterRangeValue{text("100"), text("200")})) << "the first of two with the key";
    price.key = text("total_price");
    EXPECT_FALSE(filterOptionValue(criteria, price));

    const FilterRangeValue range{text("100"), text("200")};
    // nullopt keeps a bound as it is, while a given text replaces it, even an empty one: 100 and
    // 200 with an empty second text become 100 and an empty text, not 100 and no value.
    EXPECT_EQ(range.copyWith(text("150")), (FilterRangeValue{text("150"), text("200")}));
    EXPECT_EQ(range.copyWith(std::nullopt, text("")), (FilterRangeValue{text("100"), text("")}));
    EXPECT_EQ(FilterRangeValue{}.copyWith(std::nullopt, text("9")), (FilterRangeValue{std::nullopt, text("9")}));

    FilterCriterion titled = FilterCriterion::make(text("label"), text("3"));
    titled.title = text("آبی");
    // isDefault was not set here, so is_default is missing from the text; a value of false that
    // was set is written, as the JSON cases above show.
    EXPECT_EQ(titled.toText(), text(R"({"key":"label","value":{"value_1":"3"},"enabled":true,"title":"آبی"})"));
}
