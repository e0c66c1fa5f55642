#include "LoginBloc.h"

#include "common/clock/KitSleep.h"
#include "common/messages/AppToast.h"
#include "platform/DeviceInfo.h"
#include "repositories/AccountRepository.h"
#include "repositories/ServiceLocator.h"
#include "repositories/UserRepository.h"
#include "server/JsonFields.h"
#include "shell/SessionManager.h"

#include <QtCore/QPointer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <chrono>

namespace dv {
namespace {

constexpr std::chrono::milliseconds kPanelWait{LoginBloc::kPanelWaitMs};

void removeKeyboardFocus()
{
    if (auto *focused = QApplication::focusWidget())
        focused->clearFocus();
}

} // namespace

LoginBloc::LoginBloc(SessionManager &session, QObject *parent)
    : Bloc(LoginState{}, QStringLiteral("login"), parent)
    , m_session(session)
    , m_repository(session)
    , m_toast([](const QString &text, bool isError) { showToast(text, isError); })
{
    on(&LoginBloc::onStarted);
    on(&LoginBloc::onMobileChanged);
    on(&LoginBloc::onCodeRequested);
    on(&LoginBloc::onCodeResent);
    on(&LoginBloc::onMobileEditRequested);
    on(&LoginBloc::onCodeSubmitted);
    on(&LoginBloc::onHomeRequested);
    on(&LoginBloc::onAccountChosen);
}

void LoginBloc::handlerFailed(const std::exception_ptr &error)
{
    BlocBase::handlerFailed(error);
    endUnreadable();
}

void LoginBloc::endUnreadable()
{
    update([](LoginState &s) { s.loading = false; });
    m_toast(kReadErrorText.toString(), true);
}

QCoro::Task<> LoginBloc::onStarted(LoginStarted event)
{
    QPointer self(this);
    co_await kitSleep(kPanelWait);
    if (!self || isClosed())
        co_return;
    if (!event.addAccount) {
        update([](LoginState &s) {
            s.status = LoginStatus::normal;
            s.mobileStepVisible = true;
            s.codeStepVisible = false;
            s.chooserVisible = false;
            s.loading = false;
        });
        co_return;
    }
    update([](LoginState &s) {
        s.status = LoginStatus::normal;
        s.mobileStepVisible = false;
        s.codeStepVisible = false;
        s.chooserVisible = true;
        s.loading = true;
        s.addAccount = true;
    });
    const auto reply = co_await m_repository.accountsOfStoredMobiles();
    if (!self || isClosed())
        co_return;
    if (reply.outcome == LoginOutcome::unreadable)
        co_return endUnreadable();
    if (reply.outcome != LoginOutcome::done)
        co_return;
    update([&](LoginState &s) {
        const auto &data = reply.value->data;
        s.accounts = data ? data->account : std::nullopt;
        s.agentLinks = data ? data->agent : std::nullopt;
        s.mobileStepVisible = false;
        s.codeStepVisible = false;
        s.chooserVisible = true;
        s.loading = false;
    });
}

QCoro::Task<> LoginBloc::onMobileChanged(LoginMobileChanged event)
{
    update([&](LoginState &s) {
        s.mobile = event.mobile;
        s.loading = false;
    });
    co_return;
}

QCoro::Task<> LoginBloc::onCodeRequested(LoginCodeRequested event)
{
    if (event.mobile.size() < kMobileLength) {
        m_toast(kInvalidMobileText.toString(), false);
        co_return;
    }
    removeKeyboardFocus();
    update([&](LoginState &s) {
        s.loading = true;
        s.mobile = event.mobile;
    });
    QPointer self(this);
    const auto sent = co_await m_repository.requestCode(event.mobile);
    if (!self || isClosed())
        co_return;
    if (sent.outcome == LoginOutcome::unreadable)
        co_return endUnreadable();
    if (sent.value != true) {
        update([](LoginState &s) { s.loading = false; });
        co_return;
    }
    update([](LoginState &s) {
        s.status = LoginStatus::normal;
        s.loading = false;
        s.mobileStepVisible = false;
    });
    co_await kitSleep(kPanelWait);
    if (!self || isClosed())
        co_return;
    update([&](LoginState &s) {
        s.status = LoginStatus::normal;
        s.codeStepVisible = true;
        s.mobile = event.mobile;
    });
}

QCoro::Task<> LoginBloc::onCodeResent(LoginCodeResent)
{
    removeKeyboardFocus();
    update([](LoginState &s) {
        s.loading = true;
        s.code = QString();
    });
    QPointer self(this);
    const auto sent = co_await m_repository.requestCode(state().mobile.value_or(QString()));
    if (!self || isClosed())
        co_return;
    if (sent.outcome == LoginOutcome::unreadable)
        co_return endUnreadable();
    update([](LoginState &s) { s.loading = false; });
    if (sent.value == true)
        m_toast(kCodeResentText.toString(), false);
}

QCoro::Task<> LoginBloc::onMobileEditRequested(LoginMobileEditRequested event)
{
    update([](LoginState &s) {
        s.status = LoginStatus::normal;
        s.mobileStepVisible = false;
        s.codeStepVisible = false;
        s.chooserVisible = false;
        s.accounts.reset();
        s.agentLinks.reset();
        s.loading = false;
    });
    QPointer self(this);
    co_await kitSleep(kPanelWait);
    if (!self || isClosed())
        co_return;
    update([&](LoginState &s) {
        s.status = LoginStatus::normal;
        s.mobileStepVisible = true;
        s.mobile = event.mobile;
        s.code.reset();
        s.loading = false;
    });
}

QCoro::Task<> LoginBloc::onCodeSubmitted(LoginCodeSubmitted event)
{
    removeKeyboardFocus();
    update([&](LoginState &s) {
        s.status = LoginStatus::normal;
        s.loading = true;
        s.code = event.code;
    });
    QPointer self(this);
    const auto verified = co_await m_repository.verifyCode(state().mobile.value_or(QString()), event.code);
    if (!self || isClosed())
        co_return;
    // Without data there is nothing to choose from: the server broke its side.
    if (verified.outcome == LoginOutcome::unreadable
        || (verified.outcome == LoginOutcome::done && !verified.value->data))
        co_return endUnreadable();
    if (verified.outcome != LoginOutcome::done) {
        update([](LoginState &s) { s.loading = false; });
        co_return;
    }
    update([](LoginState &s) { s.codeStepVisible = false; });
    co_await kitSleep(kPanelWait);
    if (!self || isClosed())
        co_return;
    const AccountBundle &bundle = *verified.value->data;
    update([&](LoginState &s) {
        s.status = LoginStatus::normal;
        s.chooserVisible = true;
        s.code = event.code;
        s.accounts = bundle.account ? std::optional(std::vector<Account>{*bundle.account}) : std::nullopt;
        s.agentLinks = bundle.agent;
        s.loading = false;
    });
}

QCoro::Task<> LoginBloc::onHomeRequested(LoginHomeRequested)
{
    update([](LoginState &s) { s.status = LoginStatus::navigateToHome; });
    co_return;
}

QCoro::Task<> LoginBloc::onAccountChosen(LoginAccountChosen event)
{
    update([](LoginState &s) {
        s.status = LoginStatus::normal;
        s.loading = true;
    });
    QPointer self(this);
    const DeviceRecord device = DeviceRecord::fromDescription(co_await readDeviceInfo());
    if (!self || isClosed())
        co_return;

    boost::json::object body;
    body["user_id"] = toJsonString(event.userId);
    body["mobile"] = toJsonString(event.mobile);
    body["device"] = device.toJson();
    if (event.agentId)
        body["agent_id"] = toJsonString(*event.agentId);
    if (event.code)
        body["code"] = toJsonString(*event.code);

    AccountRepository accounts(m_session.apiSession(), m_session.store());
    const QString serverId = event.agentId.value_or(event.userId);
    const UserType type = event.agentId ? UserType::agent : UserType::user;
    const QString parent = event.agentId ? event.userId : QString();
    TokenPair tokens(accounts.storedAccessToken(serverId, type, parent).value_or(QString()),
                     accounts.storedRefreshToken(serverId, type, parent).value_or(QString()));

    const LoginOutcome outcome
        = co_await m_repository.login(std::move(body), std::move(tokens), event.userId, event.agentId);
    if (!self || isClosed())
        co_return;
    if (outcome == LoginOutcome::unreadable)
        co_return endUnreadable();
    const auto owner = ServiceLocator::get<UserRepository>(m_session.store())->currentAccount();
    if (outcome != LoginOutcome::done || !owner) {
        update([](LoginState &s) { s.loading = false; });
        co_return;
    }
    const bool synced = owner->syncData.value_or(false);
    update([&](LoginState &s) { s.status = synced ? LoginStatus::navigateToHome : LoginStatus::navigateToCloud; });
}

} // namespace dv
