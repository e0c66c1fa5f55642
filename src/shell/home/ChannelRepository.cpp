/*
 * Fetches the agent's channel from the server and stores it in the session, provided the session
 * is still the one the request began with.
 */
#include "shell/home/ChannelRepository.h"

#include "server/ApiClient.h"
#include "server/JsonFields.h"
#include "shell/SessionManager.h"
#include "sync/SessionTokens.h"

namespace dv {

QCoro::Task<std::optional<boost::json::object>> ChannelRepository::loadChannel()
{
    SessionManager &session = m_session;
    // Taken before the wait: an answer arriving after an account change then fails isCurrent() and
    // can't overwrite the new account's channel.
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

} // namespace dv
