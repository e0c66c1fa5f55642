// Field updates of stored files, the local recycle bin and the removal of files with their
// related rows.

#include "repositories/FileRepository.h"

#include "repositories/FileRecordMapper.h"
#include "server/JsonFields.h"
#include "store/entities/FileInfo.h"
#include "store/entities/FileMeter.h"
#include "store/entities/FileNote.h"
#include "store/entities/Location.h"
#include "store/entities/Tenant.h"
#include "store/entities/Visit.h"

#include <QtCore/QHash>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;
namespace json = boost::json;

namespace dv {

void FileRepository::applyOneUpdate(File &file, const QString &key, const json::object &update,
                                    const std::optional<User> &current)
{
    if (key == u"status.delete"_s) {
        file.recycleBin = jsonBool(update, "value");
    } else if (key == u"status.pin"_s || key == u"agent_pin"_s) {
        const bool pinned = jsonBool(update, "value");
        if (!file.pin)
            file.pin = QStringList();
        if (current) {
            const QString userId = current->serverId.value_or(QString());
            if (pinned) {
                appendOnce(file.pin, userId);
            } else {
                file.pin->removeOne(userId);
            }
        }
    } else if (key == u"assign_to"_s) {
        const QString agentId = jsonStringOrNull(update, "agent_id").value_or(QString());
        if (auto agent = findUser(agentId, UserType::agent))
            file.agent.setTarget(std::move(*agent));
        else
            file.agent.clear();
    } else if (key == u"trade_ref"_s) {
        file.tradeType = jsonInt(update, "value");
        file.date = jsonIntOrNull(update, "date").value_or(0);
        file.adStatus = AdStatus::unpublished;
    } else if (key == u"status.ad"_s) {
        file.adStatus = adStatusOfCode(jsonInt(update, "value"));
    } else if (key == u"label"_s) {
        file.label = jsonInt(update, "value");
    } else if (key == u"date.register"_s) {
        file.date = jsonInt(update, "value");
    }
}

void FileRepository::lookUpNamedFiles(const json::array &updates, std::size_t from, std::size_t to,
                                      FileLookups &into) const
{
    for (std::size_t i = from; i < to && i < updates.size(); ++i) {
        const json::object *update = updates[i].if_object();
        const json::value *named = update ? update->if_contains("file_id") : nullptr;
        const json::string *text = named ? named->if_string() : nullptr;
        if (!text || text->empty())
            continue;
        const QString fileId = toQString(*text);
        if (into.positionOf.contains(fileId))
            continue;
        if (auto stored = findByServerId(fileId)) {
            into.positionOf.insert(fileId, into.files.size());
            into.files.push_back(std::move(*stored));
        }
    }
}

bool FileRepository::applyFileFieldUpdates(const QString &key, const json::array &updates, FileLookups *ahead)
{
    // One transaction: a record that fails to read leaves every file of the batch as it was.
    inWriteTransaction([&] {
        std::vector<File> changed;
        QHash<QString, std::size_t> positionOf;   // a file named twice keeps both changes
        // The files looked up ahead, which are every stored file the updates name, come in
        // whole; should the write run again, it looks them up itself.
        const bool useAhead = ahead && !ahead->taken && ahead->committedAt == hub().store().lastCommitted();
        if (useAhead) {
            ahead->taken = true;
            changed = std::move(ahead->files);
            positionOf = std::move(ahead->positionOf);
        }
        std::vector<bool> removed;   // by position in changed
        const std::optional<User> current = currentUser();
        for (const json::value &entry : updates) {
            if (!entry.is_object())
                throw JsonTypeError("a file field update is not an object");
            const json::object &update = entry.get_object();
            const QString fileId = jsonStringOrNull(update, "file_id").value_or(QString());
            File *file = nullptr;
            if (const auto it = positionOf.constFind(fileId); it != positionOf.cend() && !fileId.isEmpty()) {
                file = &changed[*it];
            } else if (auto stored = fileId.isEmpty() || useAhead ? std::nullopt : findByServerId(fileId)) {
                positionOf.insert(fileId, changed.size());
                changed.push_back(std::move(*stored));
                file = &changed.back();
            }
            if (!file) {
                if (key == u"empty"_s) {
                    const json::object &value = jsonMap(update, "value");
                    const json::array *filters = jsonListOrNull(value, "filters");
                    std::vector<FilterCriterion> criteria =
                        filters ? FilterCriterion::listFromJson(*filters) : std::vector<FilterCriterion>{};
                    emptyRecycleBinLocal(jsonInt(value, "trade_type"), jsonInt(value, "property_type"), criteria);
                }
                continue;
            }
            if (key == u"die"_s) {
                const auto position = std::size_t(file - changed.data());
                removed.resize(std::max(removed.size(), position + 1), false);
                removed[position] = true;
            } else {
                applyOneUpdate(*file, key, update, current);
            }
        }
        if (removed.empty()) {
            putMany(changed);
            return;
        }
        // A removed file takes its detail rows and notes along, which nothing else reaches.
        std::vector<File> dying;
        std::vector<File> kept;
        for (std::size_t i = 0; i < changed.size(); ++i) {
            if (i < removed.size() && removed[i])
                dying.push_back(std::move(changed[i]));
            else
                kept.push_back(std::move(changed[i]));
        }
        putMany(kept);
        removeFilesWithRelations(dying);
    });
    return true;
}

bool FileRepository::emptyRecycleBinLocal(qint64 tradeType, qint64 propertyType,
                                          std::vector<FilterCriterion> &criteria)
{
    criteria.push_back(FilterCriterion::make(u"status.delete"_s, u"true"_s));
    const FileSearchQuery query = buildQuery(tradeType, propertyType, criteria);
    inWriteTransaction([&] { removeFilesWithRelations(box<File>().query(query.linked()).build().find()); });
    return true;
}

void FileRepository::removeFilesWithRelations(const std::vector<File> &files)
{
    std::vector<ObjectId> locations;
    std::vector<ObjectId> notes;
    std::vector<ObjectId> infos;
    std::vector<ObjectId> meters;
    std::vector<ObjectId> tenants;
    std::vector<ObjectId> visits;
    std::vector<ObjectId> ids;
    for (const File &file : files) {
        if (const ObjectId id = file.location.targetId())
            locations.push_back(id);
        for (const ObjectId id : file.notes.ids())
            notes.push_back(id);
        if (const ObjectId id = file.info.targetId())
            infos.push_back(id);
        if (const ObjectId id = file.meter.targetId())
            meters.push_back(id);
        if (const ObjectId id = file.tenant.targetId())
            tenants.push_back(id);
        if (const ObjectId id = file.visit.targetId())
            visits.push_back(id);
        if (file.id)
            ids.push_back(file.id);
    }
    inWriteTransaction([&] {
        removeMany<Location>(locations);
        removeMany<FileNote>(notes);
        removeMany<FileInfo>(infos);
        removeMany<FileMeter>(meters);
        removeMany<Tenant>(tenants);
        removeMany<Visit>(visits);
        removeMany<File>(ids);
    });
}

bool FileRepository::deleteFilesInBatches(ObjectId accountLocalId, bool keepDrafts)
{
    auto query = keepDrafts ? box<File>().query(File_::userId.equals(accountLocalId) & File_::draft.equals(false)).build()
                            : box<File>().query(File_::userId.equals(accountLocalId)).build();
    query.limit(kDeleteBatchSize);
    const std::vector<File> files = query.find();
    removeFilesWithRelations(files);
    return files.size() >= kDeleteBatchSize;
}

} // namespace dv
