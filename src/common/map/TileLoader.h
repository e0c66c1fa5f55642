#pragma once

#include "common/map/TileCache.h"
#include "common/map/TileUrlBuilder.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QSize>

#include <vector>

class QNetworkAccessManager;
class QNetworkReply;

namespace dv {

// Brings the tiles one map view shows: from memory, else from the disk cache, else from
// the tile service on the view's own network manager (no token, no header but the
// User-Agent, TLS verified), a few requests at a time, each answer read through a bounded
// buffer, cut at kLargestTile and given up kDeadlineMs after it was asked for, however
// steadily it comes. Reading and decoding run on the cache's pool. A tile that
// leaves the view is dropped: its queued request is forgotten and a running one aborted.
// A tile that fails stays empty until it leaves the view or the tiles are reloaded: no
// retry of its own.
//
// Lifetime: answers and decodes that arrive after the loader is gone are dropped.
class TileLoader : public QObject {
    Q_OBJECT
public:
    static constexpr int kParallel = 4;
    static constexpr qint64 kLargestTile = 4 * 1024 * 1024;
    static constexpr qint64 kReadBufferBytes = 256 * 1024;
    // Silence on the way ends a fetch after kTimeoutMs; kDeadlineMs bounds the whole of it,
    // so that a server dripping its answers cannot hold all kParallel slots for ever.
    static constexpr int kTimeoutMs = 30000;
    static constexpr int kDeadlineMs = 20000;
    // Names the tile view, with an empty application identifier.
    static constexpr QStringView kUserAgent = u"DravonelTileView ()";

    TileLoader(TileCache &cache, TileUrlBuilder urls, QObject *parent = nullptr);
    ~TileLoader() override;

    // The size tiles are decoded at, in device pixels.
    void setCellSize(QSize devicePixels) { m_cell = devicePixels; }
    // The tiles the view shows now, the most wanted first.
    void want(std::vector<TileKey> tiles);
    // Forgets every tile shown and every failure, and brings the tiles again.
    void reloadAll();
    const QImage *image(const TileKey &key) const { return m_cache.find(key); }
    bool hasFailed(const TileKey &key) const { return m_failed.contains(key); }
    // Tiles on the way (on disk, on the network or being decoded).
    int pending() const { return int(m_jobs.size()); }
    int fetching() const { return m_fetching; }
    const TileUrlBuilder &urls() const { return m_urls; }
    TileCache &cache() { return m_cache; }

Q_SIGNALS:
    // A wanted tile is in memory now.
    void arrived(const TileKey &key);

private:
    enum class Stage { reading, queued, fetching, decoding };
    struct Job {
        Stage stage = Stage::reading;
        QNetworkReply *reply = nullptr;
    };

    void read(const TileKey &key);
    void pump();
    void fetch(const TileKey &key);
    void fetched(const TileKey &key, QNetworkReply *reply, bool ok, const QByteArray &bytes);
    void decoded(const TileKey &key, quint64 generation, const QImage &image);
    void drop(const TileKey &key);

    TileCache &m_cache;
    TileUrlBuilder m_urls;
    QNetworkAccessManager *m_network;
    QSize m_cell{kTileCell, kTileCell};
    std::vector<TileKey> m_wanted;
    QSet<TileKey> m_wantedSet;
    QHash<TileKey, Job> m_jobs;
    QSet<TileKey> m_failed;
    int m_fetching = 0;
    // Raised by reloadAll: what was under way before belongs to the old tiles.
    quint64 m_generation = 0;

    static constexpr int kTileCell = 256;
};

} // namespace dv
