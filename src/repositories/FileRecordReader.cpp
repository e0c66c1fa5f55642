// The file record from the server: the upsert, the clearing and the storing of a file with
// its related rows.

#include "repositories/FileRepository.h"

#include "repositories/CityRepository.h"
#include "repositories/ContactRepository.h"
#include "repositories/DistrictRepository.h"
#include "repositories/FileRecordMapper.h"
#include "repositories/HashtagRepository.h"
#include "server/JsonFields.h"
#include "store/entities/City.h"
#include "store/entities/Contact.h"
#include "store/entities/FileInfo.h"
#include "store/entities/FileMeter.h"
#include "store/entities/FormToggle.h"
#include "store/entities/Location.h"
#include "store/entities/Tenant.h"
#include "store/entities/TradeTypes.h"
#include "store/entities/Visit.h"

#include <boost/json/serialize.hpp>

namespace json = boost::json;

namespace dv {

namespace {

// The text form of a reference: a text as it is, anything else as its JSON text.
QString referenceText(const json::value &value)
{
    // Serializing a string would wrap it in JSON quotes, and the quotes would become part of the
    // id looked up; a number such as 12 simply becomes the text 12.
    if (value.is_string())
        return toQString(value.get_string());
    return QString::fromStdString(json::serialize(value));
}

// Treats an absent key and an explicit null alike. The pointer leads into the record, so it holds
// only while the record lives unchanged.
const json::value *present(const json::object &record, std::string_view key)
{
    const auto it = record.find(key);
    if (it == record.end() || it->value().is_null())
        return nullptr;
    return &it->value();
}

// Stores the related row if there is one. It has to run before the file itself is put, because a
// new row gets its id only here and the file's record keeps that id.
template <class T>
void putTarget(LocalRepository &repository, ToOne<T> &relation)
{
    if (const auto row = relation.target()) {
        repository.put(*row);
        // The owner's record refers to the id the row has now.
        relation.setTarget(row);
    }
}

// Deletes the related row and unlinks it. An id of 0 belongs to a row that was never stored, so
// there is nothing to delete, but the relation is still cleared.
template <class T>
void removeTarget(LocalRepository &repository, ToOne<T> &relation)
{
    if (relation.hasTarget()) {
        if (const ObjectId id = relation.targetId())
            repository.removeById<T>(id);
        relation.clear();
    }
}

// Districts and hashtags: each item is an object to store or the id of a stored one; the
// file keeps the ids and the names, in the items' order.
template <class Resolve>
void readNamedReferences(const json::array &items, std::optional<QStringList> &ids, std::optional<QString> &names,
                         Resolve resolve)
{
    // Both are made even for an empty array, so the file then holds an empty list;
    // putWithRelations turns an empty district list back into an absent one.
    if (!ids)
        ids = QStringList();
    if (!names)
        names = QString();
    for (const json::value &item : items) {
        const auto named = resolve(item);
        // An item that resolves to nothing adds neither id nor name, which keeps the two in step.
        if (!named)
            continue;
        ids->append(named->serverId.value_or(QString()));
        // The separator follows each name, the last one too: titles A and B give A, separator, B,
        // separator. Code that edits the names has to keep this form.
        names->append(named->title.value_or(QString()) + kNameSeparator);
    }
}

} // namespace

std::optional<File> FileRepository::findByServerId(const QString &serverId) const
{
    return box<File>().query(File_::serverId.equals(serverId)).build().findFirst();
}

// A match tag is identified by three values together: the property type, the id of the offering
// file and the id of the requesting file.
std::optional<MatchTag> FileRepository::findMatchTag(qint64 propertyType, const QString &propertyFileId,
                                                     const QString &requestFileId) const
{
    return box<MatchTag>()
        .query(MatchTag_::propertyType.equals(propertyType) & MatchTag_::propertyFileId.equals(propertyFileId)
               & MatchTag_::requestFileId.equals(requestFileId))
        .build()
        .findFirst();
}

// Tags are stored from the offer's side, so the two ids swap places with the kind of file: an
// offer puts its own id first, a request puts the other file's id first. No tag, or a tag without
// a status, gives unknown.
MatchTagType FileRepository::matchStatusOf(const File &file, const QString &matchFileServerId) const
{
    const QString own = file.serverId.value_or(QString());
    const bool offer = isOfferTrade(file.tradeType);
    const auto tag = findMatchTag(file.propertyType, offer ? own : matchFileServerId, offer ? matchFileServerId : own);
    return tag ? tag->tag.value_or(MatchTagType::unknown) : MatchTagType::unknown;
}

// Empties a stored file before a server record is read into it, so that values the record leaves
// out do not survive from the last reading. The field changes stay in memory until the file is
// put, but the four related rows below leave the store at once. The location and the notSeen list
// are kept: the upsert still needs both.
void FileRepository::clearFields(File &file)
{
    file.description = QString();
    file.address = QString();
    file.manualCode = QString();
    file.customerName = QString();
    file.customerMobile = QString();
    file.autoCode = 0;
    file.area.reset();
    file.home.reset();
    file.price1.reset();
    file.price2.reset();
    file.price3.reset();
    file.price4.reset();
    file.loan.reset();
    file.room.reset();
    file.cover.reset();
    file.toggles = QStringList();

    // These three are only unlinked. Their rows are found by server id through repositories of
    // their own, so other files can refer to them too.
    file.city.clear();
    file.customer.clear();
    file.guard.clear();
    // These rows belong to this one file and are made anew from the record, so leaving them would
    // strand them in the store. When the upsert calls this, its own transaction is already open
    // around it.
    inWriteTransaction([&] {
        removeTarget(*this, file.meter);
        removeTarget(*this, file.visit);
        removeTarget(*this, file.tenant);
        removeTarget(*this, file.info);
    });

    if (file.districts) {
        file.districts.reset();
        file.districtNames.reset();
    }
    if (file.hashtags) {
        file.hashtags.reset();
        file.hashtagNames.reset();
    }
    file.documents.reset();
    file.pin.reset();
}

// Puts the related rows first and the file last, so that the file's record is written with their
// final ids. One transaction covers them all, and the file's id is returned.
ObjectId FileRepository::putWithRelations(File &file)
{
    return inWriteTransaction([&] {
        putTarget(*this, file.customer);
        putTarget(*this, file.guard);
        putTarget(*this, file.visit);
        putTarget(*this, file.info);
        putTarget(*this, file.meter);
        putTarget(*this, file.tenant);
        // An empty district list is stored as no list at all, so a reader has one form of "no
        // districts" to deal with.
        if (file.districts && file.districts->isEmpty())
            file.districts.reset();
        return put(file);
    });
}

// Reads "tag_file" with this file as the property side of each match. A stored tag with the same
// key is loaded and overwritten, so reading the same record again updates the tags instead of
// doubling them. An absent or empty list leaves the stored tags alone.
void FileRepository::matchTagsFromJson(const File &file, const json::object &record)
{
    const json::array *list = jsonListOrNull(record, "tag_file");
    if (!list || list->empty())
        return;
    const QString propertyFileId = file.serverId.value_or(QString());
    std::vector<MatchTag> tags;
    for (const json::value &entry : *list) {
        if (!entry.is_object())
            throw JsonTypeError("an entry of \"tag_file\" is not an object");
        const json::object &object = entry.get_object();
        const QString requestFileId = jsonString(object, "file_ref");
        const auto status = jsonIntOrNull(object, "status");
        // The found tag keeps its local id, which makes the put below an update; a fresh MatchTag
        // becomes a new row.
        MatchTag tag = findMatchTag(file.propertyType, propertyFileId, requestFileId).value_or(MatchTag{});
        tag.tag = matchTagTypeOfCode(status);
        tag.propertyType = file.propertyType;
        tag.requestFileId = requestFileId;
        tag.propertyFileId = propertyFileId;
        tags.push_back(std::move(tag));
    }
    // Written together after the loop, so a malformed entry raises before any tag of the list is
    // stored.
    putMany(tags);
}

// Toggles that share a parent repeat its key here; moreFeatureGroups drops the repeats and the
// eighteen fixed groups. Toggles without a parent name no group and are skipped.
std::vector<std::string> FileRepository::structureFeatureGroups() const
{
    std::vector<QString> groups;
    for (const FormToggle &toggle : box<FormToggle>().getAll()) {
        if (toggle.parentKey)
            groups.push_back(*toggle.parentKey);
    }
    return moreFeatureGroups(groups);
}

void FileRepository::readDistricts(File &file, const json::array &items)
{
    DistrictRepository &districts = *m_links.districts;
    readNamedReferences(items, file.districts, file.districtNames, [&](const json::value &item) {
        return item.is_object() ? districts.saveDistrictFromJson(item.get_object())
                                : districts.findByServerId(referenceText(item));
    });
}

void FileRepository::readHashtags(File &file, const json::array &items)
{
    HashtagRepository &hashtags = *m_links.hashtags;
    readNamedReferences(items, file.hashtags, file.hashtagNames, [&](const json::value &item) {
        return item.is_object() ? hashtags.upsertFromJson(item.get_object())
                                : hashtags.findByServerId(referenceText(item));
    });
}

// Turns a server record into a stored file. The row is looked for by server id first; localId
// counts only when that finds nothing, which lets a file saved locally as a draft take on its
// server id instead of gaining a second row. When neither finds a row, a new file is made.
File FileRepository::upsertFileFromJson(const json::object &record, std::optional<ObjectId> localId, FileSeenRule seenRule)
{
    // The clearing removes rows; with the whole mapping in one transaction, a record that
    // fails half-way leaves the stored file and its rows exactly as they were.
    return inWriteTransaction([&] {
        const QString serverId = jsonString(record, "_id");
        File file;
        ObjectId formerLocation = 0;
        if (auto stored = findByServerId(serverId)) {
            file = std::move(*stored);
            // Remembered before fileLocationFromJson can set a new location, since afterwards the
            // old id could no longer be read from the file.
            formerLocation = file.location.targetId();
            clearFields(file);
        } else if (localId) {
            // A row found this way is not cleared, so fields the record does not mention keep
            // their local values.
            if (auto byId = getById<File>(*localId))
                file = std::move(*byId);
        }

        // The server id and the property type must be set before matchTagsFromJson runs, because
        // they are part of each tag's key.
        file.serverId = serverId;
        file.propertyType = jsonInt(record, "type");
        file.label = jsonIntOrNull(record, "label").value_or(3);
        file.tradeType = jsonInt(record, "trade_ref");
        if (!file.notSeen)
            file.notSeen = QStringList();
        // A file that came from the server is no draft any more; this ends the state that
        // saveNewLocalFile sets.
        file.draft = false;
        file.viewCount = jsonIntOrNull(record, "view").value_or(0);
        file.cover = jsonStringOrNull(record, "cover");
        file.createDate = jsonIntOrNull(record, "created_at");
        // Each rule acts in one direction only. Under unseenAddsMe a false value adds the user and
        // a true value changes nothing; under seenRemovesMe a true value removes the user and a
        // false value changes nothing. Without the key the list stays as it was.
        if (const auto seen = jsonBoolOrNull(record, "seen")) {
            const auto current = currentUser();
            const QString me = current ? current->serverId.value_or(QString()) : QString();
            if (seenRule == FileSeenRule::unseenAddsMe && !*seen)
                appendOnce(file.notSeen, me);
            else if (seenRule == FileSeenRule::seenRemovesMe && *seen)
                file.notSeen->removeOne(me);
        }

        // A missing owner and an owner who is not stored both end without a link, so an old owner
        // never lingers.
        if (const auto owner = jsonStringOrNull(record, "user_ref")) {
            if (auto user = findUser(*owner, UserType::user))
                file.user.setTarget(std::move(*user));
            else
                file.user.clear();
        } else {
            file.user.clear();
        }

        // Unlike the owner, an absent key leaves the city alone, which matters for a file found by
        // its local id. A null or an unknown city id unlinks it.
        if (record.contains("city_ref")) {
            const auto cityId = jsonStringOrNull(record, "city_ref");
            std::optional<City> city;
            if (cityId)
                city = m_links.cities->findByServerId(*cityId);
            if (city)
                file.city.setTarget(std::move(*city));
            else
                file.city.clear();
        }

        if (const json::object *status = jsonMapOrNull(record, "status"))
            fileStatusFromJson(file, *status);

        ContactRepository &contacts = *m_links.contacts;
        // An object is stored as a contact first, any other value is looked up as an id. An absent
        // or null customer skips the block.
        if (const json::value *customer = present(record, "customer_ref")) {
            std::optional<Contact> contact;
            if (customer->is_object())
                contact = contacts.upsertFromJson(customer->get_object());
            else
                contact = contacts.findByServerId(referenceText(*customer));
            if (contact) {
                // The file keeps its own copies of the name and the mobile. They are taken here
                // because the next step moves the contact away.
                file.customerName = contact->fullName;
                file.customerMobile = contact->mobile;
                file.customer.setTarget(std::move(*contact));
            } else {
                // The copies go together with the link, or the file would still show a customer it
                // no longer has.
                file.customerName.reset();
                file.customerMobile.reset();
                file.customer.clear();
            }
        }
        if (const json::value *guard = present(record, "guard")) {
            std::optional<Contact> contact;
            if (guard->is_object())
                contact = contacts.upsertFromJson(guard->get_object());
            else
                contact = contacts.findByServerId(referenceText(*guard));
            if (contact)
                file.guard.setTarget(std::move(*contact));
            else
                file.guard.clear();
        }

        if (const json::object *visitHour = jsonMapOrNull(record, "visit_hour"))
            fileVisitHoursFromJson(file, *visitHour);

        // From an agent object only the id is used; the agent must already be stored. An absent or
        // null agent unlinks, whereas an absent guard or customer leaves the link as it is.
        if (const json::value *agentRef = present(record, "agent_ref")) {
            const QString agentId = agentRef->is_object() ? jsonString(agentRef->get_object(), "_id")
                                                          : referenceText(*agentRef);
            if (auto agent = findUser(agentId, UserType::agent))
                file.agent.setTarget(std::move(*agent));
            else
                file.agent.clear();
        } else {
            file.agent.clear();
        }

        // Without the block both dates stay; with it, a missing entry becomes 0. The editDate
        // filled from "create" is also what the list field "_id" sorts by.
        if (const json::object *dates = jsonMapOrNull(record, "dates")) {
            file.date = jsonIntOrNull(*dates, "register").value_or(0);
            file.editDate = jsonIntOrNull(*dates, "create").value_or(0);
        }
        if (const json::array *districts = jsonListOrNull(record, "district"))
            readDistricts(file, *districts);
        if (const json::array *hashtags = jsonListOrNull(record, "hashtag"))
            readHashtags(file, *hashtags);

        fileDetailGroupsFromJson(file, record);
        matchTagsFromJson(file, record);
        fileLocationFromJson(file, record);
        // The groups are taken from the stored form structure at each reading, so a changed
        // structure takes effect with the next record.
        fileFeaturesFromJson(file, record, structureFeatureGroups());
        fileMediaLinksFromJson(file, record);
        filePinsFromJson(file, record);

        // The file is put with its new location before the former one is removed, so the stored
        // file does not point at a deleted row in between.
        putWithRelations(file);
        // A new map position replaced the row, which nothing else reaches.
        if (formerLocation && file.location.targetId() != formerLocation)
            removeById<Location>(formerLocation);
        return file;
    });
}

} // namespace dv
