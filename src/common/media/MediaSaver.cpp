/*
 * Copies media that is already in the local caches to the Downloads folder, or hands it to the
 * system's share function. Both tasks first look for the address in the picture cache and
 * otherwise take it for a video. Nothing is fetched here: when neither cache holds the file, the
 * task ends silently. Copies run on a worker thread while the calling coroutine waits.
 */
#include "MediaSaver.h"

#include "MediaCache.h"
#include "NetworkImageLoader.h"

#include "common/messages/AppToast.h"
#include "platform/KnownFolders.h"
#include "platform/Share.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QUrl>
#include <QtGui/QImageReader>

#include <QCoro/QCoroFuture>

#include <optional>

namespace dv {

namespace {

// Lower case and with the dot, the form in which isImagePath() looks an extension up.
const QStringList &pictureExtensions()
{
    static const QStringList list{QStringLiteral(".jpg"), QStringLiteral(".png"), QStringLiteral(".bmp"),
                                  QStringLiteral(".jpeg"), QStringLiteral(".gif"), QStringLiteral(".heic"),
                                  QStringLiteral(".heif")};
    return list;
}

struct CachedPicture {
    QString path;
    QString extension; // of the saved copy
};

// The image loader's copy of the address when it holds a picture. The address's
// own extension names the copy when it is a picture's; otherwise the decoded
// type does, so that addresses without one are still saved as pictures.
std::optional<CachedPicture> cachedPicture(const QString &address)
{
    const QString path = cachedImagePathOf(address);
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    const QString extension = cacheExtensionOf(address);
    if (isImagePath(extension))
        return CachedPicture{path, extension};
    // Reads the type from the file's content. An empty result means no known picture, and the
    // callers then look for a video.
    const QByteArray format = QImageReader::imageFormat(path);
    if (format.isEmpty())
        return std::nullopt;
    return CachedPicture{path, format == "jpeg" ? QStringLiteral(".jpg") : u'.' + QString::fromLatin1(format)};
}

// Copies through "<target>.part" so that a target that exists is always whole;
// an existing target is kept as it is.
bool copyWhole(const QString &source, const QString &target)
{
    if (QFileInfo::exists(target))
        return true;
    const QString part = partialPathOf(target);
    // QFile::copy refuses to overwrite, so a partial file left by an interrupted copy would block
    // every later one.
    QFile::remove(part);
    // The sizes are compared as well, so that a copy cut short does not get the final name.
    if (!QFile::copy(source, part) || QFileInfo(part).size() != QFileInfo(source).size()) {
        QFile::remove(part);
        return false;
    }
    if (!QFile::rename(part, target)) {
        QFile::remove(part);
        return false;
    }
    return true;
}

// Large videos are copied off the interface thread.
QFuture<bool> copyWholeOnWorker(const QString &source, const QString &target)
{
    // The strings are copied into the task, so the caller's need not outlive the call.
    return QtConcurrent::run(copyWhole, source, target);
}

// The widget may be gone by the time the copy ends; the message is then shown without it.
void tell(const QPointer<QWidget> &context, const QString &text, bool isError)
{
    if (context) {
        AppToast{text, isError ? ToastStatus::error : ToastStatus::message}.show(context);
        return;
    }
    showToast(text, isError);
}

// The type is the extension without its dot, in lower case: ".PNG" gives "image/png".
SharedFile sharedPictureOf(const QString &address, const QString &extension)
{
    return {sharedMediaFolder() + u'/' + imageCacheKey(address) + extension,
            QStringLiteral("image/") + extension.mid(1).toLower()};
}

} // namespace

// Keeps the dot, so "a.b.png" gives ".png"; a path without any dot gives an empty string.
QString fileExtension(const QString &path)
{
    const auto dot = path.lastIndexOf(u'.');
    return dot < 0 ? QString() : path.mid(dot);
}

bool isImagePath(const QString &path)
{
    return pictureExtensions().contains(fileExtension(path).toLower());
}

// Names saved and shared copies after the cache file, so saving the same address again finds its
// earlier copy and keeps it.
QString imageCacheKey(const QString &address)
{
    return QFileInfo(cachedImagePathOf(address)).fileName();
}

QString cachedImagePathOf(const QString &address)
{
    return NetworkImageLoader::cacheFilePath(QUrl(address));
}

QString cachedVideoPathOf(const QString &address)
{
    return KnownFolders::temporary() + u"/cachevideo/" + cacheFileNameOf(address);
}

QString savedMediaFolder() { return KnownFolders::downloads() + u"/Dravonel"; }

QString sharedMediaFolder() { return KnownFolders::documents() + u"/dravonel"; }

// The parameters are taken by value because the coroutine outlives the caller's variables once it
// waits for the copy.
QCoro::Task<void> copyToDownloads(QString address, QPointer<QWidget> toastContext)
{
    const QString folder = savedMediaFolder();
    // QFile::copy does not create folders, so this one has to exist first.
    QDir().mkpath(folder);
    const QString key = imageCacheKey(address);
    QString source;
    QString target;
    bool picture = false;
    if (const auto cached = cachedPicture(address)) {
        source = cached->path;
        target = folder + u'/' + key + cached->extension;
        picture = true;
    } else {
        // The video view renames its copy into place only when it is complete.
        source = cachedVideoPathOf(address);
        target = folder + u'/' + key + cacheExtensionOf(address);
    }
    // Media that is not fully cached yet is left out without any message.
    if (!QFileInfo(source).isFile())
        co_return;
    const bool copied = co_await copyWholeOnWorker(source, target);
    if (!copied) {
        qWarning().noquote() << "media saver: could not write" << target;
        tell(toastContext, QStringLiteral("ذخیره فایل در پوشه Downloads انجام نشد."), true);
        co_return;
    }
    tell(toastContext, picture ? QStringLiteral("تصویر فایل در پوشه Downloads ذخیره شد.")
                               : QStringLiteral("ویدئو در پوشه Downloads ذخیره شد."), false);
}

// A picture is shared as a copy whose name carries the right extension; a video is shared straight
// from the cache.
QCoro::Task<void> shareMediaAddress(QString address)
{
    SharedFile file;
    if (const auto cached = cachedPicture(address)) {
        QDir().mkpath(sharedMediaFolder());
        file = sharedPictureOf(address, cached->extension);
        // A copy made by an earlier share is used again, since an existing target counts as
        // success.
        const bool copied = co_await copyWholeOnWorker(cached->path, file.path);
        if (!copied) {
            qWarning().noquote() << "media saver: could not write" << file.path;
            co_return;
        }
    } else {
        file = SharedFile{cachedVideoPathOf(address), QStringLiteral("video/mp4")};
        if (!QFileInfo(file.path).isFile())
            co_return;
    }
    std::vector<SharedFile> files{file};
    co_await shareFiles(std::move(files));
}

} // namespace dv
