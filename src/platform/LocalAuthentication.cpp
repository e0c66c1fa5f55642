#include "LocalAuthentication.h"

#include "platform/FprintAuthentication.h"

namespace dv {

namespace {

std::shared_ptr<LocalAuthentication> &installed()
{
    static std::shared_ptr<LocalAuthentication> layer;
    return layer;
}

} // namespace

std::shared_ptr<LocalAuthentication> LocalAuthentication::current()
{
    if (!installed())
        installed() = std::make_shared<FprintAuthentication>();
    return installed();
}

void LocalAuthentication::install(std::shared_ptr<LocalAuthentication> layer)
{
    installed() = std::move(layer);
}

} // namespace dv
