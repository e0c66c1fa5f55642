/*
 * Turns the lock page's events into changes of the stored settings and of the published state.
 * Loading builds the state from the store; the other handlers write to the store first and then
 * publish through publishNormal, which carries over the fields they do not touch. The fingerprint
 * and code handlers wait on asynchronous work, so they check that the object still exists and is
 * open before using it again. Refusals go to m_showError and leave the state unchanged.
 */
#include "settings/lock/AppLockBloc.h"

#include "common/messages/AppToast.h"
#include "platform/LocalAuthentication.h"

namespace dv {

// A null authentication falls back to the platform's current layer, and an empty showError to the
// error toast, so both members are usable by the handlers without further checks.
AppLockBloc::AppLockBloc(SessionManager &session, std::shared_ptr<LocalAuthentication> authentication,
                         std::function<void(const QString &)> showError, QObject *parent)
    : Bloc(AppLockSettingsState{}, QStringLiteral("lock"), parent), m_settings(session),
      m_authentication(authentication ? std::move(authentication) : LocalAuthentication::current()),
      m_showError(showError ? std::move(showError) : [](const QString &text) { showToast(text, true); })
{
    on(&AppLockBloc::onLoad);
    on(&AppLockBloc::onFingerprint);
    on(&AppLockBloc::onCodeSet);
    on(&AppLockBloc::onScreenPassed);
    on(&AppLockBloc::onDisabled);
}

AppLockBloc::~AppLockBloc() = default;

// Reached by what the handlers let escape; a std::exception from the biometric queries is caught
// in onFingerprint and does not come here.
void AppLockBloc::handlerFailed(const std::exception_ptr &error)
{
    BlocBase::handlerFailed(error);
    m_showError(QStringLiteral("خطایی رخ داده است (کد 102)"));
}

// Starts from a copy of the current state, so a handler names just its own field. From {lock,
// locked, fingerprint on}, onDisabled yields {normal, not locked, fingerprint on}. The change runs
// before this returns, which is why callers may capture locals by reference.
void AppLockBloc::publishNormal(const std::function<void(AppLockSettingsState &)> &change)
{
    AppLockSettingsState next = state();
    next.status = LockStatus::normal;
    change(next);
    publish(std::move(next));
}

QCoro::Task<> AppLockBloc::onLoad(AppLockLoadRequested)
{
    const auto settings = m_settings.settings();
    AppLockSettingsState next;
    next.status = settings->locked ? LockStatus::lock : LockStatus::normal;
    next.locked = settings->locked;
    next.fingerprintUnlock = settings->canUnlockUsingFingerprint;
    publish(next);
    // Nothing is awaited here, but the Task return type needs a coroutine body, and this statement
    // makes it one.
    co_return;
}

QCoro::Task<> AppLockBloc::onFingerprint(FingerprintUnlockChanged event)
{
    // The object may be destroyed during a wait. The pointer then turns null, and it has to be
    // tested before isClosed(), which is itself a member call.
    QPointer self(this);
    // Keep the layer alive across the waits even if a test swaps it meanwhile.
    const std::shared_ptr<LocalAuthentication> service = m_authentication;
    bool strong = false;
    try {
        // Either query may confirm support, the second being asked only if the first says no.
        // Support alone is not enough: without a strong kind in the list the change is refused.
        bool supported = co_await service->isDeviceSupported();
        if (!supported)
            supported = co_await service->canCheckBiometrics();
        const QList<BiometricKind> kinds = co_await service->availableBiometrics();
        strong = supported && kinds.contains(BiometricKind::strong);
    } catch (const std::exception &) {
        // A failing query counts as no strong biometrics, so the user gets the unsupported message
        // instead of the general error.
        strong = false;
    }
    if (!self || isClosed())
        co_return;
    if (!strong) {
        // The switch stays where it was, in both directions.
        m_showError(kUnsupportedText.toString());
        co_return;
    }
    m_settings.setFingerprintUnlock(event.value);
    publishNormal([&](AppLockSettingsState &next) { next.fingerprintUnlock = event.value; });
}

QCoro::Task<> AppLockBloc::onCodeSet(LockCodeSet event)
{
    QPointer self(this);
    // Named, not made inside the awaited expression: g++ 12 destroys those temporaries twice.
    QCoro::Task<bool> storing = m_settings.setLockCode(event.code);
    const bool stored = co_await storing;
    if (!self || isClosed())
        co_return;
    if (!stored) {
        m_showError(QStringLiteral("خطایی رخ داده است (کد 102)"));
        co_return;
    }
    // Publishing the normal status along with locked keeps the page from asking for the code that
    // was just set.
    publishNormal([](AppLockSettingsState &next) { next.locked = true; });
}

// Moves the page from the lock status set by onLoad to its normal view, with the lock still on.
QCoro::Task<> AppLockBloc::onScreenPassed(LockScreenPassed)
{
    m_settings.setLocked(true);
    publishNormal([](AppLockSettingsState &next) { next.locked = true; });
    co_return;
}

QCoro::Task<> AppLockBloc::onDisabled(LockDisabled)
{
    // The stored hash stays; turning the lock on again asks for a new code anyway.
    m_settings.setLocked(false);
    publishNormal([](AppLockSettingsState &next) { next.locked = false; });
    co_return;
}

} // namespace dv
