/*
 * Saves and deletes notes on the server first and then brings the local store in line, so a
 * refused call leaves the store as it was. Reads go to the store alone. Both coroutines take what
 * they need from the repository before they suspend and afterwards use only locals and the
 * longer-lived client and hub, which lets the repository be destroyed while a call is running.
 */
#include "messages/filenotes/FileNotesRepository.h"

#include "repositories/FileNoteRepository.h"
#include "repositories/ServiceLocator.h"
#include "server/ApiSession.h"
#include "server/JsonFields.h"
#include "services/files/FileService.h"
#include "store/LocalStore.h"

#include <QtCore/QDebug>

namespace dv {

FileNote FileNoteLocalStore::saveFromJson(const boost::json::object &record) const
{
    const auto notes = ServiceLocator::get<FileNoteRepository>(m_hub);
    return notes->inWriteTransaction([&] { return notes->upsertFromJson(record); });
}

void FileNoteLocalStore::deleteByServerId(const QString &serverId) const
{
    ServiceLocator::get<FileNoteRepository>(m_hub)->deleteByServerId(serverId);
}

std::optional<FileNote> FileNoteLocalStore::findByServerId(const QString &serverId) const
{
    return ServiceLocator::get<FileNoteRepository>(m_hub)->findByServerId(serverId);
}

std::vector<FileNote> FileNoteLocalStore::notesOfFile(const QString &fileServerId) const
{
    return ServiceLocator::get<FileNoteRepository>(m_hub)->notesOfFile(fileServerId);
}

// An empty token source is replaced by the signed-in user's, so the coroutines can call m_tokens
// without testing it.
FileNotesRepository::FileNotesRepository(ApiSession &session, LocalStore &hub, TokenSource tokens)
    : m_session(session), m_hub(hub), m_tokens(tokens ? std::move(tokens) : FileService::signedInUserTokens(hub))
{
}

QCoro::Task<std::optional<FileNote>> FileNotesRepository::saveNote(FileNoteSave save)
{
    // The session and its hub outlive the screens; this repository may not.
    ApiClient &client = m_session.client();
    LocalStore &hub = m_hub;
    FileNoteApi api(client);
    FileNoteBody body{save.propertyType, save.propertyId, save.type, save.message, save.mediaLinks, save.repliedTo};
    // Named: a temporary task in the awaited expression would be destroyed twice.
    FileNoteApi::Answer call = save.editingId ? api.update(m_tokens(), *save.editingId, std::move(body))
                                              : api.create(m_tokens(), std::move(body));
    const std::optional<Envelope> answer = co_await call;
    if (!answer)
        co_return std::nullopt;
    // An answer whose data is absent or no object, and a record that fails to read, both fall
    // through to the connection-error message and an empty result. A call without an answer has
    // already returned above and shows no message here.
    const boost::json::value *data = answer->if_contains("data");
    try {
        if (data && data->is_object())
            co_return FileNoteLocalStore(hub).saveFromJson(data->as_object());
        qWarning() << "a saved note came back without its record";
    } catch (const JsonTypeError &error) {
        qWarning() << "a saved note's record is broken:" << error.what();
    }
    if (client.onMessage)
        client.onMessage(ApiClient::kConnectionErrorText.toString());
    co_return std::nullopt;
}

QCoro::Task<bool> FileNotesRepository::deleteNote(QString serverId)
{
    LocalStore &hub = m_hub;
    FileNoteApi api(m_session.client());
    FileNoteApi::Answer call = api.remove(m_tokens(), serverId);
    const std::optional<Envelope> answer = co_await call;
    if (!answer)
        co_return false;
    // The local copy goes only after the server has agreed. serverId was taken by value, so it
    // lives in the coroutine's frame and is still valid after the wait.
    FileNoteLocalStore(hub).deleteByServerId(serverId);
    co_return true;
}

std::optional<FileNote> FileNotesRepository::findNote(const QString &serverId) const
{
    return FileNoteLocalStore(m_hub).findByServerId(serverId);
}

std::vector<FileNote> FileNotesRepository::notesOfFile(const QString &fileServerId) const
{
    return FileNoteLocalStore(m_hub).notesOfFile(fileServerId);
}

} // namespace dv
