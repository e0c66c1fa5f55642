/*
 * Searches, counts and looks up stored files, and makes the local changes to them. Searches by
 * criteria turn these into a condition through buildQuery, narrow it where needed and run its
 * linked form; binder counts and the access check take the same path, so a binder counts the files
 * it gives access to. Many results depend on the current user and account, which are asked for at
 * the time of the call. Changes to a single file load it by server id, alter that copy and write
 * it back with putWithRelations, while names copied into many files are renamed through
 * m_links.names.
 */
#include "repositories/FileRepository.h"

#include "repositories/ContactRepository.h"
#include "repositories/DistrictRepository.h"
#include "repositories/FileNameCopies.h"
#include "repositories/HashtagRepository.h"
#include "server/JsonFields.h"
#include "store/entities/Dravonel.h"
#include "store/entities/DravonelFilter.h"
#include "store/entities/FileNote.h"
#include "store/entities/Hashtag.h"
#include "store/entities/Location.h"
#include "store/entities/Shelves.h"
#include "store/entities/TradeTypes.h"

#include <algorithm>
#include <iterator>
#include <string_view>
#include <unordered_map>

using namespace Qt::Literals::StringLiterals;

namespace dv {

namespace {

// The stored property behind each sort field of the file lists; others keep id order.
const QueryProperty<File> *sortPropertyOf(const QString &field)
{
    // This table and sortKeyOf must name the same fields with the same values, or the store and
    // compareInListOrder would order a list differently. Note that "_id" sorts by editDate.
    static const std::pair<QStringView, const QueryProperty<File> *> table[] = {
        {u"_id", &File_::editDate},     {u"date.register", &File_::date}, {u"code.auto", &File_::autoCode},
        {u"meter.home", &File_::home},  {u"meter.area", &File_::area},    {u"info.room", &File_::room},
        {u"price.price_2", &File_::price2}, {u"price.price_1", &File_::price1},
    };
    for (const auto &[name, property] : table)
        if (field == name)
            return property;
    return nullptr;
}

// One file's value of a sort field, as the store compares it.
struct SortKey {
    // A default key stands for a field without a value. When null is false, real tells which of
    // the two numbers below holds the value.
    bool null = true;
    bool real = false;
    qint64 integer = 0;
    double number = 0;
};

SortKey keyOf(qint64 value) { return SortKey{false, false, value, 0}; }
SortKey keyOf(std::optional<qint64> value) { return value ? keyOf(*value) : SortKey{}; }
SortKey keyOf(std::optional<double> value) { return value ? SortKey{false, true, 0, *value} : SortKey{}; }

// No result means an unknown sort field, which is something other than a null key: that is a known
// field the file has no value for.
std::optional<SortKey> sortKeyOf(const File &file, const QString &field)
{
    if (field == u"_id") return keyOf(file.editDate);
    if (field == u"date.register") return keyOf(file.date);
    if (field == u"code.auto") return keyOf(file.autoCode);
    if (field == u"meter.home") return keyOf(file.home);
    if (field == u"meter.area") return keyOf(file.area);
    if (field == u"info.room") return keyOf(file.room);
    if (field == u"price.price_2") return keyOf(file.price2);
    if (field == u"price.price_1") return keyOf(file.price1);
    return std::nullopt;
}

// Uses only the less-than operator and gives -1, 0 or 1, so the caller can reverse the order by
// negating.
template <class T>
int threeWay(const T &a, const T &b)
{
    return a < b ? -1 : b < a ? 1 : 0;
}

// A missing value sorts before any present one, and two missing ones are equal. Both keys must
// come from the same sort field, since only the first key's real flag is looked at.
int compareKeys(const SortKey &a, const SortKey &b)
{
    if (a.null || b.null)
        return a.null == b.null ? 0 : a.null ? -1 : 1;
    return a.real ? threeWay(a.number, b.number) : threeWay(a.integer, b.integer);
}

} // namespace

// Compares two files in memory in the order querySortedFiles lists them, negative when a comes
// first. A field that sortKeyOf does not know leaves the result at 0, so the id decides.
int FileRepository::compareInListOrder(const File &a, const File &b, const std::optional<QString> &sortField,
                                       const std::optional<QString> &sortOrder)
{
    int result = 0;
    if (!sortField || !sortOrder) {
        // Newest first: dates 200 and 100 compare as 1, negated to -1, so the file with 200 comes
        // first. This also applies when only one of field and order is given.
        result = -threeWay(a.date, b.date);
    } else if (const auto keyA = sortKeyOf(a, *sortField)) {
        // The second key can be read without a check, because whether a key exists depends on the
        // field alone, not on the file.
        result = compareKeys(*keyA, *sortKeyOf(b, *sortField));
        // Negating also moves files without a value from the front to the end.
        if (*sortOrder == u"desc")
            result = -result;
    }
    // Ties go by ascending id in both directions, as this comparison is not negated. Different
    // files therefore never compare as equal, and the order stays fixed.
    return result != 0 ? result : threeWay(a.id, b.id);
}

FileRepository::FileRepository(LocalStore &hub, std::shared_ptr<UserRepository> users, Links links)
    : UserLinkedRepository(hub, std::move(users)), m_links(std::move(links))
{
}

// ---- searches

FileSearchQuery FileRepository::buildQuery(std::optional<qint64> tradeType, std::optional<qint64> propertyType,
                                           const std::vector<FilterCriterion> &criteria) const
{
    return FileSearchQueryBuilder(*this).build(tradeType, propertyType, criteria);
}

// Counts the files that match the criteria; with notSeenOnly, just those whose notSeen list holds
// the current user's server id.
quint64 FileRepository::countFiles(const std::vector<FilterCriterion> &criteria, std::optional<qint64> propertyType,
                                   std::optional<qint64> tradeType, bool notSeenOnly) const
{
    FileSearchQuery query = buildQuery(tradeType, propertyType, criteria);
    if (notSeenOnly) {
        const auto current = currentUser();
        query.condition &= File_::notSeen.containsElement(current ? current->serverId.value_or(QString()) : QString());
    }
    return box<File>().query(query.linked()).build().count();
}

// Writes the number of matching files and of unseen ones into the given binders; nothing is
// stored.
void FileRepository::countBinderFiles(std::vector<Dravonel> &binders) const
{
    hub().store().read([&] {
        // The files the user has not seen are read once for the whole wall; each binder's
        // unseen count is then its matches among them, not a second search of all files.
        std::optional<std::vector<ObjectId>> unseen;
        for (Dravonel &binder : binders) {
            // A binder that is not stored yet, or has no trade or property type, keeps the counts
            // it came with.
            if (binder.id == 0 || binder.tradeType <= 0 || binder.propertyType <= 0)
                continue;
            // Read at the first binder that is really counted, so a wall of skipped binders costs
            // no search.
            if (!unseen) {
                const auto current = currentUser();
                unseen = box<File>()
                             .query(File_::notSeen.containsElement(current ? current->serverId.value_or(QString())
                                                                           : QString()))
                             .build()
                             .findIds();
            }
            std::vector<FilterCriterion> criteria;
            for (const DravonelFilter &filter : binder.filters)
                criteria.push_back(FilterCriterion::fromBinderFilter(filter));
            const FileSearchQuery query = buildQuery(binder.tradeType, binder.propertyType, criteria);
            // Ids only: the indexes answer most binders without reading a file.
            const std::vector<ObjectId> ids = box<File>().query(query.linked()).build().findIds();
            binder.count = qint64(ids.size());
            // Both lists are in id order.
            std::vector<ObjectId> both;
            // The intersection needs both lists sorted the same way. Ids 2, 5, 9 and unseen 5, 7,
            // 9 give 5 and 9: a count of 3 with 2 unseen.
            std::set_intersection(ids.begin(), ids.end(), unseen->begin(), unseen->end(), std::back_inserter(both));
            binder.unseenCount = qint64(both.size());
        }
    });
}

// Counts for many districts in one pass over the files instead of one search per district. The
// result has one count for each entry of districtIds, in their order. Counts from separate id
// ranges that do not overlap can be added up.
std::vector<quint64> FileRepository::countFilesOfDistricts(const std::vector<FilterCriterion> &criteria,
                                                          const QStringList &districtIds, ObjectId first,
                                                          ObjectId last) const
{
    FileSearchQuery query = buildQuery(std::nullopt, std::nullopt, criteria);
    query.condition &= File_::id.between(qint64(first), qint64(last));
    // The district_ref criterion asks that the file list the id, byte for byte; an empty id
    // sets no criterion at all, so that district counts every file.
    std::vector<QByteArray> ids;
    // The keys are views into the bytes held by ids, so ids must outlive the map and stay
    // unchanged once it is filled.
    std::unordered_map<std::string_view, std::size_t> positions;
    ids.reserve(std::size_t(districtIds.size()));
    for (const QString &id : districtIds)
        ids.push_back(id.toUtf8());
    for (std::size_t i = 0; i < ids.size(); ++i) {
        // The map keeps the first place of a repeated id: for A, B, A it holds A at 0 and B at 1.
        if (!ids[i].isEmpty())
            positions.emplace(std::string_view(ids[i].constData(), std::size_t(ids[i].size())), i);
    }
    std::vector<quint64> counts(ids.size(), 0);
    // Holding the number of the last counted file avoids a set of seen districts per file; 0 means
    // none yet, which is why files is raised before it is compared.
    std::vector<quint64> countedFor(ids.size(), 0);   // the file last counted for each, 1-based
    quint64 files = 0;
    box<File>().query(query.linked()).build().read([&](const StoredRecord<File> &file) {
        ++files;
        file.forEachElement(File_::districts, [&](std::string_view element) {
            const auto it = positions.find(element);
            // A file that lists a district twice counts once.
            if (it != positions.end() && countedFor[it->second] != files) {
                // If file 3 lists a district twice, the first mention sets 3 here and the second
                // finds it and is passed over.
                countedFor[it->second] = files;
                ++counts[it->second];
            }
        });
    });
    // Going upwards, a first place is assigned its own count, and a later repeat copies it: for A,
    // B, A the third count is taken from the first.
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (ids[i].isEmpty())
            counts[i] = files;
        else   // an id asked for twice is counted at its first place
            counts[i] = counts[positions.at(std::string_view(ids[i].constData(), std::size_t(ids[i].size())))];
    }
    return counts;
}

// Asks for at most one id, so the search can stop at the first hit instead of counting them all.
bool FileRepository::hasFileAfter(ObjectId id) const
{
    return !box<File>().query(File_::id.greaterThan(qint64(id))).build().limit(1).findIds().empty();
}

// Counts the files on the other side of the trade that fit this file's prices and districts. The
// price check comes before the remembered count, so a file with neither price gives 0 whatever
// matchCount holds, and that 0 is not remembered.
qint64 FileRepository::countMatchingRequests(File &file) const
{
    if (!file.price1 && !file.price2)
        return 0;
    if (file.matchCount)
        return *file.matchCount;
    const qint64 trade = file.tradeType;
    const qint64 base = liveTradeType(trade);
    // The two sides of a trade lie 4 apart: an offer with base 2 looks among type 6, a request
    // with base 6 among type 2.
    const qint64 counterpart = isRequestTrade(trade) ? base - 4 : base + 4;

    // A missing amount counts as 0, and the range is built around that; the criterion is not left
    // out.
    const auto range = [](const QString &key, std::optional<qint64> amount) {
        const QString price = QString::number(amount.value_or(0));
        return FilterCriterion::make(key, priceRangeLower(price), priceRangeUpper(price));
    };
    std::vector<FilterCriterion> criteria;
    // With counterpart 2 or 6 all three prices must fit; the other trades are compared by price_2
    // alone.
    if (counterpart == 2 || counterpart == 6) {
        criteria.push_back(range(u"price.price_1"_s, file.price1));
        criteria.push_back(range(u"price.price_2"_s, file.price2));
        criteria.push_back(range(u"price.total_price"_s, file.totalPrice));
    } else {
        criteria.push_back(range(u"price.price_2"_s, file.price2));
    }
    // All the district ids go into one criterion as joined text. A file without districts is not
    // limited by place.
    if (file.districts && !file.districts->isEmpty())
        criteria.push_back(FilterCriterion::make(u"district_array"_s, file.districts->join(kNameSeparator)));
    const qint64 count = qint64(countFiles(criteria, file.propertyType, counterpart));
    // Remembered only in the caller's object. Later calls with it return this number even if its
    // prices change, until matchCount is reset.
    file.matchCount = count;
    return count;
}

// Returns one page of a file list. Changes to the ordering here must be made in compareInListOrder
// too.
std::vector<File> FileRepository::querySortedFiles(const std::vector<FilterCriterion> &criteria,
                                                   const std::optional<QString> &keyword,
                                                   const std::optional<QString> &sortField,
                                                   const std::optional<QString> &sortOrder, qint64 page,
                                                   std::optional<qint64> propertyType,
                                                   std::optional<qint64> tradeType) const
{
    FileSearchQuery query = buildQuery(tradeType, propertyType, criteria);
    if (keyword && !keyword->isEmpty())
        query.condition &= fileQuickSearchCondition(*keyword);
    auto builder = box<File>().query(query.linked());
    if (!sortField || !sortOrder) {
        builder.order(File_::date, OrderFlag::descending);
    } else {
        // Any order text other than "desc" sorts ascending.
        const OrderFlags flags = *sortOrder == u"desc"_s ? OrderFlag::descending : OrderFlag::ascending;
        if (const auto *property = sortPropertyOf(*sortField))
            builder.order(*property, flags);
    }
    auto built = builder.build();
    // Pages count from 1: page 3 skips two full pages. Page 0 or a negative one is treated as the
    // first, which also keeps the unsigned offset from wrapping.
    built.offset(quint64(std::max<qint64>(page - 1, 0) * kPageSize));
    built.limit(quint64(kPageSize));
    return built.find();
}

// Finds the files whose location lies inside the given map area. Both searches run within one
// store read.
std::vector<File> FileRepository::filesInBox(const std::vector<FilterCriterion> &criteria,
                                             std::optional<qint64> propertyType, std::optional<qint64> tradeType,
                                             const GeoBox &area) const
{
    FileSearchQuery query = buildQuery(tradeType, propertyType, criteria);
    // No trade chosen: the map shows what is offered, not what is asked for.
    if (!tradeType)
        query.condition &= File_::tradeType.lessOrEqual(4);
    std::vector<File> files;
    hub().store().read([&] {
        // The places in the box first, then the files at them through the relation's index:
        // a link to some thousands of places would be checked against every file instead.
        std::vector<ObjectId> places = box<Location>()
                                           .query(Location_::lat.between(area.south, area.north)
                                                  & Location_::lng.between(area.west, area.east))
                                           .build()
                                           .findIds();
        // With no place in the box no file can match, so the second search is left out and the
        // result stays empty.
        if (places.empty())
            return;
        query.condition &= File_::locationId.oneOf(std::move(places));
        files = box<File>().query(query.linked()).build().find();
    });
    return files;
}

// ---- file operations

std::optional<File> FileRepository::findFileByCodeText(const QString &text) const
{
    // Text that is no whole decimal number, or too large for 64 bits, is looked up as -1. The 0
    // that toLongLong returns on failure would match files whose code clearFields has set to 0.
    bool ok = false;
    const qint64 code = text.toLongLong(&ok, 10);
    return findByCode(ok ? code : -1);
}

// Finds a file of the current account by its code, but only if the current user may see it; a
// hidden file and an unknown code give the same empty result. Without an account it raises. The
// checks below run from the widest right to the narrowest, so their order matters.
std::optional<File> FileRepository::findByCode(qint64 code) const
{
    const auto current = currentUser();
    const auto account = currentAccount();
    if (!account)
        throw NoCurrentAccountError("no signed-in account to look a file code up in");
    auto file = box<File>()
                    .query(File_::userId.equals(account->id) & File_::autoCode.equals(code))
                    .build()
                    .findFirst();
    // Managers and vice managers get the file, private or not, before any other rule applies.
    if (isManagerOrViceManager())
        return file;
    if (!file)
        return std::nullopt;
    // A private file is open only to its own agent. This stands before the user type checks, so it
    // holds for the other user types as well.
    if (file->isPrivate && (!current || file->agent.targetId() != current->id))
        return std::nullopt;
    if (!current)
        return file;
    // Agents and secretaries go on to the binder check, even for a file of their own; other users
    // are done here.
    if (current->userType != UserType::agent && !isSecretary())
        return file;
    if (canSeeThroughBinders(*file))
        return file;
    return std::nullopt;
}

// The current user needs access to the shelf and to a binder on it, and that binder's filters must
// let the file through. One such binder is enough.
bool FileRepository::canSeeThroughBinders(const File &file) const
{
    const auto current = currentUser();
    if (!current)
        return false;
    const QString userId = current->serverId.value_or(QString());
    const auto account = currentAccount();
    const auto shelves = box<Shelves>()
                             .query(Shelves_::userId.equals(account ? account->id : 0)
                                    & Shelves_::access.containsElement(userId))
                             .build()
                             .find();
    for (const Shelves &shelf : shelves) {
        for (const Dravonel &binder : shelf.dravonels) {
            // A binder without an access list is open to nobody here.
            if (!binder.access || !binder.access->contains(userId))
                continue;
            std::vector<FilterCriterion> criteria;
            for (const DravonelFilter &filter : binder.filters)
                criteria.push_back(FilterCriterion::fromBinderFilter(filter));
            // Runs the binder's own search narrowed to this one file, so access follows the same
            // rules as the binder's contents; the count is 1 or 0.
            FileSearchQuery query = buildQuery(binder.tradeType, binder.propertyType, criteria);
            query.condition &= File_::id.equals(file.id);
            if (box<File>().query(query.linked()).build().count() > 0)
                return true;
        }
    }
    return false;
}

// Stores a file made on this device as a draft of the current account. The caller's object is
// changed and returned, so it carries the links set here.
File &FileRepository::saveNewLocalFile(File &file)
{
    file.draft = true;
    const auto account = currentAccount();
    if (account)
        file.user.setTarget(*account);
    else
        file.user.clear();
    const auto current = currentUser();
    // Only a user below an account owner becomes the agent. The owner's own files get no agent
    // from here, and countOldFiles relies on that.
    if (current && current->parent.hasTarget())
        file.agent.setTarget(*current);
    putWithRelations(file);
    return file;
}

// Counts the drafts of the whole account, not just those of the current user.
qint64 FileRepository::countDrafts() const
{
    const auto current = currentUser();
    ObjectId account = 0;
    // An owner is the account; for anyone else the parent is. Without a user the id stays 0.
    if (current)
        account = isAccountOwner(current) ? current->id : current->parent.targetId();
    return qint64(box<File>().query(File_::userId.equals(account) & File_::draft.equals(true)).build().count());
}

// Counts the user's files dated a month or more before now, leaving out the recycle bin and trade
// types above 8.
qint64 FileRepository::countOldFiles(qint64 now) const
{
    const auto current = currentUser();
    if (!current)
        return 0;
    const auto account = currentAccount(*current);
    // For the owner this searches for agent id 0, the files without an agent; everyone else gets
    // the files they are the agent of.
    const ObjectId agent = isAccountOwner(current) ? 0 : current->id;
    const auto condition = File_::userId.equals(account ? account->id : 0) & File_::agentId.equals(agent)
        & File_::date.lessOrEqual(now - kFileMonthMillis) & File_::tradeType.lessOrEqual(8)
        & File_::recycleBin.equals(false);
    return qint64(box<File>().query(condition).build().count());
}

// Counts files of trade type 10 dated between 13 and 11 months back. The point twelve months after
// such a date is at most one month away from now, before or after: a file dated 11.5 months ago
// counts, one dated 10 months ago does not.
qint64 FileRepository::countRentDue(qint64 now) const
{
    const auto current = currentUser();
    const auto account = current ? currentAccount(*current) : std::nullopt;
    auto condition = File_::userId.equals(account ? account->id : 0) & File_::tradeType.equals(10)
        & File_::recycleBin.equals(false) & File_::draft.equals(false)
        & File_::date.between(now - 13 * kFileMonthMillis, now - 11 * kFileMonthMillis);
    // Other users count the public files and the private ones they are the agent of. The inner
    // brackets are needed, since & binds tighter than | in C++.
    if (!isManagerOrViceManager(current))
        condition = condition & (File_::isPrivate.equals(false) | File_::agentId.equals(current ? current->id : 0));
    return qint64(box<File>().query(condition).build().count());
}

// Only collects the changes, so the caller decides when to write them. The look-up goes through
// findByCode, so codes the user may not see are passed over, and without an account it raises.
void FileRepository::findFilesToMarkSeen(std::span<const qint64> codes, FileChanges &into) const
{
    const auto current = currentUser();
    into.seenBy = current ? current->serverId.value_or(QString()) : QString();
    for (const qint64 code : codes) {
        const auto file = findByCode(code);
        // Files the user has already seen are left out, so no row is written without need.
        if (file && file->notSeen && file->notSeen->contains(into.seenBy))
            into.seen.push_back(file->id);
    }
}

// Finding and applying share one transaction, so the files cannot change between the two steps.
void FileRepository::markFilesSeen(const std::vector<qint64> &codes)
{
    inWriteTransaction([&] {
        FileChanges found;
        findFilesToMarkSeen(codes, found);
        FileRowBoxes(hub().store()).apply(found);
    });
}

// Removes first and adds afterwards, so an id in both lists ends up on the file. Ids of unknown
// hashtags are passed over, and an unknown file changes nothing.
void FileRepository::updateFileHashtags(const QStringList &addIds, const QString &fileServerId,
                                        const QStringList &removeIds)
{
    auto file = findByServerId(fileServerId);
    if (!file)
        return;
    const HashtagRepository &hashtags = *m_links.hashtags;
    for (const QString &id : removeIds) {
        const auto hashtag = hashtags.findByServerId(id);
        if (!hashtag)
            continue;
        // Names are removed by their text, so the hashtag's stored title must still be the one the
        // file holds. The empty replacement drops the entry.
        if (file->hashtagNames)
            file->hashtagNames = replaceNameEntry(*file->hashtagNames, hashtag->title.value_or(QString()), std::nullopt);
        if (file->hashtags)
            file->hashtags->removeOne(hashtag->serverId.value_or(QString()));
    }
    for (const QString &id : addIds) {
        const auto hashtag = hashtags.findByServerId(id);
        if (!hashtag)
            continue;
        // The same form as when a record is read: each title is followed by the separator.
        file->hashtagNames = file->hashtagNames.value_or(QString()) + hashtag->title.value_or(QString()) + kNameSeparator;
        if (!file->hashtags)
            file->hashtags = QStringList();
        file->hashtags->append(hashtag->serverId.value_or(QString()));
    }
    putWithRelations(*file);
}

// The removal is part of the condition: removeOne also tells whether the link was there, so the
// file is written only when something changed.
void FileRepository::removeMediaLink(const QString &fileServerId, const QString &link)
{
    auto file = findByServerId(fileServerId);
    if (!file || !file->documents || !file->documents->removeOne(link))
        return;
    putWithRelations(*file);
}

// Takes the agent's local id, not the server id, and searches only within the current account;
// without an account it raises.
std::vector<File> FileRepository::findByAgent(ObjectId agentLocalId) const
{
    const auto account = currentAccount();
    if (!account)
        throw NoCurrentAccountError("no signed-in account to list an agent's files of");
    return box<File>()
        .query(File_::userId.equals(account->id) & File_::agentId.equals(agentLocalId))
        .build()
        .find();
}

void FileRepository::removeByServerId(const QString &serverId)
{
    if (auto file = findByServerId(serverId))
        deleteWithRelations(*file);
}

void FileRepository::deleteWithRelations(File &file)
{
    // The removal works on a copy that still has its relations. Clearing them first would leave it
    // no rows to follow; clearing them afterwards keeps the caller's object from pointing at rows
    // that are gone.
    removeFilesWithRelations({file});
    file.meter.clear();
    file.visit.clear();
    file.tenant.clear();
    file.info.clear();
    file.location.clear();
    file.notes.clear();
}

// ---- names kept inside the files

void FileRepository::refreshCustomerFields(const QString &contactServerId)
{
    // Files hold copies of the customer's name and mobile, so a changed contact has to be copied
    // into them; an unknown contact changes nothing.
    if (const auto contact = m_links.contacts->findByServerId(contactServerId))
        m_links.names->copyCustomer(*contact);
}

// Replaces a hashtag's name in the files, or takes the hashtag out of them when remove is set;
// newTitle is then ignored. The old title is read from the stored hashtag, so this must run before
// that row gets its new title.
void FileRepository::renameHashtagInFiles(const QString &serverId, const QString &newTitle, bool remove)
{
    const auto hashtag = m_links.hashtags->findByServerId(serverId);
    if (!hashtag)
        return;
    // Taking the hashtag out of the files and deleting its row succeed or fail together, so no
    // file is left naming a deleted hashtag.
    inWriteTransaction([&] {
        m_links.names->renameHashtag(serverId, hashtag->title.value_or(QString()),
                                     remove ? std::nullopt : std::optional<QString>(newTitle));
        if (remove)
            m_links.hashtags->removeByServerId(serverId);
    });
}

// Works like the hashtag renaming and also needs the old title still stored, but this method does
// not delete the district's row itself when remove is set.
void FileRepository::updateDistrictInFiles(const QString &serverId, const QString &newTitle, bool remove)
{
    const auto district = m_links.districts->findByServerId(serverId);
    if (!district)
        return;
    m_links.names->renameDistrict(serverId, district->title.value_or(QString()),
                                  remove ? std::nullopt : std::optional<QString>(newTitle));
}

} // namespace dv
