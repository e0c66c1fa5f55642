#include "store/entities/Settings.h"

namespace dv {

qint64 Settings::autoLockCode() const
{
    if (!autoLockTime)
        return 0;
    bool ok = false;
    const qint64 code = autoLockTime->toLongLong(&ok);
    return ok ? code : 0;
}

} // namespace dv
