/*
 * Checks how two kinds of downloaded JSON end up in the store: the form structure with its cards,
 * inputs and toggles, and the flat list of provinces and cities. Small helpers build the structure
 * text, load passes it to SearchRepository, and the results are read back through the
 * repositories. The tests pin down that objects with the same id or key are stored once, that a
 * refused text leaves the store as it was, and that a version number together with an empty store
 * decides when to load again.
 */
#include "RepositoryFixture.h"

#include "platform/AppPreferences.h"
#include "repositories/CityRepository.h"
#include "repositories/FormCardRepository.h"
#include "repositories/SearchRepository.h"
#include "repositories/AccountLocalSource.h"
#include "server/JsonFields.h"
#include "store/entities/Province.h"

using namespace dv;
using namespace dv::test;

namespace {

// An input object of the structure text with the required keys and the given extras.
std::string input(int id, const char *title, const char *extra = "")
{
    // For id 12 the key becomes k12. The extra text goes in just before the closing brace, so it
    // has to begin with a comma, and the title is inserted unescaped, so a quote in it would break
    // the JSON.
    return R"({"id":)" + std::to_string(id) + R"(,"key":"k)" + std::to_string(id)
        + R"(","parent_key":"info","title":")" + title + R"(","request_title":"r","max_length":10,"filter":1)"
        + extra + "}";
}

// Both lists are inserted between brackets as they are: the caller puts commas between the
// objects, and an empty text gives an empty list. As with input, extra must begin with a comma.
std::string card(const std::string &inputs, const std::string &toggles, const std::string &extra = "")
{
    return R"({"trade_type":1,"property_type":50,"title":"کارت","single_select":1,"inputs":[)" + inputs
        + R"(],"toggles":[)" + toggles + "]" + extra + "}";
}

class FormStructureTest : public RepositoryTest {
protected:
    void load(const std::string &text) { search().loadStructure(QString::fromStdString(text)); }
    // The repository is made on the first call and kept for the rest of the test, so loading and
    // the later questions about reloading go to the same object.
    SearchRepository &search()
    {
        if (!m_search)
            m_search = std::make_unique<SearchRepository>(hub());
        return *m_search;
    }
    std::vector<FormInput> inputs() { return repo<FormCardRepository>()->getAll<FormInput>(); }
    std::vector<FormToggle> toggles() { return repo<FormCardRepository>()->getAll<FormToggle>(); }
    std::vector<FormCard> cards() { return repo<FormCardRepository>()->getAll<FormCard>(); }

    std::unique_ptr<SearchRepository> m_search;
};

TEST_F(FormStructureTest, InputsSharedByIdAcrossCardsStepperAndAttachments)
{
    // Input 12 occurs three times, as a plain input of both cards and attached to a toggle, and
    // input 30 twice, once as a stepper. Only two inputs may be stored, and the first title met
    // for 12 wins over the later ones.
    load("[" + card(input(12, "اول"), "", R"(,"stepper":)" + input(30, "اتاق")) + ","
         + card(input(12, "دوم") + "," + input(30, "دیگر"),
                R"({"key":7,"parent_key":"feature","title":"پارکینگ","request_title":"پارکینگ","attachedInputs":[)"
                    + input(12, "سوم") + "]}")
         + "]");
    const auto stored = inputs();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].id, 12);
    EXPECT_EQ(stored[0].title, QStringLiteral("اول"));
    const auto all = cards();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].stepper.targetId(), 30);
    // The second card repeats both inputs with other titles, yet it must point to the shared
    // objects, in the order its own list gives.
    EXPECT_EQ(all[1].inputs.ids(), (std::vector<ObjectId>{12, 30}));
    EXPECT_EQ(all[1].toggles[0].attachedInputs.ids(), std::vector<ObjectId>{12});
}

TEST_F(FormStructureTest, AttachmentsComeFromTheFirstOccurrenceThatCarriesThem)
{
    // Every chip made here has key 5, so the two cards of a case always describe the same toggle.
    const auto chip = [](const char *attached) {
        return std::string(R"({"key":5,"parent_key":"feature","title":"t","request_title":"r")") + attached + "}";
    };
    struct Case {
        const char *name;
        const char *first;
        const char *second;
        std::vector<ObjectId> expected;
    };
    // With attachments 1 and then 2 the result is 1: later ones are neither merged in nor put in
    // place of the first. If the first occurrence has none, those of the second are taken, giving
    // 2.
    const Case cases[] = {
        {"first has attachments", R"(,"attachedInputs":[)", R"(,"attachedInputs":[)", {1}},
        {"first has none", "", R"(,"attachedInputs":[)", {2}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string first = *c.first ? chip((std::string(c.first) + input(1, "a") + "]").c_str()) : chip("");
        const std::string second = chip((std::string(c.second) + input(2, "b") + "]").c_str());
        // Each load replaces what the case before it stored, which is why one toggle and two cards
        // are expected every time.
        load("[" + card("", first) + "," + card("", second) + "]");
        const auto stored = toggles();
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_EQ(stored[0].attachedInputs.ids(), c.expected);
        const auto all = cards();
        ASSERT_EQ(all.size(), 2u);
        EXPECT_EQ(all[0].toggles.ids(), all[1].toggles.ids());
    }
}

TEST_F(FormStructureTest, FlagsAndOptionalNumbersAreReadAsTheStructureSays)
{
    // In these flags 1 means true and 2 means false, so a plain test for non-zero would read them
    // wrongly. A filter_type of null and an input_type that is absent both leave the field without
    // a value.
    load("[" + card(input(1, "a", R"(,"currency":2,"single_line":2,"filter_type":null)") + ","
                        + input(2, "b", R"(,"currency":1,"single_line":1,"input_type":3,"filter_type":4)"),
                    R"({"key":9,"title":"no group"})", "")
         + "]");
    const auto stored = inputs();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_FALSE(stored[0].currency);
    EXPECT_FALSE(stored[0].singleLine);
    EXPECT_FALSE(stored[0].inputType.has_value());
    EXPECT_FALSE(stored[0].filterType.has_value());
    EXPECT_TRUE(stored[1].currency);
    EXPECT_TRUE(stored[1].singleLine);
    EXPECT_EQ(stored[1].inputType, 3);
    EXPECT_EQ(stored[1].filterType, 4);
    EXPECT_TRUE(cards()[0].singleSelect);
    // A chip without a group is still one chip, its texts left empty.
    ASSERT_EQ(toggles().size(), 1u);
    EXPECT_FALSE(toggles()[0].parentKey.has_value());

    // This card has single_select 2 and no title, so the flag must be false and the title must
    // stay unset instead of becoming an empty text.
    load(R"([{"trade_type":1,"property_type":1,"single_select":2,"inputs":[],"toggles":[]}])");
    EXPECT_FALSE(cards()[0].singleSelect);
    EXPECT_FALSE(cards()[0].title.has_value());
}

TEST_F(FormStructureTest, ABrokenTextKeepsTheStoredStructure)
{
    load("[" + card(input(1, "a"), "") + "]");
    // In turn: no JSON at all, an object instead of the list, a number as a card, a card without
    // inputs, a trade_type given as text, an input without max_length, an input with a null
    // input_type, a toggle whose key is text, and a stepper that is a number.
    const char *broken[] = {
        "not json",
        R"({"cards":[]})",
        "[1]",
        R"([{"trade_type":1,"property_type":1,"single_select":1,"toggles":[]}])",
        R"([{"trade_type":"1","property_type":1,"single_select":1,"inputs":[],"toggles":[]}])",
        R"([{"trade_type":1,"property_type":1,"single_select":1,"inputs":[{"id":3,"filter":1}],"toggles":[]}])",
        R"([{"trade_type":1,"property_type":1,"single_select":1,"inputs":[{"id":3,"max_length":1,"filter":1,"input_type":null}],"toggles":[]}])",
        R"([{"trade_type":1,"property_type":1,"single_select":1,"inputs":[],"toggles":[{"key":"5"}]}])",
        R"([{"trade_type":1,"property_type":1,"single_select":1,"inputs":[],"toggles":[],"stepper":5}])",
    };
    for (const char *text : broken) {
        SCOPED_TRACE(text);
        // std::exception is the common base, so the exact type thrown for each text is left open.
        // What matters is that the card and input loaded before the loop are still there after
        // every failure.
        EXPECT_THROW(load(text), std::exception);
        EXPECT_EQ(cards().size(), 1u);
        EXPECT_EQ(inputs().size(), 1u);
    }
    // An empty list is a valid structure and not a broken one, so it does clear the stored cards
    // and inputs.
    load("[]");
    EXPECT_TRUE(cards().empty());
    EXPECT_TRUE(inputs().empty());
}

TEST_F(FormStructureTest, ReloadOnlyWhenEmptyOrTheVersionMovedOn)
{
    AppPreferences preferences;
    preferences.writeFormVersion(3);
    // Nothing is stored yet, so a reload is due. The repository is not handed this preferences
    // object, so the version written here must reach it through the shared settings.
    EXPECT_TRUE(search().structureNeedsReload());
    load("[" + card(input(1, "a"), "") + "," + card(input(2, "b"), "") + "]");
    EXPECT_EQ(search().structure().countFormCards(), 2u);

    // The same version at the next start: nothing is loaded, the settings stay.
    EXPECT_FALSE(search().structureNeedsReload());
    EXPECT_EQ(cards().size(), 2u);

    preferences.writeFormVersion(4);
    EXPECT_TRUE(search().structureNeedsReload());
    EXPECT_EQ(cards().size(), 2u) << "the old cards serve until the new ones are read";
    // A failed load must not mark version 4 as loaded. If it did, structureNeedsReload would
    // answer false and the old cards would stay in use.
    EXPECT_THROW(load(R"([{"trade_type":1}])"), std::exception);
    EXPECT_EQ(cards().size(), 2u);
    EXPECT_EQ(readFormVersion(preferences), 4);
    EXPECT_TRUE(search().structureNeedsReload()) << "the next start tries again";
    // The new structure replaces the old one: inputs 1 and 2 are gone and only input 3 is left.
    // Only this successful load settles version 4.
    load("[" + card(input(3, "c"), "") + "]");
    EXPECT_EQ(cards().size(), 1u);
    EXPECT_EQ(inputs().size(), 1u);
    EXPECT_FALSE(search().structureNeedsReload());
}

class ProvinceListTest : public RepositoryTest {
protected:
    // A new AccountLocalSource is made for each call, so whatever a second save finds again comes
    // from the store and not from the object's memory.
    void save(const char *records)
    {
        AccountLocalSource(hub()).saveProvincesAndCities(boost::json::parse(records).as_array());
    }
};

TEST_F(ProvinceListTest, CitiesPointToTheirProvinceAndUnknownOnesToNone)
{
    AccountLocalSource local(hub());
    EXPECT_TRUE(local.citiesMissing());
    // A record with a province_ref text is a city; one without it, or with null as for p2, is a
    // province. The second p1 adds nothing and the first name stays, so two provinces are
    // expected.
    save(R"([{"_id":"p1","name":"تهران"},{"_id":"c1","name":"شهریار","province_ref":"p1"},
             {"_id":"c2","name":"گمشده","province_ref":"p9"},{"_id":"p1","name":"تکراری"},
             {"_id":"p2","name":"فارس","province_ref":null}])");
    EXPECT_FALSE(local.citiesMissing());
    const auto provinces = repo<CityRepository>()->getAll<Province>();
    ASSERT_EQ(provinces.size(), 2u);
    EXPECT_EQ(provinces[0].title, QStringLiteral("تهران"));
    const auto city = repo<CityRepository>()->findByServerId(QStringLiteral("c1"));
    ASSERT_TRUE(city);
    ASSERT_TRUE(city->province.target());
    EXPECT_EQ(city->province.target()->serverId, QStringLiteral("p1"));
    // c2 names p9, which is not in the list. The city is still stored, but without a province.
    const auto lost = repo<CityRepository>()->findByServerId(QStringLiteral("c2"));
    ASSERT_TRUE(lost);
    EXPECT_FALSE(lost->province.hasTarget());

    // Provinces already stored are found again, not repeated.
    save(R"([{"_id":"p1","name":"تهران"},{"_id":"c3","name":"ری","province_ref":"p1"}])");
    EXPECT_EQ(repo<CityRepository>()->getAll<Province>().size(), 2u);
    EXPECT_EQ(repo<CityRepository>()->findByServerId(QStringLiteral("c3"))->province.target()->serverId,
              QStringLiteral("p1"));
}

TEST_F(ProvinceListTest, ARecordWithoutIdOrNameStoresNothing)
{
    // In the first two lists a good province comes before the bad record, so the test shows that
    // p1 is not stored either: the list is saved whole or not at all. The last list holds a number
    // where a record belongs.
    for (const char *records : {R"([{"_id":"p1","name":"a"},{"name":"b","province_ref":"p1"}])",
                                R"([{"_id":"p1","name":"a"},{"_id":"c1","province_ref":"p1"}])", R"([3])"}) {
        SCOPED_TRACE(records);
        EXPECT_THROW(save(records), JsonTypeError);
        EXPECT_TRUE(repo<CityRepository>()->getAll<Province>().empty());
        // Cities must still count as missing after the failure. The next round also relies on the
        // store being empty.
        EXPECT_TRUE(AccountLocalSource(hub()).citiesMissing());
    }
}

} // namespace
