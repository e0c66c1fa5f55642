#include "MediaCache.h"

#include "common/media/MediaAddress.h"
#include "common/media/MediaSaver.h"
#include "platform/KnownFolders.h"
#include "server/BoundedTransfer.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDebug>
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QRegularExpression>
#include <QtCore/QStorageInfo>
#include <QtCore/QUrl>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>

#include <QCoro/QCoroNetworkReply>

#include <algorithm>
#include <coroutine>

namespace dv {

namespace {

constexpr int kTransferTimeoutMs = 30000;
constexpr int kLongestName = 120;
constexpr int kLongestExtension = 8;

QHash<QString, MediaDownloadJob *> &runningJobs()
{
    static QHash<QString, MediaDownloadJob *> jobs;
    return jobs;
}

QString jobKey(const QString &path) { return QFileInfo(path).absoluteFilePath(); }

bool isSafeNameCharacter(QChar c)
{
    return c.isLetterOrNumber() || QStringView(u"-_.~+()@, ").contains(c);
}

bool isSafeExtension(const QString &extension)
{
    if (extension.isEmpty())
        return true;
    if (extension.size() < 2 || extension.size() > kLongestExtension + 1)
        return false;
    return std::all_of(extension.begin() + 1, extension.end(),
                       [](QChar c) { return c.unicode() < 128 && c.isLetterOrNumber(); });
}

// The name of another file's download under way ("a.jpg.part" is that of "a.jpg").
bool isPartialName(const QString &name) { return name.endsWith(u".part", Qt::CaseInsensitive); }

// A plain file name that cannot leave its folder, surprise another platform or
// stand for another file's partial download.
bool isSafeFileName(const QString &name)
{
    if (name.isEmpty() || name.size() > kLongestName || name.startsWith(u'.') || name.endsWith(u'.') || name.endsWith(u' '))
        return false;
    if (isPartialName(name))
        return false;
    if (!std::all_of(name.begin(), name.end(), isSafeNameCharacter))
        return false;
    return isSafeExtension(fileExtension(name));
}

QString lastSegmentOf(const QString &address)
{
    QString slashed = address;
    slashed.replace(u'\\', u'/');
    const QUrl url(slashed);
    QString path;
    if (url.isValid() && url.scheme().size() > 1)
        path = url.path(QUrl::FullyEncoded);
    else
        path = slashed.left(slashed.indexOf(QRegularExpression(QStringLiteral("[?#]"))));
    // Decoded after cutting, so that an encoded "/" or ".." cannot pass as a name.
    return QUrl::fromPercentEncoding(path.mid(path.lastIndexOf(u'/') + 1).toUtf8());
}

qint64 nowMillis() { return QDateTime::currentMSecsSinceEpoch(); }

struct AbortLater {
    void operator()(QNetworkReply *reply) const
    {
        if (reply->isRunning())
            reply->abort();
        reply->deleteLater();
    }
};
using ReplyHandle = std::unique_ptr<QNetworkReply, AbortLater>;

// Resumes a download once the reply holds `wanted` bytes or has ended.
// It has a constructor on purpose: g++ 12 destroys the members of an aggregate temporary
// built inside a co_await expression twice (here the connections).
struct DataOrEnd {
    DataOrEnd(QNetworkReply *watched, qint64 bytes) : reply(watched), wanted(bytes) {}
    QNetworkReply *reply;
    qint64 wanted;
    QMetaObject::Connection onData;
    QMetaObject::Connection onEnd;

    bool await_ready() const { return reply->bytesAvailable() >= wanted || reply->isFinished(); }
    void await_suspend(std::coroutine_handle<> waiting)
    {
        const auto check = [this, waiting] {
            if (!await_ready())
                return;
            QObject::disconnect(onData);
            QObject::disconnect(onEnd);
            waiting.resume();
        };
        onData = QObject::connect(reply, &QNetworkReply::readyRead, reply, check);
        onEnd = QObject::connect(reply, &QNetworkReply::finished, reply, check);
    }
    void await_resume() const {}
};

QNetworkRequest mediaRequest(const QString &address)
{
    // A key of the server's media is fetched from its media host.
    const QUrl remote = remoteMediaUrl(address);
    QNetworkRequest request{remote.isValid() ? remote : QUrl(address)};
    request.setTransferTimeout(kTransferTimeoutMs);
    // Byte counts must be those of the file, not of a compressed transfer.
    request.setRawHeader(QByteArrayLiteral("Accept-Encoding"), QByteArrayLiteral("identity"));
    return request;
}

int statusOf(const QNetworkReply &reply)
{
    return reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

// The first byte of a 206 answer, from "bytes <first>-<last>/<length>"; -1 when unreadable.
qint64 rangeStartOf(const QNetworkReply &reply)
{
    static const QRegularExpression pattern(QStringLiteral("^\\s*bytes\\s+(\\d+)-"));
    const auto match = pattern.match(QString::fromLatin1(reply.rawHeader(QByteArrayLiteral("Content-Range"))));
    return match.hasMatch() ? match.captured(1).toLongLong() : -1;
}

void replaceFile(const QString &from, const QString &to)
{
    QFile::remove(to);
    if (!QFile::rename(from, to))
        throw MediaDownloadError(u"Cannot rename " + from + u" to " + to);
}

} // namespace

QString cacheFileNameOf(const QString &address)
{
    const QString segment = lastSegmentOf(address);
    if (isSafeFileName(segment))
        return segment;
    const QString extension = fileExtension(segment);
    const bool keepExtension = isSafeExtension(extension) && !segment.startsWith(u'.') && !isPartialName(extension);
    return md5Hex(address) + (keepExtension ? extension : QString());
}

qint64 freeBytesOnDiskOf(const QString &folder)
{
    const QStorageInfo disk(folder);
    return disk.isValid() ? disk.bytesAvailable() : -1;
}

QString md5Hex(const QString &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

QString cacheExtensionOf(const QString &address) { return fileExtension(cacheFileNameOf(address)); }

MediaDownloadJob::MediaDownloadJob(QString address, QString targetPath)
    : m_address(std::move(address)), m_targetPath(std::move(targetPath))
{
    if (!m_targetPath.isEmpty())
        runningJobs().insert(jobKey(m_targetPath), this);
}

MediaDownloadJob::~MediaDownloadJob()
{
    if (m_targetPath.isEmpty())
        return;
    const auto found = runningJobs().find(jobKey(m_targetPath));
    if (found != runningJobs().end() && found.value() == this)
        runningJobs().erase(found);
}

MediaDownloadJob *MediaDownloadJob::runningFor(const QString &targetPath)
{
    return runningJobs().value(jobKey(targetPath), nullptr);
}

QCoro::Task<qint64> MediaDownloadJob::fetchContentLength()
{
    ReplyHandle reply(MediaCache::network().head(mediaRequest(m_address)));
    co_await reply.get();
    const int status = statusOf(*reply);
    if (status == 0)
        throw MediaDownloadError(reply->errorString());
    // An error page's length is not the media's length.
    if (status >= 400)
        throw MediaDownloadError(u"Unexpected status code " + QString::number(status));
    bool ok = false;
    const qint64 length = reply->rawHeader(QByteArrayLiteral("Content-Length")).trimmed().toLongLong(&ok);
    co_return ok && length >= 0 ? length : -1;
}

QCoro::Task<void> MediaDownloadJob::run()
{
    QString error;
    try {
        const qint64 total = co_await fetchContentLength();
        co_await transfer(total);
    } catch (const MediaDownloadError &failure) {
        error = failure.message();
    }
    finish(error);
}

QCoro::Task<void> MediaDownloadJob::transfer(qint64 total)
{
    // Refused before anything on disk changes, a file already there included.
    if (total > kMaxMediaBytes) {
        throw MediaDownloadError(
            QStringLiteral("The server announced %1 bytes, more than the %2 a media file may have").arg(total).arg(kMaxMediaBytes));
    }
    const QString partPath = partialPathOf(m_targetPath);
    const QFileInfo target(m_targetPath);
    if (target.exists()) {
        // Without a length there is nothing to compare with: the file stands.
        if (total < 0 || target.size() >= total)
            co_return;
        replaceFile(m_targetPath, partPath); // shorter than the remote: continue it
    }
    if (total < 0)
        co_return;
    qint64 start = QFileInfo(partPath).size();
    if (start > total) {
        QFile::remove(partPath); // longer than the remote: not a beginning of it
        start = 0;
    }
    if (start < total) {
        // Only a large download is measured against the disk: small ones are the pictures
        // of lists, wanted even on a nearly full disk.
        const qint64 needed = total - start;
        const qint64 free = needed > kPartSize ? (m_freeSpace ? m_freeSpace : freeBytesOnDiskOf)(target.absolutePath()) : -1;
        if (free >= 0 && needed > free - kFreeSpaceReserve) {
            throw MediaDownloadError(QStringLiteral("Not enough free disk space: the download needs %1 MB, %2 MB are free")
                                         .arg(needed >> 20)
                                         .arg(free >> 20));
        }
        QNetworkRequest request = mediaRequest(m_address);
        request.setRawHeader(QByteArrayLiteral("Range"), "bytes=" + QByteArray::number(start) + '-');
        // The read buffer holds a part at most from the first byte: a longer body is
        // refused as it comes instead of being taken in whole first.
        ReplyHandle reply(sendBounded(MediaCache::network(), request, QByteArrayLiteral("GET"), kPartSize));
        co_await DataOrEnd(reply.get(), 1);
        const int status = statusOf(*reply);
        if (status == 200)
            start = 0; // the whole content again: rewrite, never append it to what is there
        else if (status != 206)
            throw MediaDownloadError(status == 0 ? reply->errorString() : u"Unexpected status code " + QString::number(status));
        else if (rangeStartOf(*reply) != start)
            throw MediaDownloadError(QStringLiteral("The server sent another range than the one asked for"));
        const qint64 received = co_await readBody(*reply, partPath, start, total);
        if (reply->error() != QNetworkReply::NoError)
            throw MediaDownloadError(reply->errorString());
        if (received != total)
            throw MediaDownloadError(QStringLiteral("The download ended at %1 of %2 bytes").arg(received).arg(total));
    }
    replaceFile(partPath, m_targetPath);
}

QCoro::Task<qint64> MediaDownloadJob::readBody(QNetworkReply &reply, QString partPath, qint64 start, qint64 total)
{
    QFile file(partPath);
    if (!file.open(start == 0 ? QIODevice::WriteOnly | QIODevice::Truncate : QIODevice::WriteOnly | QIODevice::Append))
        throw MediaDownloadError(file.errorString());
    qint64 received = start;
    while (true) {
        // What arrives is written at once: the reply's buffer is no larger than a
        // part, so waiting for a whole part could wait for ever. Progress still
        // comes once a part.
        const qint64 before = nowMillis();
        qint64 partLength = 0;
        while (partLength < kPartSize) {
            co_await DataOrEnd(&reply, 1);
            const QByteArray piece = reply.read(kPartSize - partLength);
            if (piece.isEmpty())
                break; // the body has ended
            // A body longer than announced is not this file, and must not fill the disk.
            if (received + partLength + piece.size() > total)
                throw MediaDownloadError(QStringLiteral("The server sent more than the %1 bytes it announced").arg(total));
            if (file.write(piece) != piece.size() || !file.flush())
                throw MediaDownloadError(file.errorString());
            partLength += piece.size();
        }
        const qint64 after = nowMillis();
        if (after > before)
            m_speed = static_cast<double>(partLength) / static_cast<double>(after - before) * 1000;
        received += partLength;
        for (const auto &listener : m_listeners) {
            if (listener.onProgress)
                listener.onProgress(received, total, m_speed);
        }
        if (partLength < kPartSize)
            break;
    }
    co_return received;
}

void MediaDownloadJob::finish(const QString &error)
{
    // Out of the table first: a listener may start the next download of the file.
    if (!m_targetPath.isEmpty() && runningFor(m_targetPath) == this)
        runningJobs().remove(jobKey(m_targetPath));
    const auto listeners = std::move(m_listeners);
    m_listeners.clear();
    for (const auto &listener : listeners) {
        if (error.isEmpty()) {
            if (listener.onDone)
                listener.onDone(m_targetPath);
        } else if (listener.onError) {
            listener.onError(error);
        }
    }
    if (!error.isEmpty())
        qInfo().noquote() << "media download failed:" << error;
    deleteLater();
}

namespace {

// One writer per file: the same address joins the running job, another address
// that maps to the same file is refused rather than mixed into it.
void startOrJoin(const QString &path, const QString &address, MediaDownloadJob::Listener listener,
                 FreeSpaceProbe freeSpace = {})
{
    if (isPartialName(path)) {
        if (listener.onError)
            listener.onError(u"Unsafe file name " + path);
        return;
    }
    if (auto *running = MediaDownloadJob::runningFor(path)) {
        if (running->address() == address) {
            running->addListener(std::move(listener));
        } else if (listener.onError) {
            listener.onError(u"Another download is writing " + path);
        }
        return;
    }
    auto *job = new MediaDownloadJob(address, path);
    job->setFreeSpaceProbe(std::move(freeSpace));
    job->addListener(std::move(listener));
    job->run();
}

} // namespace

QString MediaCache::defaultFolder()
{
    const QString folder = KnownFolders::applicationSupport() + u"/cache";
    QDir().mkpath(folder);
    return folder;
}

void MediaCache::download(const QString &name, bool force, std::function<void(const QString &path)> onDone,
                          const QString &address, Options options)
{
    const QString folder = options.folder.isEmpty() ? defaultFolder() : options.folder;
    if (!isSafeFileName(name)) {
        if (options.onError)
            options.onError(u"Unsafe file name " + name);
        return;
    }
    const QString path = folder + u'/' + name;
    if (!force && QFileInfo::exists(path)) {
        onDone(path);
        return;
    }
    const auto done = [onDone = std::move(onDone)](const QString &file) {
        onDone(QFileInfo::exists(file) ? QDir::toNativeSeparators(file) : QString());
    };
    startOrJoin(path, address, {done, std::move(options.onError), std::move(options.onProgress)},
                std::move(options.freeSpace));
}

void MediaCache::downloadTo(std::function<void()> onDone, MediaProgress onProgress, const QString &path,
                            const QString &address)
{
    const auto done = [onDone = std::move(onDone)](const QString &) {
        if (onDone)
            onDone();
    };
    startOrJoin(path, address, {done, {}, std::move(onProgress)});
}

QCoro::Task<qint64> MediaCache::contentLength(QString address)
{
    MediaDownloadJob job(address, QString());
    const qint64 length = co_await job.fetchContentLength();
    co_return length;
}

QNetworkAccessManager &MediaCache::network()
{
    // Never destroyed: jobs may still be finishing while the application quits.
    static auto *manager = [] {
        auto *created = new QNetworkAccessManager;
        created->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
        return created;
    }();
    return *manager;
}

} // namespace dv
