#pragma once

#include "common/state/AppEnums.h"

#include <QtCore/QCache>
#include <QtCore/QHashFunctions>
#include <QtCore/QMutex>
#include <QtCore/QString>
#include <QtCore/QThreadPool>
#include <QtGui/QImage>

#include <atomic>

namespace dv {

// One tile of the grid: y counted from the north, 2^z tiles a side.
struct TileKey {
    MapType type = MapType::normal;
    int z = 0;
    int x = 0;
    int y = 0;

    bool operator==(const TileKey &) const = default;
    // "<layer letter>/<z>/<x>/<y>": the memory key and the place on disk.
    QString path() const;
};

inline size_t qHash(const TileKey &key, size_t seed = 0) noexcept
{
    return qHashMulti(seed, int(key.type), key.z, key.x, key.y);
}

// The tiles every map of the run shares: decoded tiles in memory by layer and z/x/y, and
// the answers of the tile service on disk under "cache/tiles/<layer>/<z>/<x>/<y>" of the
// support folder, at most a budget of bytes (the oldest files go first). Also the small
// pool on which tiles are read and decoded, away from the interface thread.
//
// Threads: memory is the interface thread's; readFile and writeFile run on the pool.
class TileCache {
public:
    static constexpr qsizetype kMemoryBudget = 96 * 1024 * 1024;
    static constexpr qint64 kDiskBudget = 200 * 1024 * 1024;
    // The largest side a tile's header may declare: tiles are 256 or 512 px. A small file
    // can declare thousands, which a decode would take whole into memory before scaling.
    static constexpr int kLargestTileSide = 1024;

    static TileCache &shared();
    // Tests and benchmarks make their own; an empty folder is the support folder's.
    explicit TileCache(QString folder = {}, qint64 diskBudget = kDiskBudget, qsizetype memoryBudget = kMemoryBudget);
    ~TileCache();
    TileCache(const TileCache &) = delete;
    TileCache &operator=(const TileCache &) = delete;

    // ---- memory (interface thread)
    const QImage *find(const TileKey &key) const { return m_memory.object(key); }
    void keep(const TileKey &key, const QImage &image);
    void forget(const TileKey &key) { m_memory.remove(key); }
    void clearMemory() { m_memory.clear(); }

    // ---- disk (pool)
    QString filePath(const TileKey &key) const;
    struct Read {
        bool found = false;
        QImage image; // null when the file was missing or did not decode (it is gone then)
    };
    // Decodes the stored tile at the cell's size in device pixels.
    Read readFile(const TileKey &key, QSize cell);
    // Written through "<path>.part", so that a file under the tile's name is always whole.
    void writeFile(const TileKey &key, const QByteArray &bytes);
    qint64 diskBytes();

    // A tile's bytes as a picture of the cell's size, ready to draw; null when they are no
    // picture, or one whose header declares no size or a side above kLargestTileSide.
    static QImage decode(const QByteArray &bytes, QSize cell);

    QThreadPool &pool() { return m_pool; }
    // Blocks until the pool is idle; for tests and benchmarks.
    void waitForWorkers() { m_pool.waitForDone(); }

private:
    QString root() const;
    void countDisk();
    void trimDisk();

    QString m_folder;
    qint64 m_diskBudget;
    QCache<TileKey, QImage> m_memory;
    QThreadPool m_pool;
    QMutex m_diskLock;
    qint64 m_diskBytes = -1; // under m_diskLock; -1 until counted
};

} // namespace dv
