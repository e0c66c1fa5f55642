/*
 * Joins the note calls of the server with the local store: saving and deleting go through the
 * shared remote-first helpers, listing reads the store alone.
 */
#include "notes/NoteService.h"

#include "notes/NoteApi.h"
#include "notes/RemoteRecords.h"

#include <QtCore/QDateTime>

namespace dv {

qint64 currentMillis() { return QDateTime::currentMSecsSinceEpoch(); }

TokenPair currentUserTokens(LocalStore &hub)
{
    // A reload is tried once when no user is held; if there is still none, the pair comes back
    // empty. A user without a token gives an empty string in its place.
    if (!hub.currentUser())
        hub.reloadCurrentUser();
    const auto &user = hub.currentUser();
    if (!user)
        return {};
    return TokenPair(user->accessToken.value_or(QString()), user->refreshToken.value_or(QString()));
}

QCoro::Task<std::optional<Note>> NoteService::save(QString title, QString body, QString color, qint64 alarm,
                                                   std::optional<qint64> localId)
{
    return saveRecordRemoteFirst<NoteApi>(m_session, m_hub, m_local, localId,
                                          NoteBody{std::move(title), std::move(body), std::move(color), alarm});
}

QCoro::Task<bool> NoteService::remove(QString serverId)
{
    return removeRecordRemoteFirst<NoteApi>(m_session, m_hub, m_local, std::move(serverId));
}

std::vector<Note> NoteService::listNotes(bool todayOnly, const std::optional<QString> &search) const
{
    // The clock is read at each call, so a list asked for after midnight uses the new day.
    return m_local.listNotes(todayOnly, search, m_clock());
}

} // namespace dv
