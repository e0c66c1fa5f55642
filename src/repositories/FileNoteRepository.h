#pragma once

#include "repositories/UserLinkedRepository.h"
#include "store/entities/FileNote.h"

#include <boost/json/object.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace dv {

// The local repository of the note threads of property files.
class FileNoteRepository : public UserLinkedRepository {
public:
    using UserLinkedRepository::UserLinkedRepository;

    // Finds the author of a note: the account's owner (user) or one of its agents.
    using AuthorLookup = std::function<std::shared_ptr<User>(const QString &serverId, UserType type)>;

    std::optional<FileNote> findByServerId(const QString &serverId) const;
    // Drops the first occurrence of the address from the note's documents; nothing is
    // written when the note or the address is not there.
    void removeMediaLink(const QString &noteServerId, const QString &address);
    // Removes every note of that server id.
    void deleteByServerId(const QString &serverId);

    // A server note record on the stored note of its id (a new one when there is none):
    // its media links replace the documents, an absent list keeps them. Not stored; a
    // record that does not read raises JsonTypeError. Without a lookup the store is asked.
    FileNote noteFromJson(const boost::json::object &record, const AuthorLookup &authors = {}) const;
    // The same, stored; returns the stored note.
    FileNote upsertFromJson(const boost::json::object &record);
    // The notes of a file by its server id, newest first.
    std::vector<FileNote> notesOfFile(const QString &fileServerId) const;
};

} // namespace dv
