#include "sync/InitialSyncLocalWriter.h"

#include "repositories/BinderPositionRepository.h"
#include "repositories/CityRepository.h"
#include "repositories/FileNameCopies.h"
#include "repositories/FileRepository.h"
#include "repositories/ServiceLocator.h"
#include "repositories/UserRepository.h"
#include "server/JsonFields.h"
#include "store/entities/DravonelPosition.h"
#include "store/entities/Entities.h"

#include <QtCore/QDebug>
#include <QtCore/QSet>

#include <algorithm>
#include <iterator>

namespace json = boost::json;

namespace dv {

namespace {

const json::array &pageRecords(const json::object &answer)
{
    const json::array *records = jsonListOrNull(answer, "data");
    if (!records)
        throw JsonTypeError("the page's \"data\" is not a list");
    return *records;
}

const json::object &recordAt(const json::value &value)
{
    if (!value.is_object())
        throw JsonTypeError("a record of the page is not an object");
    return value.get_object();
}

// A record without a server id is entered under the empty text.
QString serverIdOf(const std::optional<QString> &serverId)
{
    return serverId.value_or(QString());
}

template <class Row>
void enterFirst(QHash<QString, Row> &map, const std::optional<QString> &serverId, const Row &row)
{
    const QString key = serverIdOf(serverId);
    if (!map.contains(key))
        map.insert(key, row);
}

// Server ids are unique in the store: a page that names one twice keeps its first record,
// as the page's map does, instead of failing the whole download.
template <class Row>
void keepFirstOfEachServerId(std::vector<Row> &rows)
{
    QSet<QString> seen;
    std::erase_if(rows, [&](const Row &row) {
        const QString key = serverIdOf(row.serverId);
        if (seen.contains(key))
            return true;
        seen.insert(key);
        return false;
    });
}

// A row that an earlier page stored is written again under its id.
template <class Row>
void takeStoredIds(std::vector<Row> &rows, const QHash<QString, Row> &earlier)
{
    for (Row &row : rows) {
        if (const auto found = earlier.constFind(serverIdOf(row.serverId)); found != earlier.constEnd())
            row.id = found->id;
    }
}

// Maps every record of the page, keeps the first of each server id, and stores them with one
// put; earlier, when given, gives the rows of earlier pages their stored ids.
// mapped hears the number of rows kept, before they are stored.
template <class Row, class Map>
std::vector<Row> storeRows(LocalRepository &repository, const json::array &records, Map map,
                           const QHash<QString, Row> *earlier, const std::function<void(qint64)> &mapped)
{
    std::vector<Row> rows;
    rows.reserve(records.size());
    for (const json::value &value : records)
        rows.push_back(map(recordAt(value)));
    keepFirstOfEachServerId(rows);
    if (mapped)
        mapped(qint64(rows.size()));
    if (earlier)
        takeStoredIds(rows, *earlier);
    repository.putMany(rows);
    return rows;
}

// For a step whose count is its page's number of records, whatever it keeps.
std::function<void(qint64)> countOfRecords(const json::array &records, const PageMapped &mapped)
{
    if (!mapped)
        return {};
    return [&records, &mapped](qint64) { mapped(qint64(records.size())); };
}

// Made after the put, so that later steps refer to stored rows; the rows move into it.
template <class Row>
QHash<QString, Row> mapOf(std::vector<Row> rows)
{
    QHash<QString, Row> map;
    map.reserve(qsizetype(rows.size()));
    for (Row &row : rows) {
        QString key = serverIdOf(row.serverId);
        if (!map.contains(key))
            map.emplace(std::move(key), std::move(row));   // insert would copy the row
    }
    return map;
}

// The records whose title the files' name copies can hold. One holding the separator
// would split the names of every file in it, so it stays out of the store; `kept` holds
// the others when any is left out.
const json::array &fittingNameCopies(const json::array &records, json::array &kept, const char *what)
{
    const auto splitsNames = [](const json::value &record) {
        const json::object *fields = record.if_object();
        const json::value *title = fields ? fields->if_contains("title") : nullptr;
        return title && title->is_string() && !fitsNameCopies(toQString(title->get_string()));
    };
    if (std::none_of(records.begin(), records.end(), splitsNames))
        return records;
    qWarning("downloaded %s were skipped: their titles hold the files' name separator", what);
    std::copy_if(records.begin(), records.end(), std::back_inserter(kept),
                 [&](const json::value &record) { return !splitsNames(record); });
    return kept;
}

} // namespace

void InitialSyncLocalWriter::clearAccountData()
{
    const auto users = ServiceLocator::get<UserRepository>(m_hub);
    const auto account = users->currentAccount();
    const ObjectId accountId = account ? ObjectId(account->id) : ObjectId(0);
    const auto current = users->currentUser();
    const ObjectId userId = current ? ObjectId(current->id) : ObjectId(0);
    const auto positions = ServiceLocator::get<BinderPositionRepository>(m_hub);

    users->inWriteTransaction([&] {
        users->box<User>().query(User_::parentId.equals(accountId) & User_::loggedIn.equals(false)).build().remove();
        users->box<Contact>().query(Contact_::userId.equals(accountId)).build().remove();
        users->box<District>().query(District_::userId.equals(accountId)).build().remove();
        users->box<Hashtag>().query(Hashtag_::userId.equals(accountId)).build().remove();
        for (const ObjectId binderId :
             users->box<Dravonel>().query(Dravonel_::userId.equals(accountId)).build().findIds())
            positions->removePositions(binderId);
        users->box<Dravonel>().query(Dravonel_::userId.equals(accountId)).build().remove();
        for (const ObjectId shelfId : users->box<Shelves>().query(Shelves_::userId.equals(accountId)).build().findIds())
            positions->removeAllOfShelf(shelfId);
        users->box<Shelves>().query(Shelves_::userId.equals(accountId)).build().remove();
        users->box<Task>().query(Task_::userId.equals(accountId)).build().remove();
        users->box<Note>().query(Note_::userId.equals(userId)).build().remove();
    });
    // Files go in batches, each batch a transaction of its own, so that a large account
    // never needs one huge write.
    const auto files = ServiceLocator::get<FileRepository>(m_hub);
    while (files->deleteFilesInBatches(accountId, /*keepDrafts=*/true)) {
    }
}

QHash<QString, ObjectId> InitialSyncLocalWriter::writeAgents(const json::object &answer)
{
    const auto users = ServiceLocator::get<UserRepository>(m_hub);
    const auto current = users->currentUser();
    const json::array &records = pageRecords(answer);
    return users->inWriteTransaction([&] {
        QHash<QString, ObjectId> map;
        for (const json::value &value : records) {
            const json::object &record = recordAt(value);
            const json::object *agent = jsonMapOrNull(record, "agent_ref");
            if (!agent)
                continue;
            const auto serverId = jsonStringOrNull(*agent, "_id");
            // A signed-in agent's own row holds his tokens: it is only looked up.
            if (current && current->parent.hasTarget() && serverId == current->serverId) {
                enterFirst(map, current->serverId, ObjectId(current->id));
                continue;
            }
            json::object merged = *agent;
            for (const std::string_view key : {"access", "type", "date", "status"}) {
                const json::value *outer = record.if_contains(key);
                merged[key] = outer ? *outer : json::value(nullptr);
            }
            const User user = m_upsertAgent(merged);
            enterFirst(map, user.serverId, ObjectId(user.id));
        }
        return map;
    });
}

qint64 InitialSyncLocalWriter::writeNotes(const json::object &answer, const PageMapped &mapped)
{
    const json::array &records = pageRecords(answer);
    const auto users = ServiceLocator::get<UserRepository>(m_hub);
    users->inWriteTransaction([&] {
        storeRows<Note>(*users, records, [&](const json::object &r) { return noteFromInitialJson(m_hub, r); }, nullptr,
                        countOfRecords(records, mapped));
    });
    return qint64(records.size());
}

qint64 InitialSyncLocalWriter::writeTasks(const json::object &answer, const PageMapped &mapped)
{
    const json::array &records = pageRecords(answer);
    const auto users = ServiceLocator::get<UserRepository>(m_hub);
    users->inWriteTransaction([&] {
        storeRows<Task>(*users, records, [&](const json::object &r) { return taskFromInitialJson(m_hub, r); }, nullptr,
                        countOfRecords(records, mapped));
    });
    return qint64(records.size());
}

QHash<QString, Contact> InitialSyncLocalWriter::writeContacts(const json::object &answer, const PageMapped &mapped)
{
    const json::array &records = pageRecords(answer);
    const auto users = ServiceLocator::get<UserRepository>(m_hub);
    return users->inWriteTransaction([&] {
        return mapOf(storeRows<Contact>(
            *users, records, [&](const json::object &r) { return contactFromInitialJson(m_hub, r); }, nullptr, mapped));
    });
}

QHash<QString, District> InitialSyncLocalWriter::writeDistricts(const json::object &answer,
                                                                const QHash<QString, District> &earlier,
                                                                const PageMapped &mapped)
{
    const json::array &records = pageRecords(answer);
    const auto users = ServiceLocator::get<UserRepository>(m_hub);
    const auto account = users->currentAccount();
    return users->inWriteTransaction([&] {
        json::array kept;
        return mapOf(storeRows<District>(
            *users, fittingNameCopies(records, kept, "districts"),
            [&](const json::object &r) { return districtFromInitialJson(r, account); }, &earlier, mapped));
    });
}

QHash<QString, Hashtag> InitialSyncLocalWriter::writeHashtags(const json::object &answer,
                                                              const QHash<QString, Hashtag> &earlier,
                                                              const PageMapped &mapped)
{
    const json::array &records = pageRecords(answer);
    const auto users = ServiceLocator::get<UserRepository>(m_hub);
    const auto account = users->currentAccount();
    return users->inWriteTransaction([&] {
        json::array kept;
        return mapOf(storeRows<Hashtag>(
            *users, fittingNameCopies(records, kept, "hashtags"),
            [&](const json::object &r) { return hashtagFromInitialJson(r, account); }, &earlier, mapped));
    });
}

QHash<QString, Dravonel> InitialSyncLocalWriter::writeBinders(const json::object &answer, const PageMapped &mapped)
{
    const json::array &records = pageRecords(answer);
    const auto users = ServiceLocator::get<UserRepository>(m_hub);
    // The filter rows go with their binders through the relation.
    return users->inWriteTransaction([&] {
        return mapOf(storeRows<Dravonel>(
            *users, records, [&](const json::object &r) { return binderFromInitialJson(m_hub, r); }, nullptr, mapped));
    });
}

qint64 InitialSyncLocalWriter::writeShelves(const json::object &answer, const QHash<QString, Dravonel> &bindersByServerId,
                                            const PageMapped &mapped)
{
    const json::array &records = pageRecords(answer);
    const auto users = ServiceLocator::get<UserRepository>(m_hub);
    users->inWriteTransaction([&] {
        for (const json::value &value : records)
            shelfFromInitialJson(m_hub, recordAt(value), bindersByServerId);
        // A wardrobe stores itself as it is read: the page is whole only here.
        if (mapped)
            mapped(qint64(records.size()));
    });
    return qint64(records.size());
}

qint64 InitialSyncLocalWriter::writeProperties(const json::object &answer, const InitialSyncMaps &maps,
                                               const PageMapped &mapped)
{
    const json::array &records = pageRecords(answer);
    const auto files = ServiceLocator::get<FileRepository>(m_hub);
    const auto cityRepository = ServiceLocator::get<CityRepository>(m_hub);
    const auto account = files->currentAccount();
    files->inWriteTransaction([&] {
        PageCityCache cities([&](const QString &id) { return cityRepository->findByServerId(id); });
        // The lists of the writer, emptied: the files are made in place in memory that the
        // pages before have used already.
        std::vector<File> &pageFiles = m_pageFiles;
        std::vector<MatchTag> &tags = m_pageTags;
        pageFiles.clear();
        tags.clear();
        pageFiles.reserve(records.size());
        for (const json::value &value : records)
            fileFromInitialJson(m_hub, recordAt(value), account, maps, cities, pageFiles.emplace_back(), tags);
        if (mapped)
            mapped(qint64(records.size()));
        keepFirstOfEachServerId(pageFiles);
        QSet<QString> repeated;
        for (File &file : pageFiles) {
            if (const auto stored = m_storedFileIds.constFind(serverIdOf(file.serverId)); stored != m_storedFileIds.constEnd()) {
                file.id = *stored;
                repeated.insert(serverIdOf(file.serverId));
            }
        }
        // The first copy's match tags are stored already.
        std::erase_if(tags, [&](const MatchTag &tag) { return repeated.contains(serverIdOf(tag.propertyFileId)); });
        files->putMany(pageFiles);
        files->putMany(tags);
        for (const File &file : pageFiles)
            m_storedFileIds.insert(serverIdOf(file.serverId), file.id);
        pageFiles.clear();
        tags.clear();
    });
    return qint64(records.size());
}

qint64 InitialSyncLocalWriter::writeSeen(const json::object &answer, const PageMapped &mapped)
{
    const json::array &records = pageRecords(answer);
    const auto files = ServiceLocator::get<FileRepository>(m_hub);
    files->inWriteTransaction([&] {
        std::vector<File> &seen = m_pageFiles;
        seen.clear();
        seen.reserve(records.size());
        // Several records of one file all land in the same object: two copies of the file
        // in one put would keep only the last user.
        QHash<qint64, std::size_t> collected;
        for (const json::value &value : records) {
            const json::object &record = recordAt(value);
            if (jsonBoolOrNull(record, "die").value_or(false))
                continue;
            const QString userRef = jsonString(record, "user_ref");
            auto file = files->findByCode(jsonIntOrNull(record, "code").value_or(0));
            if (!file)
                continue;
            auto at = collected.constFind(file->id);
            if (at == collected.constEnd()) {
                seen.push_back(std::move(*file));
                at = collected.insert(seen.back().id, seen.size() - 1);
            }
            File &target = seen[*at];
            if (!target.notSeen)
                target.notSeen = QStringList();
            target.notSeen->append(userRef);
        }
        if (mapped)
            mapped(qint64(records.size()));
        files->putMany(seen);
        seen.clear();
    });
    return qint64(records.size());
}

qint64 InitialSyncLocalWriter::writeActivities(const json::object &answer, const PageMapped &mapped)
{
    const json::array &records = pageRecords(answer);
    const auto files = ServiceLocator::get<FileRepository>(m_hub);
    files->inWriteTransaction([&] {
        // Only the files' ids and their new notes: the notes are linked to the stored files
        // without reading or writing the files' own records.
        std::vector<File> &touched = m_pageFiles;
        touched.clear();
        touched.reserve(records.size());
        QHash<QString, std::size_t> metOnPage;
        PageAuthorCache authors(m_hub);
        for (const json::value &value : records) {
            const json::object &record = recordAt(value);
            const auto fileRef = jsonStringOrNull(record, "file_ref");
            if (!fileRef)
                continue;
            auto met = metOnPage.constFind(*fileRef);
            if (met == metOnPage.constEnd()) {
                const ObjectId fileId = storedFileId(*files, *fileRef);
                if (fileId == 0)
                    continue;
                touched.emplace_back().id = fileId;
                met = metOnPage.insert(*fileRef, touched.size() - 1);
            }
            touched[*met].notes.add(fileNoteFromInitialJson(m_hub, record, authors));
        }
        if (mapped)
            mapped(qint64(records.size()));
        if (!touched.empty())
            files->box<File>().putRelations(touched);
        touched.clear();
    });
    return qint64(records.size());
}

ObjectId InitialSyncLocalWriter::storedFileId(const FileRepository &files, const QString &serverId) const
{
    // Server ids are unique among files: one this download stored is known by its id, without
    // a query.
    if (const auto stored = m_storedFileIds.constFind(serverId); stored != m_storedFileIds.constEnd()) {
        if (files.box<File>().contains(ObjectId(*stored)))
            return ObjectId(*stored);
    }
    const auto ids = files.box<File>().query(File_::serverId.equals(serverId)).build().limit(1).findIds();
    return ids.empty() ? ObjectId(0) : ids.front();
}

void InitialSyncLocalWriter::finish(qint64 timestamp)
{
    ServiceLocator::get<UserRepository>(m_hub)->saveSyncTime(timestamp, /*markSynced=*/true);
}

} // namespace dv
