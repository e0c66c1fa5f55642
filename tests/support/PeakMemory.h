#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QFile>

namespace dv::test {

// Starts the process's peak memory figure afresh; false where the system keeps no such figure.
inline bool resetPeakMemory()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

// A figure of the process's status in KiB: "VmRSS:" now, "VmHWM:" the peak since the reset;
// -1 where there is none.
inline qint64 statusKiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

} // namespace dv::test
