#include "common/map/TileCache.h"

#include "common/map/TileUrlBuilder.h"
#include "platform/KnownFolders.h"

#include <QtCore/QBuffer>
#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QThread>
#include <QtGui/QImageReader>

#include <algorithm>
#include <vector>

namespace dv {

QString TileKey::path() const
{
    return TileUrlBuilder::layerLetter(type) + u'/' + QString::number(z) + u'/' + QString::number(x) + u'/'
           + QString::number(y);
}

TileCache &TileCache::shared()
{
    static TileCache cache;
    static const bool stopsWithTheApplication = [] {
        // A decode still running when the application goes would read plugin paths that
        // are gone: the workers stop while the application is still whole.
        qAddPostRoutine([] {
            cache.m_pool.clear();
            cache.m_pool.waitForDone();
        });
        return true;
    }();
    Q_UNUSED(stopsWithTheApplication);
    return cache;
}

TileCache::TileCache(QString folder, qint64 diskBudget, qsizetype memoryBudget)
    : m_folder(std::move(folder)), m_diskBudget(diskBudget), m_memory(memoryBudget)
{
    // Leave a core to the interface thread, and let it win when the machine is busy.
    m_pool.setMaxThreadCount(std::clamp(QThread::idealThreadCount() - 1, 1, 3));
    m_pool.setThreadPriority(QThread::LowPriority);
}

TileCache::~TileCache()
{
    m_pool.clear();
    m_pool.waitForDone();
}

void TileCache::keep(const TileKey &key, const QImage &image)
{
    if (!image.isNull())
        m_memory.insert(key, new QImage(image), image.sizeInBytes());
}

QString TileCache::root() const
{
    // The support folder is read at each use: tests give every test a folder of its own.
    return m_folder.isEmpty() ? KnownFolders::applicationSupport() + u"/cache/tiles" : m_folder;
}

QString TileCache::filePath(const TileKey &key) const
{
    return root() + u'/' + key.path();
}

QImage TileCache::decode(const QByteArray &bytes, QSize cell)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    // Read from the header, before a pixel is decoded.
    const QSize declared = reader.size();
    if (!declared.isValid() || declared.width() > kLargestTileSide || declared.height() > kLargestTileSide)
        return {};
    QImage image = reader.read();
    if (image.isNull())
        return {};
    if (cell.isValid() && image.size() != cell)
        image = image.scaled(cell, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The format the painter blits without a conversion.
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
}

TileCache::Read TileCache::readFile(const TileKey &key, QSize cell)
{
    const QString path = filePath(key);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    file.close();
    Read read{true, decode(bytes, cell)};
    if (read.image.isNull()) {
        // A broken file would hide the tile for good: it goes, and the tile is fetched again.
        QMutexLocker lock(&m_diskLock);
        if (QFile::remove(path) && m_diskBytes >= 0)
            m_diskBytes -= bytes.size();
    } else {
        // Read now: the trim keeps it over files nobody has looked at for longer.
        file.setFileTime(QDateTime::currentDateTimeUtc(), QFileDevice::FileModificationTime);
    }
    return read;
}

void TileCache::writeFile(const TileKey &key, const QByteArray &bytes)
{
    const QString path = filePath(key);
    const QString part = path + u".part";
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile out(part);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    const bool written = out.write(bytes) == bytes.size();
    out.close();
    QMutexLocker lock(&m_diskLock);
    const qint64 before = QFileInfo(path).size();
    if (!written || (QFile::exists(path) && !QFile::remove(path)) || !QFile::rename(part, path)) {
        QFile::remove(part);
        return;
    }
    if (m_diskBytes < 0)
        countDisk();
    else
        m_diskBytes += bytes.size() - before;
    if (m_diskBytes > m_diskBudget)
        trimDisk();
}

qint64 TileCache::diskBytes()
{
    QMutexLocker lock(&m_diskLock);
    if (m_diskBytes < 0)
        countDisk();
    return m_diskBytes;
}

void TileCache::countDisk()
{
    m_diskBytes = 0;
    QDirIterator files(root(), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        files.next();
        m_diskBytes += files.fileInfo().size();
    }
}

void TileCache::trimDisk()
{
    // Down to three quarters of the budget, so that the next writes do not trim again at once.
    struct Entry {
        QString path;
        qint64 size;
        QDateTime time;
    };
    std::vector<Entry> entries;
    QDirIterator files(root(), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        files.next();
        const QFileInfo info = files.fileInfo();
        entries.push_back({info.absoluteFilePath(), info.size(), info.lastModified()});
    }
    std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) { return a.time < b.time; });
    qint64 total = 0;
    for (const Entry &entry : entries)
        total += entry.size;
    for (const Entry &entry : entries) {
        if (total <= m_diskBudget * 3 / 4)
            break;
        if (QFile::remove(entry.path))
            total -= entry.size;
    }
    m_diskBytes = total;
}

} // namespace dv
