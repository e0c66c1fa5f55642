/*
 * Takes each wanted tile through the stages held in m_jobs. want() sets the list, read() tries the
 * disk file on the cache's pool, pump() turns queued tiles into requests, fetched() passes the
 * answer to the pool for decoding, and decoded() puts the image into memory and emits arrived.
 * Workers never touch the loader itself: they get copies and post their results back to the
 * interface thread. m_generation tells results begun before a reload from those of the present.
 */
#include "common/map/TileLoader.h"

#include "common/clock/KitTimer.h"
#include "server/BoundedTransfer.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

#include <memory>

namespace dv {

namespace {
// Runs on the interface thread later, while the loader lives. Posted to the application,
// which outlives every loader, since the loader may be gone before a worker ends.
template <class Action>
void backOnInterfaceThread(QPointer<TileLoader> loader, Action action)
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [loader, action = std::move(action)]() mutable {
            if (loader)
                action(*loader);
        },
        Qt::QueuedConnection);
}
} // namespace

TileLoader::TileLoader(TileCache &cache, TileUrlBuilder urls, QObject *parent)
    : QObject(parent), m_cache(cache), m_urls(std::move(urls)), m_network(new QNetworkAccessManager(this))
{
    m_network->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

TileLoader::~TileLoader()
{
    for (auto job = m_jobs.begin(); job != m_jobs.end(); ++job) {
        if (job->reply) {
            // Cut off from the loader first: abort ends a reply at once, and its finished signal
            // would otherwise call into an object being destroyed.
            job->reply->disconnect(this);
            job->reply->abort();
            job->reply->deleteLater();
        }
    }
}

// The order matters: tiles that left the view are dropped first, which frees their slots, then
// missing ones are read, and pump() hands the free slots to what is queued. Tiles in memory, under
// way or failed are not started again.
void TileLoader::want(std::vector<TileKey> tiles)
{
    m_wanted = std::move(tiles);
    m_wantedSet = QSet<TileKey>(m_wanted.begin(), m_wanted.end());
    std::vector<TileKey> gone;
    for (auto job = m_jobs.cbegin(); job != m_jobs.cend(); ++job) {
        // What is read or decoded already costs nothing more to finish.
        if (!m_wantedSet.contains(job.key()) && (job->stage == Stage::queued || job->stage == Stage::fetching))
            gone.push_back(job.key());
    }
    // Gathered above and dropped here, since drop() erases from m_jobs while the loop's iterator
    // would still point into it.
    for (const TileKey &key : gone)
        drop(key);
    // A tile that failed may be tried again once it has left the view.
    for (auto failed = m_failed.begin(); failed != m_failed.end();) {
        if (m_wantedSet.contains(*failed))
            ++failed;
        else
            failed = m_failed.erase(failed);
    }
    for (const TileKey &key : m_wanted) {
        if (!m_cache.find(key) && !m_jobs.contains(key) && !m_failed.contains(key))
            read(key);
    }
    pump();
}

void TileLoader::reloadAll()
{
    // Workers already started are not called back, so their results carry the old number and are
    // ignored on arrival.
    ++m_generation;
    std::vector<TileKey> running;
    for (auto job = m_jobs.cbegin(); job != m_jobs.cend(); ++job)
        running.push_back(job.key());
    for (const TileKey &key : running)
        drop(key);
    m_failed.clear();
    // want() skips tiles found in memory, so they have to leave it first.
    for (const TileKey &key : m_wanted)
        m_cache.forget(key);
    want(std::move(m_wanted));
}

void TileLoader::drop(const TileKey &key)
{
    const auto job = m_jobs.find(key);
    if (job == m_jobs.end())
        return;
    if (QNetworkReply *reply = job->reply) {
        // Disconnected before the abort, whose finished signal would run fetched() at once: that
        // would free the slot and erase the job, and both would then happen again here.
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
        --m_fetching;
    }
    m_jobs.erase(job);
}

void TileLoader::read(const TileKey &key)
{
    // Entered before the worker starts, so that another want() in the meantime does not read the
    // same tile twice.
    m_jobs.insert(key, Job{Stage::reading, nullptr});
    QPointer<TileLoader> self(this);
    TileCache *cache = &m_cache;
    const QSize cell = m_cell;
    const quint64 generation = m_generation;
    m_cache.pool().start([self, cache, key, cell, generation] {
        TileCache::Read read = cache->readFile(key, cell);
        backOnInterfaceThread(self, [key, generation, read = std::move(read)](TileLoader &loader) {
            if (generation != loader.m_generation)
                return;
            const auto job = loader.m_jobs.find(key);
            if (job == loader.m_jobs.end() || job->stage != Stage::reading)
                return;
            if (!read.image.isNull()) {
                loader.decoded(key, generation, read.image);
                return;
            }
            // want() lets a read run on when its tile leaves the view, so this is checked here,
            // before a request is spent on it.
            if (!loader.m_wantedSet.contains(key)) {
                loader.m_jobs.erase(job);
                return;
            }
            if (!loader.m_urls.isValid()) {
                // No tile service: the tile stays empty while it is in view.
                loader.m_jobs.erase(job);
                loader.m_failed.insert(key);
                return;
            }
            job->stage = Stage::queued;
            loader.pump();
        });
    });
}

// Follows m_wanted rather than m_jobs, so the most wanted queued tile goes first. With ten queued
// and kParallel at 4, four start now and the others wait for later calls, such as the one made
// when a fetch ends.
void TileLoader::pump()
{
    if (m_fetching >= kParallel)
        return;
    for (const TileKey &key : m_wanted) {
        const auto job = m_jobs.find(key);
        if (job != m_jobs.end() && job->stage == Stage::queued) {
            fetch(key);
            if (m_fetching >= kParallel)
                return;
        }
    }
}

void TileLoader::fetch(const TileKey &key)
{
    QNetworkRequest request{QUrl(m_urls.address(key.x, key.y, key.z, key.type))};
    request.setHeader(QNetworkRequest::UserAgentHeader, kUserAgent.toString());
    request.setTransferTimeout(kTimeoutMs);
    QNetworkReply *reply = sendBounded(*m_network, request, QByteArrayLiteral("GET"), kReadBufferBytes);
    m_jobs[key] = Job{Stage::fetching, reply};
    ++m_fetching;
    // Goes with the reply; the abort ends it as failed, which frees its slot.
    auto *deadline = new KitTimer(reply);
    deadline->setSingleShot(true);
    connect(deadline, &KitTimer::timeout, reply, [reply] { reply->abort(); });
    deadline->start(kDeadlineMs);
    const auto body = std::make_shared<QByteArray>();
    connect(reply, &QNetworkReply::readyRead, this, [reply, body] {
        *body += reply->readAll();
        // The abort ends the reply with an error, so the finished handler below reports an
        // oversized tile as failed.
        if (body->size() > kLargestTile)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, key, reply, body] {
        bool ok = reply->error() == QNetworkReply::NoError
                  && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200;
        if (ok) {
            *body += reply->readAll();
            ok = body->size() <= kLargestTile;
        }
        fetched(key, reply, ok, *body);
    });
}

void TileLoader::fetched(const TileKey &key, QNetworkReply *reply, bool ok, const QByteArray &bytes)
{
    reply->deleteLater();
    const auto job = m_jobs.find(key);
    if (job == m_jobs.end() || job->reply != reply)
        return;
    // The slot is given back before decoding, which needs no connection, so pump() below can start
    // the next fetch meanwhile.
    --m_fetching;
    if (!ok) {
        m_jobs.erase(job);
        m_failed.insert(key);
        pump();
        return;
    }
    job->stage = Stage::decoding;
    job->reply = nullptr;
    QPointer<TileLoader> self(this);
    TileCache *cache = &m_cache;
    const QSize cell = m_cell;
    const quint64 generation = m_generation;
    m_cache.pool().start([self, cache, key, cell, generation, bytes] {
        const QImage image = TileCache::decode(bytes, cell);
        // Only what decodes is kept: a broken answer is fetched again next time.
        if (!image.isNull())
            cache->writeFile(key, bytes);
        backOnInterfaceThread(self, [key, generation, image](TileLoader &loader) {
            loader.decoded(key, generation, image);
        });
    });
    pump();
}

// Images read from disk and answers decoded both end here. A null image marks a tile still in view
// as failed. A good one is kept in memory even when its tile has left the view, but only a wanted
// one is announced.
void TileLoader::decoded(const TileKey &key, quint64 generation, const QImage &image)
{
    if (generation != m_generation)
        return;
    m_jobs.remove(key);
    if (image.isNull()) {
        if (m_wantedSet.contains(key))
            m_failed.insert(key);
        return;
    }
    m_cache.keep(key, image);
    if (m_wantedSet.contains(key))
        Q_EMIT arrived(key);
}

} // namespace dv
