#include "SessionSync.h"

#include "repositories/ServiceLocator.h"
#include "repositories/UserRepository.h"
#include "server/ApiSession.h"
#include "server/InitialSyncApi.h"
#include "server/JsonFields.h"
#include "store/LocalRepository.h"
#include "store/LocalStore.h"
#include "sync/SessionTokens.h"
#include "sync/SyncRecordApplier.h"

#include <QtCore/QLoggingCategory>

#include <exception>

namespace json = boost::json;

Q_LOGGING_CATEGORY(lcSession, "dv.sync.session", QtInfoMsg)

namespace dv {

namespace {

struct Signal {
    bool loginRequired = false;
    bool reset = false;
};

// Reads everything the session acts on before it acts, so that a broken answer changes
// nothing at all.
Signal readSignals(const Envelope &answer)
{
    const json::object &data = jsonMap(answer, "data");
    Signal signal;
    if (const json::object *account = jsonMapOrNull(data, "account"))
        signal.loginRequired = jsonBoolOrNull(*account, "login_popup").value_or(false);
    signal.reset = jsonBoolOrNull(data, "reset").value_or(false);
    return signal;
}

std::optional<User> currentUserOf(LocalStore &hub)
{
    return LocalRepository(hub).currentUser();
}

} // namespace

SessionSync::SessionSync(ApiSession &session, LocalStore &hub, SyncRecordApplier &applier)
    : m_session(session)
    , m_hub(hub)
    , m_applier(applier)
{
}

QCoro::Task<bool> SessionSync::renewTokensFromSession()
{
    std::optional<User> user;
    try {
        user = currentUserOf(m_hub);
    } catch (const std::exception &) {
        co_return false;
    }
    if (!user)
        co_return false;

    // The client's renewal, shared with the calls that hold the same pair: the channel
    // and a refused call renewing one rotating refresh token at once would spend it twice.
    const TokenPair held = tokenPairOf(*user);
    const SessionStamp stamp(m_hub);
    const ApiClient::Renewal renewal = co_await m_session.client().renewTokens(held);
    if (renewal.outcome != ApiClient::Renewal::Outcome::renewed)
        co_return false;
    // A pair renewed before was handed on then; the store still holding the old one
    // means it did not keep it, so hand it on again rather than join with a spent pair.
    if (renewal.earlier && m_session.onTokensRenewed)
        m_session.onTokensRenewed(renewal.tokens, held.refreshToken);
    // Another account signed in meanwhile: the channel joins again for that one anyway.
    co_return stamp.isCurrent();
}

QCoro::Task<> SessionSync::runIncrementalSync()
{
    std::optional<User> user;
    qint64 since = 0;
    try {
        LocalRepository repository(m_hub);
        user = repository.currentUser();
        if (user) {
            if (const auto account = repository.currentAccount(*user))
                since = account->updatedDate;
        }
    } catch (const std::exception &) {
        co_return;
    }
    const TokenPair tokens = user ? tokenPairOf(*user) : TokenPair{};
    const SessionStamp stamp(m_hub);
    // From here a failed event asks for a sync of its own: this one may be answered before it.
    try {
        ServiceLocator::get<UserRepository>(m_hub)->noteSyncStarted();
    } catch (const std::exception &) {
        // A hub without the repositories keeps no hold on its sync time.
    }

    const auto answer = co_await InitialSyncApi(m_session.client()).fetchChanges(tokens, since);
    if (!answer)
        co_return;

    Signal signal;
    try {
        signal = readSignals(*answer);
    } catch (const std::exception &) {
        qCWarning(lcSession) << "incremental sync answer not applied: it is not in the expected form";
        co_return;
    }
    // Another account signed in, or the store was reset, while the answer was on its way.
    if (!stamp.isCurrent())
        co_return;

    if (signal.loginRequired && m_session.onLoginRequired)
        m_session.onLoginRequired();
    if (signal.reset) {
        if (m_session.onReset)
            m_session.onReset();
        co_return;
    }
    try {
        co_await m_applier.apply(*answer);
    } catch (const std::exception &error) {
        qCWarning(lcSession) << "incremental sync not applied:" << error.what();
        // Answers of other calls must not move the sync time past what this one missed;
        // the next join tries again.
        try {
            if (stamp.isCurrent() && m_hub.isOpen())
                ServiceLocator::get<UserRepository>(m_hub)->holdSyncTime(std::nullopt);
        } catch (const std::exception &) {
        }
        co_return;
    }
    if (m_session.onSynced)
        m_session.onSynced();
}

} // namespace dv
