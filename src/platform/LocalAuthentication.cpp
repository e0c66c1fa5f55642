#include "LocalAuthentication.h"

namespace dv {

namespace {

class DesktopAuthentication : public LocalAuthentication {
public:
    QCoro::Task<bool> isDeviceSupported() override { co_return false; }
    QCoro::Task<bool> canCheckBiometrics() override { co_return false; }
    QCoro::Task<QList<BiometricKind>> availableBiometrics() override { co_return QList<BiometricKind>(); }
    QCoro::Task<bool> authenticate(AuthenticationRequest) override { co_return false; }
};

std::shared_ptr<LocalAuthentication> &installed()
{
    static std::shared_ptr<LocalAuthentication> layer;
    return layer;
}

} // namespace

std::shared_ptr<LocalAuthentication> LocalAuthentication::current()
{
    if (!installed())
        installed() = std::make_shared<DesktopAuthentication>();
    return installed();
}

void LocalAuthentication::install(std::shared_ptr<LocalAuthentication> layer)
{
    installed() = std::move(layer);
}

} // namespace dv
