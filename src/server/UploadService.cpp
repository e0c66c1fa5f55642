/*
 * Resolves what is to be sent to a file path, then runs one ChunkedUploader on it with the tokens
 * current at that moment. In-memory bytes first become a file, because the uploader works from a
 * path. A failure to write that file is reported through the error callback before any uploader
 * exists.
 */
#include "UploadService.h"

#include "platform/KnownFolders.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>

namespace dv {

UploadService::UploadService(ApiClient &client, TokenSource currentTokens)
    : m_client(client)
    , m_currentTokens(std::move(currentTokens))
{
}

QString UploadService::writeTemporaryPicture(const QString &folder, const QByteArray &bytes)
{
    if (!QDir().mkpath(folder))
        return {};
    const QString stem = QString::number(QDateTime::currentSecsSinceEpoch());
    for (int counter = 0; counter < 10000; ++counter) {
        const QString suffix = counter == 0 ? QString() : QLatin1Char('_') + QString::number(counter);
        const QString name = stem + suffix + QStringLiteral(".jpg");
        QFile file(QDir(folder).filePath(name));
        // NewOnly: claiming the name and creating the file are one step.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            // An existing file means the name is taken, so the next suffix is tried. Any other
            // failure, such as a missing permission, would repeat for every name and ends the
            // search.
            if (file.exists())
                continue;
            return {};
        }
        // Flushing pushes buffered bytes out while an error can still be noticed. On a short write
        // the partial file is removed, so no truncated picture is left to be sent.
        if (file.write(bytes) != bytes.size() || !file.flush()) {
            file.close();
            file.remove();
            return {};
        }
        return file.fileName();
    }
    return {};
}

QString UploadService::temporaryFolder()
{
    return KnownFolders::applicationSupport() + QStringLiteral("/temp");
}

QCoro::Task<std::optional<QString>> UploadService::upload(int kind, std::optional<QString> path,
                                                          std::optional<QByteArray> bytes, UploadCallbacks callbacks)
{
    QString source;
    // A given path wins even when bytes are given too.
    if (path) {
        source = *path;
    } else if (bytes) {
        source = writeTemporaryPicture(temporaryFolder(), *bytes);
        if (source.isEmpty()) {
            if (callbacks.onError)
                callbacks.onError();
            co_return std::nullopt;
        }
    } else {
        co_return std::nullopt;
    }
    // Named, not a conditional inside the co_await: g++ 12 destroys such a temporary twice.
    TokenPair tokens = m_currentTokens ? m_currentTokens() : TokenPair();
    // The uploader lives in this coroutine's frame, and awaiting it here keeps it alive until the
    // upload has finished.
    ChunkedUploader uploader(m_client);
    co_return co_await uploader.upload(source, kind, std::move(tokens), std::move(callbacks));
}

} // namespace dv
