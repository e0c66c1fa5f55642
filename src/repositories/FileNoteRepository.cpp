/*
 * Reads, stores and removes the notes of property files, found by the server ids of the note or of
 * its file. A server record is laid over the stored note of the same id, or over a new one, and is
 * written only by upsertFromJson. Fields differ in how they treat a missing value: some keep what
 * was stored, others are cleared.
 */
#include "repositories/FileNoteRepository.h"

#include "server/JsonFields.h"
#include "store/entities/User.h"

namespace dv {

std::optional<FileNote> FileNoteRepository::findByServerId(const QString &serverId) const
{
    return box<FileNote>().query(FileNote_::serverId.equals(serverId)).build().findFirst();
}

void FileNoteRepository::removeMediaLink(const QString &noteServerId, const QString &address)
{
    auto note = findByServerId(noteServerId);
    // removeOne runs last in this chain and is also the change itself: it returns false when the
    // address is not in the list, and then the write is skipped.
    if (!note || !note->documents || !note->documents->removeOne(address))
        return;
    put(*note);
}

void FileNoteRepository::deleteByServerId(const QString &serverId)
{
    box<FileNote>().query(FileNote_::serverId.equals(serverId)).build().remove();
}

FileNote FileNoteRepository::noteFromJson(const boost::json::object &record, const AuthorLookup &authors) const
{
    // Every field is read before anything is changed, so a record that does not read
    // leaves nothing half done.
    const QString serverId = jsonString(record, "_id");
    const QString ownerRef = jsonString(record, "owner_ref");
    const QString userRef = jsonString(record, "user_ref");
    const auto message = jsonStringOrNull(record, "message");
    const auto createdAt = jsonIntOrNull(record, "created_at");
    const auto create = jsonIntOrNull(record, "create");
    const auto type = jsonIntOrNull(record, "type");
    const auto fileRef = jsonStringOrNull(record, "file_ref");
    const auto links = jsonStringListOrNull(record, "media_links");
    const auto repliedTo = jsonStringOrNull(record, "replied_to");

    // Building on the stored note keeps its row id, so a later put updates that row, and fields
    // the record does not set keep their values.
    FileNote note = findByServerId(serverId).value_or(FileNote{});
    note.serverId = serverId;
    // An agent writes for the account he works in; the account holder writes as himself.
    const UserType authorType = ownerRef != userRef ? UserType::agent : UserType::user;
    std::shared_ptr<User> author;
    // A given lookup replaces the store search entirely: if it returns null, findUser is not tried
    // and the note ends up without an author.
    if (authors) {
        author = authors(userRef, authorType);
    } else if (auto found = findUser(userRef, authorType)) {
        author = std::make_shared<User>(std::move(*found));
    }
    if (author)
        note.user.setTarget(std::move(author));
    else
        note.user.clear();
    // Message, file reference and replied-to id are assigned even when absent, which clears the
    // stored ones. The date and the documents change only when the record has them.
    note.message = message;
    if (createdAt)
        note.createdDate = *createdAt;
    // "create" is applied after "created_at" and wins when both are there: 100 in "created_at" and
    // 200 in "create" give 200. With neither, the stored date stays.
    if (create)
        note.createdDate = *create;
    // A missing type counts as 0 and so becomes unknown, even if the stored note had a known type.
    switch (type.value_or(0)) {
    case 1: note.messageType = MessageType::text; break;
    case 2: note.messageType = MessageType::voice; break;
    case 3: note.messageType = MessageType::image; break;
    case 4: note.messageType = MessageType::video; break;
    default: note.messageType = MessageType::unknown; break;
    }
    note.fileServerId = fileRef;
    if (links)
        note.documents = *links;
    note.repliedTo = repliedTo;
    return note;
}

FileNote FileNoteRepository::upsertFromJson(const boost::json::object &record)
{
    FileNote note = noteFromJson(record);
    put(note);
    return note;
}

std::vector<FileNote> FileNoteRepository::notesOfFile(const QString &fileServerId) const
{
    // The row id settles ties: of two notes with the same date, ids 7 and 9, the one with 9 comes
    // first, so the order is the same on each call.
    return box<FileNote>()
        .query(FileNote_::fileServerId.equals(fileServerId))
        .order(FileNote_::createdDate, OrderFlag::descending)
        .order(FileNote_::id, OrderFlag::descending)
        .build()
        .find();
}

} // namespace dv
