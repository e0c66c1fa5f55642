#include "repositories/FileNoteRepository.h"

namespace dv {

std::optional<FileNote> FileNoteRepository::findByServerId(const QString &serverId) const
{
    return box<FileNote>().query(FileNote_::serverId.equals(serverId)).build().findFirst();
}

void FileNoteRepository::removeMediaLink(const QString &noteServerId, const QString &address)
{
    auto note = findByServerId(noteServerId);
    if (!note || !note->documents || !note->documents->removeOne(address))
        return;
    put(*note);
}

void FileNoteRepository::deleteByServerId(const QString &serverId)
{
    box<FileNote>().query(FileNote_::serverId.equals(serverId)).build().remove();
}

} // namespace dv
