/*
 * Turns a stored File and the rows linked to it into display text, and into a JSON object. Text
 * reads meet in detailValue: a numeric key is answered from the file's toggles, any other key by
 * namedDetailValue, from the File itself or its info, meter or tenant row. The short accessors are
 * fixed key and group pairs on that path, while valueOfInput tries the customer's or guard's
 * contact first. A missing value ends as an empty text, not as an error. toJson takes the raw
 * fields instead. Views built on one shared File also share its toggle cache.
 */
#include "services/files/FileViewModel.h"

#include "repositories/FileSearchQueryBuilder.h"
#include "server/JsonFields.h"
#include "services/files/FileJson.h"
#include "services/files/FileLabels.h"
#include "store/entities/City.h"
#include "store/entities/Contact.h"
#include "store/entities/FileInfo.h"
#include "store/entities/FileMeter.h"
#include "store/entities/FileNote.h"
#include "store/entities/FormInput.h"
#include "store/entities/FormToggle.h"
#include "store/entities/Location.h"
#include "store/entities/Tenant.h"
#include "store/entities/TradeTypes.h"
#include "store/entities/User.h"
#include "store/entities/Visit.h"

#include <QtCore/QRegularExpression>

#include <boost/json/array.hpp>

using namespace Qt::Literals::StringLiterals;
namespace json = boost::json;

namespace dv {

namespace {

// Keeps "not set" apart from zero: 0 gives "0", and only an unset value gives none.
std::optional<QString> textOf(const std::optional<qint64> &value)
{
    return value ? std::optional<QString>(QString::number(*value)) : std::nullopt;
}

// Goes through formatDecimal, so at most two decimals are kept: 12.5 gives "12.5" and 80.0 gives
// "80".
std::optional<QString> textOf(const std::optional<double> &value)
{
    return value ? std::optional<QString>(formatDecimal(*value)) : std::nullopt;
}

// None has two meanings here, an unknown key and a field that is not set; the callers treat both
// alike. The keys are matched exactly, so a new form key needs its own line here before its value
// can appear.
std::optional<QString> infoValue(const FileInfo &info, const QString &key)
{
    if (key == u"sahm") return textOf(info.percentageFromArea);
    if (key == u"floor_one") return textOf(info.floor);
    if (key == u"floor_all") return textOf(info.totalFloors);
    if (key == u"unit_one") return textOf(info.unit);
    if (key == u"unit_all") return textOf(info.totalUnits);
    if (key == u"build_year") return textOf(info.buildYear);
    if (key == u"num_parking") return textOf(info.numberOfParking);
    if (key == u"floor_space") return textOf(info.floorSpace);
    if (key == u"dahane") return textOf(info.frontOfStore);
    if (key == u"balcony") return textOf(info.balcony);
    if (key == u"warehouse") return textOf(info.warehouse);
    if (key == u"number_of_owners") return textOf(info.numberOfOwners);
    if (key == u"manufacturer_share") return textOf(info.manufacturerShare);
    if (key == u"grant_amount") return textOf(info.grantAmount);
    if (key == u"amount_of_interest") return textOf(info.amountOfInterest);
    if (key == u"delivery") return textOf(info.deliveryPeriod);
    if (key == u"num_person") return textOf(info.numberOfPersons);
    return std::nullopt;
}

std::optional<QString> meterValue(const FileMeter &meter, const QString &key)
{
    if (key == u"crossing") return textOf(meter.crossing);
    if (key == u"building") return textOf(meter.building);
    if (key == u"corrective") return textOf(meter.corrective);
    if (key == u"after_corrective") return textOf(meter.afterCorrective);
    return std::nullopt;
}

std::optional<QString> tenantValue(const Tenant &tenant, const QString &key)
{
    if (key == u"name") return tenant.name;
    if (key == u"phone") return tenant.phone;
    if (key == u"rent") return textOf(tenant.rent);
    if (key == u"mortgage") return textOf(tenant.mortgage);
    if (key == u"due_date") return textOf(tenant.dueDate);
    return std::nullopt;
}

// Unlike the lookups above, a known key gives a value even when the field is unset, namely an
// empty text. None therefore means only that the key is no contact key, and valueOfInput relies on
// this to decide whether to look further.
std::optional<QString> contactValue(const Contact &contact, const QString &key)
{
    if (key == u"mobile_1") return contact.mobile.value_or(QString());
    if (key == u"mobile_2") return contact.mobile2.value_or(QString());
    if (key == u"phone_1") return contact.phone.value_or(QString());
    if (key == u"phone_2") return contact.phone2.value_or(QString());
    if (key == u"name_family") return contact.fullName.value_or(QString());
    return std::nullopt;
}

// The codes 11 and 15 are the archived forms of 3 and 7, since archiving adds 8 to a trade code.
// Both forms have to be listed, or an archived file would switch to the other pair of amounts.
bool isPartnershipCode(qint64 trade) { return trade == 3 || trade == 7 || trade == 11 || trade == 15; }

// Writes the id of the linked row, not the row itself. Id 0 means no link, and the key is then
// left out rather than written as 0.
template <class U>
void putLink(json::object &out, std::string_view key, const ToOne<U> &link)
{
    if (const ObjectId id = link.targetId())
        out[key] = qint64(id);
}

} // namespace

FileViewModel::FileViewModel() : m_file(std::make_shared<File>()) {}

FileViewModel::FileViewModel(File file) : m_file(std::make_shared<File>(std::move(file))) {}

// Shares the caller's File instead of copying it, so a change made through either side is seen by
// both. A null pointer is replaced by a fresh File, because the methods dereference m_file without
// a check.
FileViewModel::FileViewModel(std::shared_ptr<File> file)
    : m_file(file ? std::move(file) : std::make_shared<File>())
{
}

// The form of the key alone picks the source. With group "info", key "12" asks for the toggle
// "info.12" and gives "true" or an empty text, while key "room" reads a named field.
QString FileViewModel::detailValue(const QString &key, const QString &group) const
{
    if (isNumericText(key))
        return toggleValue(key, group) ? u"true"_s : QString();
    return namedDetailValue(key, group).value_or(QString());
}

// Looks up "group.key" in the file's toggles and remembers the answer, on or off, on the File.
// Although the method is const, it writes to that shared cache. A remembered name is not compared
// with the toggles again, so code that changes the toggles of a File already read must drop its
// cached answers too.
bool FileViewModel::toggleValue(const QString &key, const QString &group) const
{
    const QString name = group + u'.' + key;
    const auto cached = m_file->toggleCache.constFind(name);
    if (cached != m_file->toggleCache.cend())
        return *cached;
    // A file without toggles counts as having each of them off, and that answer is cached as well.
    const bool on = m_file->toggles && m_file->toggles->contains(name);
    m_file->toggleCache.insert(name, on);
    return on;
}

// Fields kept on the File are tried before the linked row, so "room" or "area" is found even when
// the file has no info or meter row. An unknown group, an unknown key, an unset field and a
// missing row all end as none.
std::optional<QString> FileViewModel::namedDetailValue(const QString &key, const QString &group) const
{
    const File &f = *m_file;
    if (group == u"code") {
        if (key == u"auto") return QString::number(f.autoCode);
        if (key == u"manual") return f.manualCode;
    } else if (group == u"info") {
        if (key == u"desc") return f.description;
        if (key == u"address") return f.address;
        if (key == u"room") return textOf(f.room);
        if (const auto info = f.info.target())
            return infoValue(*info, key);
    } else if (group == u"meter") {
        if (key == u"area") return textOf(f.area);
        if (key == u"home") return textOf(f.home);
        if (const auto meter = f.meter.target())
            return meterValue(*meter, key);
    } else if (group == u"price") {
        if (key == u"price_1") return textOf(f.price1);
        if (key == u"price_2") return textOf(f.price2);
        if (key == u"price_3") return textOf(f.price3);
        if (key == u"price_4") return textOf(f.price4);
        if (key == u"loan") return textOf(f.loan);
    } else if (group == u"tenant") {
        if (const auto tenant = f.tenant.target())
            return tenantValue(*tenant, key);
    }
    return std::nullopt;
}

// For the groups "customer" and "guard" the linked contact answers first. A known contact key
// stops there even when its text is empty. With no contact, or with a key the contact does not
// know, the read goes on to detailValue, which has no named fields for these two groups but can
// still answer a numeric key as a toggle.
QString FileViewModel::valueOfInput(const FormInput &input) const
{
    const QString key = input.key.value_or(QString());
    const QString group = input.parentKey.value_or(QString());
    std::shared_ptr<Contact> contact;
    if (group == u"customer")
        contact = m_file->customer.target();
    else if (group == u"guard")
        contact = m_file->guard.target();
    if (contact) {
        if (auto value = contactValue(*contact, key))
            return *value;
    }
    return detailValue(key, group);
}

// Skips the contacts: a "customer" or "guard" input with a named key gives an empty text here,
// where valueOfInput would give the contact's value.
QString FileViewModel::valueOfField(const FormInput &input) const
{
    return detailValue(input.key.value_or(QString()), input.parentKey.value_or(QString()));
}

QString FileViewModel::valueOfField(const FormToggle &toggle) const
{
    // A toggle without a key names no toggle; its text is then read as a detail key "".
    const QString key = toggle.key ? QString::number(*toggle.key) : QString();
    return detailValue(key, toggle.parentKey.value_or(QString()));
}

QString FileViewModel::autoCode() const { return detailValue(u"auto"_s, u"code"_s); }
QString FileViewModel::manualCode() const { return detailValue(u"manual"_s, u"code"_s); }
QString FileViewModel::description() const { return detailValue(u"desc"_s, u"info"_s); }
QString FileViewModel::address() const { return detailValue(u"address"_s, u"info"_s); }
QString FileViewModel::buildYear() const { return detailValue(u"build_year"_s, u"info"_s); }
QString FileViewModel::floorNumber() const { return detailValue(u"floor_one"_s, u"info"_s); }
QString FileViewModel::roomCount() const { return detailValue(u"room"_s, u"info"_s); }
QString FileViewModel::floorSpace() const { return detailValue(u"floor_space"_s, u"info"_s); }
QString FileViewModel::landArea() const { return detailValue(u"area"_s, u"meter"_s); }
QString FileViewModel::buildingArea() const { return detailValue(u"home"_s, u"meter"_s); }

// The property type decides which area stands for the file. There is no second choice: type 55
// without a floor space gives an empty text even when the land area is set.
QString FileViewModel::mainArea() const
{
    switch (m_file->propertyType) {
    case 50:
    case 54:
        return buildingArea();
    case 55:
        return floorSpace();
    default:
        return landArea();
    }
}

// Partnership trades keep their amounts on the info row, the others on the File as prices. Trade
// 11 reads "grant_amount" and trade 1 reads "price_1". secondAmount must split the trades the same
// way, or the two amounts would come from different pairs.
QString FileViewModel::firstAmount() const
{
    if (isPartnershipCode(m_file->tradeType))
        return detailValue(u"grant_amount"_s, u"info"_s);
    return detailValue(u"price_1"_s, u"price"_s);
}

QString FileViewModel::secondAmount() const
{
    if (isPartnershipCode(m_file->tradeType))
        return detailValue(u"amount_of_interest"_s, u"info"_s);
    return detailValue(u"price_2"_s, u"price"_s);
}

// The labels are picked from the trade type alone, separately from the amounts above, so a change
// to isPartnershipCode has to be checked against these label functions too.
QString FileViewModel::firstAmountLabel() const { return firstAmountLabelOf(m_file->tradeType); }
QString FileViewModel::secondAmountLabel() const { return secondAmountLabelOf(m_file->tradeType); }

QString FileViewModel::cityTitle() const
{
    const auto city = m_file->city.target();
    return city ? city->title.value_or(QString()) : QString();
}

QString FileViewModel::districtNames() const
{
    if (!m_file->districtNames)
        return QString();
    // Works on a copy, because replace changes the text in place and the File must keep its
    // separators.
    QString names = *m_file->districtNames;
    return names.replace(kNameSeparator.toString(), u" "_s);
}

// The address is added only for offer trades and only on request. The dash appears only between
// two non-empty parts: districts "A B" and street "C" give "A B - C", and either one alone stands
// without a dash.
QString FileViewModel::locationText(bool showAddress) const
{
    QString text = districtNames();
    if (showAddress && isOfferTrade(m_file->tradeType)) {
        const QString street = address();
        if (!text.isEmpty() && !street.isEmpty())
            text += u" - "_s;
        text += street;
    }
    return text;
}

bool FileViewModel::isPinnedBy(const QString &userServerId) const
{
    return m_file->pin && m_file->pin->contains(userServerId);
}

// Links are written as row ids, except the notes, which are written out whole through
// fileNoteToJson. The match count is the one the File already holds; none is computed here.
json::object FileViewModel::toJson() const
{
    const File &f = *m_file;
    json::object out;
    out["id"] = f.id;
    out["trade_type"] = f.tradeType;
    out["property_type"] = f.propertyType;
    out["date"] = f.date;
    out["edit_date"] = f.editDate;
    out["view_count"] = f.viewCount;
    out["is_private"] = f.isPrivate;
    out["draft"] = f.draft;
    out["recycle_bin"] = f.recycleBin;
    out["label"] = f.label;
    out["auto_code"] = f.autoCode;
    putLink(out, "user_id", f.user);
    putLink(out, "agent_id", f.agent);
    filejson::putIfSet(out, "server_id", f.serverId);
    filejson::putIfSet(out, "pin", f.pin);
    filejson::putIfSet(out, "not_seen", f.notSeen);
    filejson::putIfSet(out, "documents", f.documents);
    putLink(out, "customer_id", f.customer);
    putLink(out, "guard_id", f.guard);
    // A file without notes gets no "notes" key at all, so a reader must not expect an empty array.
    if (!f.notes.isEmpty()) {
        json::array notes;
        for (const FileNote &note : f.notes)
            notes.push_back(fileNoteToJson(note));
        out["notes"] = std::move(notes);
    }
    filejson::putIfSet(out, "hashtags", f.hashtags);
    filejson::putIfSet(out, "districts", f.districts);
    filejson::putIfSet(out, "district_names", f.districtNames);
    filejson::putIfSet(out, "hashtag_names", f.hashtagNames);
    filejson::putIfSet(out, "manual_code", f.manualCode);
    filejson::putIfSet(out, "description", f.description);
    filejson::putIfSet(out, "address", f.address);
    filejson::putIfSet(out, "cover", f.cover);
    filejson::putIfSet(out, "area", f.area);
    filejson::putIfSet(out, "home", f.home);
    filejson::putIfSet(out, "price_1", f.price1);
    filejson::putIfSet(out, "price_2", f.price2);
    filejson::putIfSet(out, "price_3", f.price3);
    filejson::putIfSet(out, "price_4", f.price4);
    filejson::putIfSet(out, "loan", f.loan);
    filejson::putIfSet(out, "room", f.room);
    filejson::putIfSet(out, "customer_name", f.customerName);
    filejson::putIfSet(out, "customer_mobile", f.customerMobile);
    putLink(out, "info_id", f.info);
    putLink(out, "meter_id", f.meter);
    putLink(out, "tenant_id", f.tenant);
    putLink(out, "visit_id", f.visit);
    putLink(out, "city_id", f.city);
    putLink(out, "location_id", f.location);
    // This key is always present: a file with no stored ad status is written as 0.
    out["ad_status"] = f.dbAdStatus().value_or(0);
    filejson::putIfSet(out, "toggles", f.toggles);
    filejson::putIfSet(out, "match_count", f.matchCount);
    return out;
}

json::object fileNoteToJson(const FileNote &note)
{
    json::object out;
    out["id"] = note.id;
    out["created_date"] = note.createdDate;
    // A note without a stored message type is written as type 1, so the key is always there.
    out["message_type"] = note.dbMessageType().value_or(1);
    filejson::putIfSet(out, "server_id", note.serverId);
    filejson::putIfSet(out, "message", note.message);
    filejson::putIfSet(out, "file_id", note.fileServerId);
    putLink(out, "user_id", note.user);
    filejson::putIfSet(out, "documents", note.documents);
    filejson::putIfSet(out, "replied_to", note.repliedTo);
    return out;
}

// Rounds to two decimals, then cuts the trailing zeros together with the point if nothing is left
// behind it: 12.50 gives "12.5" and 100.00 gives "100". The zeros of the whole part are safe
// because two decimals are always printed, so the point stands between them and the end of the
// text.
QString formatDecimal(double value)
{
    static const QRegularExpression trailing(u"\\.?0*$"_s);
    QString text = QString::number(value, 'f', 2);
    const QRegularExpressionMatch match = trailing.match(text);
    if (match.hasMatch())
        text.truncate(match.capturedStart());
    return text;
}

std::optional<double> tryParseDouble(const QString &text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

} // namespace dv
