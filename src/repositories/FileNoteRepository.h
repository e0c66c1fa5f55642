#pragma once

#include "repositories/UserLinkedRepository.h"
#include "store/entities/FileNote.h"

#include <optional>

namespace dv {

// The local repository of the note threads of property files.
class FileNoteRepository : public UserLinkedRepository {
public:
    using UserLinkedRepository::UserLinkedRepository;

    std::optional<FileNote> findByServerId(const QString &serverId) const;
    // Drops the first occurrence of the address from the note's documents; nothing is
    // written when the note or the address is not there.
    void removeMediaLink(const QString &noteServerId, const QString &address);
    // Removes every note of that server id.
    void deleteByServerId(const QString &serverId);
};

} // namespace dv
