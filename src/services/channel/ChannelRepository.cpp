#include "services/channel/ChannelRepository.h"

#include "repositories/FileLocalSource.h"
#include "server/ApiClient.h"
#include "server/JsonFields.h"
#include "services/channel/ChannelApi.h"
#include "services/files/FileService.h"
#include "shell/SessionManager.h"
#include "sync/SessionTokens.h"

namespace dv {

QCoro::Task<std::optional<boost::json::object>> ChannelRepository::loadChannel()
{
    SessionManager &session = m_session;
    const SessionStamp stamp = session.stamp();
    const auto answer = co_await session.client().request(
        ApiRequest(QStringLiteral("channel/"), currentTokenPair(session.store())).withMethod(QStringLiteral("GET")));
    if (!answer || !stamp.isCurrent())
        co_return std::nullopt;
    const auto *data = answer->if_contains("data");
    if (!data || !data->is_object())
        co_return std::nullopt;
    session.setAgentChannel(data->get_object());
    co_return data->get_object();
}

std::optional<AgentChannel> ChannelRepository::channel() const
{
    const auto &record = m_session.agentChannel();
    if (!record)
        return std::nullopt;
    try {
        return AgentChannel::fromJson(*record);
    } catch (const JsonTypeError &) {
        return std::nullopt;
    }
}

QCoro::Task<std::optional<QString>> ChannelRepository::generatePrivateLink(QString fileId)
{
    SessionManager &session = m_session;
    ApiClient &client = session.client();
    const auto answer = co_await ChannelApi(client).generateLink(currentTokenPair(session.store()), fileId);
    if (!answer)
        co_return std::nullopt;
    co_return readAnswerOrReport(client, [&] { return jsonString(jsonMap(*answer, "data"), "link"); });
}

QCoro::Task<bool> ChannelRepository::removePrivateLink(QString fileId)
{
    SessionManager &session = m_session;
    co_return (co_await ChannelApi(session.client()).removeLink(currentTokenPair(session.store()), fileId))
        .has_value();
}

QCoro::Task<bool> ChannelRepository::addFileToChannel(QString channelId, QString fileId, PublicAdChange change)
{
    SessionManager &session = m_session;
    FileLocalSource local(session.store());
    if (!co_await ChannelApi(session.client())
             .addFile(currentTokenPair(session.store()), channelId, fileId, change))
        co_return false;
    local.setAdStatus(fileId, 1);
    co_return true;
}

QCoro::Task<bool> ChannelRepository::removeFileFromChannel(QString channelId, QString fileId)
{
    SessionManager &session = m_session;
    FileService files(session.apiSession(), session.store(), FileService::signedInUserTokens(session.store()));
    co_return co_await files.removeFileFromChannel(channelId, fileId);
}

} // namespace dv
