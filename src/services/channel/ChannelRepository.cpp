/*
 * Runs the channel calls as coroutines and keeps the session's channel record in step with the
 * server. The calls that touch this record take a session stamp before sending and test it after
 * the wait, so that an answer meant for an earlier account never lands in the slot of the next
 * one. Records from the server pass through channelOf before they are stored. The single-file
 * calls leave the slot alone; publishing a file updates the stored file instead.
 */
#include "services/channel/ChannelRepository.h"

#include "repositories/FileLocalSource.h"
#include "server/ApiClient.h"
#include "server/JsonFields.h"
#include "services/channel/ChannelApi.h"
#include "services/files/FileService.h"
#include "shell/SessionManager.h"
#include "sync/SessionTokens.h"

#include "objectdb/StoreError.h"

#include <QtCore/QDebug>
#include <QtCore/QPointer>

namespace dv {

namespace {

// The channel under the answer's "data", or none (told to the user) when it does not read.
std::optional<AgentChannel> channelOf(ApiClient &client, const Envelope &answer, boost::json::object *record)
{
    // A missing "data" and one that is no object are treated alike, and both are reported.
    const auto *data = answer.if_contains("data");
    if (!data || !data->is_object()) {
        reportBrokenAnswer(client, "the channel answer holds no record");
        return std::nullopt;
    }
    auto channel = readAnswerOrReport(client, [&] { return AgentChannel::fromJson(data->get_object()); });
    // The record is copied out only after it has parsed, so on failure the caller's object stays
    // untouched. Callers store this raw object, and channel() parses it again when asked.
    if (channel && record)
        *record = data->get_object();
    return channel;
}

} // namespace

QCoro::Task<std::optional<AgentChannel>> ChannelRepository::loadChannel()
{
    // Nothing after the wait reads a member of this repository; the rest of the coroutine works
    // through these locals.
    SessionManager &session = m_session;
    const SessionStamp stamp = session.stamp();
    ApiClient &client = session.client();
    ChannelApi::Answer call = ChannelApi(client).get(currentTokenPair(session.store()));
    const auto answer = co_await call;
    if (!answer || !stamp.isCurrent())
        co_return std::nullopt;
    // This test comes before channelOf, which would report the missing record to the user although
    // having no channel is an ordinary state here.
    const auto *data = answer->if_contains("data");
    // No channel yet: the answer's data is null.
    if (!data || !data->is_object())
        co_return std::nullopt;
    boost::json::object record;
    auto channel = channelOf(client, *answer, &record);
    // The session is changed only on this path; an answer that does not parse leaves the earlier
    // record in place.
    if (channel)
        session.setAgentChannel(std::move(record));
    co_return channel;
}

std::optional<AgentChannel> ChannelRepository::channel() const
{
    const auto &record = m_session.agentChannel();
    if (!record)
        return std::nullopt;
    try {
        // The record is parsed anew on each call, so the result is a copy that does not follow
        // later changes of the slot.
        return AgentChannel::fromJson(*record);
    } catch (const JsonTypeError &) {
        // A record that does not parse reads as no channel, without a report to the user.
        return std::nullopt;
    }
}

QCoro::Task<bool> ChannelRepository::saveChannel(QString description, std::optional<QString> channelId, QString image,
                                                 QString link, QString title)
{
    SessionManager &session = m_session;
    const SessionStamp stamp = session.stamp();
    ApiClient &client = session.client();
    // The values go in by position as title, description, image, link, which is not the order of
    // the parameters. All four are texts, so the compiler would not notice a swap.
    ChannelDetails details{title, description, image, link};
    ChannelApi api(client);
    // Only the chosen arm runs, so the details are moved once although both arms move them.
    ChannelApi::Answer call = channelId ? api.edit(currentTokenPair(session.store()), *channelId, std::move(details))
                                        : api.create(currentTokenPair(session.store()), std::move(details));
    const auto answer = co_await call;
    if (!answer || !stamp.isCurrent())
        co_return false;
    boost::json::object record;
    if (!channelOf(client, *answer, &record))
        co_return false;
    session.setAgentChannel(std::move(record));
    co_return true;
}

QCoro::Task<bool> ChannelRepository::checkLink(QString link)
{
    // A slash would split the link into several path segments, so the answer is false without
    // asking the server.
    if (link.contains(u'/'))
        co_return false;
    SessionManager &session = m_session;
    ApiClient &client = session.client();
    ChannelApi::Answer call = ChannelApi(client).checkLink(currentTokenPair(session.store()), link);
    const auto answer = co_await call;
    if (!answer)
        co_return false;
    // An answer that cannot be read is reported and then counts as not free. No stamp is needed,
    // as nothing is kept from this call.
    const auto valid = readAnswerOrReport(client, [&] { return jsonBool(jsonMap(*answer, "data"), "valid"); });
    co_return valid.value_or(false);
}

QCoro::Task<bool> ChannelRepository::saveSettings(QStringList agents, QString channelId, qint64 permission)
{
    SessionManager &session = m_session;
    const SessionStamp stamp = session.stamp();
    ApiClient &client = session.client();
    ChannelApi::Answer call = ChannelApi(client).saveSettings(currentTokenPair(session.store()), channelId, permission,
                                                              std::move(agents));
    const auto answer = co_await call;
    if (!answer || !stamp.isCurrent())
        co_return false;
    // The answer carries the whole channel, not just the settings, so it replaces the session's
    // record.
    boost::json::object record;
    if (!channelOf(client, *answer, &record))
        co_return false;
    session.setAgentChannel(std::move(record));
    co_return true;
}

QCoro::Task<bool> ChannelRepository::deleteChannel(QString channelId)
{
    SessionManager &session = m_session;
    const SessionStamp stamp = session.stamp();
    ChannelApi::Answer call = ChannelApi(session.client()).remove(currentTokenPair(session.store()), channelId);
    const auto answer = co_await call;
    // False does not prove that the channel still exists: the server may have removed it while the
    // account changed here.
    if (!answer || !stamp.isCurrent())
        co_return false;
    // The server has unpublished them too; the store follows before the slot is cleared,
    // so that no page reads a channel whose files still look published. The run goes on
    // a worker thread, during which the session may end or even go.
    const QPointer<SessionManager> alive(&session);
    try {
        QCoro::Task<bool> unpublishing = FileLocalSource(session.store()).unpublishChannelFiles();
        co_await unpublishing;
    } catch (const StoreError &error) {
        // The store closed before the run could start; the session check below decides.
        qWarning().noquote() << "deleting the channel: its files could not be unpublished:" << error.message();
    }
    // The pointer is tested first, so neither the stamp nor the session is used once the session
    // has been destroyed. The stamp is tested a second time because the account can change during
    // the worker's run as well.
    if (!alive || !stamp.isCurrent())
        co_return false;
    // Also when the store closed mid-run: the server holds no channel any more.
    session.setAgentChannel(std::nullopt);
    co_return true;
}

QCoro::Task<std::optional<QString>> ChannelRepository::generatePrivateLink(QString fileId)
{
    SessionManager &session = m_session;
    ApiClient &client = session.client();
    ChannelApi::Answer call = ChannelApi(client).generateLink(currentTokenPair(session.store()), fileId);
    const auto answer = co_await call;
    if (!answer)
        co_return std::nullopt;
    // The link is read from "link" inside "data"; an answer without a readable one is reported and
    // gives none.
    co_return readAnswerOrReport(client, [&] { return jsonString(jsonMap(*answer, "data"), "link"); });
}

QCoro::Task<bool> ChannelRepository::removePrivateLink(QString fileId)
{
    SessionManager &session = m_session;
    ChannelApi::Answer call = ChannelApi(session.client()).removeLink(currentTokenPair(session.store()), fileId);
    // Any answer counts as success; its content is not looked at.
    co_return (co_await call).has_value();
}

QCoro::Task<bool> ChannelRepository::addFileToChannel(QString channelId, QString fileId, PublicAdChange change)
{
    SessionManager &session = m_session;
    FileLocalSource local(session.store());
    ChannelApi::Answer call = ChannelApi(session.client()).addFile(currentTokenPair(session.store()), channelId, fileId, change);
    if (!co_await call)
        co_return false;
    // The stored file is marked only after the server has accepted the post, so a failed call
    // leaves its status as it was.
    local.setAdStatus(fileId, 1);
    co_return true;
}

QCoro::Task<bool> ChannelRepository::removeFileFromChannel(QString channelId, QString fileId)
{
    SessionManager &session = m_session;
    // The service lives in this coroutine's frame, and awaiting here keeps it alive until its task
    // ends. Returning the task directly would destroy the service first.
    FileService files(session.apiSession(), session.store(), FileService::signedInUserTokens(session.store()));
    co_return co_await files.removeFileFromChannel(channelId, fileId);
}

} // namespace dv
