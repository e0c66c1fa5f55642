// The file record written for the server when a file is created or edited.

#include "repositories/FileRepository.h"

#include "repositories/ContactRepository.h"
#include "repositories/DistrictRepository.h"
#include "repositories/HashtagRepository.h"
#include "server/JsonFields.h"
#include "store/entities/City.h"
#include "store/entities/Contact.h"
#include "store/entities/FileInfo.h"
#include "store/entities/FileMeter.h"
#include "store/entities/Location.h"
#include "store/entities/Tenant.h"
#include "store/entities/TradeTypes.h"
#include "store/entities/User.h"
#include "store/entities/Visit.h"

using namespace Qt::Literals::StringLiterals;
namespace json = boost::json;

namespace dv {

namespace {

// Keys keep the first value they receive.
void insertOnce(json::object &object, std::string_view key, json::value value)
{
    if (!object.contains(key))
        object.emplace(key, std::move(value));
}

// An unset optional becomes JSON null, so the key stays in the record; putIfSet is the choice when
// the key should be missing instead.
template <class T>
json::value valueOf(const std::optional<T> &value)
{
    if (!value)
        return nullptr;
    // The branch is picked at compile time, so the direct json::value conversion is never
    // instantiated for QString, which goes through toJsonString.
    if constexpr (std::is_same_v<T, QString>)
        return toJsonString(*value);
    else
        return json::value(*value);
}

template <class T>
void putIfSet(json::object &object, std::string_view key, const std::optional<T> &value)
{
    if (value)
        object.emplace(key, valueOf(value));
}

// The name and phone keys are present on every customer, with null for what is unset. The type is
// the trade type of the file, not a property of the contact.
json::object customerObject(const Contact &contact, qint64 tradeType)
{
    json::object out;
    out.emplace("name_family", valueOf(contact.fullName));
    out.emplace("mobile_1", valueOf(contact.mobile));
    out.emplace("mobile_2", valueOf(contact.mobile2));
    out.emplace("phone_1", valueOf(contact.phone));
    out.emplace("phone_2", valueOf(contact.phone2));
    out.emplace("type", tradeType);
    out.emplace("gender", contact.gender.value_or(1));
    // Unlike the phones, a missing server id leaves the key out rather than sending null.
    // toServerJson refreshes the id before this is called.
    if (contact.serverId)
        out.emplace("id", toJsonString(*contact.serverId));
    return out;
}

// Shaped like the customer, but with a fixed type, an address and no gender.
json::object guardObject(const Contact &contact)
{
    json::object out;
    out.emplace("type", 17);
    out.emplace("name_family", valueOf(contact.fullName));
    out.emplace("mobile_1", valueOf(contact.mobile));
    out.emplace("mobile_2", valueOf(contact.mobile2));
    out.emplace("phone_1", valueOf(contact.phone));
    out.emplace("phone_2", valueOf(contact.phone2));
    out.emplace("address", valueOf(contact.address));
    if (contact.serverId)
        out.emplace("id", toJsonString(*contact.serverId));
    return out;
}

// A missing title is sent as null, while a missing or empty server id leaves out the "id" key.
json::object titledReference(const std::optional<QString> &title, const std::optional<QString> &serverId)
{
    json::object out;
    out.emplace("title", valueOf(title));
    if (serverId && !serverId->isEmpty())
        out.emplace("id", toJsonString(*serverId));
    return out;
}

// Only the ending is compared, and case counts.
bool isPicture(const QString &document)
{
    return document.endsWith(u".jpg"_s) || document.endsWith(u".png"_s) || document.endsWith(u".jpeg"_s);
}

// The stored districts or hashtags of the ids, as title and id; ids no longer stored are left out.
template <class Repository>
json::array titledReferences(const Repository &repository, const QStringList &ids)
{
    json::array list;
    // The list follows the order of the ids, and an id given twice yields two entries.
    for (const QString &id : ids) {
        if (const auto named = repository.findByServerId(id))
            list.push_back(titledReference(named->title, named->serverId));
    }
    return list;
}

} // namespace

// Gathers the value groups "info", "meter", "tenant", "price" and "code" from the file and its
// related rows. Unset values are skipped and a group left empty is not written, so a file without
// any of them gives an empty object. toServerJson merges the groups into the full record.
json::object FileRepository::detailsToServerJson(const File &file) const
{
    json::object out;

    json::object info;
    // A room count of zero or less is treated like an unset one.
    if (file.room && *file.room > 0)
        info.emplace("room", *file.room);
    if (const auto row = file.info.target()) {
        putIfSet(info, "sahm", row->percentageFromArea);
        putIfSet(info, "floor_one", row->floor);
        putIfSet(info, "floor_all", row->totalFloors);
        putIfSet(info, "unit_one", row->unit);
        putIfSet(info, "unit_all", row->totalUnits);
        putIfSet(info, "build_year", row->buildYear);
        putIfSet(info, "floor_space", row->floorSpace);
        putIfSet(info, "dahane", row->frontOfStore);
        putIfSet(info, "balcony", row->balcony);
        putIfSet(info, "warehouse", row->warehouse);
        putIfSet(info, "number_of_owners", row->numberOfOwners);
        putIfSet(info, "manufacturer_share", row->manufacturerShare);
        putIfSet(info, "grant_amount", row->grantAmount);
        putIfSet(info, "amount_of_interest", row->amountOfInterest);
        putIfSet(info, "delivery", row->deliveryPeriod);
        putIfSet(info, "num_person", row->numberOfPersons);
        putIfSet(info, "num_parking", row->numberOfParking);
    }
    putIfSet(info, "address", file.address);
    putIfSet(info, "desc", file.description);
    if (!info.empty())
        out.emplace("info", std::move(info));

    const auto meterRow = file.meter.target();
    // Area and home lie on the file itself and the other measures on the related row, so either
    // source alone can start the group. A row with nothing set still ends in an empty object,
    // which the check below drops.
    if (meterRow || file.area || file.home) {
        json::object meter;
        putIfSet(meter, "area", file.area);
        putIfSet(meter, "home", file.home);
        if (meterRow) {
            putIfSet(meter, "crossing", meterRow->crossing);
            putIfSet(meter, "building", meterRow->building);
            putIfSet(meter, "corrective", meterRow->corrective);
            putIfSet(meter, "after_corrective", meterRow->afterCorrective);
        }
        if (!meter.empty())
            out.emplace("meter", std::move(meter));
    }

    const auto tenantRow = file.tenant.target();
    // A related tenant is sent only while the toggle "condition.701" is set on the file; otherwise
    // the row is ignored even if it is filled.
    if (tenantRow && file.toggles && file.toggles->contains(u"condition.701"_s)) {
        json::object tenant;
        putIfSet(tenant, "name", tenantRow->name);
        putIfSet(tenant, "phone", tenantRow->phone);
        putIfSet(tenant, "rent", tenantRow->rent);
        putIfSet(tenant, "mortgage", tenantRow->mortgage);
        putIfSet(tenant, "due_date", tenantRow->dueDate);
        if (!tenant.empty())
            out.emplace("tenant", std::move(tenant));
    }

    json::object price;
    putIfSet(price, "price_1", file.price1);
    putIfSet(price, "price_2", file.price2);
    putIfSet(price, "price_3", file.price3);
    putIfSet(price, "price_4", file.price4);
    putIfSet(price, "loan", file.loan);
    if (!price.empty())
        out.emplace("price", std::move(price));

    json::object code;
    putIfSet(code, "manual", file.manualCode);
    if (!code.empty())
        out.emplace("code", std::move(code));
    return out;
}

// Builds the record in a fixed order: basic fields, toggles, detail groups, then contacts and the
// other relations. Because insertOnce keeps the first value, this order decides which source wins
// when two use the same key, so moving a block can change the result.
json::object FileRepository::toServerJson(File &file) const
{
    const ContactRepository &contacts = *m_links.contacts;
    const auto customer = file.customer.target();
    const auto guard = file.guard.target();
    // A customer that has a server id gets it looked up again by mobile number: it takes the id of
    // the stored contact, or loses its id when none is found. A customer without an id is not
    // looked up, whereas the guard below is looked up in every case.
    if (customer && customer->serverId && !customer->serverId->isEmpty()) {
        const auto stored = contacts.findByMobile(customer->mobile);
        customer->serverId = stored ? stored->serverId : std::nullopt;
    }
    if (guard) {
        const auto stored = contacts.findByMobile(guard->mobile);
        guard->serverId = stored ? stored->serverId : std::nullopt;
    }

    json::object out;
    insertOnce(out, "trade_ref", file.tradeType);
    insertOnce(out, "type", file.propertyType);
    insertOnce(out, "dates", json::object{{"register", file.date}});
    insertOnce(out, "status", json::object{{"is_private", file.isPrivate}});

    if (file.toggles) {
        // Toggles are texts of the form group.number, collected into one array for each group. For
        // example "condition.701" and then "condition.5" give "condition": [701, 5].
        for (const QString &toggle : *file.toggles) {
            // The split is at the first point. With no point the whole text is the group and the
            // key is empty; an empty or non-numeric key fails the conversion and is written as 0.
            const qsizetype point = toggle.indexOf(u'.');
            const QString group = point < 0 ? toggle : toggle.left(point);
            const QString key = point < 0 ? QString() : toggle.mid(point + 1);
            bool ok = false;
            const qint64 number = key.toLongLong(&ok, 10);
            const std::string name = group.toStdString();
            json::value *existing = out.if_contains(name);
            // A group name may already be taken by a basic field. With "type", for instance, the
            // existing value is a number and not an array, so the toggle is skipped and the field
            // stays intact.
            if (!existing) {
                out.emplace(name, json::array{ok ? number : 0});
            } else if (existing->is_array()) {
                existing->get_array().push_back(ok ? number : 0);
            }
        }
    }

    // These come after the toggles, so a toggle group named "price" would keep its array and the
    // price object would be dropped. The returned temporary lives as long as the loop, which
    // allows its values to be moved out.
    for (auto &group : detailsToServerJson(file))
        insertOnce(out, group.key(), std::move(group.value()));

    if (customer)
        insertOnce(out, "customer_ref", customerObject(*customer, file.tradeType));
    if (guard)
        insertOnce(out, "guard", guardObject(*guard));

    // The position is sent for offer trades only; a coordinate that is unset becomes null.
    if (isOfferTrade(file.tradeType)) {
        if (const auto location = file.location.target())
            insertOnce(out, "map", json::object{{"lat", valueOf(location->lat)}, {"lng", valueOf(location->lng)}});
    }

    // The ids decide whether the key is written, not the matches: if none of them is stored,
    // "district" is an empty array. The same holds for the hashtags.
    if (file.districts && !file.districts->isEmpty())
        insertOnce(out, "district", titledReferences(*m_links.districts, *file.districts));
    if (file.hashtags && !file.hashtags->isEmpty())
        insertOnce(out, "hashtag", titledReferences(*m_links.hashtags, *file.hashtags));

    const bool hasDocuments = file.documents && !file.documents->isEmpty();
    if (hasDocuments) {
        json::array links;
        for (const QString &document : *file.documents)
            links.push_back(toJsonString(document));
        insertOnce(out, "media_links", std::move(links));
    }
    // All six keys are written whenever there is a visit row, with null for unset ones.
    if (const auto visit = file.visit.target()) {
        json::object hours;
        hours.emplace("free", valueOf(visit->free));
        hours.emplace("morning_from", valueOf(visit->morningFrom));
        hours.emplace("morning_to", valueOf(visit->morningTo));
        hours.emplace("evening_from", valueOf(visit->eveningFrom));
        hours.emplace("evening_to", valueOf(visit->eveningTo));
        hours.emplace("days", valueOf(visit->days));
        insertOnce(out, "visit_hour", std::move(hours));
    }
    // Plain assignment, unlike the insertOnce calls around it: the agent replaces a value already
    // under this key, such as one from a toggle group.
    if (const auto agent = file.agent.target())
        out["agent_ref"] = valueOf(agent->serverId);
    if (const auto city = file.city.target())
        insertOnce(out, "city_ref", valueOf(city->serverId));
    insertOnce(out, "label", file.label);
    // The cover depends on there being documents; without them even a chosen cover is not sent. A
    // chosen cover wins, otherwise the first picture in list order is taken: "plan.pdf", "a.jpg",
    // "b.png" gives "a.jpg". With no picture among them the cover is an empty text.
    if (hasDocuments) {
        QString cover;
        if (file.cover) {
            cover = *file.cover;
        } else {
            for (const QString &document : *file.documents) {
                if (isPicture(document)) {
                    cover = document;
                    break;
                }
            }
        }
        insertOnce(out, "cover", toJsonString(cover));
    }
    return out;
}

} // namespace dv
