#include "NetworkImageLoader.h"

#include "common/media/ImageEdit.h"
#include "common/media/MediaCache.h"
#include "platform/KnownFolders.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QSaveFile>
#include <QtCore/QTimer>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>

namespace dv {

namespace {
constexpr qint64 kLargestPicture = 32 * 1024 * 1024;
} // namespace

NetworkImageLoader &NetworkImageLoader::instance()
{
    static NetworkImageLoader loader;
    return loader;
}

NetworkImageLoader::NetworkImageLoader() : m_network(new QNetworkAccessManager(this)), m_memory(64 * 1024)
{
    m_network->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

QString NetworkImageLoader::cacheFilePath(const QUrl &url)
{
    return KnownFolders::temporary() + u"/cacheimage/" + md5Hex(url.toString(QUrl::FullyEncoded));
}

void NetworkImageLoader::load(const QUrl &url, QObject *context, Done done)
{
    const QString key = url.toString(QUrl::FullyEncoded);
    const auto answerLater = [context, done](const QImage &image) {
        QTimer::singleShot(0, context, [done, image] { done(image); });
    };
    if (!url.isValid() || (url.scheme() != u"http" && url.scheme() != u"https")) {
        answerLater(QImage());
        return;
    }
    if (const QImage *cached = m_memory.object(key)) {
        answerLater(*cached);
        return;
    }
    const QString file = cacheFilePath(url);
    if (QFile::exists(file)) {
        const QImage image = readUpright(file);
        if (!image.isNull()) {
            m_memory.insert(key, new QImage(image), static_cast<int>(image.sizeInBytes() / 1024) + 1);
            answerLater(image);
            return;
        }
    }
    auto &waiters = m_waiting[key];
    waiters.push_back({context, std::move(done)});
    if (waiters.size() > 1)
        return;
    QNetworkRequest request(url);
    request.setTransferTimeout(30000);
    auto *reply = m_network->get(request);
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > kLargestPicture)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, key, file] {
        reply->deleteLater();
        QImage image;
        if (reply->error() == QNetworkReply::NoError) {
            const QByteArray bytes = reply->readAll();
            image = decodeUpright(bytes);
            if (!image.isNull()) {
                QDir().mkpath(QFileInfo(file).absolutePath());
                QSaveFile save(file);
                if (save.open(QIODevice::WriteOnly) && save.write(bytes) == bytes.size())
                    save.commit();
                m_memory.insert(key, new QImage(image), static_cast<int>(image.sizeInBytes() / 1024) + 1);
            }
        }
        finish(key, image);
    });
}

void NetworkImageLoader::finish(const QString &key, const QImage &image)
{
    const auto waiters = m_waiting.take(key);
    for (const auto &waiter : waiters) {
        if (waiter.context)
            waiter.done(image);
    }
}

} // namespace dv
