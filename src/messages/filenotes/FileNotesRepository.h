#pragma once

#include "messages/filenotes/FileNoteApi.h"
#include "store/entities/FileNote.h"

#include <boost/json/object.hpp>

#include <functional>
#include <optional>
#include <vector>

namespace dv {

class ApiSession;
class LocalStore;

// The notes of the local store, by the server's records.
class FileNoteLocalStore {
public:
    explicit FileNoteLocalStore(LocalStore &hub) : m_hub(hub) {}

    // Stores a server note record and returns the stored note; a record that does not
    // read raises JsonTypeError and stores nothing.
    FileNote saveFromJson(const boost::json::object &record) const;
    void deleteByServerId(const QString &serverId) const;
    std::optional<FileNote> findByServerId(const QString &serverId) const;
    std::vector<FileNote> notesOfFile(const QString &fileServerId) const;

private:
    LocalStore &m_hub;
};

// A note to create (no editing id) or to change on the server.
struct FileNoteSave {
    QString propertyId;
    std::optional<QString> editingId;
    qint64 propertyType = 0;
    std::optional<QString> repliedTo;
    qint64 type = 1;
    QString message;
    QStringList mediaLinks;
};

// The notes of property files, remote first: the server's answer is what the store keeps.
//
// Lifetime: a call that has begun ends its local step even when the repository is
// destroyed meanwhile; it keeps only the session's client and store hub.
class FileNotesRepository {
public:
    using TokenSource = std::function<TokenPair()>;

    // tokens: the signed-in account's pair at each call; by default the stored one.
    FileNotesRepository(ApiSession &session, LocalStore &hub, TokenSource tokens = {});

    // The stored note, or none when the server refused or its answer did not read.
    QCoro::Task<std::optional<FileNote>> saveNote(FileNoteSave save);
    QCoro::Task<bool> deleteNote(QString serverId);
    std::optional<FileNote> findNote(const QString &serverId) const;
    std::vector<FileNote> notesOfFile(const QString &fileServerId) const;

private:
    ApiSession &m_session;
    LocalStore &m_hub;
    TokenSource m_tokens;
};

} // namespace dv
