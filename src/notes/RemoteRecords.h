#pragma once

#include "notes/NoteService.h"
#include "objectdb/StoreError.h"
#include "server/ApiClient.h"
#include "server/ApiSession.h"
#include "server/JsonFields.h"
#include "server/PathSegment.h"
#include "store/LocalStore.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <utility>

// What the note and the task services share over their local sources: remote first, and
// only the record the server answers with is stored. A change that fails has been told to
// the user (by the API client, or here through the session's message callback with
// kNotesErrorText) and leaves the store as it was.
namespace dv {

template <class Local>
using RemoteRecordOf = typename decltype(std::declval<const Local &>().findById(0))::value_type;

inline void tellNotesFailure(ApiSession &session)
{
    if (session.onMessage)
        session.onMessage(kNotesErrorText.toString());
}

// The answer's record stored, or none (and the user told) for one that does not read.
template <class Local>
std::optional<RemoteRecordOf<Local>> storeRecordAnswer(ApiSession &session, const Local &local, const Envelope &answer)
{
    try {
        return local.upsertFromJson(jsonMap(answer, "data"));
    } catch (const JsonTypeError &) {
    } catch (const StoreError &) {
    }
    tellNotesFailure(session);
    return std::nullopt;
}

// Without a local id a new record (Api::create), else the stored record of that id
// (Api::update), which must have a server id: the collection's path alone would name no
// record. The record as stored, or none; none as well once another session began.
template <class Api, class Local, class Body>
QCoro::Task<std::optional<RemoteRecordOf<Local>>> saveRecordRemoteFirst(ApiSession &session, LocalStore &hub,
                                                                        const Local &local,
                                                                        std::optional<qint64> localId, Body body)
{
    const SessionStamp stamp(hub);
    std::optional<QString> serverId;
    if (localId) {
        const auto stored = local.findById(*localId);
        serverId = stored ? stored->serverId.value_or(QString()) : QString();
        if (!pathSegment(*serverId)) {
            tellNotesFailure(session);
            co_return std::nullopt;
        }
    }
    Api api(session.client());
    // Named: g++ 12 destroys the temporaries of an awaited expression twice.
    QCoro::Task<std::optional<Envelope>> sending = serverId
        ? api.update(currentUserTokens(hub), *serverId, std::move(body))
        : api.create(currentUserTokens(hub), std::move(body));
    const std::optional<Envelope> answer = co_await sending;
    if (!answer || !stamp.isCurrent())
        co_return std::nullopt;
    co_return storeRecordAnswer(session, local, *answer);
}

// Api::remove; true once the server has deleted it, and the local record of that server
// id goes too.
template <class Api, class Local>
QCoro::Task<bool> removeRecordRemoteFirst(ApiSession &session, LocalStore &hub, const Local &local, QString serverId)
{
    if (!pathSegment(serverId)) {
        tellNotesFailure(session);
        co_return false;
    }
    const SessionStamp stamp(hub);
    Api api(session.client());
    QCoro::Task<std::optional<Envelope>> sending = api.remove(currentUserTokens(hub), serverId);
    const std::optional<Envelope> answer = co_await sending;
    if (!answer)
        co_return false;
    // Gone on the server is gone: a record the realtime event took from here first is
    // no failure.
    if (stamp.isCurrent())
        local.removeByServerId(serverId);
    co_return true;
}

} // namespace dv
