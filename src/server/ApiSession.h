#pragma once

#include "server/ApiClient.h"

#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>

namespace dv {

class RealtimeChannel;

// The session's side of the server road: the one ApiClient of the run and the
// callbacks through which the session object hears of sign-in prompts, renewals,
// syncs and resets. The API services are made from it on demand and share its client.
class ApiSession {
public:
    using Callback = std::function<void()>;
    using RenewalFailedCallback = ApiClient::RenewalFailedCallback;
    using TokensCallback = ApiClient::TokensRenewedCallback;
    using TimestampCallback = ApiClient::TimestampCallback;
    using MessageCallback = std::function<void(const QString &text)>;

    ApiSession(Callback onLoginRequired, RenewalFailedCallback onRenewalFailed, Callback onSynced, Callback onReset,
               TokensCallback onTokensRenewed, const RealtimeChannel *realtime,
               TimestampCallback onTimestamp = {}, QString baseUrl = {});
    ApiSession(const ApiSession &) = delete;
    ApiSession &operator=(const ApiSession &) = delete;

    ApiClient &client() { return *m_client; }
    const RealtimeChannel *realtime() const { return m_realtime; }

    Callback onLoginRequired;
    RenewalFailedCallback onRenewalFailed;
    Callback onSynced;
    Callback onReset;
    TokensCallback onTokensRenewed;
    TimestampCallback onTimestamp;
    // Empty at first; the start-up sets it to show the text as an error toast.
    MessageCallback onMessage;

private:
    const RealtimeChannel *m_realtime;
    std::unique_ptr<ApiClient> m_client;
};

} // namespace dv
