/*
 * Turns the records of the first download into entities. Mapping a file is the largest part: its
 * contacts, agent, districts and hashtags are resolved through maps the caller has filled
 * beforehand, and its city and account through a cache, which spares a query per file; a reference
 * the maps do not know is dropped. The small mappers mainly pass the record to their repository
 * with the options this download needs. shelfFromInitialJson also writes to the store, because its
 * places need the wardrobe's id.
 */
#include "sync/InitialRecordMappers.h"

#include "repositories/BinderRepository.h"
#include "repositories/ContactRepository.h"
#include "repositories/FileNoteRepository.h"
#include "repositories/FileRecordMapper.h"
#include "repositories/FileSearchQueryBuilder.h"
#include "repositories/NoteRepository.h"
#include "repositories/ServiceLocator.h"
#include "repositories/ShelfRepository.h"
#include "repositories/TaskRepository.h"
#include "server/JsonFields.h"
#include "store/entities/DravonelPosition.h"

#include <iterator>

namespace json = boost::json;

namespace dv {

namespace {

// The ids of the list that the map knows, and their titles each followed by the separator.
template <class Row>
void readKnownReferences(const json::array &items, const QHash<QString, Row> &known, std::optional<QStringList> &ids,
                         std::optional<QString> &names)
{
    // A list that is present but empty, or holds only unknown ids, thus leaves empty values rather
    // than null.
    if (!ids)
        ids = QStringList();
    if (!names)
        names = QString();
    for (const json::value &item : items) {
        if (!item.is_string())
            throw JsonTypeError("a district or hashtag reference of the file is not a text");
        const QString id = toQString(item.get_string());
        const auto found = known.constFind(id);
        if (found == known.constEnd())
            continue;
        // Both grow together, so the n-th name belongs to the n-th id. With a titled "North", x
        // unknown and b without a title, the list a, x, b gives the ids a, b and the names
        // "North", separator, separator.
        ids->append(id);
        names->append(found->title.value_or(QString()) + kNameSeparator);
    }
}

// A stored contact is referred to by its id: a copy of it for every file would only be
// made and freed again.
void pointAt(ToOne<Contact> &relation, const Contact &contact)
{
    // An id of 0 means the contact is not stored yet, so there is no row to point at and the
    // relation takes the entity itself.
    if (contact.id != 0)
        relation.setTargetId(contact.id);
    else
        relation.setTarget(contact);
}

// Null both when the record names no contact and when the map lacks it. The pointer goes into the
// map, which must not change while it is in use.
const Contact *knownContact(const json::object &record, std::string_view key, const InitialSyncMaps &maps)
{
    const auto id = jsonStringOrNull(record, key);
    if (!id)
        return nullptr;
    const auto found = maps.contactsByServerId.constFind(*id);
    return found == maps.contactsByServerId.constEnd() ? nullptr : &*found;
}

} // namespace

// Files of the same city share one row. A city that is not found is not remembered, so the next
// file naming it asks the lookup again.
std::shared_ptr<City> PageCityCache::find(const QString &serverId)
{
    if (const auto cached = m_cities.constFind(serverId); cached != m_cities.constEnd())
        return *cached;
    auto city = m_lookup(serverId);
    if (!city)
        return nullptr;
    auto row = std::make_shared<City>(std::move(*city));
    m_cities.insert(serverId, row);
    return row;
}

// Copies the account once and hands the same row to each file. It is renewed only when the id
// differs, so other changes to the account under the same id are not picked up.
const std::shared_ptr<User> &PageCityCache::accountRow(const User &account)
{
    if (!m_account || m_account->id != account.id)
        m_account = std::make_shared<User>(account);
    return m_account;
}

// Agents and users are kept apart, since the same server id may be asked for under either type.
std::shared_ptr<User> PageAuthorCache::find(const QString &serverId, UserType type)
{
    auto &known = type == UserType::agent ? m_agents : m_users;
    if (const auto found = known.constFind(serverId); found != known.constEnd())
        return *found;
    auto user = ServiceLocator::get<FileNoteRepository>(m_hub)->findUser(serverId, type);
    auto row = user ? std::make_shared<User>(std::move(*user)) : nullptr;
    // A null is remembered too, so an author who is not stored costs one query per type, not one
    // per note.
    known.insert(serverId, row);
    return row;
}

InitialSyncFileResult fileFromInitialJson(LocalStore &hub, const json::object &record,
                                          const std::optional<User> &account, const InitialSyncMaps &maps,
                                          PageCityCache &cities)
{
    InitialSyncFileResult result;
    fileFromInitialJson(hub, record, account, maps, cities, result.file, result.matchTags);
    return result;
}

// Expects a fresh file: an optional part the record lacks is mostly left as it was, so values of
// an earlier record would show through. Match tags are appended, which lets a caller gather those
// of several files in one list.
void fileFromInitialJson(LocalStore &hub, const json::object &record, const std::optional<User> &account,
                         const InitialSyncMaps &maps, PageCityCache &cities, File &file,
                         std::vector<MatchTag> &matchTags)
{
    file.serverId = jsonString(record, "_id");
    file.propertyType = jsonInt(record, "type");
    file.label = jsonIntOrNull(record, "label").value_or(3);
    file.tradeType = jsonInt(record, "trade_ref");
    file.notSeen = QStringList();
    file.draft = false;
    file.viewCount = jsonIntOrNull(record, "view").value_or(0);
    file.cover = jsonStringOrNull(record, "cover");
    file.createDate = jsonIntOrNull(record, "created_at");

    const auto owner = jsonStringOrNull(record, "user_ref");
    // A record that names no owner counts as the account's own. Any other owner is looked up in
    // the store, and the relation stays unset when there is none.
    if (account && (!owner || *owner == account->serverId)) {
        file.user.setTarget(cities.accountRow(*account));
    } else {
        const auto users = ServiceLocator::get<UserRepository>(hub);
        if (auto user = users->findUser(owner.value_or(QString()), UserType::user))
            file.user.setTarget(std::move(*user));
    }

    if (const auto cityId = jsonStringOrNull(record, "city_ref")) {
        if (auto city = cities.find(*cityId))
            file.city.setTarget(std::move(city));
    }

    if (const json::object *status = jsonMapOrNull(record, "status"))
        fileStatusFromJson(file, *status);

    if (const Contact *customer = knownContact(record, "customer_ref", maps)) {
        pointAt(file.customer, *customer);
        // Name and mobile are copied into the file besides the relation, so a later change of the
        // contact must be carried over, as the sync does with refreshCustomerFields. The guard has
        // only the relation.
        file.customerName = customer->fullName;
        file.customerMobile = customer->mobile;
    }
    if (const Contact *guard = knownContact(record, "guard", maps))
        pointAt(file.guard, *guard);

    if (const json::object *visitHour = jsonMapOrNull(record, "visit_hour"))
        fileVisitHoursFromJson(file, *visitHour);

    if (const auto agentId = jsonStringOrNull(record, "agent_ref")) {
        // The map already gives the local row id, so the relation is set without loading the
        // agent.
        if (const auto found = maps.agentLocalIds.constFind(*agentId); found != maps.agentLocalIds.constEnd())
            file.agent.setTargetId(*found);
    }

    if (const json::object *dates = jsonMapOrNull(record, "dates")) {
        file.date = jsonIntOrNull(*dates, "register").value_or(0);
        file.editDate = jsonIntOrNull(*dates, "create").value_or(0);
    }
    if (const json::array *districts = jsonListOrNull(record, "district"))
        readKnownReferences(*districts, maps.districtsByServerId, file.districts, file.districtNames);
    if (const json::array *hashtags = jsonListOrNull(record, "hashtag"))
        readKnownReferences(*hashtags, maps.hashtagsByServerId, file.hashtags, file.hashtagNames);

    fileDetailGroupsFromJson(file, record);
    std::vector<MatchTag> tags = fileMatchTagsFromJson(file, record);
    matchTags.insert(matchTags.end(), std::make_move_iterator(tags.begin()), std::make_move_iterator(tags.end()));
    fileLocationFromJson(file, record);
    fileFeaturesFromJson(file, record, maps.moreFeatureGroups);
    fileMediaLinksFromJson(file, record);
    filePinsFromJson(file, record);
}

Contact contactFromInitialJson(LocalStore &hub, const json::object &record)
{
    return ServiceLocator::get<ContactRepository>(hub)->contactFromJson(record);
}

// Always starts from an empty entity and does not look for a stored row, unlike the sync's
// districts(), which goes on from the existing one.
District districtFromInitialJson(const json::object &record, const std::optional<User> &account)
{
    District district;
    district.serverId = jsonString(record, "_id");
    district.user.setTargetId(account ? account->id : 0);
    district.title = jsonStringOrNull(record, "title");
    return district;
}

Hashtag hashtagFromInitialJson(const json::object &record, const std::optional<User> &account)
{
    Hashtag hashtag;
    hashtag.serverId = jsonString(record, "_id");
    hashtag.user.setTargetId(account ? account->id : 0);
    hashtag.title = jsonStringOrNull(record, "title");
    return hashtag;
}

Dravonel binderFromInitialJson(LocalStore &hub, const json::object &record)
{
    return ServiceLocator::get<BinderRepository>(hub)->binderFromJson(record, BinderRecordForm::firstDownload);
}

// Stores the wardrobe, then a place for each binder it can resolve, then the relation to those
// binders. The binders in the map must be stored already, as their ids go into the places.
Shelves shelfFromInitialJson(LocalStore &hub, const json::object &record,
                             const QHash<QString, Dravonel> &bindersByServerId)
{
    const auto shelves = ServiceLocator::get<ShelfRepository>(hub);
    Shelves shelf;
    shelf.serverId = jsonString(record, "_id");
    const auto account = shelves->currentAccount();
    shelf.user.setTargetId(account ? account->id : 0);
    shelf.type = jsonIntOrNull(record, "type");
    shelf.bannerColor = jsonIntOrNull(record, "color");
    shelf.title = jsonStringOrNull(record, "name");
    if (auto access = jsonStringListOrNull(record, "access"))
        shelf.access = std::move(*access);
    const auto listed = jsonStringListOrNull(record, "dravonel");
    // The places refer to the wardrobe's id, so it is stored first.
    shelves->put(shelf);
    // Without binders the first put was all there is to write.
    if (!listed || listed->isEmpty())
        return shelf;

    std::vector<DravonelPosition> positions;
    for (const QString &id : *listed) {
        const auto binder = bindersByServerId.constFind(id);
        // Unknown binders and repeated ones are passed over. The list a, x, b, a with x unknown
        // places a at 0 and b at 1.
        if (binder == bindersByServerId.constEnd() || shelf.dravonels.containsId(binder->id))
            continue;
        shelf.dravonels.add(*binder);
        DravonelPosition position;
        // Numbered by the binders placed so far: a skipped id leaves no gap.
        position.position = qint64(positions.size());
        position.shelves.setTargetId(shelf.id);
        position.dravonel.setTargetId(binder->id);
        positions.push_back(std::move(position));
    }
    shelves->putMany(positions);
    // The record is stored above: only the binders' entries are left to write.
    shelves->box<Shelves>().putRelations(shelf);
    return shelf;
}

Task taskFromInitialJson(LocalStore &hub, const json::object &record)
{
    return ServiceLocator::get<TaskRepository>(hub)->taskFromJson(record, /*createMayBeNull=*/true);
}

Note noteFromInitialJson(LocalStore &hub, const json::object &record)
{
    return ServiceLocator::get<NoteRepository>(hub)->noteFromJson(record, /*dateMayBeAbsent=*/true);
}

// The cache lives for this one record only. For many notes, pass a shared cache to the other form,
// so that an author is not queried again for each of them.
FileNote fileNoteFromInitialJson(LocalStore &hub, const json::object &record)
{
    PageAuthorCache authors(hub);
    return fileNoteFromInitialJson(hub, record, authors);
}

FileNote fileNoteFromInitialJson(LocalStore &hub, const json::object &record, PageAuthorCache &authors)
{
    return ServiceLocator::get<FileNoteRepository>(hub)->noteFromJson(
        record, [&authors](const QString &serverId, UserType type) { return authors.find(serverId, type); });
}

} // namespace dv
