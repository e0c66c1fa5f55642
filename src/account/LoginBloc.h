#pragma once

#include "services/account/AccountRecords.h"
#include "account/LoginRepository.h"
#include "common/state/Bloc.h"
#include "common/state/ScreenStatuses.h"

#include <QtCore/QString>

#include <functional>
#include <optional>
#include <vector>

namespace dv {

class SessionManager;

struct LoginState {
    LoginStatus status = LoginStatus::init;
    std::optional<QString> mobile;
    std::optional<QString> code;
    std::optional<std::vector<Account>> accounts;
    std::optional<std::vector<AgentLink>> agentLinks;
    bool mobileStepVisible = false;
    bool codeStepVisible = false;
    bool chooserVisible = false;
    bool loading = false;
    bool addAccount = false;

    bool operator==(const LoginState &) const = default;
};

struct LoginStarted {
    bool addAccount = false;
};
struct LoginMobileChanged {
    QString mobile;
};
struct LoginCodeRequested {
    QString mobile;
};
struct LoginCodeResent {};
struct LoginMobileEditRequested {
    QString mobile;
};
struct LoginCodeSubmitted {
    QString code;
};
struct LoginHomeRequested {};
struct LoginAccountChosen {
    QString mobile;
    std::optional<QString> code;
    QString userId;
    std::optional<QString> agentId;
};

// The login page's state holder: mobile number, SMS code, the choice of an account and
// its sign-in, then the way on (the first download, or the home page).
class LoginBloc : public Bloc<LoginState> {
    Q_OBJECT
public:
    // How long a panel is given to slide away before the next one comes.
    static constexpr int kPanelWaitMs = 320;
    static constexpr int kMobileLength = 11;

    static constexpr QStringView kInvalidMobileText = u"تلفن همراه وارد شده معتبر نمی باشد!";
    static constexpr QStringView kCodeResentText = u"کد تایید مجدد برای شما ارسال شد";
    static constexpr QStringView kReadErrorText = u"خطایی رخ داده است (کد 102)";

    explicit LoginBloc(SessionManager &session, QObject *parent = nullptr);

    // Where the holder's messages go; the kit's toast unless a test listens.
    using Toast = std::function<void(const QString &text, bool isError)>;
    void setToast(Toast toast) { m_toast = std::move(toast); }

protected:
    void handlerFailed(const std::exception_ptr &error) override;

private:
    QCoro::Task<> onStarted(LoginStarted event);
    QCoro::Task<> onMobileChanged(LoginMobileChanged event);
    QCoro::Task<> onCodeRequested(LoginCodeRequested event);
    QCoro::Task<> onCodeResent(LoginCodeResent event);
    QCoro::Task<> onMobileEditRequested(LoginMobileEditRequested event);
    QCoro::Task<> onCodeSubmitted(LoginCodeSubmitted event);
    QCoro::Task<> onHomeRequested(LoginHomeRequested event);
    QCoro::Task<> onAccountChosen(LoginAccountChosen event);

    // Publishes the state as it is now, changed by edit.
    template <class Edit>
    void update(Edit edit)
    {
        LoginState next = state();
        edit(next);
        publish(std::move(next));
    }
    // A reply that does not read ends the wait with the generic error.
    void endUnreadable();

    SessionManager &m_session;
    LoginRepository m_repository;
    Toast m_toast;
};

} // namespace dv
