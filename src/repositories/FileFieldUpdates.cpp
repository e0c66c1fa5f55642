// Field updates of stored files, the local recycle bin and the removal of files with their
// related rows.

#include "repositories/FileRepository.h"

#include "server/JsonFields.h"

using namespace Qt::Literals::StringLiterals;
namespace json = boost::json;

namespace dv {

// Resolves one update to the local id of its file and notes the pair in into.updated; the store is
// only read. False means that the file id is null or empty, or that no stored file has it. An
// update that does not read raises JsonTypeError instead.
bool FileRepository::prepareOneUpdate(std::size_t place, FileChanges &into) const
{
    const json::value &entry = (*into.updates)[place];
    if (!entry.is_object())
        throw JsonTypeError("a file field update is not an object");
    const json::object &update = entry.get_object();
    const QString fileId = jsonStringOrNull(update, "file_id").value_or(QString());
    if (fileId.isEmpty())
        return false;
    auto query = box<File>().query(File_::serverId.equals(fileId)).build();
    query.limit(1);
    const std::vector<ObjectId> found = query.findIds();
    if (found.empty())
        return false;
    if (into.key == u"assign_to"_s) {
        const QString agentId = jsonStringOrNull(update, "agent_id").value_or(QString());
        // Each agent is looked up once per FileChanges. An unknown one is remembered as 0, so it
        // is not searched for again either.
        if (!into.agents.contains(agentId)) {
            const auto agent = findUser(agentId, UserType::agent);
            into.agents.insert(agentId, agent ? agent->id : 0);
        }
    }
    // Applied to a blank file now, so that an update that does not read fails before
    // anything is written, as it would in applyFileFieldUpdates.
    if (into.key != u"die"_s) {
        File blank;
        applyFieldUpdate(blank, into.key, update, into.updatedBy, [](const QString &) { return ObjectId(0); });
    }
    // Only the place is kept, not the values, so into.updates must stay unchanged until the
    // changes are applied.
    into.updated.emplace_back(found.front(), place);
    return true;
}

void FileRepository::prepareFieldUpdates(std::size_t from, std::size_t to, FileChanges &into) const
{
    const auto current = currentUser();
    // Set before the loop, because prepareOneUpdate hands it to applyFieldUpdate.
    into.updatedBy = current ? std::optional<QString>(current->serverId.value_or(QString())) : std::nullopt;
    // The range excludes its end and is cut at the list's length: with 250 updates, 200 to 300
    // covers 200 to 249. Updates without a stored file are passed over.
    for (std::size_t i = from; i < to && i < into.updates->size(); ++i)
        prepareOneUpdate(i, into);
}

bool FileRepository::applyFileFieldUpdates(const QString &key, const json::array &updates)
{
    // One transaction: a record that fails to read leaves every file of the batch as it was.
    inWriteTransaction([&] {
        FileChanges changes;
        changes.key = key;
        // Borrowed for the call.
        changes.updates = std::shared_ptr<const json::array>(std::shared_ptr<void>(), &updates);
        const auto current = currentUser();
        changes.updatedBy = current ? std::optional<QString>(current->serverId.value_or(QString())) : std::nullopt;
        for (std::size_t i = 0; i < updates.size(); ++i) {
            // Under the key "empty", an update that names no stored file describes a search
            // instead, and the files it finds are removed. The entry is known to be an object
            // here, since prepareOneUpdate raises for anything else.
            if (prepareOneUpdate(i, changes) || key != u"empty"_s)
                continue;
            const json::object &value = jsonMap(updates[i].get_object(), "value");
            const json::array *filters = jsonListOrNull(value, "filters");
            std::vector<FilterCriterion> criteria =
                filters ? FilterCriterion::listFromJson(*filters) : std::vector<FilterCriterion>{};
            emptyRecycleBinLocal(jsonInt(value, "trade_type"), jsonInt(value, "property_type"), criteria);
        }
        FileRowBoxes(hub().store()).apply(changes);
    });
    return true;
}

bool FileRepository::emptyRecycleBinLocal(qint64 tradeType, qint64 propertyType,
                                          std::vector<FilterCriterion> &criteria)
{
    // Added to the caller's own list, which therefore comes back one entry longer.
    criteria.push_back(FilterCriterion::make(u"status.delete"_s, u"true"_s));
    const FileSearchQuery query = buildQuery(tradeType, propertyType, criteria);
    inWriteTransaction([&] { removeFilesWithRelations(box<File>().query(query.linked()).build().find()); });
    return true;
}

void FileRepository::removeFilesWithRelations(const std::vector<File> &files)
{
    FileRowBoxes(hub().store()).removeWithRows(files);
}

// Removes one batch and tells whether to call again. No offset is needed, as removed files no
// longer match. With exactly twice kDeleteBatchSize files, two calls return true and a third,
// finding none, returns false.
bool FileRepository::deleteFilesInBatches(ObjectId accountLocalId, bool keepDrafts)
{
    // Drafts to be kept are left out by the query itself, so they neither take up room in a batch
    // nor make a finished run look unfinished.
    auto query = keepDrafts ? box<File>().query(File_::userId.equals(accountLocalId) & File_::draft.equals(false)).build()
                            : box<File>().query(File_::userId.equals(accountLocalId)).build();
    query.limit(kDeleteBatchSize);
    const std::vector<File> files = query.find();
    removeFilesWithRelations(files);
    return files.size() >= kDeleteBatchSize;
}

} // namespace dv
