/*
 * Writes a sync answer into the local store, one transaction per kind. applyNow checks the answer,
 * stores the account and then drives a SyncRun, whose methods share the store and the answer's
 * data and pick their list by name. Where rows are mapped here, they gather in a Batch and are put
 * together, while the ids to delete are noted and removed after that put. Order matters between
 * the kinds as well: fileNotes looks its files up in the store, so properties must have run, and
 * the sync time is saved after the last kind.
 */
#include "sync/IncrementalSyncApplier.h"

#include "repositories/BinderRepository.h"
#include "repositories/ContactRepository.h"
#include "repositories/DistrictRepository.h"
#include "repositories/FileNameCopies.h"
#include "repositories/FileNoteRepository.h"
#include "repositories/FileRepository.h"
#include "repositories/HashtagRepository.h"
#include "repositories/ServiceLocator.h"
#include "repositories/ShelfRepository.h"
#include "repositories/TaskRepository.h"
#include "repositories/UserRepository.h"
#include "server/JsonFields.h"
#include "store/LocalStore.h"
#include "sync/InitialRecordMappers.h"

#include <QtCore/QDebug>
#include <QtCore/QHash>

#include <array>
#include <string_view>

namespace json = boost::json;

namespace dv {

namespace {

// Every kind the answer must carry, in the order they are applied.
constexpr std::array<std::string_view, 11> kKinds{"agent", "contact", "district", "hashtag", "dravonel", "unseen",
                                                   "shelf", "note",    "task",     "properties", "activity"};

// The reference points into the answer itself and is good only while the answer lives. The throw
// leaves the kind's loop midway, so a put or removal waiting behind the loop is not reached.
const json::object &recordOf(const json::value &element)
{
    if (!element.is_object())
        throw JsonTypeError("a record of the sync is not an object");
    return element.get_object();
}

// A record without a value for "die" counts as live, so only an explicit true deletes.
bool isDeletionMark(const json::object &record) { return jsonBoolOrNull(record, "die").value_or(false); }

template <class T>
T &located(LocalStore &hub)
{
    return *ServiceLocator::get<T>(hub);
}

// Entities mapped in one kind, stored with one put: a record repeated in the list updates
// the entity mapped before rather than making a second one.
template <class T>
class Batch {
public:
    // Null when the id was not added yet. The pointer goes into m_items and may dangle after the
    // next add of a new id, so callers look it up again instead of keeping it.
    T *find(const QString &serverId)
    {
        const auto it = m_positions.constFind(serverId);
        return it == m_positions.cend() ? nullptr : &m_items[*it];
    }
    // The last record wins but the first position stays: the ids a, b, a leave two items, a at 0
    // with its second mapping and b at 1.
    void add(const QString &serverId, T item)
    {
        if (T *earlier = find(serverId)) {
            // The new mapping takes over the earlier row id before it replaces the item, so that
            // the put still addresses the row the first mapping was made for.
            item.id = earlier->id;
            *earlier = std::move(item);
            return;
        }
        // Taken before the push, the size is the index the new item is about to get: 0 for the
        // first, 1 for the second.
        m_positions.insert(serverId, m_items.size());
        m_items.push_back(std::move(item));
    }
    // Not const, because the put works on these very elements: fileNotes reads the ids of its new
    // notes from them afterwards.
    std::vector<T> &items() { return m_items; }

private:
    std::vector<T> m_items;
    // Indexes rather than pointers, since growing the vector moves its items. Items are not taken
    // out or reordered here, so an index stays right.
    QHash<QString, std::size_t> m_positions;
};

// One pass over one answer. It holds only references, so the store and the answer must outlive it,
// and its list() relies on the check of the kinds that applyNow makes first.
class SyncRun {
public:
    SyncRun(LocalStore &hub, const json::object &data) : m_hub(hub), m_data(data) {}

    void agents();
    void contacts();
    void districts();
    void hashtags();
    void binders();
    void unseenMarks();
    void shelves();
    void notes();
    void tasks();
    void properties();
    void fileNotes();

private:
    // get_array() does not test the type of the value, so each name passed here must also be in
    // kKinds, which applyNow checks. A new kind needs both.
    const json::array &list(std::string_view kind) const { return m_data.at(kind).get_array(); }
    UserRepository &users() const { return located<UserRepository>(m_hub); }
    FileRepository &files() const { return located<FileRepository>(m_hub); }
    // The transaction is opened through the user repository, whichever repositories the work then
    // uses.
    template <class F>
    void write(F &&work) const
    {
        users().inWriteTransaction(std::forward<F>(work));
    }

    LocalStore &m_hub;
    const json::object &m_data;
};

// An entry wraps the agent's own data in "agent_ref" and keeps the agency's side next to it. The
// two are merged into one flat record for the user repository; entries with status type 5 are only
// looked up and removed at the end.
void SyncRun::agents()
{
    write([&] {
        std::vector<ObjectId> leaving;
        for (const json::value &element : list("agent")) {
            const json::object &entry = recordOf(element);
            const json::object &agent = jsonMap(entry, "agent_ref");
            // Status 5: the agent left the agency.
            if (jsonInt(jsonMap(entry, "status"), "type") == 5) {
                // Only agents are searched, so a plain user with the same server id is not
                // removed. An agent that is not stored needs nothing.
                if (const auto stored = users().findUser(jsonString(agent, "_id"), UserType::agent))
                    leaving.push_back(stored->id);
                continue;
            }
            json::object record = agent;
            // The entry's values replace those of the same name in the agent's data, and a key the
            // entry lacks becomes null. With a "type" of 1 inside "agent_ref" and 2 in the entry,
            // the record carries 2; with none in the entry, it carries null.
            for (const std::string_view key : {"access", "type", "status", "device", "date", "reset"}) {
                const json::value *value = entry.if_contains(key);
                record[key] = value ? *value : json::value();
            }
            users().upsertAgentFromJson(record);
        }
        users().removeMany<User>(leaving);
    });
}

void SyncRun::contacts()
{
    ContactRepository &contacts = located<ContactRepository>(m_hub);
    write([&] {
        Batch<Contact> stored;
        std::vector<ObjectId> removed;
        for (const json::value &element : list("contact")) {
            const json::object &record = recordOf(element);
            const QString serverId = jsonString(record, "_id");
            if (isDeletionMark(record)) {
                if (const auto contact = contacts.findByServerId(serverId))
                    removed.push_back(contact->id);
                continue;
            }
            stored.add(serverId, contacts.contactFromJson(record));
        }
        contacts.putMany(stored.items());
        contacts.removeMany<Contact>(removed);
        // The refresh is given only a server id, so the contacts must have been written before it
        // is called.
        for (const Contact &contact : stored.items())
            files().refreshCustomerFields(contact.serverId.value_or(QString()));
    });
}

// Files hold copies of district titles, so a change here has to reach them too. Those copies are
// updated record by record inside the loop, while the districts themselves wait for the put at the
// end; the shared transaction keeps both together.
void SyncRun::districts()
{
    DistrictRepository &districts = located<DistrictRepository>(m_hub);
    write([&] {
        Batch<District> stored;
        std::vector<ObjectId> removed;
        const auto account = users().currentAccount();
        for (const json::value &element : list("district")) {
            const json::object &record = recordOf(element);
            const QString serverId = jsonString(record, "_id");
            const auto existing = districts.findByServerId(serverId);
            if (isDeletionMark(record)) {
                // Out of the files first, so that none keeps a district that is gone.
                if (existing) {
                    files().updateDistrictInFiles(serverId, QString(), true);
                    removed.push_back(existing->id);
                }
                continue;
            }
            const auto title = jsonStringOrNull(record, "title");
            // Such a title would split the files' name copies: the district stays as it was,
            // and the rest of the answer is applied.
            if (title && !fitsNameCopies(*title)) {
                qWarning("a synced district was skipped: its title holds the files' name separator");
                continue;
            }
            // Only a district that was stored before is renamed in the files. A missing title goes
            // to them as an empty text, while the district itself keeps the null.
            if (existing)
                files().updateDistrictInFiles(serverId, title.value_or(QString()));
            // Starting from the stored row keeps its id and the fields not set below. Without an
            // account the user's target id is 0, which names no row.
            District district = existing.value_or(District{});
            district.serverId = serverId;
            district.user.setTargetId(account ? account->id : 0);
            district.title = title;
            stored.add(serverId, std::move(district));
        }
        districts.putMany(stored.items());
        districts.removeMany<District>(removed);
    });
}

// Works like districts(), except that no list of removals is kept: the call that takes a hashtag
// out of the files also deletes it.
void SyncRun::hashtags()
{
    HashtagRepository &hashtags = located<HashtagRepository>(m_hub);
    write([&] {
        Batch<Hashtag> stored;
        const auto account = users().currentAccount();
        for (const json::value &element : list("hashtag")) {
            const json::object &record = recordOf(element);
            const QString serverId = jsonString(record, "_id");
            const auto existing = hashtags.findByServerId(serverId);
            if (isDeletionMark(record)) {
                // Takes it out of the files and removes the hashtag itself.
                if (existing)
                    files().renameHashtagInFiles(serverId, QString(), true);
                continue;
            }
            std::optional<QString> title;
            // A known hashtag must come with a title, because the rename below dereferences it. A
            // new one may lack it and is then stored with a null title.
            if (existing) {
                title = jsonString(record, "title");
            } else {
                title = jsonStringOrNull(record, "title");
            }
            // Such a title would split the files' name copies: the hashtag stays as it was,
            // and the rest of the answer is applied.
            if (title && !fitsNameCopies(*title)) {
                qWarning("a synced hashtag was skipped: its title holds the files' name separator");
                continue;
            }
            if (existing)
                files().renameHashtagInFiles(serverId, *title);
            Hashtag hashtag = existing.value_or(Hashtag{});
            hashtag.serverId = serverId;
            hashtag.user.setTargetId(account ? account->id : 0);
            hashtag.title = title;
            stored.add(serverId, std::move(hashtag));
        }
        hashtags.putMany(stored.items());
    });
}

// There is no batch here: the repository handles each record in turn, so the order of the list
// decides when a binder is both updated and deleted in one answer.
void SyncRun::binders()
{
    BinderRepository &binders = located<BinderRepository>(m_hub);
    write([&] {
        for (const json::value &element : list("dravonel")) {
            const json::object &record = recordOf(element);
            if (!isDeletionMark(record)) {
                binders.upsertFromJson(record);
                continue;
            }
            // Off every wardrobe too: a wardrobe must not keep a place for a binder that is gone.
            if (const auto binder = binders.findByServerId(jsonString(record, "_id")))
                binders.deleteBinder(*binder);
        }
    });
}

// Each mark takes one user off the unseen list of the file with that code. It runs before
// properties(), so the lookup sees the files as they were stored before this answer.
void SyncRun::unseenMarks()
{
    write([&] {
        Batch<File> changed;
        for (const json::value &element : list("unseen")) {
            const json::object &mark = recordOf(element);
            const qint64 code = jsonIntOrNull(mark, "code").value_or(0);
            const QString userId = jsonString(mark, "user_ref");
            // The batch is keyed by the code as text, not by a server id. Two marks for code 12,
            // by users a and b, load the file once, shorten the same list twice and end in one
            // put.
            const QString key = QString::number(code);
            File *file = changed.find(key);
            if (!file) {
                auto found = files().findByCode(code);
                if (!found)
                    continue;
                changed.add(key, std::move(*found));
                // The file was moved into the batch, so the pointer has to come from there;
                // changes to the local copy would not be stored.
                file = changed.find(key);
            }
            // A file without a list gets an empty one, so that the removal has something to work
            // on. Taking off a user who is not listed changes nothing.
            if (!file->notSeen)
                file->notSeen = QStringList();
            file->notSeen->removeOne(userId);
        }
        files().putMany(changed.items());
    });
}

void SyncRun::shelves()
{
    ShelfRepository &shelves = located<ShelfRepository>(m_hub);
    write([&] {
        for (const json::value &element : list("shelf")) {
            const json::object &record = recordOf(element);
            if (!isDeletionMark(record)) {
                shelves.upsertFromJson(record);
                continue;
            }
            // With its places, which nothing else would reach.
            if (const auto shelf = shelves.findByServerId(jsonString(record, "_id")))
                shelves.deleteById(shelf->id);
        }
    });
}

// Notes have no lookup by server id here, so deletion runs a query and takes every row with that
// id, not just the first.
void SyncRun::notes()
{
    write([&] {
        Batch<Note> stored;
        std::vector<ObjectId> removed;
        for (const json::value &element : list("note")) {
            const json::object &record = recordOf(element);
            const QString serverId = jsonString(record, "_id");
            if (isDeletionMark(record)) {
                for (const Note &note :
                     users().box<Note>().query(Note_::serverId.equals(serverId)).build().find())
                    removed.push_back(note.id);
                continue;
            }
            stored.add(serverId, noteFromInitialJson(m_hub, record));
        }
        users().putMany(stored.items());
        users().removeMany<Note>(removed);
    });
}

// Tasks go straight to the repository's mapper, not through taskFromInitialJson, which would also
// accept a null "create".
void SyncRun::tasks()
{
    TaskRepository &tasks = located<TaskRepository>(m_hub);
    write([&] {
        Batch<Task> stored;
        std::vector<ObjectId> removed;
        for (const json::value &element : list("task")) {
            const json::object &record = recordOf(element);
            const QString serverId = jsonString(record, "_id");
            if (isDeletionMark(record)) {
                if (const auto task = tasks.findByServerId(serverId))
                    removed.push_back(task->id);
                continue;
            }
            // "create" required; the assignees join those the task has.
            stored.add(serverId, tasks.taskFromJson(record));
        }
        tasks.putMany(stored.items());
        tasks.removeMany<Task>(removed);
    });
}

// Live files are upserted one by one as they are read; deletions wait until the loop is over.
// fileNotes() relies on the files written here.
void SyncRun::properties()
{
    write([&] {
        std::vector<File> removed;
        for (const json::value &element : list("properties")) {
            const json::object &record = recordOf(element);
            if (!isDeletionMark(record)) {
                // Found again by server id, cleared and mapped with fresh detail rows; a
                // seen record takes the signed-in user off its unseen list.
                files().upsertFileFromJson(record, std::nullopt, FileSeenRule::seenRemovesMe);
                continue;
            }
            // The whole entity is kept, not only its id, because the removal also has to reach the
            // file's relations.
            if (auto file = files().findByServerId(jsonString(record, "_id")))
                removed.push_back(std::move(*file));
        }
        files().removeFilesWithRelations(removed);
    });
}

// Works in three steps: map all notes and remember their files, put the notes, then add them to
// the files. Notes n1 and n2 of file f give two links, but f is loaded once and put once with
// both.
void SyncRun::fileNotes()
{
    write([&] {
        Batch<FileNote> notes;
        Batch<File> changed;
        std::vector<ObjectId> removed;
        std::vector<std::pair<QString, QString>> links; // note server id → file server id
        for (const json::value &element : list("activity")) {
            const json::object &record = recordOf(element);
            const QString serverId = jsonString(record, "_id");
            if (isDeletionMark(record)) {
                if (const auto note = located<FileNoteRepository>(m_hub).findByServerId(serverId))
                    removed.push_back(note->id);
                continue;
            }
            // Read only after the deletion check, so a deletion mark needs no file reference.
            const QString fileId = jsonString(record, "file_ref");
            notes.add(serverId, fileNoteFromInitialJson(m_hub, record));
            links.emplace_back(serverId, fileId);
        }
        // The notes first, so that each has its id when its file's relation takes it.
        users().putMany(notes.items());
        for (const auto &[noteId, fileId] : links) {
            File *file = changed.find(fileId);
            if (!file) {
                auto found = files().findByServerId(fileId);
                // The note is already stored at this point; without its file only the link is left
                // out.
                if (!found)
                    continue;
                changed.add(fileId, std::move(*found));
                file = changed.find(fileId);
            }
            // Never null: each link was recorded right after its note was added to the batch.
            const FileNote &note = *notes.find(noteId);
            // A note listed twice leaves two links, and one from an earlier sync is already in the
            // relation. The check keeps both from being added again.
            if (!file->notes.containsId(note.id))
                file->notes.add(note);
        }
        files().putMany(changed.items());
        users().removeMany<FileNote>(removed);
    });
}

} // namespace

void IncrementalSyncApplier::applyNow(const Envelope &answer)
{
    const json::object &data = jsonMap(answer, "data");
    // Read before anything is written, so an answer without a readable time fails while the store
    // is still untouched.
    const qint64 timestamp = jsonInt(answer, "timestamp");
    // Every kind is checked before the first write: an answer without one changes nothing.
    for (const std::string_view kind : kKinds) {
        const json::value *list = data.if_contains(kind);
        if (!list || !list->is_array())
            throw JsonTypeError(std::string("the sync answer's \"") + std::string(kind) + "\" is not a list");
    }
    UserRepository &users = located<UserRepository>(m_hub);
    // The account comes first and must be stored: the agents and files below hang on it.
    if (const json::object *account = jsonMapOrNull(data, "account"))
        users.upsertFromJson(*account, QString(), QString(), false);

    // The calls follow the order of kKinds. An exception from one of them skips the rest.
    SyncRun run(m_hub, data);
    run.agents();
    run.contacts();
    run.districts();
    run.hashtags();
    run.binders();
    run.unseenMarks();
    run.shelves();
    run.notes();
    run.tasks();
    run.properties();
    run.fileNotes();
    // Reached only when no kind has thrown. Saved any earlier, the time would cover changes that
    // were never applied.
    users.saveSyncTimeOfSync(timestamp);
}

// Nothing is awaited, so the work is done before the caller gets the task. The co_return makes
// this a coroutine, and an exception from applyNow therefore reaches the caller when the task is
// awaited.
QCoro::Task<> IncrementalSyncApplier::apply(const Envelope &answer)
{
    applyNow(answer);
    co_return;
}

} // namespace dv
