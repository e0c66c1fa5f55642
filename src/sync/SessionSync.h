#pragma once

#include <QCoro/QCoroTask>

namespace dv {

class ApiSession;
class LocalStore;
class SyncRecordApplier;

// The two operations the session object hands to the realtime service: renewing the
// token pair when the server refuses the channel's join, and the incremental sync after
// each join of a signed-in account whose first download is done.
class SessionSync {
public:
    SessionSync(ApiSession &session, LocalStore &hub, SyncRecordApplier &applier);

    // True when a new pair came and went to the session's tokens-renewed callback while
    // the account stayed signed in; the realtime service then joins again.
    QCoro::Task<bool> renewTokensFromSession();
    // Fetches what changed since the account's last sync time and applies it, or asks the
    // session for a new sign-in or a reset when the answer says so. An answer that comes
    // after the session changed (another account, a sign-out, a reset) is dropped whole.
    QCoro::Task<> runIncrementalSync();

private:
    ApiSession &m_session;
    LocalStore &m_hub;
    SyncRecordApplier &m_applier;
};

} // namespace dv
