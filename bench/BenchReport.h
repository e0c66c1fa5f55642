#pragma once

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <cstdio>

// What the benchmarks print beside their times: memory and sizes on disk.

// The resident memory of this process in bytes, from the kernel's own count.
inline qint64 residentBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return 0;
}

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
