#pragma once

#include "repositories/UserLinkedRepository.h"
#include "store/entities/Note.h"

#include <boost/json/object.hpp>

#include <optional>
#include <utility>
#include <vector>

namespace dv {

// The local repository of personal notes.
class NoteRepository : public UserLinkedRepository {
public:
    using UserLinkedRepository::UserLinkedRepository;

    std::optional<Note> findByServerId(const QString &serverId) const;
    // Removes every note of that server id; true when one was removed.
    bool removeByServerId(const QString &serverId);
    // The stored note of the record's _id (else a new one) filled from the record for the
    // current user; not stored. The first download's records may lack "date" (no reminder);
    // a realtime record must carry it. A bad record raises JsonTypeError.
    Note noteFromJson(const boost::json::object &record, bool dateMayBeAbsent = false) const;
    // Creates or updates the note of the record's _id for the current user. A missing or
    // mistyped value (a record without "date" among them) raises JsonTypeError before
    // anything is written.
    Note upsertFromJson(const boost::json::object &record);
    // The current user's notes (by server id); 0 with nobody signed in.
    qint64 countAllNotes() const;
    // Those of them whose reminder lies within the local day of `now` (milliseconds since
    // the epoch), from 00:00:00 to 23:59:00, both included.
    qint64 countNotesDueToday(qint64 now) const;
    // The notes page's list: the current user's notes, with todayOnly those due within the
    // same bounds as countNotesDueToday, with a search text those whose body or title
    // holds it (Persian digits typed count as ASCII ones; case-sensitive); the latest
    // reminder first, at most kPageLimit.
    std::vector<Note> notesForPage(bool todayOnly, const std::optional<QString> &search, qint64 now) const;

    static constexpr quint64 kPageLimit = 300;
    // The bounds of the local day of `now` that today's notes fall within, both included:
    // 00:00:00 and 23:59:00. The page's tab, its badge and the home's badge share them.
    static std::pair<qint64, qint64> todayBounds(qint64 now);
};

} // namespace dv
