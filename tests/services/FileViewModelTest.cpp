#include "RepositoryFixture.h"

#include "services/files/FileViewModel.h"

#include "repositories/FileSearchQueryBuilder.h"

#include "store/entities/City.h"
#include "store/entities/Contact.h"
#include "store/entities/FileInfo.h"
#include "store/entities/FileMeter.h"
#include "store/entities/FileNote.h"
#include "store/entities/FormInput.h"
#include "store/entities/FormToggle.h"
#include "store/entities/Tenant.h"

#include <boost/json/serialize.hpp>

#include <gtest/gtest.h>

using namespace dv;
using dv::test::text;
namespace json = boost::json;

namespace {

// A rented-out apartment with every group of details filled in.
File apartment()
{
    File file;
    file.tradeType = 1;
    file.propertyType = 50;
    file.autoCode = 1001;
    file.manualCode = text("ف-۱۰");
    file.description = text("نوساز");
    file.address = text("خیابان سرو");
    file.room = 3;
    file.area = 120.0;
    file.home = 95.75;
    file.price1 = 85000000;
    file.price2 = 10200000000;
    file.toggles = QStringList{text("condition.701"), text("joints.250")};
    auto info = std::make_shared<FileInfo>();
    info->percentageFromArea = 12.50;
    info->floor = 4;
    info->buildYear = 1398;
    info->floorSpace = 0.0;
    info->grantAmount = 700;
    file.info.setTarget(info);
    auto meter = std::make_shared<FileMeter>();
    meter->afterCorrective = 100.25;
    file.meter.setTarget(meter);
    auto tenant = std::make_shared<Tenant>();
    tenant->name = text("خانواده محمدی");
    tenant->dueDate = 1710000000000;
    file.tenant.setTarget(tenant);
    return file;
}

} // namespace

TEST(FileViewModel, DetailValuesByKeyAndGroup)
{
    const FileViewModel full(apartment());
    File bare;
    bare.room = 2;
    const FileViewModel withoutRows(bare);
    struct Case {
        const FileViewModel *view;
        const char *key;
        const char *group;
        const char *expected;
    };
    const Case cases[] = {
        {&full, "701", "condition", "true"},
        {&full, "702", "condition", ""},
        {&full, "250", "joints", "true"},
        {&withoutRows, "701", "condition", ""},  // no toggle list at all
        {&full, "auto", "code", "1001"},
        {&full, "manual", "code", "ف-۱۰"},
        {&full, "desc", "info", "نوساز"},
        {&full, "room", "info", "3"},
        {&full, "sahm", "info", "12.5"},
        {&full, "floor_one", "info", "4"},
        {&full, "floor_space", "info", "0"},
        {&full, "floor_all", "info", ""},  // the info row is there, the value is not
        {&full, "grant_amount", "info", "700"},
        {&full, "area", "meter", "120"},
        {&full, "home", "meter", "95.75"},
        {&full, "after_corrective", "meter", "100.25"},
        {&full, "price_1", "price", "85000000"},
        {&full, "price_2", "price", "10200000000"},
        {&full, "loan", "price", ""},
        {&full, "name", "tenant", "خانواده محمدی"},
        {&full, "due_date", "tenant", "1710000000000"},
        {&full, "room", "meter", ""},  // a key of another group
        {&full, "unknown", "info", ""},
        {&withoutRows, "room", "info", "2"},
        {&withoutRows, "floor_one", "info", ""},
        {&withoutRows, "crossing", "meter", ""},
        {&withoutRows, "name", "tenant", ""},
        {&withoutRows, "auto", "code", "0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.group) + "." + c.key);
        EXPECT_EQ(c.view->detailValue(QString::fromUtf8(c.key), QString::fromUtf8(c.group)), text(c.expected));
    }
    EXPECT_EQ(withoutRows.namedDetailValue(QStringLiteral("floor_one"), QStringLiteral("info")), std::nullopt);
    EXPECT_EQ(full.valueOfField(FormToggle{.key = 701, .parentKey = QStringLiteral("condition")}), QStringLiteral("true"));
    EXPECT_EQ(full.valueOfField(FormInput{.key = QStringLiteral("room"), .parentKey = QStringLiteral("info")}),
              QStringLiteral("3"));
    EXPECT_EQ(full.valueOfField(FormInput{}), QString());
}

TEST(FileViewModel, AToggleIsReadOnceAndKeptOnTheFile)
{
    FileViewModel view(apartment());
    EXPECT_TRUE(view.toggleValue(QStringLiteral("701"), QStringLiteral("condition")));
    // Another view of the same file sees the kept answer, not the changed list.
    view.file().toggles->clear();
    const FileViewModel copy = view;
    EXPECT_TRUE(copy.toggleValue(QStringLiteral("701"), QStringLiteral("condition")));
    EXPECT_FALSE(copy.toggleValue(QStringLiteral("250"), QStringLiteral("joints")));
}

TEST(FileViewModel, CustomerAndGuardInputsReadTheirContacts)
{
    File file = apartment();
    auto guard = std::make_shared<Contact>();
    guard->fullName = text("حسن یوسفی");
    guard->mobile = text("09129876543");
    file.guard.setTarget(guard);
    const FileViewModel view(file);
    const auto input = [](const char *key, const char *group) {
        return FormInput{.key = QString::fromUtf8(key), .parentKey = QString::fromUtf8(group)};
    };
    EXPECT_EQ(view.valueOfInput(input("name_family", "guard")), text("حسن یوسفی"));
    EXPECT_EQ(view.valueOfInput(input("mobile_1", "guard")), text("09129876543"));
    EXPECT_EQ(view.valueOfInput(input("phone_2", "guard")), QString()) << "a contact field not set";
    EXPECT_EQ(view.valueOfInput(input("mobile_1", "customer")), QString()) << "no customer contact";
    EXPECT_EQ(view.valueOfInput(input("room", "info")), text("3"));
}

TEST(FileViewModel, AreasAmountsAndPlaces)
{
    struct Case {
        qint64 trade;
        qint64 type;
        const char *mainArea;
        const char *firstAmount;
        const char *secondAmount;
    };
    const Case cases[] = {
        {1, 50, "95.75", "85000000", "10200000000"},  // apartment: the building
        {2, 54, "95.75", "85000000", "10200000000"},  // office: the building
        {1, 55, "0", "85000000", "10200000000"},      // shop: the floor space
        {1, 51, "120", "85000000", "10200000000"},    // villa: the land
        {11, 53, "120", "700", ""},                   // archived partnership: grant and interest
        {7, 53, "120", "700", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.trade * 100 + c.type);
        File file = apartment();
        file.tradeType = c.trade;
        file.propertyType = c.type;
        const FileViewModel view(file);
        EXPECT_EQ(view.mainArea(), text(c.mainArea));
        EXPECT_EQ(view.firstAmount(), text(c.firstAmount));
        EXPECT_EQ(view.secondAmount(), text(c.secondAmount));
    }

    File offer = apartment();
    offer.districtNames = text("ونک#,#,#,#جردن#,#,#,#");
    auto city = std::make_shared<City>();
    city->title = text("تهران");
    offer.city.setTarget(city);
    EXPECT_EQ(FileViewModel(offer).districtNames(), text("ونک جردن "));
    EXPECT_EQ(FileViewModel(offer).locationText(true), text("ونک جردن  - خیابان سرو"));
    EXPECT_EQ(FileViewModel(offer).locationText(false), text("ونک جردن "));
    EXPECT_EQ(FileViewModel(offer).cityTitle(), text("تهران"));
    File request = offer;
    request.tradeType = 6;
    EXPECT_EQ(FileViewModel(request).locationText(true), text("ونک جردن ")) << "a request shows no address";
    File archived = offer;
    archived.tradeType = 10;
    archived.districtNames.reset();
    EXPECT_EQ(FileViewModel(archived).locationText(true), text("خیابان سرو")) << "no dash without districts";
    File noAddress = offer;
    noAddress.address.reset();
    EXPECT_EQ(FileViewModel(noAddress).locationText(true), text("ونک جردن "));
    EXPECT_EQ(FileViewModel(File{}).cityTitle(), QString());
}

TEST(FileViewModel, PinsAndEqualityByServerId)
{
    File file;
    EXPECT_FALSE(FileViewModel(file).isPinnedBy(QStringLiteral("u-1")));
    file.pin = QStringList();
    EXPECT_FALSE(FileViewModel(file).isPinnedBy(QString())) << "an empty pin list";
    file.pin = QStringList{QStringLiteral("u-2"), QStringLiteral("u-1")};
    EXPECT_TRUE(FileViewModel(file).isPinnedBy(QStringLiteral("u-1")));

    File a;
    a.id = 1;
    a.serverId = QStringLiteral("f-1");
    File b;
    b.id = 2;
    b.serverId = QStringLiteral("f-1");
    File c;
    c.id = 3;
    File d;
    d.id = 4;
    EXPECT_TRUE(FileViewModel(a).hasSameServerId(FileViewModel(b)));
    EXPECT_FALSE(FileViewModel(a).hasSameServerId(FileViewModel(c)));
    EXPECT_TRUE(FileViewModel(c).hasSameServerId(FileViewModel(d))) << "two files without a server id";
    EXPECT_EQ(FileViewModel().file().id, 0);
    EXPECT_EQ(FileViewModel(std::shared_ptr<File>()).file().tradeType, 0);
}

TEST(FileViewModel, RecordMapKeysInTheirOrder)
{
    File file;
    file.id = 7;
    file.tradeType = 2;
    file.propertyType = 50;
    file.autoCode = 31;
    file.serverId = QStringLiteral("f-7");
    auto guard = std::make_shared<Contact>();
    guard->id = 12;
    file.guard.setTarget(guard);
    file.area = 120.0;
    file.price2 = 5;
    auto city = std::make_shared<City>();
    city->id = 3;
    file.city.setTarget(city);
    file.matchCount = 4;
    EXPECT_EQ(json::serialize(FileViewModel(file).toJson()),
              R"({"id":7,"trade_type":2,"property_type":50,"date":0,"edit_date":0,"view_count":0,"is_private":false,)"
              R"("draft":false,"recycle_bin":false,"label":0,"auto_code":31,"server_id":"f-7","guard_id":12,)"
              R"("area":1.2E2,"price_2":5,"city_id":3,"ad_status":0,"match_count":4})");

    FileNote note;
    note.id = 2;
    note.createdDate = 1700000000;
    note.message = QStringLiteral("hi");
    file.notes.add(note);
    file.adStatus = AdStatus::suspended;
    const json::object withNote = FileViewModel(file).toJson();
    EXPECT_EQ(json::serialize(withNote.at("notes")), R"([{"id":2,"created_date":1700000000,"message_type":1,"message":"hi"}])");
    EXPECT_EQ(withNote.at("ad_status").as_int64(), 3);
}

TEST(FileViewModel, SharedPredicates)
{
    const std::pair<double, const char *> decimals[] = {
        {12.5, "12.5"}, {12.0, "12"}, {0.0, "0"}, {100.25, "100.25"}, {100.0, "100"}, {120.50, "120.5"}, {1.005, "1"},
    };
    for (const auto &[value, expected] : decimals)
        EXPECT_EQ(formatDecimal(value), QString::fromLatin1(expected)) << value;

    EXPECT_TRUE(isNumericText(QStringLiteral("701")));
    EXPECT_TRUE(isNumericText(QStringLiteral("-2.5")));
    EXPECT_FALSE(isNumericText(QStringLiteral("price_1")));
    EXPECT_FALSE(isNumericText(QString()));
    EXPECT_EQ(tryParseDouble(QStringLiteral("12.5")), 12.5);
    EXPECT_EQ(tryParseDouble(QStringLiteral("12,5")), std::nullopt);
    EXPECT_TRUE(valuesEqual(QStringLiteral("a"), QStringLiteral("a")));
    EXPECT_FALSE(valuesEqual(1, 2));
}
