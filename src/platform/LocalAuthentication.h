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
// On this desktop the layer in use is the fingerprint reader of fprintd
// (FprintAuthentication); tests install a layer of their own.
class LocalAuthentication {
public:
    virtual ~LocalAuthentication() = default;

    virtual QCoro::Task<bool> isDeviceSupported() = 0;
    virtual QCoro::Task<bool> canCheckBiometrics() = 0;
    virtual QCoro::Task<QList<BiometricKind>> availableBiometrics() = 0;
    // True only when the user was recognised.
    virtual QCoro::Task<bool> authenticate(AuthenticationRequest request) = 0;
    // Ends the request under way, if any: it answers false and lets the reader go.
    virtual void stopAuthentication() {}

    // The layer in use; fprintd's on the system bus unless a test installed another.
    static std::shared_ptr<LocalAuthentication> current();
    // Null goes back to fprintd's layer.
    static void install(std::shared_ptr<LocalAuthentication> layer);
};

} // namespace dv
