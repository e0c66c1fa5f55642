/*
 * Builds the one ApiClient and relays its renewal, message and timestamp callbacks to the
 * session's own members, testing each when it is called because an empty std::function would
 * throw.
 */
#include "ApiSession.h"

namespace dv {

// The handlers below capture this, so the session must keep its address; the deleted copy
// operations rule out moves too. The sign-in, sync and reset callbacks are only stored here, not
// wired to the client.
ApiSession::ApiSession(Callback loginRequired, RenewalFailedCallback renewalFailed, Callback synced, Callback reset,
                       TokensCallback tokensRenewed, const RealtimeChannel *realtime,
                       TimestampCallback timestamp, QString baseUrl)
    : onLoginRequired(std::move(loginRequired))
    , onRenewalFailed(std::move(renewalFailed))
    , onSynced(std::move(synced))
    , onReset(std::move(reset))
    , onTokensRenewed(std::move(tokensRenewed))
    , onTimestamp(std::move(timestamp))
    , m_realtime(realtime)
{
    // The client calls back through the session, so callbacks set later still count.
    m_client = std::make_unique<ApiClient>(
        [this](const QString &refused) {
            if (onRenewalFailed)
                onRenewalFailed(refused);
        },
        [this](const TokenPair &renewed, const QString &spent) {
            if (onTokensRenewed)
                onTokensRenewed(renewed, spent);
        },
        realtime, std::move(baseUrl));
    // Until onMessage is set, failure texts are dropped, not queued.
    m_client->onMessage = [this](const QString &text) {
        if (onMessage)
            onMessage(text);
    };
    // The session number passes through unchanged; it stays 0 unless the client's sessionTag is
    // set, which is not done here.
    m_client->onTimestamp = [this](std::optional<qint64> value, quint64 session) {
        if (onTimestamp)
            onTimestamp(value, session);
    };
}

} // namespace dv
