#pragma once

#include "store/LocalStore.h"
#include "store/entities/Note.h"

#include <boost/json/object.hpp>

#include <optional>
#include <vector>

namespace dv {

class NoteRepository;

// The notes of the store, for NoteService. The repository is fetched from the hub at each
// use, so a store reopened since is read.
class NoteLocalSource {
public:
    explicit NoteLocalSource(LocalStore &hub) : m_hub(hub) {}

    std::optional<Note> findById(qint64 localId) const;
    std::optional<Note> findByServerId(const QString &serverId) const;
    // A record that does not read raises JsonTypeError before anything is written.
    Note upsertFromJson(const boost::json::object &record) const;
    bool removeByServerId(const QString &serverId) const;
    std::vector<Note> listNotes(bool todayOnly, const std::optional<QString> &search, qint64 now) const;
    qint64 countNotes(bool todayOnly, qint64 now) const;

private:
    NoteRepository &notes() const;

    LocalStore &m_hub;
};

} // namespace dv
