#pragma once

#include "notes/NoteLocalSource.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <vector>

namespace dv {

class ApiSession;
struct TokenPair;

// The milliseconds since the epoch that "today" is taken from.
using NotesClock = std::function<qint64()>;
qint64 currentMillis();

// The one text of a change that cannot be sent or stored.
inline constexpr QStringView kNotesErrorText = u"خطایی رخ داده است (کد 102)";

// The personal notes: the server's note calls joined with the store. Remote first: only the
// record the server answers with is stored. A change that fails has been told to the user
// (by the API client, or here through the session's message callback with kNotesErrorText)
// and leaves the store as it was.
//
// Lifetime: it holds the API session and the hub, which outlive every screen.
class NoteService {
public:
    NoteService(ApiSession &session, LocalStore &hub, NotesClock clock = &currentMillis)
        : m_session(session), m_hub(hub), m_local(hub), m_clock(std::move(clock))
    {
    }

    // Without a local id a new note, else the stored note of that id, which must have a
    // server id. The note as stored, or none.
    QCoro::Task<std::optional<Note>> save(QString title, QString body, QString color, qint64 alarm,
                                          std::optional<qint64> localId);
    // True once the server has deleted it; the local note of that server id goes too.
    QCoro::Task<bool> remove(QString serverId);

    std::vector<Note> listNotes(bool todayOnly, const std::optional<QString> &search = std::nullopt) const;
    std::optional<Note> findByServerId(const QString &serverId) const { return m_local.findByServerId(serverId); }
    std::optional<Note> findById(qint64 localId) const { return m_local.findById(localId); }
    qint64 countNotes(bool todayOnly) const { return m_local.countNotes(todayOnly, m_clock()); }
    qint64 now() const { return m_clock(); }

private:
    ApiSession &m_session;
    LocalStore &m_hub;
    NoteLocalSource m_local;
    NotesClock m_clock;
};

// The tokens of the hub's current user (empty ones with nobody signed in).
TokenPair currentUserTokens(LocalStore &hub);

} // namespace dv
