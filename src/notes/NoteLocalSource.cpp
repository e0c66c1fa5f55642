/*
 * Hands the note lookups, writes and counts on to the NoteRepository of the hub. The methods keep
 * no state between calls, and those that depend on the day take the present moment from the
 * caller.
 */
#include "notes/NoteLocalSource.h"

#include "repositories/NoteRepository.h"
#include "repositories/ServiceLocator.h"

namespace dv {

NoteRepository &NoteLocalSource::notes() const { return *ServiceLocator::get<NoteRepository>(m_hub); }

std::optional<Note> NoteLocalSource::findById(qint64 localId) const
{
    // Ids from 0 down are answered with none, without asking the repository.
    if (localId <= 0)
        return std::nullopt;
    return notes().getById<Note>(localId);
}

std::optional<Note> NoteLocalSource::findByServerId(const QString &serverId) const
{
    return notes().findByServerId(serverId);
}

Note NoteLocalSource::upsertFromJson(const boost::json::object &record) const { return notes().upsertFromJson(record); }

bool NoteLocalSource::removeByServerId(const QString &serverId) const { return notes().removeByServerId(serverId); }

std::vector<Note> NoteLocalSource::listNotes(bool todayOnly, const std::optional<QString> &search, qint64 now) const
{
    return notes().notesForPage(todayOnly, search, now);
}

qint64 NoteLocalSource::countNotes(bool todayOnly, qint64 now) const
{
    // The moment matters only for today's count; the full count ignores it.
    return todayOnly ? notes().countNotesDueToday(now) : notes().countAllNotes();
}

} // namespace dv
