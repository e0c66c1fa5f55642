#pragma once

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <cstdio>
#include <cstdlib>

// What the benchmarks print beside their times: memory, sizes on disk and the machine's load.

// The machine's load average over the last minute, 0 where the kernel does not tell: wall
// times taken while other work runs are rough, and the figure says how rough.
inline double loadAverage()
{
    double load[1] = {0};
    return getloadavg(load, 1) == 1 ? load[0] : 0.0;
}

// The line each benchmark prints after its figures.
inline void printLoadAverage() { std::printf("load average %.1f while measured\n", loadAverage()); }

// A figure of this process from one of the kernel's files of it (such as "VmRSS:" in
// /proc/self/status, in KiB there); 0 when the line is not there.
inline qint64 procFigure(const char *file, const char *field)
{
    QFile status(QString::fromLatin1(file));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

// The resident memory of this process in bytes, from the kernel's own count.
inline qint64 residentBytes() { return procFigure("/proc/self/status", "VmRSS:") * 1024; }

// The highest resident memory of this process since it started or since resetPeakResident.
inline qint64 peakResidentBytes() { return procFigure("/proc/self/status", "VmHWM:") * 1024; }

// Starts the peak over from the memory resident now; false where the kernel does not allow it.
inline bool resetPeakResident()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

// The bytes this process has had written to storage so far.
inline qint64 bytesWrittenToStorage() { return procFigure("/proc/self/io", "write_bytes:"); }

// The bytes of a file, or of every file under a folder.
inline qint64 bytesOf(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isDir())
        return info.exists() ? info.size() : 0;
    qint64 total = 0;
    QDirIterator it(path, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        total += it.fileInfo().size();
    }
    return total;
}

inline double mebibytes(qint64 bytes) { return double(bytes) / (1024.0 * 1024.0); }

// One summary line: the two times per operation, their ratio and the goal for it.
inline void printCase(const char *name, const char *ours, double oursNs, double sqliteNs, double goal)
{
    const double ratio = oursNs > 0 ? sqliteNs / oursNs : 0.0;
    std::printf("%s %s_ns=%.0f sqlite_ns=%.0f ratio=%.2f goal=%.0f %s\n", name, ours, oursNs, sqliteNs, ratio, goal,
                ratio >= goal ? "met" : "missed");
}
