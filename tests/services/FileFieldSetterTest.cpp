/*
 * Feeds typed text to a FileViewModel and checks where it lands in the file, with no store
 * involved. A table pairs each group and key with a reader, built by own() for fields of the file
 * and by related() for fields of a linked record, and show() turns the value back into text for
 * the comparison. The remaining tests cover what a single row can't show: several writes to one
 * view, toggles, form inputs and a picked contact.
 */
#include "services/files/FileViewModel.h"
#include "store/entities/Contact.h"
#include "store/entities/FileInfo.h"
#include "store/entities/FileMeter.h"
#include "store/entities/FormInput.h"
#include "store/entities/FormToggle.h"
#include "store/entities/Tenant.h"

#include <gtest/gtest.h>

#include <functional>

using namespace dv;

namespace {

// Followed by a parenthesis, u8 is an ordinary function call and not the literal prefix.
QString u8(const char *text) { return QString::fromUtf8(text); }

// What one (group, key) pair writes, read back as text ("" when empty, "-" when the
// target record is missing).
struct SetterCase {
    const char *group;
    const char *key;
    const char *typed;
    // Holds plain lambdas as well as the readers made by own() and related().
    std::function<QString(const File &)> read;
    const char *expected;
};

// Reals pass through QString::number with its default of six significant digits: 80.25 comes back
// unchanged, but a longer value in a new row would come back rounded. Integers are exact, as with
// 2500000000.
template <class V>
QString show(const std::optional<V> &value)
{
    // An unset value and an empty text look the same from here on.
    if (!value)
        return QString();
    // The branches have to be chosen at compile time, since QString::number() takes neither a text
    // nor a list.
    if constexpr (std::is_same_v<V, QString>)
        return *value;
    else if constexpr (std::is_same_v<V, QStringList>)
        return value->join(u',');
    else
        return QString::number(*value);
}

// Takes two member pointers, the link in File and the field in the linked record, and gives a
// reader that follows both. A missing record reads as "-", so it can't be mistaken for a record
// whose field is empty.
template <class R, class V>
std::function<QString(const File &)> related(ToOne<R> File::*relation, std::optional<V> R::*field)
{
    // Captured by value, because the reader lives on in the table after this call has returned.
    return [relation, field](const File &file) {
        const auto record = (file.*relation).target();
        return record ? show((*record).*field) : u8("-");
    };
}

// The counterpart of related() for fields held by the file itself, where no record can be missing.
template <class V>
std::function<QString(const File &)> own(std::optional<V> File::*field)
{
    return [field](const File &file) { return show(file.*field); };
}

// Some keys appear several times to show the parsing: " 3 " loses its spaces, "+7" its sign, and
// an integer field stays empty on "12.5", a real one on "120,5" or "inf". The auto code isn't
// optional, so it falls back to 0. An unknown info key gives "" and not "-", because the record is
// attached all the same.
const SetterCase kCases[] = {
    {"code", "auto", "1234", [](const File &f) { return QString::number(f.autoCode); }, "1234"},
    {"code", "auto", "auto", [](const File &f) { return QString::number(f.autoCode); }, "0"},
    {"code", "auto", "", [](const File &f) { return QString::number(f.autoCode); }, "0"},
    {"code", "manual", "A-12 ب", own(&File::manualCode), "A-12 ب"},
    {"info", "desc", "نورگیر", own(&File::description), "نورگیر"},
    {"info", "address", "خیابان اول", own(&File::address), "خیابان اول"},
    {"info", "room", " 3 ", own(&File::room), "3"},
    {"info", "room", "12.5", own(&File::room), ""},
    {"info", "room", "", own(&File::room), ""},
    {"info", "sahm", "6.5", related(&File::info, &FileInfo::percentageFromArea), "6.5"},
    {"info", "floor_one", "-1", related(&File::info, &FileInfo::floor), "-1"},
    {"info", "floor_all", "+7", related(&File::info, &FileInfo::totalFloors), "7"},
    {"info", "unit_one", "2", related(&File::info, &FileInfo::unit), "2"},
    {"info", "unit_all", "8", related(&File::info, &FileInfo::totalUnits), "8"},
    {"info", "build_year", "1398", related(&File::info, &FileInfo::buildYear), "1398"},
    {"info", "num_parking", "2", related(&File::info, &FileInfo::numberOfParking), "2"},
    {"info", "floor_space", "80.25", related(&File::info, &FileInfo::floorSpace), "80.25"},
    {"info", "dahane", "4", related(&File::info, &FileInfo::frontOfStore), "4"},
    {"info", "balcony", "6", related(&File::info, &FileInfo::balcony), "6"},
    {"info", "warehouse", "5", related(&File::info, &FileInfo::warehouse), "5"},
    {"info", "number_of_owners", "3", related(&File::info, &FileInfo::numberOfOwners), "3"},
    {"info", "manufacturer_share", "55.5", related(&File::info, &FileInfo::manufacturerShare), "55.5"},
    {"info", "grant_amount", "900", related(&File::info, &FileInfo::grantAmount), "900"},
    {"info", "amount_of_interest", "40", related(&File::info, &FileInfo::amountOfInterest), "40"},
    {"info", "delivery", "18", related(&File::info, &FileInfo::deliveryPeriod), "18"},
    {"info", "num_person", "4", related(&File::info, &FileInfo::numberOfPersons), "4"},
    {"info", "no_such_key", "4", related(&File::info, &FileInfo::floor), ""},
    {"meter", "area", "120.5", own(&File::area), "120.5"},
    {"meter", "area", "120,5", own(&File::area), ""},
    {"meter", "area", "inf", own(&File::area), ""},
    {"meter", "home", "95", own(&File::home), "95"},
    {"meter", "crossing", "12", related(&File::meter, &FileMeter::crossing), "12"},
    {"meter", "building", "200.5", related(&File::meter, &FileMeter::building), "200.5"},
    {"meter", "corrective", "180", related(&File::meter, &FileMeter::corrective), "180"},
    {"meter", "after_corrective", "170", related(&File::meter, &FileMeter::afterCorrective), "170"},
    {"price", "price_1", "1500", own(&File::price1), "1500"},
    {"price", "price_1", "", own(&File::price1), ""},
    {"price", "price_2", "2500000000", own(&File::price2), "2500000000"},
    {"price", "price_3", "3", own(&File::price3), "3"},
    {"price", "price_4", "4", own(&File::price4), "4"},
    {"price", "loan", "12.5", own(&File::loan), ""},
    {"price", "loan", "700", own(&File::loan), "700"},
    {"tenant", "name", "مریم", related(&File::tenant, &Tenant::name), "مریم"},
    {"tenant", "phone", "02188", related(&File::tenant, &Tenant::phone), "02188"},
    {"tenant", "rent", "20", related(&File::tenant, &Tenant::rent), "20"},
    {"tenant", "mortgage", "300", related(&File::tenant, &Tenant::mortgage), "300"},
    {"tenant", "due_date", "1735677000000", related(&File::tenant, &Tenant::dueDate), "1735677000000"},
    {"customer", "name_family", "علی رضایی", related(&File::customer, &Contact::fullName), "علی رضایی"},
    {"customer", "mobile_1", "09121111111", related(&File::customer, &Contact::mobile), "09121111111"},
    {"customer", "mobile_2", "09122222222", related(&File::customer, &Contact::mobile2), "09122222222"},
    {"customer", "phone_1", "021111", related(&File::customer, &Contact::phone), "021111"},
    {"customer", "phone_2", "021222", related(&File::customer, &Contact::phone2), "021222"},
    {"guard", "name_family", "نگهبان", related(&File::guard, &Contact::fullName), "نگهبان"},
    {"guard", "mobile_1", "09123333333", related(&File::guard, &Contact::mobile), "09123333333"},
    {"guard", "mobile_2", "09124444444", related(&File::guard, &Contact::mobile2), "09124444444"},
    {"guard", "phone_1", "021333", related(&File::guard, &Contact::phone), "021333"},
    {"guard", "phone_2", "021444", related(&File::guard, &Contact::phone2), "021444"},
    // Districts and the city come through their own events; they write nothing here.
    {"district", "district", "1", [](const File &f) { return show(f.districts); }, ""},
    {"city", "city", "1", [](const File &f) { return QString::number(f.city.targetId()); }, "0"},
};

TEST(FileFieldSetterTest, EachGroupAndKeyWritesItsFieldParsedByItsType)
{
    // Each row gets a new view, so an empty result means nothing was written. Whether bad input
    // clears an earlier value is not tested here.
    for (const SetterCase &c : kCases) {
        SCOPED_TRACE(std::string(c.group) + "." + c.key + " = " + c.typed);
        FileViewModel view;
        // setField() takes the key before the group, the reverse of the table's columns. All three
        // arguments are texts, so a swap would still compile.
        view.setField(u8(c.key), u8(c.group), u8(c.typed));
        EXPECT_EQ(c.read(view.file()), u8(c.expected));
    }
}

TEST(FileFieldSetterTest, DetailGroupsAttachTheirRecordOnceAndKeepItsOtherFields)
{
    FileViewModel view;
    view.setField(u8("floor_one"), u8("info"), u8("3"));
    // The first info field creates the record; the second has to find it and leave the floor
    // alone.
    const auto info = view.file().info.target();
    ASSERT_TRUE(info);
    view.setField(u8("unit_one"), u8("info"), u8("2"));
    EXPECT_EQ(view.file().info.target()->floor, 3) << "the second field joins the first record";
    EXPECT_EQ(view.file().info.target()->unit, 2);

    // A key the table does not know still attaches an empty record.
    FileViewModel other;
    other.setField(u8("unknown"), u8("meter"), u8("5"));
    EXPECT_TRUE(other.file().meter.target());
    // The group alone doesn't decide the target: "room" comes under info but is stored in the
    // file, so no info record is made.
    other.setField(u8("room"), u8("info"), u8("2"));
    EXPECT_FALSE(other.file().info.target()) << "room is the file's own field";
}

TEST(FileFieldSetterTest, TogglesAreAddedOnceAndTheFirstOccurrenceRemoved)
{
    FileViewModel view;
    // A toggle is stored as its parent key, a dot and its key, here "feature.701". The key is a
    // number in the form, but toggleValue() takes it as text.
    FormToggle lift;
    lift.key = 701;
    lift.parentKey = u8("feature");
    view.setToggle(lift, true);
    EXPECT_EQ(view.file().toggles, QStringList{u8("feature.701")});
    EXPECT_TRUE(view.toggleValue(u8("701"), u8("feature")));
    // Switching on twice puts the entry in the list twice, and each switching off takes out one,
    // so it needs two to clear the toggle.
    view.setToggle(lift, true);
    view.setToggle(lift, false);
    EXPECT_EQ(view.file().toggles, QStringList{u8("feature.701")}) << "one of two taken away";
    view.setToggle(lift, false);
    // The list is still set, only empty; the arrow needs it to be set.
    EXPECT_TRUE(view.file().toggles->isEmpty());
    EXPECT_FALSE(view.toggleValue(u8("701"), u8("feature")));
}

TEST(FileFieldSetterTest, AnInputWritesThroughItsGroupAndKeyAndAPickedContactBecomesTheCustomer)
{
    FileViewModel view;
    // The input names its own target: key "price_1" under parent "price" leads to the same field
    // as setField() with that pair.
    FormInput input;
    input.key = u8("price_1");
    input.parentKey = u8("price");
    view.setInputValue(input, u8("12"));
    EXPECT_EQ(view.file().price1, 12);

    // The id shows whether the same contact is kept: were a new one made for the typed mobile
    // number, the 7 would be lost.
    Contact contact;
    contact.id = 7;
    contact.fullName = u8("مینا");
    view.setCustomer(contact);
    view.setField(u8("mobile_1"), u8("customer"), u8("09125555555"));
    EXPECT_EQ(view.file().customer.target()->id, 7) << "later typing changes the picked contact";
    EXPECT_EQ(view.file().customer.target()->mobile, u8("09125555555"));
}

} // namespace
