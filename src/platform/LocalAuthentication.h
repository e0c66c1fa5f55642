#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <memory>

namespace dv {

// The kinds of biometrics a device may offer; strong is the class a lock may rely on.
enum class BiometricKind { face, fingerprint, iris, strong, weak };

// What one authentication request asks of the system's prompt.
struct AuthenticationRequest {
    QString reason;
    // A prompt with a title and a cancel button.
    QString promptTitle;
    QString cancelText;
    // A prompt with a single acknowledgement button.
    QString acknowledgeText;
    bool biometricOnly = true;
    // An interrupted request is not resumed.
    bool sticky = false;
    bool useErrorDialogs = true;
    bool sensitiveTransaction = true;
};

// The operating system's local authentication (fingerprint or face). Every question may
// throw when the service fails; callers treat a failure as "no".
//
// This desktop build has no such service: the layer in use answers that the device is not
// supported, offers no biometrics and recognises nobody. Tests install a fake of their own.
class LocalAuthentication {
public:
    virtual ~LocalAuthentication() = default;

    virtual QCoro::Task<bool> isDeviceSupported() = 0;
    virtual QCoro::Task<bool> canCheckBiometrics() = 0;
    virtual QCoro::Task<QList<BiometricKind>> availableBiometrics() = 0;
    // True only when the user was recognised.
    virtual QCoro::Task<bool> authenticate(AuthenticationRequest request) = 0;

    // The layer in use; the desktop one unless a test installed another.
    static std::shared_ptr<LocalAuthentication> current();
    // Null goes back to the desktop layer.
    static void install(std::shared_ptr<LocalAuthentication> layer);
};

} // namespace dv
