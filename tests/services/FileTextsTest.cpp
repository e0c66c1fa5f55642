/*
 * Checks the wording derived from a file: trade, type and amount labels, Jalali years, form input
 * texts and titles, and the set of texts for a story. The label and form tests build their files
 * in memory and need no store. The story tests save an owner with contact details first, because
 * those texts mix values of the file with values of the user's account. Expected strings are
 * compared exactly, so doubled, leading and trailing spaces in them are part of the result.
 */
#include "RepositoryFixture.h"

#include "common/text/NumberTexts.h"
#include "repositories/AccessRights.h"
#include "services/files/FileFormTexts.h"
#include "services/files/FileLabels.h"
#include "services/files/FileViewModel.h"
#include "services/files/StoryTexts.h"
#include "store/entities/City.h"
#include "store/entities/District.h"
#include "store/entities/FileInfo.h"
#include "store/entities/FormInput.h"
#include "store/entities/PersonalInfo.h"
#include "store/entities/Tenant.h"

using namespace dv;
using namespace dv::test;

namespace {

constexpr qint64 kNewYear1403Noon = 1710923400000;   // 1403/01/01 12:00 Tehran
constexpr qint64 kLastDayOf1402Noon = 1710837000000; // 1402/12/29 12:00 Tehran
constexpr qint64 kFirstOf2025 = 1735677000000;       // 1403/10/12 00:00 Tehran

// Sets only trade and type, so every other value is missing; the test of a bare file relies on
// that.
FileViewModel viewOf(qint64 trade, qint64 type)
{
    File file;
    file.tradeType = trade;
    file.propertyType = type;
    return FileViewModel(file);
}

} // namespace

TEST(FileLabels, TradeAndPropertyTypeNames)
{
    // An archived trade has the live code plus 8: 10 is the archive of 2, 13 that of 5. For 17 the
    // rest is 9, which has no name, so only the prefix with its trailing space remains. Zero,
    // negative and missing codes give an empty text.
    const std::pair<std::optional<qint64>, const char *> trades[] = {
        {1, "فروش"},
        {4, "پیش فروش"},
        {8, "متقاضی پیش خرید"},
        {13, "بایگانی متقاضی خرید"},
        {10, "بایگانی اجاره"},
        {17, "بایگانی "},
        {0, ""},
        {-3, ""},
        {std::nullopt, ""},
    };
    for (const auto &[code, label] : trades)
        EXPECT_EQ(tradeTypeLabel(code), text(label)) << code.value_or(-99);

    // 49 and 69 lie directly outside the first and last named codes, 50 and 68, and give an empty
    // name.
    const std::pair<qint64, const char *> types[] = {
        {50, "آپارتمان"}, {53, "زمین"}, {59, "هتل"}, {66, "زیر زمین"}, {68, "سوئیت"}, {49, ""}, {69, ""},
    };
    for (const auto &[code, name] : types)
        EXPECT_EQ(propertyTypeName(viewOf(1, code)), text(name)) << code;
}

TEST(FileLabels, AmountLabelsByTrade)
{
    struct Case {
        qint64 trade;
        const char *first;
        const char *second;
    };
    // An archived trade keeps the labels of its live one: 14 those of 6, 11 those of 3, 15 those
    // of 7. Trade 7 has no first label, and an unknown trade such as 0 falls back to the labels of
    // a sale.
    const Case cases[] = {
        {1, "متری", "کل"},   {2, "رهن", "اجاره"}, {6, "رهن", "اجاره"},  {14, "رهن", "اجاره"},
        {3, "بلاعوض", "مبلغ"}, {11, "بلاعوض", "مبلغ"}, {7, "", "مبلغ"}, {15, "", "مبلغ"},
        {5, "متری", "کل"},   {0, "متری", "کل"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.trade);
        EXPECT_EQ(viewOf(c.trade, 50).firstAmountLabel(), text(c.first));
        EXPECT_EQ(viewOf(c.trade, 50).secondAmountLabel(), text(c.second));
    }
}

TEST(FileLabels, JalaliYearInTehranTime)
{
    // The first two moments are exactly 24 hours apart, on either side of the new year. The third
    // is already in the next Gregorian year but still in 1403.
    EXPECT_EQ(jalaliYearOf(kNewYear1403Noon), 1403);
    EXPECT_EQ(jalaliYearOf(kLastDayOf1402Noon), 1402);
    EXPECT_EQ(jalaliYearOf(kFirstOf2025), 1403);
}

TEST(FileLabels, AJalaliYearStartsAtTheLocalMidnightOfFarvardinFirst)
{
    constexpr qint64 kTwelveHours = 12LL * 3600 * 1000;
    // Noon less 43,200,000 ms gives 1710880200000, the midnight in Tehran. One millisecond earlier
    // must still belong to 1402, which the last check confirms.
    EXPECT_EQ(jalaliYearStartMillis(1403), kNewYear1403Noon - kTwelveHours);
    EXPECT_EQ(jalaliYearOf(jalaliYearStartMillis(1403)), 1403);
    EXPECT_EQ(jalaliYearOf(jalaliYearStartMillis(1403) - 1), 1402);
}

TEST(FileFormTexts, TheValueAnInputStartsWith)
{
    File file;
    file.room = 4;
    file.price1 = 1250000;
    auto city = std::make_shared<City>();
    city->title = text("شیراز");
    file.city.setTarget(city);
    auto tenant = std::make_shared<Tenant>();
    file.tenant.setTarget(tenant);
    const FileViewModel view(file);
    District first;
    first.title = text("ونک");
    District second;
    second.title = text("جردن");
    const std::vector<District> districts{first, second};
    // Builds an input from its key and group; all other fields keep their defaults, so a test
    // shows only what matters to it.
    const auto input = [](const char *key, const char *group, bool currency = false) {
        return FormInput{.key = QString::fromUtf8(key), .parentKey = QString::fromUtf8(group), .currency = currency};
    };

    // The district comes from the list passed in, not from the file: the first title is taken,
    // even without a view, and an empty list gives an empty text. The inputs after it read the
    // file and are empty without one.
    EXPECT_EQ(fileFormInputText(&view, districts, input("district", "district")), text("ونک"));
    EXPECT_EQ(fileFormInputText(&view, {}, input("district", "district")), QString());
    EXPECT_EQ(fileFormInputText(nullptr, districts, input("district", "district")), text("ونک"));
    EXPECT_EQ(fileFormInputText(&view, districts, input("city", "info")), text("شیراز"));
    EXPECT_EQ(fileFormInputText(&view, districts, input("room", "info")), text("4"));
    EXPECT_EQ(fileFormInputText(nullptr, districts, input("room", "info")), QString());

    const FormInput dueDate = input("due_date", "tenant");
    // A due date is stored as milliseconds in text form and shown as a Jalali date. The first
    // check compares with the formatter, the second with a fixed text, so an error in the
    // formatter itself would show as well.
    EXPECT_EQ(formInputFieldText(QString::number(kNewYear1403Noon), dueDate), formatJalaliDate(kNewYear1403Noon));
    EXPECT_EQ(formInputFieldText(QString::number(kNewYear1403Noon), dueDate), text("1403/01/01"));
    EXPECT_EQ(formInputFieldText(text("فردا"), dueDate), QString()) << "a stored value that is no number";
    EXPECT_EQ(formInputFieldText(QString(), dueDate), QString());
    // The thousands separators depend on the input's currency flag alone: the same key without it
    // leaves the digits as they are.
    EXPECT_EQ(formInputFieldText(text("1250000"), input("price_1", "price", true)), text("1,250,000"));
    EXPECT_EQ(formInputFieldText(text("1250000"), input("price_1", "price")), text("1250000"));
}

TEST(FileFormTexts, TheLabelOfAnInputForEachTrade)
{
    const auto input = [](const char *group, const char *key) {
        return FormInput{.key = QString::fromUtf8(key),
                         .parentKey = QString::fromUtf8(group),
                         .title = text("عنوان"),
                         .requestTitle = text("عنوان درخواست")};
    };
    struct Case {
        const char *group;
        const char *key;
        qint64 trade;
        const char *label;
    };
    // In the price group, rent trades (2, 10) and rent requests (6, 14) have fixed wordings, with
    // a ceiling prefix on both prices of a request. The second price of trades 7 and 15 has its
    // own wording in any group. Everything else shows the input's title, or its request title for
    // a request trade such as 5 or 7.
    const Case cases[] = {
        {"price", "price_1", 2, "مبلغ رهن"},
        {"price", "price_2", 2, "مبلغ اجاره"},
        {"price", "total_price", 10, "اجاره کل"},
        {"price", "price_1", 6, "سقف مبلغ رهن"},
        {"price", "price_2", 14, "سقف مبلغ اجاره"},
        {"price", "total_price", 6, "اجاره کل"},
        {"price", "price_2", 7, "سقف مبلغ مشارکت"},
        {"partnership", "price_2", 7, "سقف مبلغ مشارکت"},
        {"info", "price_2", 15, "سقف مبلغ مشارکت"},
        {"partnership", "price_2", 3, "عنوان"},
        {"partnership", "price_1", 7, "عنوان درخواست"},
        {"info", "price_1", 2, "عنوان"},
        {"price", "price_2", 1, "عنوان"},
        {"price", "price_2", 5, "عنوان درخواست"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.group) + "." + c.key + " " + std::to_string(c.trade));
        EXPECT_EQ(formInputTitleForTrade(input(c.group, c.key), c.trade), text(c.label));
    }
    EXPECT_EQ(formInputTitleForTrade(FormInput{.key = text("room"), .parentKey = text("info")}, 5), QString())
        << "a request input without its request title";
}

namespace {

class StoryTextsTest : public RepositoryTest {
protected:
    void SetUp() override
    {
        RepositoryTest::SetUp();
        makeAgency();
        owner.businessName = text("مشاور املاک آفتاب");
        PersonalInfo info;
        info.mobile1 = text("09121112233");
        owner.info.setTarget(info);
        City karaj;
        karaj.title = text("کرج");
        owner.city.setTarget(karaj);
        // Saved after its info and city are attached, because rightsOf() reads the user back from
        // the store and would not see later changes to this object.
        repo<UserRepository>()->save(owner);
        signIn(owner);
    }
    // Reads the user again by local id and dereferences the result, so only a saved user may be
    // passed.
    AccessRights rightsOf(const User &user) { return AccessRights(*repo<UserRepository>()->getById<User>(user.id), repo<UserRepository>()); }

    // Only the type differs between houses, so a difference in the texts comes from the type. Home
    // and area are both set, to 120 and 300, to show which of them is used.
    static FileViewModel house(qint64 type)
    {
        File file;
        file.tradeType = 2;
        file.propertyType = type;
        file.autoCode = 1020;
        file.home = 120.0;
        file.area = 300.0;
        file.room = 3;
        file.price1 = 800000000;
        file.price2 = 25000000;
        file.districtNames = text("ونک#,#,#,#جردن#,#,#,#");
        auto info = std::make_shared<FileInfo>();
        info->floor = 4;
        info->buildYear = 1398;
        file.info.setTarget(info);
        auto city = std::make_shared<City>();
        city->title = text("تهران");
        file.city.setTarget(city);
        return FileViewModel(file);
    }
};

} // namespace

TEST_F(StoryTextsTest, AnApartmentForTheAccountHolder)
{
    const FileViewModel view = house(50);
    // Passing a fixed moment in 1403 as the present keeps the age stable: 1403 less the build year
    // 1398 is 5. Of the two districts only the first is shown, and the missing phone becomes
    // "---".
    StoryTexts expected;
    expected.city = text("تهران");
    expected.district = text("ونک");
    expected.trade = text("اجاره");
    expected.propertyType = text("آپارتمان");
    expected.area = text("120  متری");
    expected.rooms = text("3  خواب ");
    expected.floor = text(" طبقه  4");
    expected.age = text("5  سال ساخت ");
    expected.firstAmount = text("800,000,000 رهن");
    expected.secondAmount = text("25,000,000 اجاره");
    expected.code = text("کد : 1020");
    expected.agency = text("مشاور املاک آفتاب");
    expected.agent = text("املاک آفتاب");
    expected.mobile = text("09121112233");
    expected.phone = text("---");
    EXPECT_EQ(composeStoryTexts(&view, rightsOf(owner), kFirstOf2025), expected);
}

TEST_F(StoryTextsTest, WordsByPropertyTypeAndMissingValues)
{
    const AccessRights rights = rightsOf(owner);
    const FileViewModel land = house(53);
    // Land takes its size from area (300) where the apartment took home (120), and the words for
    // rooms, floor and age fall away while their spaces stay.
    const StoryTexts ofLand = composeStoryTexts(&land, rights, kFirstOf2025);
    EXPECT_EQ(ofLand.area, text("300  متری"));
    EXPECT_EQ(ofLand.rooms, text("3 "));
    EXPECT_EQ(ofLand.floor, text(" 4"));
    EXPECT_EQ(ofLand.age, text("5 "));

    const FileViewModel suite = house(68);
    const StoryTexts ofSuite = composeStoryTexts(&suite, rights, kFirstOf2025);
    // A suite loses only the word for rooms; floor and age keep theirs.
    EXPECT_EQ(ofSuite.rooms, text("3 "));
    EXPECT_EQ(ofSuite.floor, text(" طبقه  4"));
    EXPECT_EQ(ofSuite.age, text("5  سال ساخت "));

    // No build year: the age is 0; no districts and no city: the user's city.
    FileViewModel bare = viewOf(1, 50);
    const StoryTexts ofBare = composeStoryTexts(&bare, rights, kFirstOf2025);
    // A missing build year must not be counted as year 0, which would give an age of 1403.
    EXPECT_EQ(ofBare.age, text("0  سال ساخت "));
    EXPECT_EQ(ofBare.district, text("---"));
    EXPECT_EQ(ofBare.city, text("کرج"));
    // A missing number leaves its unit and spaces standing, unlike the missing district, which
    // becomes "---".
    EXPECT_EQ(ofBare.area, text("  متری"));
    EXPECT_EQ(ofBare.firstAmount, text(" متری"));
}

TEST_F(StoryTextsTest, AnAgentTheAgencyAndNobody)
{
    const FileViewModel view = house(50);
    // The agent's own record has no business name or contact data from SetUp, so the agency name
    // must come from the account the agent belongs to.
    const StoryTexts ofAgent = composeStoryTexts(&view, rightsOf(agent), kFirstOf2025);
    EXPECT_EQ(ofAgent.agency, text("مشاور املاک آفتاب")) << "the agent's account";
    EXPECT_EQ(ofAgent.agent, text("رضا محمدی"));
    EXPECT_EQ(ofAgent.mobile, text("---")) << "an agent without personal information";

    // Without a user and a file, every text keeps its default, and the null view must not be read.
    const StoryTexts nobody = composeStoryTexts(nullptr, AccessRights(std::nullopt, repo<UserRepository>()));
    EXPECT_EQ(nobody, StoryTexts{});
    // With a user but no file, the city and agency still come from the account, while the file's
    // trade shows "---".
    const StoryTexts noFile = composeStoryTexts(nullptr, rightsOf(owner));
    EXPECT_EQ(noFile.city, text("کرج"));
    EXPECT_EQ(noFile.trade, text("---"));
    EXPECT_EQ(noFile.agency, text("مشاور املاک آفتاب"));
}
