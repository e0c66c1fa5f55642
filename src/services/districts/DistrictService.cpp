/*
 * Runs district changes against the server and repeats them in the store once an answer has come.
 * Saving, deleting and merging share one path: check the input where needed, start the request
 * with fresh tokens, wait, then write through a local source. The lookups go straight to the store
 * and never ask the server.
 */
#include "services/districts/DistrictService.h"

#include "repositories/FileNameCopies.h"
#include "server/ApiSession.h"
#include "server/JsonFields.h"
#include "services/districts/DistrictApi.h"
#include "services/files/FileService.h"

#include <QtCore/QDebug>

namespace dv {

// An empty function counts as no token source and is replaced by the signed-in user's tokens, so
// m_tokens can be called without a test.
DistrictService::DistrictService(ApiSession &session, LocalStore &hub, TokenSource tokens)
    : m_session(session), m_hub(hub), m_tokens(tokens ? std::move(tokens) : FileService::signedInUserTokens(hub))
{
}

QCoro::Task<std::optional<District>> DistrictService::saveDistrict(QString title, std::optional<QString> serverId)
{
    // The session and the hub outlive the screens; this facade may not.
    ApiClient &client = m_session.client();
    LocalStore &hub = m_hub;
    // Tested before the request, so a refused title reaches neither the server nor the store.
    if (!fitsNameCopies(title)) {
        if (client.onMessage)
            client.onMessage(kSeparatorInTitleText.toString());
        co_return std::nullopt;
    }
    // The tokens are taken while the request is being built, before the wait, because m_tokens
    // belongs to this facade.
    DistrictApi api(client);
    // Named: a temporary task in the awaited expression would be destroyed twice.
    DistrictApi::Answer call = serverId ? api.updateDistrict(m_tokens(), *serverId, std::move(title))
                                        : api.createDistrict(m_tokens(), std::move(title));
    const std::optional<Envelope> answer = co_await call;
    if (!answer)
        co_return std::nullopt;
    try {
        // Reading "data" and writing the store both stand inside the try, so a JsonTypeError from
        // either becomes the message below instead of leaving the task.
        co_return DistrictLocalSource(hub).saveFromJson(jsonMap(*answer, "data"));
    } catch (const JsonTypeError &error) {
        qWarning() << "a saved district came back without a readable record:" << error.what();
    }
    if (client.onMessage)
        client.onMessage(ApiClient::kConnectionErrorText.toString());
    co_return std::nullopt;
}

std::vector<District> DistrictService::allDistricts() const { return DistrictLocalSource(m_hub).allDistricts(); }

std::optional<District> DistrictService::findDistrict(const std::optional<QString> &serverId) const
{
    return DistrictLocalSource(m_hub).findByServerId(serverId);
}

std::optional<District> DistrictService::findByTitle(const QString &title) const
{
    return DistrictLocalSource(m_hub).findByTitle(title);
}

QCoro::Task<bool> DistrictService::deleteDistrict(QString serverId)
{
    LocalStore &hub = m_hub;
    DistrictApi api(m_session.client());
    // The id is copied into the call, not moved, since the store step after the wait needs it
    // again.
    DistrictApi::Answer call = api.deleteDistrict(m_tokens(), serverId);
    const std::optional<Envelope> answer = co_await call;
    if (!answer)
        co_return false;
    // False here can also mean that the server did delete the district but the store did not have
    // it.
    co_return DistrictLocalSource(hub).removeByServerId(serverId);
}

QCoro::Task<bool> DistrictService::mergeDistricts(QString sourceId, QString targetId)
{
    if (sourceId == targetId || sourceId.isEmpty() || targetId.isEmpty())
        co_return false;
    LocalStore &hub = m_hub;
    DistrictApi api(m_session.client());
    DistrictApi::Answer call = api.mergeDistricts(m_tokens(), sourceId, targetId);
    const std::optional<Envelope> answer = co_await call;
    if (!answer)
        co_return false;
    // The store follows only after the server's answer; a failed call leaves the files with their
    // source district here.
    DistrictLocalSource(hub).applyDistrictMerge(sourceId, targetId);
    co_return true;
}

} // namespace dv
