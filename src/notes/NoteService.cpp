#include "notes/NoteService.h"

#include "notes/NoteApi.h"
#include "objectdb/StoreError.h"
#include "server/ApiSession.h"
#include "server/JsonFields.h"
#include "server/PathSegment.h"

#include <QtCore/QDateTime>

namespace dv {

qint64 currentMillis() { return QDateTime::currentMSecsSinceEpoch(); }

TokenPair currentUserTokens(LocalStore &hub)
{
    if (!hub.currentUser())
        hub.reloadCurrentUser();
    const auto &user = hub.currentUser();
    if (!user)
        return {};
    return TokenPair(user->accessToken.value_or(QString()), user->refreshToken.value_or(QString()));
}

void NoteService::fail() const
{
    if (m_session.onMessage)
        m_session.onMessage(kNotesErrorText.toString());
}

QCoro::Task<std::optional<Note>> NoteService::save(QString title, QString body, QString color, qint64 alarm,
                                                   std::optional<qint64> localId)
{
    const NoteBody note{std::move(title), std::move(body), std::move(color), alarm};
    const SessionStamp stamp(m_hub);
    std::optional<Envelope> answer;
    if (!localId) {
        answer = co_await NoteApi(m_session.client()).create(currentUserTokens(m_hub), note);
    } else {
        // A note the server does not know yet cannot be changed there: "note/" would
        // name the collection.
        const auto stored = m_local.findById(*localId);
        const QString serverId = stored ? stored->serverId.value_or(QString()) : QString();
        if (!pathSegment(serverId)) {
            fail();
            co_return std::nullopt;
        }
        answer = co_await NoteApi(m_session.client()).update(currentUserTokens(m_hub), serverId, note);
    }
    if (!answer || !stamp.isCurrent())
        co_return std::nullopt;
    try {
        co_return m_local.upsertFromJson(jsonMap(*answer, "data"));
    } catch (const JsonTypeError &) {
    } catch (const StoreError &) {
    }
    fail();
    co_return std::nullopt;
}

QCoro::Task<bool> NoteService::remove(QString serverId)
{
    if (!pathSegment(serverId)) {
        fail();
        co_return false;
    }
    const SessionStamp stamp(m_hub);
    const auto answer = co_await NoteApi(m_session.client()).remove(currentUserTokens(m_hub), serverId);
    if (!answer)
        co_return false;
    // Gone on the server is gone: a note already removed here (by the realtime event)
    // is no failure.
    if (stamp.isCurrent())
        m_local.removeByServerId(serverId);
    co_return true;
}

std::vector<Note> NoteService::listNotes(bool todayOnly, const std::optional<QString> &search) const
{
    return m_local.listNotes(todayOnly, search, m_clock());
}

} // namespace dv
