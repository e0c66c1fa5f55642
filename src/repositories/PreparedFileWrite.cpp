/*
 * Applies a realtime event to the stored files in one write transaction. commit opens it and apply
 * joins it: apply loads the named files into a working list, takes seenBy out of their notSeen
 * lists, runs the field updates or marks files for removal, then writes the kept files back and
 * hands the dying ones to removeWithRows. The account's sync time is set last, in the same
 * transaction, so it is not stored without the file changes it stands for.
 */
#include "repositories/PreparedFileWrite.h"

#include "repositories/FileRecordMapper.h"
#include "server/JsonFields.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;
namespace json = boost::json;

namespace dv {

// Each key maps to its own fields; an unknown key changes nothing and raises nothing. The file is
// changed in memory only, and storing it is the caller's part.
void applyFieldUpdate(File &file, const QString &key, const json::object &update, const std::optional<QString> &by,
                      const std::function<ObjectId(const QString &)> &agentOf)
{
    if (key == u"status.delete"_s) {
        file.recycleBin = jsonBool(update, "value");
    } else if (key == u"status.pin"_s || key == u"agent_pin"_s) {
        const bool pinned = jsonBool(update, "value");
        // The list must exist before removeOne dereferences it. Without a signed-in user the value
        // is still read, but no id is added or removed.
        if (!file.pin)
            file.pin = QStringList();
        if (by) {
            if (pinned)
                appendOnce(file.pin, *by);
            else
                file.pin->removeOne(*by);
        }
    } else if (key == u"assign_to"_s) {
        const QString agentId = jsonStringOrNull(update, "agent_id").value_or(QString());
        // An agent that is not known locally comes back as 0, and the file then loses the agent it
        // had.
        if (const ObjectId agent = agentOf(agentId))
            file.agent.setTargetId(agent);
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

FileRowBoxes::FileRowBoxes(const ObjectStore &store)
    : state(store.state())
    , files(store.box<File>())
    , locations(store.box<Location>())
    , notes(store.box<FileNote>())
    , infos(store.box<FileInfo>())
    , meters(store.box<FileMeter>())
    , tenants(store.box<Tenant>())
    , visits(store.box<Visit>())
{
}

void FileRowBoxes::removeWithRows(const std::vector<File> &dying)
{
    std::vector<ObjectId> locationIds;
    std::vector<ObjectId> noteIds;
    std::vector<ObjectId> infoIds;
    std::vector<ObjectId> meterIds;
    std::vector<ObjectId> tenantIds;
    std::vector<ObjectId> visitIds;
    std::vector<ObjectId> ids;
    // Only ids that are set are collected, as 0 means no linked row or a file that was never
    // stored.
    for (const File &file : dying) {
        if (const ObjectId id = file.location.targetId())
            locationIds.push_back(id);
        for (const ObjectId id : file.notes.ids())
            noteIds.push_back(id);
        if (const ObjectId id = file.info.targetId())
            infoIds.push_back(id);
        if (const ObjectId id = file.meter.targetId())
            meterIds.push_back(id);
        if (const ObjectId id = file.tenant.targetId())
            tenantIds.push_back(id);
        if (const ObjectId id = file.visit.targetId())
            visitIds.push_back(id);
        if (file.id)
            ids.push_back(file.id);
    }
    const auto remove = [](auto &box, const std::vector<ObjectId> &which) {
        if (!which.empty())
            box.removeMany(which);
    };
    detail::runInTransaction(*state, TxMode::write, [&] {
        remove(locations, locationIds);
        remove(notes, noteIds);
        remove(infos, infoIds);
        remove(meters, meterIds);
        remove(tenants, tenantIds);
        remove(visits, visitIds);
        remove(files, ids);
    });
}

void FileRowBoxes::apply(const FileChanges &changes)
{
    // Each file read once, in the order first named; a file named again takes the next change.
    std::vector<File> changed;
    QHash<ObjectId, std::size_t> positionOf;
    std::vector<bool> removed;
    // Answers a position rather than a pointer, because a later push_back may move the whole list
    // in memory.
    const auto fileAt = [&](ObjectId id) -> std::optional<std::size_t> {
        if (const auto at = positionOf.constFind(id); at != positionOf.cend())
            return *at;
        auto file = files.get(id);
        if (!file)
            return std::nullopt;   // removed since it was found
        positionOf.insert(id, changed.size());
        changed.push_back(std::move(*file));
        return changed.size() - 1;
    };
    detail::runInTransaction(*state, TxMode::write, [&] {
        changed.clear();
        positionOf.clear();
        removed.clear();
        for (const ObjectId id : changes.seen) {
            if (positionOf.contains(id))
                continue;
            const auto at = fileAt(id);
            // A file without the mark has nothing to write, so it is dropped again; pop_back hits
            // the right one because fileAt has just appended it. With seen = 7, 9, 7 and only 7
            // marked, 9 is dropped and the second 7 is skipped by the check above.
            if (at && (!changed[*at].notSeen || !changed[*at].notSeen->removeOne(changes.seenBy))) {
                positionOf.remove(id);
                changed.pop_back();
            }
        }
        const auto agentOf = [&](const QString &agentId) { return changes.agents.value(agentId, 0); };
        for (const auto &[id, place] : changes.updated) {
            const auto at = fileAt(id);
            if (!at)
                continue;
            if (changes.key == u"die"_s) {
                // removed reaches only as far as the highest marked position. With seen files 7
                // and 9 at 0 and 1 and a die for 7, it holds one true, and 9, past its end, is
                // kept.
                removed.resize(std::max(removed.size(), *at + 1), false);
                removed[*at] = true;
            } else {
                // Two updates of one file meet in the same copy: labels 3 and then 5 end as 5,
                // with one write.
                applyFieldUpdate(changed[*at], changes.key, (*changes.updates)[place].as_object(), changes.updatedBy, agentOf);
            }
        }
        // A removed file takes its detail rows and notes along, which nothing else reaches.
        std::vector<File> dying;
        if (!removed.empty()) {
            std::vector<File> kept;
            for (std::size_t i = 0; i < changed.size(); ++i)
                (i < removed.size() && removed[i] ? dying : kept).push_back(std::move(changed[i]));
            changed = std::move(kept);
        }
        if (!changed.empty())
            files.putMany(changed);
        if (!dying.empty())
            removeWithRows(dying);
    });
}

PreparedFileWrite::PreparedFileWrite(const ObjectStore &store, FileChanges changes, std::optional<SyncTime> syncTime)
    : m_boxes(store)
    , m_users(store.box<User>())
    , m_changes(std::move(changes))
    , m_syncTime(syncTime)
{
}

void PreparedFileWrite::commit()
{
    detail::runInTransaction(*m_boxes.state, TxMode::write, [&] {
        m_boxes.apply(m_changes);
        // The row as it is now, so that nothing committed to it meanwhile is undone.
        if (m_syncTime) {
            // An account row that is gone is skipped, and the file changes still commit.
            if (auto account = m_users.get(m_syncTime->account)) {
                account->updatedDate = m_syncTime->at;
                m_users.put(*account);
            }
        }
    });
}

} // namespace dv
