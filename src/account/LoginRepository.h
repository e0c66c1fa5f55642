#pragma once

#include "services/account/AccountRecords.h"
#include "account/AuthApi.h"
#include "repositories/AccountLocalSource.h"

#include <QtCore/QString>

#include <optional>

namespace dv {

class SessionManager;

// What a sign-in call came to, apart from the API client's own failure messages.
enum class LoginOutcome {
    done,       // the server answered and the answer was taken
    noAnswer,   // the client has shown its message
    unreadable, // the server answered with something the client cannot read
};

template <class T>
struct LoginResult {
    LoginOutcome outcome = LoginOutcome::noAnswer;
    std::optional<T> value;
};

// The sign-in calls and the storage of their answers: code request, verification,
// login of the chosen account, and the accounts of the numbers signed in already.
class LoginRepository {
public:
    explicit LoginRepository(SessionManager &session);

    QCoro::Task<LoginResult<bool>> requestCode(QString mobile);
    QCoro::Task<LoginResult<AccountBundleReply>> verifyCode(QString mobile, QString code);
    // Stores the answer only when it reads whole and is the account asked for (the
    // owner userId, or the person agentId of the agency userId); then the hub's current
    // user is read again and the realtime channel rejoins with it.
    QCoro::Task<LoginOutcome> login(boost::json::object body, TokenPair tokens, QString userId,
                                    std::optional<QString> agentId);
    // "account/mine" for every signed-in number, with the current user's pair.
    QCoro::Task<LoginResult<AccountListReply>> accountsOfStoredMobiles();

    AccountLocalSource &local() { return m_local; }

private:
    SessionManager &m_session;
    AuthApi m_auth;
    AccountApi m_accounts;
    AccountLocalSource m_local;
};

} // namespace dv
