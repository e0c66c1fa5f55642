#pragma once

#include "common/state/Bloc.h"
#include "common/state/ScreenStatuses.h"
#include "shell/SettingsRepository.h"

#include <QtCore/QString>

#include <functional>
#include <memory>

namespace dv {

class LocalAuthentication;
class SessionManager;

struct AppLockSettingsState {
    LockStatus status = LockStatus::open;
    bool locked = false;
    bool fingerprintUnlock = false;
    bool operator==(const AppLockSettingsState &) const = default;
};

// Sent once by the page when the holder is made.
struct AppLockLoadRequested {};
// The fingerprint switch asks for this value.
struct FingerprintUnlockChanged { bool value = false; };
// The code dialog ended with a matching repeat.
struct LockCodeSet { QString code; };
// The lock screen shown over the page was passed.
struct LockScreenPassed {};
// The lock switch was turned off.
struct LockDisabled {};

// The lock fields of the device's Settings for the lock settings page (route lock). With
// the lock on it first asks for the lock screen (status lock); nothing here talks to the
// server: the lock belongs to this device's store, not to the account.
class AppLockBloc : public Bloc<AppLockSettingsState> {
    Q_OBJECT
public:
    static constexpr QStringView kUnsupportedText = u"دستگاه شما قادر به پشتیبانی از این قابلیت نمی باشد!";

    // showError: where the refusals go; the application's error toast when empty.
    AppLockBloc(SessionManager &session, std::shared_ptr<LocalAuthentication> authentication,
                std::function<void(const QString &)> showError = {}, QObject *parent = nullptr);
    ~AppLockBloc() override;

protected:
    void handlerFailed(const std::exception_ptr &error) override;

private:
    QCoro::Task<> onLoad(AppLockLoadRequested event);
    QCoro::Task<> onFingerprint(FingerprintUnlockChanged event);
    QCoro::Task<> onCodeSet(LockCodeSet event);
    QCoro::Task<> onScreenPassed(LockScreenPassed event);
    QCoro::Task<> onDisabled(LockDisabled event);
    void publishNormal(const std::function<void(AppLockSettingsState &)> &change);

    SettingsRepository m_settings;
    std::shared_ptr<LocalAuthentication> m_authentication;
    std::function<void(const QString &)> m_showError;
};

} // namespace dv
