// The realtime handlers of the agency's records: property files with their note threads and
// media links, binders, wardrobes, districts, hashtags, personal notes, tasks and contacts.
// Each reads what it needs, then writes in one transaction, and only then publishes: a
// record that fails to read raises, changes nothing and tells no screen.

#include "sync/SocketEventHandlers.h"

#include "common/state/PageEventRegistry.h"
#include "repositories/BinderRepository.h"
#include "repositories/ContactRepository.h"
#include "repositories/DistrictRepository.h"
#include "repositories/FileLocalSource.h"
#include "repositories/FileNoteRepository.h"
#include "repositories/FileRepository.h"
#include "repositories/FilterCriterion.h"
#include "repositories/HashtagRepository.h"
#include "repositories/NoteRepository.h"
#include "repositories/ServiceLocator.h"
#include "repositories/ShelfRepository.h"
#include "repositories/TaskRepository.h"
#include "repositories/UserRepository.h"
#include "server/JsonFields.h"
#include "store/LocalStore.h"
#include "sync/InitialRecordMappers.h"

#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>

using namespace Qt::Literals::StringLiterals;
namespace json = boost::json;

namespace dv {

// Converts a JSON value to Qt's types by recursion, for notices that carry payload parts to the
// screens. {"a": [1, null]} becomes a map whose "a" is a list of the qint64 1 and an invalid
// QVariant. A QVariantMap sorts by key, so the order of an object's members is not kept.
QVariant SocketEventHandlers::toVariant(const json::value &value)
{
    switch (value.kind()) {
    case json::kind::null:
        return {};
    case json::kind::bool_:
        return value.get_bool();
    case json::kind::int64:
        return qint64(value.get_int64());
    // The parser picks this kind only for integers too large for int64, so a receiver has to
    // expect both integer types.
    case json::kind::uint64:
        return quint64(value.get_uint64());
    case json::kind::double_:
        return value.get_double();
    case json::kind::string:
        return toQString(value.get_string());
    case json::kind::array: {
        QVariantList list;
        for (const json::value &element : value.get_array())
            list.append(toVariant(element));
        return list;
    }
    case json::kind::object: {
        QVariantMap map;
        for (const auto &entry : value.get_object())
            map.insert(QString::fromUtf8(entry.key().data(), qsizetype(entry.key().size())), toVariant(entry.value()));
        return map;
    }
    }
    // No listed kind gets here. The switch has no default, so that a compiler can warn when a kind
    // is not handled.
    return {};
}

namespace {

// Lets an event that only adds or only removes leave the other list out: the missing one becomes
// an empty list.
QStringList stringListOr(const json::object &data, std::string_view key)
{
    return jsonStringListOrNull(data, key).value_or(QStringList());
}

// The reference points into data, so it may be used only while data lives. The exception comes
// before the caller opens its transaction, so nothing has been written by then.
const json::array &requiredList(const json::object &data, std::string_view key)
{
    const json::array *list = jsonListOrNull(data, key);
    if (!list)
        throw JsonTypeError(std::string("\"") + std::string(key) + "\" is not a list");
    return *list;
}

// A list of files no agency could hold is refused before anything is looked up.
const json::array &boundedFileList(const json::object &data, std::string_view key)
{
    const json::array &list = requiredList(data, key);
    // The limit itself is still accepted: a list of exactly kMaxListEntries passes and one entry
    // more raises.
    if (list.size() > SocketEventHandlers::kMaxListEntries)
        throw JsonTypeError(std::string("\"") + std::string(key) + "\" names more files than any agency holds");
    return list;
}

// The handlers keep this reference through their transaction, so the repository must live on after
// the locator's returned pointer is gone.
template <class T>
T &repository(LocalStore &hub)
{
    return *ServiceLocator::get<T>(hub);
}

} // namespace

// The user repository only lends its transaction here; the work may write through other
// repositories of the same hub. Values the work captures by reference stay valid because it runs
// before the handler goes on to publish. The template is defined in this source file, so a caller
// in another one would not find its body.
template <class F>
void SocketEventHandlers::inOneWrite(F &&work)
{
    repository<UserRepository>(m_hub).inWriteTransaction(std::forward<F>(work));
}

// ---- property files

bool SocketEventHandlers::onFileEvent(const json::object &content, const json::object &data)
{
    // The type picks the branch. One that matches none writes nothing, but the notice at the end
    // still goes out with it.
    const QString type = jsonString(content, "type");
    // The payload's own key and list go to the screens as they came.
    const auto key = jsonStringOrNull(data, "key");
    const json::array *action = jsonListOrNull(data, "action");
    FileRepository &files = repository<FileRepository>(m_hub);
    // Filled only for create, edit, copy and send; the notice of the other types carries a null
    // id.
    std::optional<QString> id;

    if (type == u"create"_s || type == u"edit"_s || type == u"copy"_s || type == u"send"_s) {
        // A copy, not a reference, because the seen flag may be overwritten below while data is
        // const.
        json::object record = jsonMap(data, "file");
        // A missing trade_ref counts as 0 and a missing status as not private, so such a record
        // takes the path of an active public file.
        const qint64 trade = jsonIntOrNull(record, "trade_ref").value_or(0);
        const json::object *status = jsonMapOrNull(record, "status");
        const bool isPrivate = status ? jsonBoolOrNull(*status, "is_private").value_or(false) : false;
        id = jsonString(record, "_id");
        const auto registeredBy = jsonStringOrNull(data, "register_id");
        // Edits, copies, archived and private files keep the server's seen state; a file
        // sent to me, or another's new active file, is news. A send is news even when I
        // registered the file myself.
        bool seen;
        // A create with trade_ref 9 stops here with seen true, while one with trade_ref 3 goes on
        // to compare the registrant with the current user. A send ends up false on either path.
        if (type == u"edit"_s || type == u"copy"_s || trade > 8 || isPrivate) {
            seen = type != u"send"_s;
        } else {
            const auto me = files.currentUser();
            // If the registrant or the current user is not known, the file counts as another's and
            // becomes unseen.
            seen = registeredBy && me && registeredBy == me->serverId && type != u"send"_s;
        }
        // Only false is ever written. When seen is true the record keeps whatever the server put
        // there, which may itself be false.
        if (!seen)
            record["seen"] = false;
        inOneWrite([&] { files.upsertFileFromJson(record); });
    } else if (type == u"change"_s) {
        // A change replaces one file by another under a new id. Both steps share a transaction, so
        // the old file does not disappear without the new one being stored. Without an old id it
        // is a plain upsert.
        const json::object *old = jsonMapOrNull(data, "old");
        const QString oldId = old ? jsonStringOrNull(*old, "file_id").value_or(QString()) : QString();
        const json::object &record = jsonMap(data, "file");
        inOneWrite([&] {
            if (!oldId.isEmpty())
                files.removeByServerId(oldId);
            files.upsertFileFromJson(record);
        });
    } else if (type == u"action"_s) {
        // Read strictly here, although the notice tolerates a missing key: the updates cannot be
        // applied without it.
        const QString updateKey = jsonString(data, "key");
        const json::array &updates = boundedFileList(data, "action");
        inOneWrite([&] { files.applyFileFieldUpdates(updateKey, updates); });
    } else if (type == u"clean"_s) {
        const qint64 trade = jsonInt(data, "trade_id");
        const qint64 property = jsonInt(data, "property_id");
        const json::array *filter = jsonListOrNull(data, "filter");
        // Without a filter the criteria are empty, and the two ids alone are left to narrow down
        // what is emptied.
        const std::vector<FilterCriterion> criteria =
            filter ? FilterCriterion::listFromJson(*filter) : std::vector<FilterCriterion>{};
        // The property goes before the trade, the reverse of the order they are read in. Both are
        // qint64, so swapped arguments would still compile.
        inOneWrite([&] { FileLocalSource(m_hub).emptyRecycleBin(criteria, property, trade); });
    } else if (type == u"hashtag"_s) {
        const QString fileId = jsonString(data, "file_id");
        const QStringList added = stringListOr(data, "success_add");
        const QStringList removed = stringListOr(data, "success_remove");
        // The added tags stand before the file id and the removed ones after it; both are string
        // lists, so the compiler would not notice an exchange.
        inOneWrite([&] { files.updateFileHashtags(added, fileId, removed); });
    } else if (type == u"seen"_s) {
        std::vector<qint64> codes;
        const json::array &list = boundedFileList(data, "code");
        codes.reserve(list.size());
        // All codes are checked before the transaction opens. One bad entry drops the whole event:
        // with two good codes before it, those two are not marked either, and no notice is sent.
        for (const json::value &code : list) {
            const auto number = integerOf(code);
            if (!number)
                throw JsonTypeError("a seen file code is not an integer");
            codes.push_back(*number);
        }
        inOneWrite([&] { files.markFilesSeen(codes); });
    } else if (type == u"tag"_s) {
        const QString fileId = jsonString(data, "id");
        const QString taggedId = jsonString(data, "tag_for");
        const qint64 status = jsonInt(data, "status");
        inOneWrite([&] { FileLocalSource(m_hub).applyMatchTag(fileId, taggedId, status); });
    }

    publishFileNotice(type, key, action, id);
    return true;
}

void SocketEventHandlers::publishFileNotice(const QString &type, const std::optional<QString> &key,
                                            const json::array *action, const std::optional<QString> &id)
{
    // Absent values are sent as invalid QVariants, so a screen finds all four keys in the map. A
    // value in m_actionAhead is used in place of converting the list again, but only when the
    // payload has a list at all.
    m_bus.publish(u"property_notify"_s,
                  QVariantMap{{u"type"_s, type},
                              {u"key"_s, key ? QVariant(*key) : QVariant()},
                              {u"action"_s, !action ? QVariant() : m_actionAhead ? *m_actionAhead : toVariant(*action)},
                              {u"id"_s, id ? QVariant(*id) : QVariant()}});
}

bool SocketEventHandlers::onFileNoteEvent(const json::object &content, const json::object &data)
{
    const QString type = jsonString(content, "type");
    // Null for a delete, whose data is empty; the deleted notes are then named in ids instead.
    const auto id = jsonStringOrNull(data, "_id");
    QStringList ids;
    QString fileId;

    if (type == u"create"_s || type == u"edit"_s) {
        fileId = jsonStringOrNull(data, "file_ref").value_or(QString());
        inOneWrite([&] {
            // The upsert comes first because the link below needs the stored note and its local
            // id.
            FileNote note = repository<FileNoteRepository>(m_hub).upsertFromJson(data);
            FileRepository &files = repository<FileRepository>(m_hub);
            // An edit arrives for a note that is usually linked already; the containsId test keeps
            // it from being added a second time. If the file is not in the store, the note is
            // saved without a link.
            if (auto file = files.findByServerId(fileId); file && !file->notes.containsId(note.id)) {
                file->notes.add(note);
                files.put(*file);
            }
        });
    } else if (type == u"delete"_s) {
        // The deleted notes come as content's list; data is then empty.
        const json::value *list = content.if_contains("data");
        // If content holds no list, nothing is deleted and the notice goes out with empty ids.
        if (list && list->is_array()) {
            for (const json::value &element : list->get_array()) {
                if (!element.is_object())
                    throw JsonTypeError("a deleted file note is not an object");
                ids.append(jsonString(element.get_object(), "_id"));
                // The notice has room for one file id, and the last element's is the one it gets.
                fileId = jsonStringOrNull(element.get_object(), "file_ref").value_or(QString());
            }
            // The ids are complete before the transaction starts, so a malformed element raises
            // while all the notes are still there.
            inOneWrite([&] {
                FileNoteRepository &notes = repository<FileNoteRepository>(m_hub);
                for (const QString &noteId : ids)
                    notes.deleteByServerId(noteId);
            });
        }
    }

    m_bus.publish(u"activity_notify"_s, QVariantMap{{u"type"_s, type},
                                                    {u"id"_s, id ? QVariant(*id) : QVariant()},
                                                    {u"ids"_s, ids},
                                                    {u"fileId"_s, fileId}});
    return true;
}

bool SocketEventHandlers::onMediaLinkEvent(const json::object &content, const json::object &data)
{
    // Other types are accepted and ignored. This handler publishes no notice, not even after a
    // removal.
    if (jsonString(content, "type") != u"remove"_s)
        return true;
    const auto link = jsonStringOrNull(data, "media_link");
    if (!link)
        return true;
    // A section that is absent stays null and is skipped below. One that is present must be
    // readable along with its id, or the event raises before the write.
    const json::object *property = data.contains("property") ? &jsonMap(data, "property") : nullptr;
    const json::object *account = data.contains("account") ? &jsonMap(data, "account") : nullptr;
    const json::object *activity = data.contains("activity") ? &jsonMap(data, "activity") : nullptr;
    const QString fileId = property ? jsonString(*property, "file_id") : QString();
    const QString userId = account ? jsonString(*account, "user_id") : QString();
    const QString noteId = activity ? jsonString(*activity, "activity_id") : QString();
    // The three tests are independent: one event may take the link off a file, a user and a note,
    // all in the same transaction.
    inOneWrite([&] {
        if (property)
            repository<FileRepository>(m_hub).removeMediaLink(fileId, *link);
        if (account)
            repository<UserRepository>(m_hub).removeMediaLink(userId, *link);
        if (activity)
            repository<FileNoteRepository>(m_hub).removeMediaLink(noteId, *link);
    });
    return true;
}

// ---- binders and wardrobes

bool SocketEventHandlers::onBinderEvent(const json::object &content, const json::object &data)
{
    const QString type = jsonString(content, "type");
    const auto id = jsonStringOrNull(data, "_id");
    BinderRepository &binders = repository<BinderRepository>(m_hub);

    if (type == u"create"_s) {
        // A create nests the binder under "result" with shelf_id beside it, whereas an access
        // event carries the binder's fields directly in data.
        const json::object &result = jsonMap(data, "result");
        const auto shelfId = jsonStringOrNull(data, "shelf_id");
        inOneWrite([&] { binders.upsertFromJson(result, shelfId); });
    } else if (type == u"delete"_s) {
        // The optional id above is enough for the notice, but a delete without one has to raise
        // instead of looking up nothing.
        const QString binderId = jsonString(data, "_id");
        // A binder that is not in the store is passed over, so a repeated delete changes nothing
        // and still sends its notice.
        inOneWrite([&] {
            if (const auto binder = binders.findByServerId(binderId))
                binders.deleteBinder(*binder);
        });
    } else if (type == u"edit"_s) {
        const QString binderId = jsonString(data, "_id");
        // Passed on as optionals, so the repository can tell a field the event left out from one
        // that was set.
        const auto color = jsonIntOrNull(data, "color");
        const auto name = jsonStringOrNull(data, "name");
        inOneWrite([&] { binders.updateNameAndColor(color, name, binderId); });
    } else if (type == u"agent_access"_s) {
        // The event names an agent and the binders gained and lost, not one binder, so the
        // notice's id may be null.
        const QString agentId = jsonString(data, "agent_id");
        const QStringList added = stringListOr(data, "success_add");
        const QStringList removed = stringListOr(data, "success_remove");
        inOneWrite([&] { binders.updateAgentAccess(added, agentId, removed); });
    } else if (type == u"access"_s) {
        const auto shelfId = jsonStringOrNull(data, "shelf_id");
        inOneWrite([&] { binders.upsertFromJson(data, shelfId); });
    }

    publishNullable(u"dravonel_notify"_s, type, id);
    return true;
}

bool SocketEventHandlers::onShelfEvent(const json::object &content, const json::object &data)
{
    const QString type = jsonString(content, "type");
    // Not const: the two types that name their shelf under shelf_id replace it, so that the notice
    // carries the shelf.
    auto id = jsonStringOrNull(data, "_id");
    ShelfRepository &shelves = repository<ShelfRepository>(m_hub);

    if (type == u"create"_s || type == u"edit"_s || type == u"access"_s) {
        inOneWrite([&] { shelves.upsertFromJson(data); });
    } else if (type == u"remove"_s) {
        const QString shelfId = jsonString(data, "_id");
        inOneWrite([&] { shelves.removeByServerId(shelfId); });
    } else if (type == u"shelf_dravonel"_s) {
        id = jsonString(data, "shelf_id");
        inOneWrite([&] { repository<BinderRepository>(m_hub).applyShelfChangesFromEvent(data); });
    } else if (type == u"dravonel_remove"_s) {
        const QString binderId = jsonString(data, "dravonel_id");
        // Assigned before the write because the lambda dereferences id; the binder's own id does
        // not reach the notice.
        id = jsonString(data, "shelf_id");
        inOneWrite([&] { repository<BinderRepository>(m_hub).removeFromShelf(binderId, *id); });
    } else if (type == u"agent_access"_s) {
        const QString agentId = jsonString(data, "agent_id");
        const QStringList added = stringListOr(data, "success_add");
        const QStringList removed = stringListOr(data, "success_remove");
        inOneWrite([&] { shelves.updateAgentAccess(added, agentId, removed); });
    }

    publishNullable(u"shelf_notify"_s, type, id);
    return true;
}

// ---- districts and hashtags

bool SocketEventHandlers::onDistrictEvent(const json::object &content, const json::object &data)
{
    const QString type = jsonString(content, "type");
    auto id = jsonStringOrNull(data, "_id");
    DistrictRepository &districts = repository<DistrictRepository>(m_hub);

    if (type == u"create"_s || type == u"edit"_s) {
        inOneWrite([&] { districts.saveDistrictFromJson(data); });
    } else if (type == u"remove"_s) {
        const QString districtId = jsonString(data, "district_id");
        // A removal names its district in district_id rather than _id, so the id for the notice is
        // set from there.
        id = districtId;
        // The files are updated and the district removed in one transaction, so a failure in
        // between does not leave only one of the two done.
        inOneWrite([&] {
            repository<FileRepository>(m_hub).updateDistrictInFiles(districtId, QString(), true);
            districts.removeByServerId(districtId);
        });
    } else if (type == u"merge"_s) {
        const QString first = jsonString(data, "id_1");
        const QString second = jsonString(data, "id_2");
        // Two districts take part, but the notice has a single id and carries the first.
        id = first;
        inOneWrite([&] { districts.applyDistrictMerge(first, second); });
    }

    publishNullable(u"district_notify"_s, type, id);
    return true;
}

bool SocketEventHandlers::onHashtagEvent(const json::object &content, const json::object &data)
{
    const QString type = jsonString(content, "type");
    const auto id = jsonStringOrNull(data, "_id");

    // Both types share an upsert, so an edit of a hashtag this device never received stores it
    // instead of failing.
    if (type == u"create"_s || type == u"edit"_s) {
        inOneWrite([&] { repository<HashtagRepository>(m_hub).upsertFromJson(data); });
    } else if (type == u"remove"_s) {
        const QString hashtagId = jsonString(data, "_id");
        inOneWrite([&] { repository<FileRepository>(m_hub).renameHashtagInFiles(hashtagId, QString(), true); });
    }

    publishNullable(u"hashtag_notify"_s, type, id);
    return true;
}

// ---- notes, tasks and contacts

bool SocketEventHandlers::onNoteEvent(const json::object &content, const json::object &data)
{
    const QString type = jsonString(content, "type");
    // Required for every type, so an event without it raises before a write. That is why the
    // notice uses publish here, not publishNullable.
    const QString id = jsonString(data, "_id");
    NoteRepository &notes = repository<NoteRepository>(m_hub);

    if (type == u"create"_s || type == u"edit"_s)
        inOneWrite([&] { notes.upsertFromJson(data); });
    else if (type == u"remove"_s)
        inOneWrite([&] { notes.removeByServerId(id); });

    publish(u"note_notify"_s, type, id);
    return true;
}

bool SocketEventHandlers::onTaskEvent(const json::object &content, const json::object &data)
{
    const QString type = jsonString(content, "type");
    const QString id = jsonString(data, "_id");
    TaskRepository &tasks = repository<TaskRepository>(m_hub);

    // A done event is stored like an edit, so its data has to be the task's record and not just a
    // flag.
    if (type == u"create"_s || type == u"edit"_s || type == u"done"_s)
        inOneWrite([&] { tasks.upsertFromJson(data); });
    else if (type == u"remove"_s)
        inOneWrite([&] { tasks.removeByServerId(id); });

    publish(u"task_notify"_s, type, id);
    return true;
}

bool SocketEventHandlers::onContactEvent(const json::object &content, const json::object &data)
{
    const QString type = jsonString(content, "type");
    // Stops before anything is read from data; as with media links, no notice is published for
    // contacts.
    if (type != u"create"_s && type != u"edit"_s && type != u"delete"_s)
        return true;
    // The action only selects the event; "die" and the roles say what becomes of it.
    const bool dies = jsonBoolOrNull(data, "die").value_or(false);
    // data's "type" is the list of roles, not the action that content's "type" holds.
    const json::array *roles = jsonListOrNull(data, "type");
    ContactRepository &contacts = repository<ContactRepository>(m_hub);
    // An edit with an empty role list, or a create with "die" true, removes the contact. A delete
    // that still lists a role and has no "die" stores the record instead.
    if (dies || !roles || roles->empty()) {
        const QString id = jsonString(data, "_id");
        inOneWrite([&] { contacts.removeByServerId(id); });
    } else {
        inOneWrite([&] { contacts.upsertFromJson(data); });
    }
    return true;
}

} // namespace dv
