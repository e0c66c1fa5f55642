#pragma once

#include "server/TokenPair.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace dv {

class ApiClient;

// What a caller may follow of an upload. Each one is optional.
struct UploadCallbacks {
    // Asked before every piece of a part; true stops the upload, which then fails.
    std::function<bool()> isCancelled;
    // Bytes sent so far, the file size, and 0.0.
    std::function<void(qint64 sent, qint64 total, double)> onProgress;
    // Runs only with the finish answer: the stored file's address, or nothing.
    std::function<void(const std::optional<QString> &location)> onSuccess;
    std::function<void()> onError;
};

// One upload of one file: the server opens it and hands out a signed address per
// part, the parts go one after another straight to their addresses, and the server
// then assembles them. Made for one upload and dropped afterwards. The server's answers
// are checked before they are used: a part list of another length than the file's part
// count, a part address or a stored file's address that is not http or https, ends the
// upload as failed (before any part is sent, for the start's answer).
class ChunkedUploader {
public:
    static constexpr qint64 kPartSize = 5 * 1048576;
    // Progress is reported at every multiple of this many bytes of a part and at its end.
    static constexpr qint64 kProgressStep = 2500;

    explicit ChunkedUploader(ApiClient &client);
    ChunkedUploader(const ChunkedUploader &) = delete;
    ChunkedUploader &operator=(const ChunkedUploader &) = delete;

    // The stored file's address, or nothing after any failure or a cancel; on-error has
    // then run. Keep the uploader alive until the task has finished.
    QCoro::Task<std::optional<QString>> upload(QString path, int kind, TokenPair tokens, UploadCallbacks callbacks = {});

    static qint64 partCount(qint64 size);

private:
    QCoro::Task<std::optional<QString>> run(QString path, int kind, TokenPair tokens);
    QCoro::Task<bool> sendPart(QUrl signedUrl, QByteArray bytes);

    ApiClient &m_client;
    const QString m_startPath;
    const QString m_finishPath;
    QString m_fileId;
    QString m_fileKey;
    qint64 m_fileSize = 0;
    qint64 m_sent = 0;
    QStringList m_tags;
    UploadCallbacks m_callbacks;
};

} // namespace dv
