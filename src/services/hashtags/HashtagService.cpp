/*
 * Saves and deletes hashtags on the server and reads them from the local store. A save goes
 * through HashtagApi first and writes the record the server sent back, so the store never holds a
 * title that the server has not answered for through this path. The reads are limited to one
 * account by its id, except findByServerId, which leaves the choice to the repository.
 */
#include "services/hashtags/HashtagService.h"

#include "repositories/FileNameCopies.h"
#include "repositories/HashtagRepository.h"
#include "repositories/ServiceLocator.h"
#include "server/ApiSession.h"
#include "server/JsonFields.h"
#include "services/lists/RecordLists.h"
#include "store/LocalStore.h"

#include <QtCore/QDebug>

namespace dv {

HashtagService::HashtagService(ApiSession &session, LocalStore &hub, TokenSource tokens)
    : m_session(session), m_hub(hub), m_tokens(std::move(tokens))
{
}

QCoro::Task<std::optional<Hashtag>> HashtagService::save(QString title, std::optional<QString> serverId)
{
    // The session and its hub outlive the screens; this service may not.
    ApiClient &client = m_session.client();
    LocalStore &hub = m_hub;
    // Tested before the request is made, so a refused title reaches neither the server nor the
    // store.
    if (!fitsNameCopies(title)) {
        if (client.onMessage)
            client.onMessage(kSeparatorInTitleText.toString());
        co_return std::nullopt;
    }
    HashtagApi api(client);
    // Named: a temporary task in the awaited expression would be destroyed twice.
    HashtagApi::Answer call = serverId ? api.rename(m_tokens(), *serverId, title) : api.create(m_tokens(), title);
    // The tokens were read before this wait; below it just locals are used, and code added there
    // must not touch a member.
    const std::optional<Envelope> answer = co_await call;
    if (!answer)
        co_return std::nullopt;
    const boost::json::value *data = answer->if_contains("data");
    // The record comes from outside, so a field of the wrong type throws JsonTypeError here; it is
    // logged and ends like a missing record.
    try {
        if (data && data->is_object())
            co_return ServiceLocator::get<HashtagRepository>(hub)->upsertFromJson(data->as_object());
        qWarning() << "a saved hashtag came back without its record";
    } catch (const JsonTypeError &error) {
        qWarning() << "a saved hashtag's record is broken:" << error.what();
    }
    // Reached when an answer came but its record was missing or broken. A call without an answer
    // has returned above, so its failure is not told twice.
    if (client.onMessage)
        client.onMessage(ApiClient::kConnectionErrorText.toString());
    co_return std::nullopt;
}

QCoro::Task<bool> HashtagService::remove(QString serverId)
{
    HashtagApi api(m_session.client());
    HashtagApi::Answer call = api.remove(m_tokens(), std::move(serverId));
    // As in save, nothing after the wait reads a member.
    const std::optional<Envelope> answer = co_await call;
    co_return answer.has_value();
}

std::optional<Hashtag> HashtagService::findByServerId(const std::optional<QString> &serverId) const
{
    return ServiceLocator::get<HashtagRepository>(m_hub)->findByServerId(serverId);
}

std::optional<Hashtag> HashtagService::findByTitle(const QString &title) const
{
    const auto hashtags = ServiceLocator::get<HashtagRepository>(m_hub);
    const auto account = hashtags->currentAccount();
    const qint64 accountId = account ? qint64(account->id) : 0;
    return hashtags->box<Hashtag>()
        .query(Hashtag_::userId.equals(accountId) & Hashtag_::title.equals(title))
        .build()
        .findFirst();
}

std::vector<Hashtag> hashtagsMatching(const std::vector<Hashtag> &hashtags, const QString &text)
{
    return recordsMatching(hashtags, text);
}

std::vector<Hashtag> HashtagService::getAll() const
{
    const auto hashtags = ServiceLocator::get<HashtagRepository>(m_hub);
    const auto account = hashtags->currentAccount();
    // Unlike findByTitle, which then searches under account id 0, this asks the store nothing when
    // nobody is signed in.
    if (!account)
        return {};
    return hashtags->box<Hashtag>().query(Hashtag_::userId.equals(account->id)).build().find();
}

} // namespace dv
