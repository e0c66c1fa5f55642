/*
 * Both lookups scan one table in order, so a new row serves both directions.
 */
#include "sync/SocketEvent.h"

namespace dv {

QString socketEventName(SocketEvent event)
{
    for (const auto &entry : kSocketEvents) {
        if (entry.event == event)
            return QString::fromUtf16(entry.name);
    }
    return QString();
}

std::optional<SocketEvent> socketEventOfName(const QString &name)
{
    for (const auto &entry : kSocketEvents) {
        // The comparison is case-sensitive and covers the whole name.
        if (name == QStringView(entry.name))
            return entry.event;
    }
    return std::nullopt;
}

} // namespace dv
