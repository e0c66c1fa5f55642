/*
 * Drives the file form with events and checks its state, the file being edited and the stored rows
 * after them. Most tests open a form from JSON arguments, whose page type settles the base code
 * and the first card; events then choose a trade and a property, fill in fields and, in the draft
 * tests, save. The chosen trade and property live in the form state until a save, while chips,
 * prices, label and location go straight into the edited file. The lists of published statuses and
 * toasts are kept beside the form, so a test can also prove that an event published or said
 * nothing. Opening a form again gives a later case fresh content.
 */
#include "FileFormTestFixture.h"

#include "common/routing/PendingRouteResult.h"
#include "platform/AppPreferences.h"
#include "repositories/FileRepository.h"
#include "repositories/UserRepository.h"
#include "store/entities/Contact.h"
#include "store/entities/District.h"

using namespace dv;
using namespace dv::test;

namespace {

using Kinds = std::vector<std::pair<qint64, qint64>>;

TEST_F(FileFormTest, TheStructureFileStoresEveryCardWithItsSharedInputsAndChips)
{
    SearchRepository search(hub());
    const auto cards = repo<FormCardRepository>();
    EXPECT_EQ(search.structure().countFormCards(), 74u) << "one card per element of database.json";
    EXPECT_EQ(cards->getAll<FormInput>().size(), 8u) << "inputs shared by their id";
    EXPECT_EQ(cards->getAll<FormToggle>().size(), 16u) << "chips shared by group and key";
    // A chip is looked up by key and group together. It must be found before its attachments are
    // read, and the single attachment shows that later cards with the same chip do not add to it.
    const auto parking = cards->findToggle(702, u8("feature"));
    ASSERT_TRUE(parking);
    EXPECT_EQ(parking->attachedInputs.size(), 1u) << "the attachments of the first occurrence";
    EXPECT_EQ(readFormVersion(AppPreferences()), -1) << "a fresh installation";

    // A broken structure leaves the stored one as it was.
    EXPECT_THROW(search.loadStructure(u8(R"([{"trade_type":1,"property_type":50,"single_select":0,"toggles":[],)"
                                         R"("inputs":[{"id":99,"max_length":3,"filter":0,"input_type":null}]}])")),
                 std::exception);
    EXPECT_EQ(search.structure().countFormCards(), 74u);
    EXPECT_FALSE(cards->getById<FormInput>(99));
}

TEST_F(FileFormTest, ThePageTypeOfTheArgumentsChoosesTheKindAndItsFirstCard)
{
    // Stored first, because the edit case below needs the id that the store gives this file.
    const File stored = addFile(6, 50);
    struct Case {
        QString query;
        FilePageType type;
        qint64 base;
    };
    // Page types 6 and 7 and text that is no JSON all end as unknown, yet still open a usable form
    // with base -1. The two request pages use base -2.
    const Case cases[] = {
        {u8(R"({"page_type":0})"), FilePageType::fileCreate, -1},
        {u8(R"({"page_type":1})"), FilePageType::requestCreate, -2},
        {u8(R"({"page_type":3,"file_id":)") + QString::number(stored.id) + u8("}"), FilePageType::requestEdit, -2},
        {u8(R"({"page_type":6})"), FilePageType::unknown, -1},
        {u8(R"({"page_type":7})"), FilePageType::unknown, -1},
        {u8("not json"), FilePageType::unknown, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.query.toStdString());
        open(c.query);
        EXPECT_EQ(state().pageType, c.type);
        // Calling front() on an empty list is undefined, so the test stops here when no card was
        // built.
        ASSERT_FALSE(state().cardList().empty());
        EXPECT_EQ(cardKinds().front(), std::make_pair(c.base, c.base));
        // Only the edit case starts with a choice already made: trade 6 and property 50 come from
        // the stored file and the status is select. The others start with both codes equal to the
        // base, which means nothing is chosen yet.
        if (c.type == FilePageType::requestEdit) {
            EXPECT_EQ(state().tradeType, 6);
            EXPECT_EQ(state().propertyType, 50);
            EXPECT_EQ(state().status, FileStatus::select);
        } else {
            EXPECT_EQ(state().status, FileStatus::normal);
            EXPECT_EQ(state().tradeType, c.base);
            EXPECT_EQ(state().propertyType, c.base);
        }
    }
    EXPECT_FALSE(filePageTitle(FilePageType::unknown));
    EXPECT_EQ(filePageTitle(FilePageType::requestEdit), u8("ویرایش فایل متقاضــی"));
}

TEST_F(FileFormTest, AnEditedFileSelectsItsLiveTradeAndItsPropertyWithTheirCards)
{
    struct Case {
        qint64 stored;
        qint64 pageType;
        qint64 trade;
    };
    // An archived file opens under its live trade: stored 14 selects 6 and stored 10 selects 2,
    // while a live 2 stays 2. Page type 3 edits a request, page type 2 the other kind.
    for (const Case &c : {Case{14, 3, 6}, Case{10, 2, 2}, Case{2, 2, 2}}) {
        SCOPED_TRACE(c.stored);
        const File file = addFile(c.stored, 54);
        open(FileFormArgs{qint64(file.id), c.pageType}.toText());
        EXPECT_EQ(state().tradeType, c.trade);
        EXPECT_EQ(state().propertyType, 54);
        const qint64 base = c.pageType == 3 ? -2 : -1;
        // Cards come in three layers: the base card, the card of the trade with the base as its
        // property, then the cards of the exact pair. For stored 14 that is (-2,-2), (6,-2) and
        // three times (6,54).
        EXPECT_EQ(cardKinds(), (Kinds{{base, base}, {c.trade, base}, {c.trade, 54}, {c.trade, 54}, {c.trade, 54}}));
        EXPECT_EQ(state().file->file().id, file.id) << "the stored file is edited, not a copy";
        EXPECT_EQ(state().file->file().tradeType, c.stored) << "nothing is written by the choice";
    }
}

TEST_F(FileFormTest, ChoosingATradeOrAPropertyReplacesTheCardsThatFollowIt)
{
    open(u8(R"({"page_type":0})"));
    choose(1, 50);
    EXPECT_EQ(cardKinds(), (Kinds{{-1, -1}, {1, -1}, {1, 50}, {1, 50}, {1, 50}}));
    // A new property replaces only the last layer: the three cards of (1,50) give way to the two
    // of (1,53), and the first two cards stay.
    bloc->add(FileFormPropertySelected{53});
    EXPECT_EQ(cardKinds(), (Kinds{{-1, -1}, {1, -1}, {1, 53}, {1, 53}}));
    EXPECT_EQ(cardTitles().back(), "کاربری");
    // A new trade drops the property as well, since the property cards depend on the trade. Only
    // the base card and the trade's own card remain until a property is chosen again.
    bloc->add(FileFormTradeSelected{2});
    EXPECT_EQ(cardKinds(), (Kinds{{-1, -1}, {2, -1}}));
    EXPECT_EQ(state().tradeType, 2);
    EXPECT_EQ(state().propertyType, -1) << "back to the kind's base code";
    EXPECT_EQ(state().status, FileStatus::select);

    // The chips of the trade and property groups choose; others are written into the file.
    FormToggle trade;
    trade.parentKey = u8("trade");
    trade.key = 4;
    // The flag is false here and the trade is still chosen, so a chip of this group cannot be used
    // to clear the choice.
    bloc->add(FileFormToggleChanged{false, trade});
    EXPECT_EQ(state().tradeType, 4) << "whatever the flag";
    FormToggle property;
    property.parentKey = u8("property");
    property.key = 50;
    bloc->add(FileFormToggleChanged{true, property});
    EXPECT_EQ(state().propertyType, 50);
    // Counted after the trade and property choices, which may publish, so that the comparison
    // below covers the feature chip alone.
    const auto published = statuses.size();
    FormToggle lift;
    lift.parentKey = u8("feature");
    lift.key = 701;
    bloc->add(FileFormToggleChanged{true, lift});
    // A chip is kept in the file as its group and key joined by a dot.
    EXPECT_EQ(state().file->file().toggles, QStringList{u8("feature.701")});
    EXPECT_EQ(statuses.size(), published) << "a chip of the file publishes nothing";
    EXPECT_EQ(state().file->file().tradeType, 0) << "the trade is written only when the file is saved";
}

TEST_F(FileFormTest, TheListsAndTheFileChangeByTheirEvents)
{
    District known;
    known.serverId = u8("d-1");
    known.title = u8("ونک");
    // The district belongs to the owner and is stored before the form opens, so the form's list
    // already holds one entry.
    known.user.setTargetId(owner.id);
    repo<FileRepository>()->put(known);
    open(u8(R"({"page_type":1})"));
    ASSERT_EQ(state().districts->size(), 1u);

    District made;
    made.serverId = u8("d-2");
    made.title = u8("پونک");
    bloc->add(FileFormDistrictsAdded{std::vector<District>{made}});
    EXPECT_EQ(state().districts->size(), 2u) << "a district made in the picker joins the list";
    District other;
    other.serverId = u8("d-3");
    District another;
    another.serverId = u8("d-4");
    // The event replaces the selection and does not add to it: one district was selected before,
    // two are sent, and two are selected afterwards, not three. Only a single unknown district
    // counts as newly made and joins the list of choices.
    bloc->add(FileFormDistrictsAdded{std::vector<District>{other, another}});
    EXPECT_EQ(state().districts->size(), 2u) << "two unknown districts are no new one";
    EXPECT_EQ(state().selectedDistricts->size(), 2u);
    bloc->add(FileFormDistrictRemoved{other});
    EXPECT_EQ(state().selectedDistricts->size(), 1u);
    EXPECT_EQ(state().status, FileStatus::attrChanged);
    // No value at all clears the selection and also takes the status from attrChanged back to
    // normal.
    bloc->add(FileFormDistrictsAdded{std::nullopt});
    EXPECT_TRUE(state().selectedDistricts->empty());
    EXPECT_EQ(state().status, FileStatus::normal);

    auto published = statuses.size();
    bloc->add(FileFormBusyChanged{false});
    bloc->add(FileFormLabelChosen{4});
    EXPECT_EQ(statuses.size(), published) << "the busy flag held and a label publish nothing";
    EXPECT_EQ(state().file->file().label, 4);

    bloc->add(FileFormMediaAdded{{u8("/p/a.mp4"), u8("/p/b.jpg"), u8("/p/c.png"), u8("/p/d.mkv")}});
    QStringList order;
    for (const auto &item : *state().media)
        order << item->localUrl.value_or(QString());
    EXPECT_EQ(order, (QStringList{u8("/p/b.jpg"), u8("/p/c.png"), u8("/p/a.mp4"), u8("/p/d.mkv")}))
        << "pictures first, then videos, each in the order picked";
    // Adding media leaves the form busy, and a busy form refuses to save a draft.
    EXPECT_TRUE(state().busy);

    // One event feeds two places, the map shown on the page and the location kept in the file, and
    // they must agree.
    bloc->add(FileFormLocationChosen{35.7, 51.4});
    EXPECT_EQ(state().mapController->lat(), 35.7);
    EXPECT_EQ(state().mapController->zoom(), 14);
    EXPECT_EQ(state().file->file().location.target()->lng, 51.4);
    // The private flag belongs to the file itself, whereas the other three are kept in the form
    // state.
    bloc->add(FileFormOptionsChanged{true, true, true, true});
    EXPECT_TRUE(state().file->file().isPrivate);
    EXPECT_TRUE(state().postToChannel && state().moveToArchive && state().sendSms);

    // Every publication reaches the page, also an unchanged copy.
    published = statuses.size();
    bloc->add(FileFormRefresh{});
    EXPECT_EQ(statuses.size(), published + 1);
}

TEST_F(FileFormTest, ANewFileIsDatedNowAndAnAgentsFileIsTheAgents)
{
    open(u8(R"({"page_type":0})"));
    EXPECT_EQ(state().file->file().date, kNow);
    EXPECT_FALSE(state().file->file().agent.hasTarget()) << "the account holder's own";
    signIn(agent);
    // The hub has to reload the user after the sign-in and before the form opens, so that the new
    // form is made for the agent.
    hub().reloadCurrentUser();
    open(u8(R"({"page_type":0})"));
    EXPECT_EQ(state().file->file().agent.targetId(), agent.id);
}

// The per-metre price, the total and the area of a sale keep each other in step.
TEST_F(FileFormTest, ASalesPricesFollowFromTheAreaButARentsDoNot)
{
    // One typed field, followed by what both prices must hold after it. An empty optional means
    // that the price has no value, which differs from a typed 0.
    struct Step {
        const char *group;
        const char *key;
        const char *value;
        std::optional<qint64> perMetre;
        std::optional<qint64> total;
    };
    struct Case {
        const char *name;
        qint64 trade;
        qint64 property;
        std::vector<Step> steps;
    };
    // A per-metre price or an area recomputes the total, and a typed total recomputes the
    // per-metre price, rounded to the nearest whole: 100 over 3 gives 33, and 100 over 8 is 12.5
    // and gives 13. A new area starts from the rounded price, so 33 times 8 gives 264 and not the
    // 267 of an unrounded price. Land counts the area field and ignores the building's 99; the
    // office ignores 40 and waits for the building's 4. Without a per-metre price, or with one of
    // 0, a new area leaves the typed total of 500 alone.
    const Case cases[] = {
        {"sale of an apartment, by its building's area",
         1,
         50,
         {{"meter", "home", "10", std::nullopt, std::nullopt},
          {"price", "price_1", "25", 25, 250},
          {"price", "price_2", "300", 30, 300},
          {"meter", "home", "3", 30, 90},
          {"price", "price_2", "100", 33, 100},
          {"meter", "home", "8", 33, 264},
          {"price", "price_2", "100", 13, 100}}},
        {"pre-sale of land, by its land area",
         4,
         53,
         {{"meter", "area", "10", std::nullopt, std::nullopt},
          {"meter", "home", "99", std::nullopt, std::nullopt},
          {"price", "price_1", "25", 25, 250}}},
        {"an office counts its building",
         1,
         54,
         {{"meter", "area", "40", std::nullopt, std::nullopt},
          {"price", "price_1", "25", 25, std::nullopt},
          {"meter", "home", "4", 25, 100}}},
        {"rent: only the typed field", 2, 50, {{"meter", "home", "10", std::nullopt, std::nullopt},
                                             {"price", "price_1", "25", 25, std::nullopt},
                                             {"price", "price_2", "300", 25, 300}}},
        {"a typed total stays when the area changes without a per-metre price",
         1,
         50,
         {{"price", "price_2", "500", std::nullopt, 500},
          {"meter", "home", "10", std::nullopt, 500},
          {"price", "price_1", "0", 0, 500},
          {"meter", "home", "20", 0, 500}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new form, while the steps within a case build on one another.
        open(u8(R"({"page_type":0})"));
        choose(c.trade, c.property);
        for (const Step &step : c.steps) {
            SCOPED_TRACE(std::string(step.group) + "." + step.key + " = " + step.value);
            type(step.group, step.key, u8(step.value));
            // Both prices are checked after every step, so a change to the field that should have
            // stayed is caught too.
            EXPECT_EQ(state().file->file().price1, step.perMetre);
            EXPECT_EQ(state().file->file().price2, step.total);
        }
    }
}

// A computed price that does not fit a stored integer never wraps: the other field keeps
// what it held and the agent is told.
TEST_F(FileFormTest, APriceThatDoesNotFitLeavesTheOtherFieldAndSaysSo)
{
    // The refused flag marks the steps where the computed price does not fit; the typed value
    // itself is still kept in its own field.
    struct Step {
        const char *group;
        const char *key;
        const char *value;
        std::optional<qint64> perMetre;
        std::optional<qint64> total;
        bool refused;
    };
    struct Case {
        const char *name;
        std::vector<Step> steps;
    };
    // The limit is 9223372036854775807, about 9.2e18, and it is reached from both directions.
    // Multiplying: 999999999999 squared is about 1e24, and 25 times 1e308 exceeds even a double.
    // Dividing: the largest total over 0.5 doubles it, and 1e17 over 0.01 gives 1e19. A refused
    // step keeps the other field's old value, such as the total 9999999999990, or leaves it empty
    // if it was empty. The area 1e-300 is treated as no area, so it causes neither a price nor a
    // message.
    const Case cases[] = {
        {"a normal sale beside them",
         {{"meter", "home", "120", std::nullopt, std::nullopt, false},
          {"price", "price_1", "1000000000", 1000000000, 120000000000, false}}},
        {"a huge area times a huge per-metre price",
         {{"meter", "home", "999999999999", std::nullopt, std::nullopt, false},
          {"price", "price_1", "999999999999", 999999999999, std::nullopt, true}}},
        {"the area typed last keeps the total of before",
         {{"meter", "home", "10", std::nullopt, std::nullopt, false},
          {"price", "price_1", "999999999999", 999999999999, 9999999999990, false},
          {"meter", "home", "999999999999", 999999999999, 9999999999990, true}}},
        {"the largest total over half a metre",
         {{"meter", "home", "0.5", std::nullopt, std::nullopt, false},
          {"price", "price_1", "40", 40, 20, false},
          {"price", "price_2", "9223372036854775807", 40, 9223372036854775807, true}}},
        {"an area that reads as a huge double",
         {{"price", "price_1", "25", 25, std::nullopt, false},
          {"meter", "home", "1e308", 25, std::nullopt, true}}},
        {"a total over a tiny area",
         {{"meter", "home", "0.01", std::nullopt, std::nullopt, false},
          {"price", "price_2", "100000000000000000", std::nullopt, 100000000000000000, true}}},
        {"an area that shows as nothing computes nothing",
         {{"meter", "home", "1e-300", std::nullopt, std::nullopt, false},
          {"price", "price_2", "500", std::nullopt, 500, false}}},
        {"just below the largest integer still fits",
         {{"meter", "home", "1", std::nullopt, std::nullopt, false},
          {"price", "price_1", "9007199254740992", 9007199254740992, 9007199254740992, false}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        open(u8(R"({"page_type":0})"));
        // Trade 1 with property 50 is a sale counted by the building's area, so the home field
        // takes part in each computation.
        choose(1, 50);
        for (const Step &step : c.steps) {
            SCOPED_TRACE(std::string(step.group) + "." + step.key + " = " + step.value);
            // Cleared before each step, so the comparison below concerns this step alone and a
            // message from an earlier one cannot hide a missing one.
            toasts.clear();
            type(step.group, step.key, u8(step.value));
            EXPECT_EQ(state().file->file().price1, step.perMetre);
            EXPECT_EQ(state().file->file().price2, step.total);
            EXPECT_EQ(toasts, step.refused ? QStringList{FileFormBloc::kPriceTooLargeText.toString()} : QStringList{});
        }
    }
}

// Adds two contacts to the form fixture, of which only the first is the customer of a stored file.
// The tests can thus tell apart a contact with files, a contact without files and a number that
// belongs to nobody.
class FileFormCustomerTest : public FileFormTest {
protected:
    void SetUp() override
    {
        // The base set-up has to run first, because the contacts need its owner and its
        // repositories.
        FileFormTest::SetUp();
        contact = addContact("c-1", "09120000001");
        addContact("c-2", "09120000002");
        addFile(1, 50, [this](File &f) { f.customer.setTarget(contact); });
    }
    Contact addContact(const char *serverId, const char *mobile)
    {
        Contact c;
        c.serverId = u8(serverId);
        c.mobile = u8(mobile);
        c.fullName = u8("مشتری ") + u8(serverId);
        c.user.setTargetId(owner.id);
        // Stored before it is returned, since the tests compare this contact's id with the one the
        // form finds.
        repo<FileRepository>()->put(c);
        return c;
    }
    Contact contact;
};

TEST_F(FileFormCustomerTest, TheCustomerFilesButtonNeedsAContactWithFilesAndTheSensitiveRight)
{
    open(u8(R"({"page_type":0})"));
    type("customer", "mobile_1", u8("09120000001"));
    EXPECT_TRUE(state().customerHasFiles);
    EXPECT_EQ(state().customerContactId, contact.id);
    // Typing another number must also undo the earlier match: the contact id returns to 0 and does
    // not keep pointing at the first customer.
    type("customer", "mobile_1", u8("09129999999"));
    EXPECT_FALSE(state().customerHasFiles) << "a number of no contact hides it";
    EXPECT_EQ(state().customerContactId, 0);
    type("customer", "mobile_1", u8("09120000002"));
    EXPECT_FALSE(state().customerHasFiles) << "a contact without files";

    // Picking names the contact by its server id and leads to the same result as typing its
    // number, after the previous number had hidden the button.
    bloc->add(ContactPicked{u8("c-1")});
    EXPECT_TRUE(state().customerHasFiles);
    EXPECT_EQ(state().file->file().customer.target()->serverId, u8("c-1"));

    // An agent without the sensitive-information right never sees it.
    signIn(agent);
    hub().reloadCurrentUser();
    open(u8(R"({"page_type":0})"));
    type("customer", "mobile_1", u8("09120000001"));
    EXPECT_FALSE(state().customerHasFiles);
    // The right is checked on the picking path as well as on the typing path. It withholds the
    // button and the contact id, but the picked customer is still set on the file.
    bloc->add(ContactPicked{u8("c-1")});
    EXPECT_FALSE(state().customerHasFiles);
    EXPECT_EQ(state().customerContactId, 0);
    EXPECT_EQ(state().file->file().customer.target()->serverId, u8("c-1")) << "the pick itself stands";
}

TEST_F(FileFormCustomerTest, AnEditedFileCountsItselfAmongItsCustomersFiles)
{
    // Together with the file from the set-up, this makes two files for the same contact.
    const File edited = addFile(1, 50, [this](File &f) { f.customer.setTarget(contact); });
    open(FileFormArgs{qint64(edited.id), 2}.toText());
    EXPECT_TRUE(state().customerHasFiles) << "two files, the edited one among them";

    // This file is the only one of its customer, and when it is itself being edited that is not
    // enough. In a new form, a single stored file already shows the button.
    const File alone = addFile(1, 50, [](File &f) {
        Contact other;
        other.mobile = u8("09120000002");
        f.customer.setTarget(other);
    });
    open(FileFormArgs{qint64(alone.id), 2}.toText());
    EXPECT_FALSE(state().customerHasFiles);
}

class FileFormDraftTest : public FileFormTest {
protected:
    void addDrafts(int count)
    {
        for (int i = 0; i < count; ++i)
            addFile(1, 50, [](File &f) { f.draft = true; });
    }
    // Counts in the store and not in the form, so the tests see what a save really wrote.
    qint64 drafts() { return repo<FileRepository>()->countDrafts(); }
};

TEST_F(FileFormDraftTest, TenDraftsAreTheLimit)
{
    // Nine leaves room for exactly one more: the first save below succeeds and the second meets
    // the limit.
    addDrafts(9);
    open(u8(R"({"page_type":0})"));
    choose(2, 50);
    // With the archive option on, the chosen trade 2 is written as 10, its archived counterpart.
    bloc->add(FileFormOptionsChanged{false, true, false, false});
    bloc->add(SaveFileDraft{});
    EXPECT_EQ(drafts(), 10);
    EXPECT_EQ(state().status, FileStatus::inserted);
    EXPECT_EQ(state().savedFileCode, -1);
    // Read back from the store, because after the save the form has already moved on to an empty
    // next file.
    const auto saved = repo<FileRepository>()->getById<File>(*state().savedFileId);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->tradeType, 10) << "rent moved to the archive";
    EXPECT_EQ(saved->propertyType, 50);
    EXPECT_TRUE(saved->draft);
    EXPECT_EQ(state().file->file().date, 0) << "after a draft the next file starts without a date";
    EXPECT_EQ(state().tradeType, -1);
    EXPECT_EQ(cardKinds(), (Kinds{{-1, -1}}));

    // The form was reset by the first save, so this would be an eleventh draft. It is refused with
    // a message and the count stays at 10.
    bloc->add(SaveFileDraft{});
    EXPECT_EQ(drafts(), 10);
    EXPECT_EQ(toasts, QStringList{FileFormBloc::kDraftLimitText.toString()});

    // One of the ten, opened again, is refused too.
    const auto stored = repo<FileRepository>()->getAll<File>().front();
    open(FileFormArgs{qint64(stored.id), 2}.toText());
    // Saving this one would not raise the count, but the limit looks at the number of drafts
    // already stored. The message from before is still in the list, hence two.
    bloc->add(SaveFileDraft{});
    EXPECT_EQ(toasts.size(), 2);
}

TEST_F(FileFormDraftTest, ADraftOfAnArchivedFileStaysArchivedAndABusyFormSavesNothing)
{
    const File archived = addFile(10, 50, [](File &f) { f.draft = true; });
    open(FileFormArgs{qint64(archived.id), 2}.toText());
    // The form shows the live trade 2 for the stored 10, so the save has to turn it back into the
    // archived code even though the archive option was never set.
    EXPECT_EQ(state().tradeType, 2);
    bloc->add(SaveFileDraft{});
    EXPECT_EQ(repo<FileRepository>()->getById<File>(archived.id)->tradeType, 10) << "whatever the option";
    EXPECT_EQ(drafts(), 1) << "saved again in its place";

    open(u8(R"({"page_type":0})"));
    // This form is new, so a save that went through would raise the count from 1 to 2.
    bloc->add(FileFormMediaAdded{{u8("/p/a.png")}});
    bloc->add(SaveFileDraft{});
    EXPECT_EQ(drafts(), 1) << "media still uploading: the buttons are off, a late tap does nothing";
}

TEST_F(FileFormDraftTest, AStoredDraftSavedAgainGoesBackToTheOpenerThatWaitsForIt)
{
    const File draft = addFile(1, 50, [](File &f) { f.draft = true; });
    std::optional<FileViewModel> handed;
    // Registered before the form opens, as an opener waiting for its result would do. The callback
    // writes to a local variable by reference.
    pendingRouteResult() = [&](const QVariant &value) { handed = value.value<FileViewModel>(); };
    open(FileFormArgs{qint64(draft.id), 2}.toText());
    const auto before = statuses.size();
    bloc->add(SaveFileDraft{});
    // Removed before the assertion, which returns from the test when it fails; a callback left in
    // place would then refer to a variable that no longer exists.
    pendingRouteResult().reset();
    ASSERT_TRUE(handed);
    // A QVariant holding another type yields a default-constructed value, so the id is what proves
    // that the right file was handed over.
    EXPECT_EQ(handed->file().id, draft.id);
    EXPECT_EQ(statuses.size(), before) << "the form keeps its content";
}

} // namespace
