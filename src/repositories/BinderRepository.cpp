/*
 * Turns server records into stored binders and keeps three things in step: the binder with its
 * filter items, the wardrobe's own list of binders, and the position rows that order them. Records
 * are read completely before the first write, so a broken one changes nothing. Writes that touch
 * several of these run in one transaction. A binder must be stored before it is linked or placed,
 * because links and position rows use its local id.
 */
#include "repositories/BinderRepository.h"

#include "repositories/AccessLists.h"
#include "repositories/BinderPositionRepository.h"
#include "repositories/ShelfRepository.h"
#include "server/JsonFields.h"
#include "store/entities/DravonelFilter.h"
#include "store/entities/DravonelPosition.h"
#include "store/entities/ScrollPosition.h"

#include <boost/json/serialize.hpp>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;
namespace json = boost::json;

namespace dv {

namespace {

constexpr ToOneProperty<DravonelFilter, Dravonel> kFilterBinder{5};

// Any value as text: a text as it is, null as nothing, anything else as its JSON text.
std::optional<QString> textFormOf(const json::value *value)
{
    if (!value || value->is_null())
        return std::nullopt;
    if (value->is_string())
        return toQString(value->get_string());
    return QString::fromStdString(json::serialize(*value));
}

bool holdsBinder(const Shelves &shelf, const Dravonel &binder)
{
    return shelf.dravonels.containsId(binder.id);
}

} // namespace

BinderRepository::BinderRepository(LocalStore &hub, std::shared_ptr<UserRepository> users,
                                   std::shared_ptr<ShelfRepository> shelves,
                                   std::shared_ptr<BinderPositionRepository> positions)
    : UserLinkedRepository(hub, std::move(users)), m_shelves(std::move(shelves)), m_positions(std::move(positions))
{
}

std::optional<Dravonel> BinderRepository::findByServerId(const QString &serverId) const
{
    return box<Dravonel>().query(Dravonel_::serverId.equals(serverId)).build().findFirst();
}

// Builds the binder without storing it, though it looks in the store for a row of the same server
// id. The two forms differ in strictness: the first download takes a missing "trade_ref" or
// "property_ref" as 0 and a "value_1" of any kind, while the other form requires both numbers and
// a text.
Dravonel BinderRepository::binderFromJson(const json::object &record, BinderRecordForm form) const
{
    const bool firstDownload = form == BinderRecordForm::firstDownload;
    const QString serverId = jsonString(record, "_id");
    const auto name = jsonStringOrNull(record, "name");
    const qint64 tradeType = firstDownload ? jsonIntOrNull(record, "trade_ref").value_or(0) : jsonInt(record, "trade_ref");
    const qint64 propertyType =
        firstDownload ? jsonIntOrNull(record, "property_ref").value_or(0) : jsonInt(record, "property_ref");
    const qint64 color = jsonInt(record, "color");
    std::vector<DravonelFilter> entries;
    if (const json::array *filters = jsonListOrNull(record, "filter")) {
        for (const json::value &item : *filters) {
            if (!item.is_object())
                throw JsonTypeError("an entry of the binder's \"filter\" is not an object");
            const json::object &entry = item.get_object();
            const json::object &value = jsonMap(entry, "value");
            DravonelFilter filter;
            filter.key = jsonString(entry, "key");
            if (firstDownload) {
                filter.value1 = textFormOf(value.if_contains("value_1"));
                // In this form a missing or null second value becomes the text "null"; the other
                // form leaves it unset.
                filter.value2 = textFormOf(value.if_contains("value_2")).value_or(u"null"_s);
            } else {
                filter.value1 = jsonString(value, "value_1");
                filter.value2 = textFormOf(value.if_contains("value_2"));
            }
            entries.push_back(std::move(filter));
        }
    }
    const QStringList access = jsonStringListOrNull(record, "access").value_or(QStringList());

    // Starting from the stored binder keeps its local id, so a later put() updates that row
    // instead of adding a second one. Fields not set below keep their stored values.
    Dravonel binder = findByServerId(serverId).value_or(Dravonel{});
    binder.serverId = serverId;
    binder.name = name;
    binder.tradeType = tradeType;
    binder.propertyType = propertyType;
    binder.color = color;
    const auto account = currentAccount();
    // With nobody signed in the target is 0, which links the binder to no account.
    binder.user.setTargetId(account ? account->id : 0);
    // The filters are replaced as a whole, not merged. Storing the binder leaves the old items
    // without an owner, which is why the callers that store a rebuilt binder run
    // removeOrphanFilters() right after.
    binder.filters.clear();
    for (DravonelFilter &filter : entries)
        binder.filters.add(std::move(filter));
    // The default order is given only to a binder that has none, so an order already stored
    // survives a new record.
    if (!binder.orderField) {
        binder.orderField = u"_id"_s;
        binder.orderType = u"desc"_s;
    }
    binder.access = access;
    return binder;
}

void BinderRepository::removeOrphanFilters()
{
    // Filter items that a rebuilt binder let go of belong to no binder any more.
    box<DravonelFilter>().query(kFilterBinder.equals(0)).build().remove();
}

Dravonel BinderRepository::upsertFromJson(const json::object &record, const std::optional<QString> &shelfServerId)
{
    // Reading comes before the transaction: a record that does not read throws here with nothing
    // written.
    Dravonel binder = binderFromJson(record);
    inWriteTransaction([&] {
        put(binder);
        removeOrphanFilters();
        // The returns in this lambda end only the wardrobe part; the binder stored above stays
        // stored, also when the wardrobe is unknown.
        if (!shelfServerId)
            return;
        auto shelf = m_shelves->findByServerId(*shelfServerId);
        if (!shelf)
            return;
        if (m_positions->findRow(shelf->id, binder.id))
            return;
        if (!holdsBinder(*shelf, binder)) {
            shelf->dravonels.add(binder);
            put(*shelf);
        }
        DravonelPosition row;
        // The new binder goes to the end: on a wardrobe whose highest position is 4 it gets 5, on
        // an empty one 0.
        row.position = m_positions->lastPosition(shelf->id) + 1;
        row.shelves.setTargetId(shelf->id);
        row.dravonel.setTargetId(binder.id);
        put(row);
    });
    return binder;
}

// An absent argument leaves its field as stored, so a name can be changed here but not taken away.
// A color of 0 is a given value and is written.
std::optional<Dravonel> BinderRepository::updateNameAndColor(std::optional<qint64> color,
                                                            const std::optional<QString> &name,
                                                            const QString &serverId)
{
    auto binder = findByServerId(serverId);
    if (!binder)
        return std::nullopt;
    if (color)
        binder->color = *color;
    if (name)
        binder->name = *name;
    put(*binder);
    return binder;
}

void BinderRepository::deleteBinder(const Dravonel &binder)
{
    inWriteTransaction([&] {
        m_shelves->detachBinder(binder);
        // A binder that was never stored has id 0. Going on would delete the filter items without
        // an owner, since they match 0 too.
        if (binder.id == 0)
            return;
        box<DravonelFilter>().query(kFilterBinder.equals(binder.id)).build().remove();
        removeById<Dravonel>(binder.id);
    });
}

// False means that the binder or the wardrobe is not stored. True does not tell whether the binder
// stood on the wardrobe.
bool BinderRepository::removeFromShelf(const QString &binderServerId, const QString &shelfServerId)
{
    const auto binder = findByServerId(binderServerId);
    auto shelf = m_shelves->findByServerId(shelfServerId);
    if (!binder || !shelf)
        return false;
    unlinkFromShelf(*binder, *shelf);
    return true;
}

void BinderRepository::unlinkFromShelf(const Dravonel &binder, Shelves &shelf)
{
    inWriteTransaction([&] {
        // The list may hold the same binder more than once, so removal repeats until no entry is
        // left. The caller's wardrobe object is changed as well as the stored one.
        while (shelf.dravonels.removeId(binder.id)) {
        }
        put(shelf);
        m_positions->removePositions(binder.id, shelf.id);
    });
}

// Works in a fixed order: read the records, queue stored binders for a place, store the records,
// remove, queue the records' binders, link, then number. With positions 0, 1 and 2, removing the
// binder at 1 while adding stored A and new B gives A 3 and B 4; position 1 stays empty.
bool BinderRepository::applyShelfChanges(const QStringList &addedIds, const std::vector<json::object> &records,
                                         const QStringList &removedIds, const QString &shelfServerId)
{
    BinderPositionRepository &positions = *m_positions;
    return inWriteTransaction([&] {
        auto shelf = m_shelves->findByServerId(shelfServerId);
        if (!shelf)
            return false;
        std::vector<Dravonel> built;
        built.reserve(records.size());
        for (const auto &record : records)
            built.push_back(binderFromJson(record));

        // Each binder is placed once: one named twice, or already standing on the
        // wardrobe, keeps the one place it has.
        std::vector<Dravonel> toPlace;
        const auto queued = [&](const Dravonel &binder) {
            return std::any_of(toPlace.begin(), toPlace.end(),
                               [&](const Dravonel &other) { return other.id == binder.id; });
        };
        // A binder needs a place when it is not queued yet and has no row on this wardrobe, or a
        // row with a negative position.
        const auto needsPlace = [&](const Dravonel &binder) {
            const auto row = positions.findRow(shelf->id, binder.id);
            return !queued(binder) && (!row || row->position < 0);
        };
        // Only binders already in the store are found here. One that arrives for the first time
        // among the records is queued further down, once it has an id.
        for (const QString &id : addedIds) {
            auto binder = findByServerId(id);
            if (binder && needsPlace(*binder))
                toPlace.push_back(std::move(*binder));
        }
        // This gives new binders their local ids. Before it they all carry 0, and the comparisons
        // by id below could not tell them apart.
        putMany(built);
        removeOrphanFilters();

        std::vector<ObjectId> doomed;
        for (const QString &id : removedIds) {
            const auto binder = findByServerId(id);
            if (!binder)
                continue;
            while (shelf->dravonels.removeId(binder->id)) {
            }
            if (const auto row = positions.findRow(shelf->id, binder->id))
                doomed.push_back(row->id);
        }
        // The rows go before the records' binders are checked for a place. A binder both removed
        // and sent as a record therefore has no row by then and is placed anew at the end.
        removeMany<DravonelPosition>(doomed);

        for (const Dravonel &binder : built) {
            if (needsPlace(binder))
                toPlace.push_back(binder);
        }
        // The records' binders are linked even when they already have a position row, which mends
        // a wardrobe list that lacks them.
        for (const auto *list : {&toPlace, &built}) {
            for (const Dravonel &binder : *list) {
                if (!holdsBinder(*shelf, binder))
                    shelf->dravonels.add(binder);
            }
        }
        put(*shelf);

        std::vector<DravonelPosition> rows;
        // Read after the removals, so numbering goes on from the highest position still in use.
        qint64 next = positions.lastPosition(shelf->id) + 1;
        for (const Dravonel &binder : toPlace) {
            // A row that stood outside the order is given its place rather than a twin.
            DravonelPosition row = positions.findRow(shelf->id, binder.id).value_or(DravonelPosition{});
            row.position = next++;
            row.shelves.setTargetId(shelf->id);
            row.dravonel.setTargetId(binder.id);
            rows.push_back(std::move(row));
        }
        putMany(rows);
        return true;
    });
}

// Entries of the two lists that are not objects are skipped, and a missing list counts as empty,
// but the event must name its wardrobe in "shelf_id".
bool BinderRepository::applyShelfChangesFromEvent(const json::object &event)
{
    QStringList added;
    if (const json::array *entries = jsonListOrNull(event, "dravonel_add")) {
        for (const json::value &entry : *entries) {
            if (!entry.is_object())
                continue;
            if (const auto id = jsonStringOrNull(entry.get_object(), "dravonel_id"))
                added.append(*id);
        }
    }
    std::vector<json::object> records;
    if (const json::array *binders = jsonListOrNull(event, "dravonels")) {
        for (const json::value &binder : *binders) {
            if (binder.is_object())
                records.push_back(binder.get_object());
        }
    }
    const QStringList removed = jsonStringListOrNull(event, "dravonel_remove").value_or(QStringList());
    return applyShelfChanges(added, records, removed, jsonString(event, "shelf_id"));
}

std::vector<Dravonel> BinderRepository::visibleBinders(ObjectId shelfId) const
{
    return m_positions->visibleBinders(shelfId);
}

void BinderRepository::updateAgentAccess(const QStringList &grantedIds, const QString &agentServerId,
                                         const QStringList &refusedIds)
{
    // The lookup is passed in because the ids are server ids; the binders handed back are then
    // written together.
    auto touched = access::grantAndRefuse<Dravonel>(grantedIds, agentServerId, refusedIds,
                                                    [this](const QString &id) { return findByServerId(id); });
    putMany(touched);
}

void BinderRepository::addAgentAccess(const QString &agentServerId, const QStringList &binderIds)
{
    updateAgentAccess(binderIds, agentServerId, {});
}

void BinderRepository::replaceAgentAccess(const User &leaving, const User &successor)
{
    const auto account = currentAccount();
    if (!account)
        return;
    const QString leavingId = leaving.serverId.value_or(QString());
    // The search is limited to binders of the current account whose access list names the leaving
    // agent, so other binders are not rewritten.
    auto binders = box<Dravonel>()
                       .query(Dravonel_::userId.equals(account->id) & Dravonel_::access.containsElement(leavingId))
                       .build()
                       .find();
    access::handOver(binders, leavingId, successor.serverId.value_or(QString()));
    putMany(binders);
}

void BinderRepository::saveScrollPosition(ObjectId binderId, double position)
{
    if (binderId <= 0)
        return;
    const qint64 binderType = codeOf(ScrollEntityType::dravonel);
    // The id alone is not enough to find the row, since another type of entity may have the same
    // number. Reusing the row found makes a repeated save overwrite the earlier position.
    ScrollPosition scroll = box<ScrollPosition>()
                                .query(ScrollPosition_::entityId.equals(binderId)
                                       & ScrollPosition_::dbEntityType.equals(binderType))
                                .build()
                                .findFirst()
                                .value_or(ScrollPosition{});
    scroll.entityId = binderId;
    scroll.entityType = ScrollEntityType::dravonel;
    scroll.position = position;
    put(scroll);
}

} // namespace dv
