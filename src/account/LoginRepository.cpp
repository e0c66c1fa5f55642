/*
 * Carries out the sign-in calls and turns each answer into an outcome plus an optional value. The
 * calls share one path: await the API, then let readReply tell a missing answer from an unreadable
 * one. Only login() writes to the store, and it does so after checking that the answer belongs to
 * the chosen account. The session is held by reference and must outlive this object.
 */
#include "LoginRepository.h"

#include "repositories/ServiceLocator.h"
#include "repositories/UserRepository.h"
#include "server/JsonFields.h"
#include "shell/SessionManager.h"
#include "sync/SessionTokens.h"

#include <QtCore/QDebug>

namespace dv {
namespace {

// Runs a reader over an answer; a record that does not read is logged, never thrown on.
template <class T, class Read>
LoginResult<T> readReply(const std::optional<Envelope> &answer, const char *path, Read read)
{
    if (!answer)
        return {};
    try {
        return {LoginOutcome::done, read(*answer)};
    } catch (const JsonTypeError &error) {
        qWarning("%s: unreadable answer: %s", path, error.what());
        return {LoginOutcome::unreadable, std::nullopt};
    }
}

} // namespace

LoginRepository::LoginRepository(SessionManager &session)
    : m_session(session)
    , m_auth(session.client())
    , m_accounts(session.client())
    , m_local(session.store())
{
}

QCoro::Task<LoginResult<bool>> LoginRepository::requestCode(QString mobile)
{
    const auto answer = co_await m_auth.requestCode(std::move(mobile));
    auto result = readReply<CodeRequestReply>(answer, "auth/request-code", &CodeRequestReply::fromJson);
    if (result.outcome != LoginOutcome::done)
        co_return {result.outcome, std::nullopt};
    // The outcome says only that the answer was read; the reply's own data flag travels as the
    // value, so callers have to look at both.
    co_return {LoginOutcome::done, result.value->data};
}

QCoro::Task<LoginResult<AccountBundleReply>> LoginRepository::verifyCode(QString mobile, QString code)
{
    const auto answer = co_await m_auth.verifyCode(std::move(mobile), std::move(code));
    co_return readReply<AccountBundleReply>(answer, "auth/verify-code", &AccountBundleReply::fromJson);
}

QCoro::Task<LoginOutcome> LoginRepository::login(boost::json::object body, TokenPair tokens, QString userId,
                                                 std::optional<QString> agentId)
{
    const auto answer = co_await m_auth.login(std::move(body), std::move(tokens));
    const auto read = readReply<LoginAnswer>(answer, "auth/login", [](const Envelope &envelope) {
        // Runs inside readReply's try block, so a data field of the wrong type ends as unreadable
        // too.
        return LoginAnswer::fromJson(jsonMap(envelope, "data"));
    });
    if (read.outcome != LoginOutcome::done)
        co_return read.outcome;
    if (!read.value->isAccountChosen(userId, agentId)) {
        qWarning("auth/login: the answer is another account than the one chosen; nothing stored");
        co_return LoginOutcome::unreadable;
    }
    // readReply guards only the first reading; the account's own fields are read during this
    // upsert and need their own catch.
    try {
        // One write transaction: a record that does not read leaves the store as it was.
        ServiceLocator::get<UserRepository>(m_session.store())
            ->upsertFromJson(read.value->accountWithAgentOverride(), read.value->refreshToken, read.value->accessToken,
                             true);
    } catch (const JsonTypeError &error) {
        qWarning("auth/login: the account does not read: %s", error.what());
        co_return LoginOutcome::unreadable;
    }
    // Must follow the upsert, which supplies the user to read, and precede the reconnect, which
    // would otherwise rejoin with the previous user.
    m_local.reloadCurrentUser();
    m_session.reconnectRealtime();
    co_return LoginOutcome::done;
}

QCoro::Task<LoginResult<AccountListReply>> LoginRepository::accountsOfStoredMobiles()
{
    // Numbers and token pair are both taken from the store at the time of the call, so a login
    // just stored is included.
    const auto answer = co_await m_accounts.mine(m_local.loggedInMobiles(), currentTokenPair(m_session.store()));
    co_return readReply<AccountListReply>(answer, "account/mine", &AccountListReply::fromJson);
}

} // namespace dv
