/*
 * Writes what the user enters in the file form into the file held by the view model. An input's
 * group picks the part of the file and its key picks the field; text is stored as typed or parsed
 * to a whole or decimal number. The same key tables also answer which inputs are numeric, so
 * writing and asking must stay in agreement. Toggles and the customer are set by methods of their
 * own.
 */
#include "services/files/FileViewModel.h"

#include "store/entities/Contact.h"
#include "store/entities/FileInfo.h"
#include "store/entities/FileMeter.h"
#include "store/entities/FormInput.h"
#include "store/entities/FormToggle.h"
#include "store/entities/Tenant.h"

#include <cmath>
#include <memory>

namespace dv {

namespace {

// A whole number with blanks around and a sign allowed; "12.5", "" and words are none.
std::optional<qint64> integerOf(const QString &text)
{
    bool ok = false;
    // A number outside the range of qint64 also fails here and gives none, so 9223372036854775808
    // is not cut down to the largest value.
    const qint64 value = text.trimmed().toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// A decimal with a point; "120,5", "" and words are none, and so are "inf" and "nan",
// which no field can hold.
std::optional<double> decimalOf(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

// The file's record of that relation, a new one when it has none; set again on the file
// after the change so that a new record is attached.
template <class Record, class Change>
void changeRelated(ToOne<Record> &relation, Change &&change)
{
    // The change reports nothing back, so the record is attached whether or not the key matched
    // one of its fields.
    std::shared_ptr<Record> record = relation.target();
    if (!record)
        record = std::make_shared<Record>();
    change(*record);
    relation.setTarget(std::move(record));
}

// Each row ties a form key to a member of FileInfo. setInfo uses the rows to write and
// numberKindOf uses them to tell the kind, so a new row serves both. A key belongs in one table
// only, because the whole numbers are searched first.
struct InfoInteger { const char16_t *key; std::optional<qint64> FileInfo::*field; };
struct InfoDecimal { const char16_t *key; std::optional<double> FileInfo::*field; };
const InfoInteger kInfoIntegers[] = {
    {u"floor_one", &FileInfo::floor},
    {u"floor_all", &FileInfo::totalFloors},
    {u"unit_one", &FileInfo::unit},
    {u"unit_all", &FileInfo::totalUnits},
    {u"build_year", &FileInfo::buildYear},
    {u"num_parking", &FileInfo::numberOfParking},
    {u"number_of_owners", &FileInfo::numberOfOwners},
    {u"grant_amount", &FileInfo::grantAmount},
    {u"amount_of_interest", &FileInfo::amountOfInterest},
    {u"delivery", &FileInfo::deliveryPeriod},
    {u"num_person", &FileInfo::numberOfPersons},
};
const InfoDecimal kInfoDecimals[] = {
    {u"sahm", &FileInfo::percentageFromArea},
    {u"floor_space", &FileInfo::floorSpace},
    {u"dahane", &FileInfo::frontOfStore},
    {u"balcony", &FileInfo::balcony},
    {u"warehouse", &FileInfo::warehouse},
    {u"manufacturer_share", &FileInfo::manufacturerShare},
};

// Text that does not parse clears the field: "floor_one" with "3" stores 3, and with "" or "3.5"
// it stores none. A key found in neither table changes nothing.
void setInfo(FileInfo &info, const QString &key, const QString &text)
{
    for (const auto &entry : kInfoIntegers) {
        if (key == entry.key) {
            info.*entry.field = integerOf(text);
            return;
        }
    }
    for (const auto &entry : kInfoDecimals) {
        if (key == entry.key) {
            info.*entry.field = decimalOf(text);
            return;
        }
    }
}

// All four are decimals. Their keys are listed again in numberKindOf, so a key added here has to
// be added there too.
void setMeter(FileMeter &meter, const QString &key, const QString &text)
{
    if (key == u"crossing") meter.crossing = decimalOf(text);
    else if (key == u"building") meter.building = decimalOf(text);
    else if (key == u"corrective") meter.corrective = decimalOf(text);
    else if (key == u"after_corrective") meter.afterCorrective = decimalOf(text);
}

// Name and phone keep the text as typed, even when it is empty; the other three are whole numbers
// and become none when the text does not parse.
void setTenant(Tenant &tenant, const QString &key, const QString &text)
{
    if (key == u"name") tenant.name = text;
    else if (key == u"phone") tenant.phone = text;
    else if (key == u"rent") tenant.rent = integerOf(text);
    else if (key == u"mortgage") tenant.mortgage = integerOf(text);
    else if (key == u"due_date") tenant.dueDate = integerOf(text);
}

// Serves both the customer and the guard, whose inputs share these keys and differ only in their
// group.
void setPerson(Contact &contact, const QString &key, const QString &text)
{
    if (key == u"name_family") contact.fullName = text;
    else if (key == u"mobile_1") contact.mobile = text;
    else if (key == u"mobile_2") contact.mobile2 = text;
    else if (key == u"phone_1") contact.phone = text;
    else if (key == u"phone_2") contact.phone2 = text;
}

// Returns a pointer to the member, not its value, so one lookup serves setField for writing and
// numberKindOf for asking. Null means the key is no price.
std::optional<qint64> File::*priceField(const QString &key)
{
    if (key == u"price_1") return &File::price1;
    if (key == u"price_2") return &File::price2;
    if (key == u"price_3") return &File::price3;
    if (key == u"price_4") return &File::price4;
    if (key == u"loan") return &File::loan;
    return nullptr;
}

// Joins the parent key and the number with a point: parent "info" and key 3 give "info.3". A
// missing parent becomes empty text and a missing key 0. This text identifies the toggle in both
// the cache and the list.
QString toggleText(const FormToggle &toggle)
{
    return toggle.parentKey.value_or(QString()) + u'.' + QString::number(toggle.key.value_or(0));
}

} // namespace

// The group is matched first, then the key within it. A group that is not listed here leaves the
// file as it was.
void FileViewModel::setField(const QString &key, const QString &group, const QString &text)
{
    File &file = *m_file;
    if (group == u"code") {
        if (key == u"auto")
            file.autoCode = integerOf(text).value_or(0);
        else if (key == u"manual")
            file.manualCode = text;
    } else if (group == u"info") {
        // These three fields lie on the file itself and must be tested first; any other key of the
        // group goes to the related FileInfo record.
        if (key == u"desc")
            file.description = text;
        else if (key == u"address")
            file.address = text;
        else if (key == u"room")
            file.room = integerOf(text);
        else
            changeRelated(file.info, [&](FileInfo &info) { setInfo(info, key, text); });
    } else if (group == u"meter") {
        // Area and home are also the file's own fields, while the remaining measures belong to the
        // FileMeter record.
        if (key == u"area")
            file.area = decimalOf(text);
        else if (key == u"home")
            file.home = decimalOf(text);
        else
            changeRelated(file.meter, [&](FileMeter &meter) { setMeter(meter, key, text); });
    } else if (group == u"price") {
        // An unknown key gives a null member pointer, which must not be written through, so the
        // test skips it.
        if (const auto field = priceField(key))
            file.*field = integerOf(text);
    } else if (group == u"tenant") {
        changeRelated(file.tenant, [&](Tenant &tenant) { setTenant(tenant, key, text); });
    } else if (group == u"customer") {
        // Edits the contact the file already points to, or begins a new one; setCustomer below
        // puts another contact in its place instead.
        changeRelated(file.customer, [&](Contact &contact) { setPerson(contact, key, text); });
    } else if (group == u"guard") {
        changeRelated(file.guard, [&](Contact &contact) { setPerson(contact, key, text); });
    }
}

// Tells how setField will parse an input's text, without needing a file. In the group "info", for
// example, "room" is whole, "sahm" is decimal and "desc" is none. A key that setField starts to
// parse must be reported here as well.
FileViewModel::FieldNumber FileViewModel::numberKindOf(const QString &key, const QString &group)
{
    // The same keys as setField above.
    if (group == u"code")
        return key == u"auto" ? FieldNumber::whole : FieldNumber::none;
    if (group == u"info") {
        if (key == u"room")
            return FieldNumber::whole;
        for (const auto &entry : kInfoIntegers) {
            if (key == entry.key)
                return FieldNumber::whole;
        }
        for (const auto &entry : kInfoDecimals) {
            if (key == entry.key)
                return FieldNumber::decimal;
        }
        return FieldNumber::none;
    }
    if (group == u"meter") {
        const bool known = key == u"area" || key == u"home" || key == u"crossing" || key == u"building"
                           || key == u"corrective" || key == u"after_corrective";
        return known ? FieldNumber::decimal : FieldNumber::none;
    }
    // Every price is whole, so it is enough that the key has a field.
    if (group == u"price")
        return priceField(key) ? FieldNumber::whole : FieldNumber::none;
    if (group == u"tenant")
        return key == u"rent" || key == u"mortgage" || key == u"due_date" ? FieldNumber::whole : FieldNumber::none;
    return FieldNumber::none;
}

void FileViewModel::setInputValue(const FormInput &input, const QString &text)
{
    // The input's parent key serves as the group. A missing one becomes empty text, which matches
    // no group, so nothing is written.
    setField(input.key.value_or(QString()), input.parentKey.value_or(QString()), text);
}

void FileViewModel::setToggle(const FormToggle &toggle, bool selected)
{
    File &file = *m_file;
    const QString text = toggleText(toggle);
    // The list is created before either branch uses it, so clearing a toggle on a file without a
    // list leaves an empty list, not none.
    if (!file.toggles)
        file.toggles = QStringList();
    // The cache and the list hold the same text and have to change together.
    if (selected) {
        file.toggleCache.insert(text, true);
        file.toggles->append(text);
    } else {
        file.toggleCache.remove(text);
        file.toggles->removeOne(text);
    }
}

void FileViewModel::setCustomer(const Contact &contact)
{
    m_file->customer.setTarget(contact);
}

} // namespace dv
