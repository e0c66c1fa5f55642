#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <stdexcept>
#include <vector>

class QNetworkAccessManager;
class QNetworkReply;

namespace dv {

// The MD5 of the text's UTF-8, in lower-case hex.
QString md5Hex(const QString &text);

// A safe local file name for a download of an address: the last segment of the
// address's path (no query, no fragment), when it is a plain name with a short
// alphanumeric extension or none; otherwise the MD5 hex of the address. Never
// empty, never "." or "..", never with a separator.
QString cacheFileNameOf(const QString &address);
// The extension of that name with its dot ("" when it has none).
QString cacheExtensionOf(const QString &address);

// Where a download writes until it is complete.
inline QString partialPathOf(const QString &path) { return path + u".part"; }

// A failed media request: no answer, an unexpected status or a file that could
// not be written. The message is for logs and for the caller's on-error callback.
class MediaDownloadError : public std::runtime_error {
public:
    explicit MediaDownloadError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

using MediaProgress = std::function<void(qint64 received, qint64 total, double speed)>;
using MediaError = std::function<void(const QString &message)>;
// The bytes free for this program on the disk that holds a folder, -1 when unknown.
using FreeSpaceProbe = std::function<qint64(const QString &folder)>;
qint64 freeBytesOnDiskOf(const QString &folder);

// One download of an address into a file. The bytes go to "<file>.part" first,
// a later run resumes from it with a range request, and only a complete copy is
// renamed to the file, so that a file at the target path is always whole.
class MediaDownloadJob : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kPartSize = 1048576;
    // The longest media accepted: several times the longest video an agent uploads, and a
    // bound on what a lying or broken server can make us write.
    static constexpr qint64 kMaxMediaBytes = qint64(2) << 30;
    // What a download leaves free on its disk: the store and the system need room to work.
    static constexpr qint64 kFreeSpaceReserve = qint64(64) << 20;

    struct Listener {
        std::function<void(const QString &file)> onDone;
        MediaError onError;
        MediaProgress onProgress;
    };

    MediaDownloadJob(QString address, QString targetPath);
    ~MediaDownloadJob() override;

    const QString &address() const { return m_address; }

    // A second caller for the same file joins the running job instead of
    // writing the same file at the same time.
    void addListener(Listener listener) { m_listeners.push_back(std::move(listener)); }

    // The running job that writes this file, if any.
    static MediaDownloadJob *runningFor(const QString &targetPath);

    // Where the job learns the free space of its disk (freeBytesOnDiskOf when unset).
    void setFreeSpaceProbe(FreeSpaceProbe probe) { m_freeSpace = std::move(probe); }

    // The length the server announces for the address (HEAD), or -1 when it
    // sends none or an unreadable one. Network errors raise.
    QCoro::Task<qint64> fetchContentLength();

    // Downloads, tells every listener once and deletes itself (so jobs are made
    // with new).
    QCoro::Task<void> run();

private:
    QCoro::Task<void> transfer(qint64 total);
    QCoro::Task<qint64> readBody(QNetworkReply &reply, QString partPath, qint64 start, qint64 total);
    void finish(const QString &error);

    QString m_address;
    QString m_targetPath;
    double m_speed = 0;
    std::vector<Listener> m_listeners;
    FreeSpaceProbe m_freeSpace;
};

// Downloads media files over plain HTTP (no token, no envelope, no gate). It has
// no state: every call starts a job of its own, or joins the one running for the
// same file.
class MediaCache {
public:
    struct Options {
        QString folder;                // default: defaultFolder(); a given folder is not created
        MediaError onError;
        MediaProgress onProgress;
        FreeSpaceProbe freeSpace;      // default: freeBytesOnDiskOf
    };

    // "<application support>/cache", created when missing.
    static QString defaultFolder();

    // Starts downloading address into folder/name and returns at once. With
    // force off an existing file is taken as it is; with force on it is checked
    // against the server's length and completed. onDone gets the file's native
    // path, or "" when nothing could be downloaded (no length from the server).
    // A length above MediaDownloadJob::kMaxMediaBytes, or more than the disk can take
    // beside its reserve, fails before anything is written.
    void download(const QString &name, bool force, std::function<void(const QString &path)> onDone,
                  const QString &address, Options options = {});

    // Downloads address into path, resuming a partial copy; failures are silent.
    void downloadTo(std::function<void()> onDone, MediaProgress onProgress, const QString &path, const QString &address);

    QCoro::Task<qint64> contentLength(QString address);

    // The manager every media request goes through (main thread).
    static QNetworkAccessManager &network();
};

} // namespace dv
