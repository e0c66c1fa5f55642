#include "NetworkImageLoader.h"

#include "common/clock/KitTimer.h"
#include "common/media/ImageEdit.h"
#include "common/media/MediaAddress.h"
#include "common/media/MediaCache.h"
#include "platform/KnownFolders.h"
#include "server/BoundedTransfer.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>

namespace dv {

namespace {
constexpr qint64 kLargestPicture = 32 * 1024 * 1024;
constexpr qint64 kReadBufferBytes = 1024 * 1024;
// One picture may not push a whole screenful of tiles out of memory.
constexpr qsizetype kLargestKept = NetworkImageLoader::kMemoryBudget / 4;

QString sizeKey(ImageSize size)
{
    return QStringLiteral("|%1x%2/%3").arg(size.box.width()).arg(size.box.height()).arg(int(size.mode));
}
} // namespace

ImageSize ImageSize::forBox(QSizeF logical, qreal pixelRatio, Qt::AspectRatioMode mode)
{
    const QSize box(int(std::ceil(logical.width() * pixelRatio)), int(std::ceil(logical.height() * pixelRatio)));
    return {box, mode};
}

NetworkImageLoader &NetworkImageLoader::instance()
{
    static NetworkImageLoader loader;
    static const bool stopsWithTheApplication = [] {
        // A decode still running when the application goes would read plugin paths
        // that are gone: the workers stop while the application is still whole.
        qAddPostRoutine([] {
            loader.m_pool.clear();
            loader.m_pool.waitForDone();
        });
        return true;
    }();
    Q_UNUSED(stopsWithTheApplication);
    return loader;
}

NetworkImageLoader::NetworkImageLoader(QObject *parent)
    : QObject(parent), m_network(new QNetworkAccessManager(this)), m_memory(kMemoryBudget)
{
    m_network->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    // Leave a core to the interface thread, and let it win when the machine is busy.
    m_pool.setMaxThreadCount(std::clamp(QThread::idealThreadCount() - 1, 1, 4));
    m_pool.setThreadPriority(QThread::LowPriority);
}

NetworkImageLoader::~NetworkImageLoader()
{
    // Workers post back to this object; none may still run once it is gone.
    m_pool.clear();
    m_pool.waitForDone();
}

QString NetworkImageLoader::cacheFilePath(const QUrl &url)
{
    const QUrl remote = remoteMediaUrl(url);
    return KnownFolders::temporary() + u"/cacheimage/" + md5Hex((remote.isValid() ? remote : url).toString(QUrl::FullyEncoded));
}

bool NetworkImageLoader::wait(const QString &key, QObject *context, Done done, std::function<void()> onFetch)
{
    auto &waiters = m_waiting[key];
    waiters.push_back({context, std::move(done), std::move(onFetch)});
    return waiters.size() == 1;
}

void NetworkImageLoader::load(const QUrl &given, ImageSize size, QObject *context, Done done,
                              std::function<void()> onFetch)
{
    const QUrl url = remoteMediaUrl(given);
    if (!url.isValid()) {
        QTimer::singleShot(0, context, [done = std::move(done)] { done(QImage()); });
        return;
    }
    const QString address = url.toString(QUrl::FullyEncoded);
    const QString key = u"url:" + address + sizeKey(size);
    if (const QImage *cached = m_memory.object(key)) {
        QTimer::singleShot(0, context, [done = std::move(done), image = *cached] { done(image); });
        return;
    }
    const bool fetching = m_fetching.contains(address);
    if (!wait(key, context, std::move(done), onFetch)) {
        // Joined a load that is already on the network: say so now, as the others heard.
        if (fetching && onFetch)
            QTimer::singleShot(0, context, std::move(onFetch));
        return;
    }
    if (fetching)
        fetch(address, key, size);
    else
        readCached(address, key, size);
}

void NetworkImageLoader::loadFile(const QString &path, ImageSize size, QObject *context, Done done)
{
    // The file's time and length are part of the key, so a file written anew is read anew.
    const QFileInfo info(path);
    const QString key = u"file:" + path + u'|' + QString::number(info.lastModified().toMSecsSinceEpoch()) + u'|' +
                        QString::number(info.size()) + sizeKey(size);
    if (const QImage *cached = m_memory.object(key)) {
        QTimer::singleShot(0, context, [done = std::move(done), image = *cached] { done(image); });
        return;
    }
    if (!wait(key, context, std::move(done)))
        return;
    m_pool.start([this, path, key, size] {
        const QImage image = path.isEmpty() ? QImage() : readUpright(path, size.box, size.mode);
        QMetaObject::invokeMethod(this, [this, key, image] { finish(key, image, true); }, Qt::QueuedConnection);
    });
}

void NetworkImageLoader::loadBytes(const QByteArray &bytes, ImageSize size, QObject *context, Done done)
{
    static std::atomic<quint64> serial{0};
    const QString key = u"bytes:" + QString::number(++serial);
    wait(key, context, std::move(done));
    m_pool.start([this, bytes, key, size] {
        const QImage image = decodeUpright(bytes, size.box, size.mode);
        QMetaObject::invokeMethod(this, [this, key, image] { finish(key, image, false); }, Qt::QueuedConnection);
    });
}

void NetworkImageLoader::readCached(const QString &address, const QString &key, ImageSize size)
{
    const QString file = cacheFilePath(QUrl(address));
    m_pool.start([this, address, key, size, file] {
        // A missing or unreadable cache file sends the address to the network.
        const QImage image = QFile::exists(file) ? readUpright(file, size.box, size.mode) : QImage();
        QMetaObject::invokeMethod(
            this,
            [this, address, key, size, image] {
                if (image.isNull())
                    fetch(address, key, size);
                else
                    finish(key, image, true);
            },
            Qt::QueuedConnection);
    });
}

void NetworkImageLoader::fetch(const QString &address, const QString &key, ImageSize size)
{
    for (const auto &waiter : m_waiting.value(key)) {
        if (waiter.context && waiter.onFetch)
            QTimer::singleShot(0, waiter.context, waiter.onFetch);
    }
    if (const auto running = m_fetching.find(address); running != m_fetching.end()) {
        running->wanted.push_back({key, size});
        return;
    }
    const QUrl url(address);
    m_fetching.insert(address, Fetch{cacheFilePath(url), 0, {{key, size}}});
    send(address);
}

void NetworkImageLoader::send(const QString &address)
{
    const auto found = m_fetching.find(address);
    if (found == m_fetching.end())
        return;
    ++found->tries;
    QNetworkRequest request{QUrl(address)};
    request.setTransferTimeout(30000);
    // Taken as it comes through a bounded buffer, so that a picture past the largest
    // is cut there: unbounded, the network thread reads on while this thread, busy with
    // a screenful of decodes, has not yet been told of the data.
    auto *reply = sendBounded(*m_network, request, QByteArrayLiteral("GET"), kReadBufferBytes);
    const auto body = std::make_shared<QByteArray>();
    connect(reply, &QNetworkReply::readyRead, reply, [reply, body] {
        *body += reply->readAll();
        if (body->size() > kLargestPicture)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, address, body] {
        reply->deleteLater();
        bool ok = reply->error() == QNetworkReply::NoError;
        if (ok) {
            *body += reply->readAll();
            ok = body->size() <= kLargestPicture;
        }
        fetched(address, ok ? *body : QByteArray(), ok);
    });
}

void NetworkImageLoader::fetched(const QString &address, const QByteArray &bytes, bool ok)
{
    const auto found = m_fetching.find(address);
    if (found == m_fetching.end())
        return;
    if (!ok && found->tries < kTries) {
        // Callers that join meanwhile wait for the same next try.
        KitTimer::singleShot(kRetryDelayMs, this, [this, address] { send(address); });
        return;
    }
    auto wanted = std::exchange(found->wanted, {});
    if (!ok) {
        m_fetching.erase(found);
        for (const auto &[key, size] : wanted)
            finish(key, QImage(), false);
        return;
    }
    // The address stays marked until its cache file is written: sizes asked for
    // meanwhile are read from that file instead of fetched again.
    const QString file = found->file;
    m_pool.start([this, address, bytes, file, wanted = std::move(wanted)] {
        std::vector<QImage> images;
        bool anyPicture = false;
        for (const auto &[key, size] : wanted) {
            images.push_back(decodeUpright(bytes, size.box, size.mode));
            anyPicture = anyPicture || !images.back().isNull();
        }
        if (anyPicture) {
            // The whole answer is kept, so other sizes (and the share and save actions) read it.
            QDir().mkpath(QFileInfo(file).absolutePath());
            QSaveFile save(file);
            if (save.open(QIODevice::WriteOnly) && save.write(bytes) == bytes.size())
                save.commit();
        }
        QMetaObject::invokeMethod(
            this,
            [this, address, wanted, images] {
                const auto later = m_fetching.take(address).wanted;
                for (std::size_t i = 0; i < wanted.size(); ++i)
                    finish(wanted[i].first, images[i], true);
                for (const auto &[key, size] : later)
                    readCached(address, key, size);
            },
            Qt::QueuedConnection);
    });
}

void NetworkImageLoader::finish(const QString &key, const QImage &image, bool keep)
{
    if (keep && !image.isNull() && image.sizeInBytes() <= kLargestKept)
        m_memory.insert(key, new QImage(image), image.sizeInBytes());
    const auto waiters = m_waiting.take(key);
    for (const auto &waiter : waiters) {
        if (waiter.context)
            waiter.done(image);
    }
}

} // namespace dv
