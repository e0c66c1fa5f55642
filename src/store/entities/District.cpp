#include "store/entities/District.h"

namespace dv {

QString District::toString() const
{
    return QStringLiteral("district ==> ") + title.value_or(QStringLiteral("null")) + QLatin1Char('(')
        + serverId.value_or(QStringLiteral("null")) + QLatin1Char(')');
}

} // namespace dv
