#pragma once

#include "platform/EnvConfig.h"

#include <QtCore/QString>

namespace dv {

// An address of the ".env" configuration that a settings page opens; empty when unset.
inline QString configuredAddress(QStringView key)
{
    return EnvConfig::instance().value(key.toString());
}

} // namespace dv
