#include "ChunkedUploader.h"

#include "server/ApiClient.h"
#include "server/DeleteLater.h"
#include "server/JsonFields.h"
#include "server/WebAddress.h"

#include <QtCore/QFile>
#include <QtCore/QIODevice>
#include <QtCore/QLoggingCategory>
#include <QtCore/QMimeDatabase>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

#include <QCoro/QCoroNetworkReply>

#include <cstring>
#include <memory>
#include <vector>

namespace json = boost::json;

Q_LOGGING_CATEGORY(lcUpload, "dv.server.upload", QtInfoMsg)

namespace dv {

namespace {

constexpr int kConnectTimeoutMs = 10000;

struct UploadFailed {};

// The bytes of one part as the body of its PUT. The network layer pulls the bytes
// from here, so this is where a cancel is noticed and where progress is counted.
class PartBody : public QIODevice {
public:
    PartBody(QByteArray bytes, std::function<bool()> isCancelled, std::function<void(qint64 written)> onWritten)
        : m_bytes(std::move(bytes))
        , m_isCancelled(std::move(isCancelled))
        , m_onWritten(std::move(onWritten))
    {
    }

    bool isSequential() const override { return false; }
    qint64 size() const override { return m_bytes.size(); }
    bool wasCancelled() const { return m_cancelled; }
    void setOnCancel(std::function<void()> onCancel) { m_onCancel = std::move(onCancel); }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 offset = pos();
        const qint64 count = qMin(maxSize, qint64(m_bytes.size()) - offset);
        if (count <= 0)
            return 0;
        if (m_cancelled || (m_isCancelled && m_isCancelled())) {
            // Nothing more comes; the abort ends the transfer as failed.
            if (!m_cancelled && m_onCancel)
                m_onCancel();
            m_cancelled = true;
            return 0;
        }
        std::memcpy(data, m_bytes.constData() + offset, static_cast<size_t>(count));
        const qint64 end = offset + count;
        // Every multiple of the step that this piece reaches, and the end of the part,
        // each once even when the network layer rewinds and sends again.
        for (qint64 mark = (m_reported / ChunkedUploader::kProgressStep + 1) * ChunkedUploader::kProgressStep;
             mark <= end; mark += ChunkedUploader::kProgressStep) {
            m_reported = mark;
            if (m_onWritten)
                m_onWritten(mark);
        }
        if (end == m_bytes.size() && m_reported < end) {
            m_reported = end;
            if (m_onWritten)
                m_onWritten(end);
        }
        return count;
    }

    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_bytes;
    std::function<bool()> m_isCancelled;
    std::function<void(qint64)> m_onWritten;
    std::function<void()> m_onCancel;
    qint64 m_reported = 0;
    bool m_cancelled = false;
};

// fileId and fileKey may come as texts or as numbers.
QString textForm(const json::object &object, std::string_view key)
{
    const auto it = object.find(key);
    if (it != object.end()) {
        if (it->value().is_string())
            return toQString(it->value().get_string());
        if (const auto number = integerOf(it->value()))
            return QString::number(*number);
    }
    throw JsonTypeError("JSON field \"" + std::string(key) + "\" is neither a text nor an integer");
}

// An etag that is really several values ("a", "b") cannot name one part.
bool holdsSeveralValues(const QByteArray &value)
{
    bool quoted = false;
    for (const char c : value) {
        if (c == '"')
            quoted = !quoted;
        else if (c == ',' && !quoted)
            return true;
    }
    return false;
}

} // namespace

ChunkedUploader::ChunkedUploader(ApiClient &client)
    : m_client(client)
    , m_startPath(QStringLiteral("upload/start"))
    , m_finishPath(QStringLiteral("upload/finish"))
{
}

qint64 ChunkedUploader::partCount(qint64 size)
{
    return size <= 0 ? 0 : (size + kPartSize - 1) / kPartSize;
}

QCoro::Task<std::optional<QString>> ChunkedUploader::upload(QString path, int kind, TokenPair tokens,
                                                            UploadCallbacks callbacks)
{
    m_callbacks = std::move(callbacks);
    std::optional<QString> location;
    bool finished = false;
    try {
        location = co_await run(std::move(path), kind, std::move(tokens));
        finished = true;
    } catch (...) {
        finished = false;
    }
    if (!finished) {
        if (m_callbacks.onError)
            m_callbacks.onError();
        co_return std::nullopt;
    }
    if (m_callbacks.onSuccess)
        m_callbacks.onSuccess(location);
    co_return location;
}

// Throws UploadFailed (or a JSON error) for every way the upload can fail; returns the
// location of the finish answer, which may be missing.
QCoro::Task<std::optional<QString>> ChunkedUploader::run(QString path, int kind, TokenPair tokens)
{
    // One open file for the whole upload; it closes with this frame on every path.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw UploadFailed();
    m_fileSize = file.size();
    if (m_callbacks.isCancelled && m_callbacks.isCancelled())
        throw UploadFailed();

    const QMimeType mime = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension);
    json::object start;
    start["type"] = kind;
    start["mime"] = mime.isValid() && !mime.isDefault() ? json::value(toJsonString(mime.name())) : json::value(nullptr);
    start["parts"] = partCount(m_fileSize);
    start["size"] = m_fileSize;
    const auto started = co_await m_client.request(ApiRequest(m_startPath, tokens).withData(std::move(start)));
    if (!started)
        throw UploadFailed();

    const json::object &data = jsonMap(*started, "data");
    m_fileId = textForm(data, "fileId");
    m_fileKey = textForm(data, "fileKey");
    const json::array *parts = jsonListOrNull(data, "parts");
    if (!parts)
        throw JsonTypeError("JSON field \"parts\" is not a list");
    // Checked whole before a byte goes: the network manager would write a file:// address
    // and read a data: one, and a longer list would send empty parts without end.
    if (qint64(parts->size()) != partCount(m_fileSize)) {
        qCWarning(lcUpload) << "upload refused: the server listed" << parts->size() << "parts for"
                            << partCount(m_fileSize);
        throw UploadFailed();
    }
    std::vector<QUrl> signedUrls;
    for (const json::value &part : *parts) {
        if (!part.is_object())
            throw JsonTypeError("JSON field \"parts\" is not a list of objects");
        QUrl url = QUrl::fromEncoded(jsonString(part.get_object(), "signedUrl").toUtf8(), QUrl::TolerantMode);
        if (!isWebAddress(url)) {
            qCWarning(lcUpload) << "upload refused: a part address is not http or https";
            throw UploadFailed();
        }
        signedUrls.push_back(std::move(url));
    }

    m_sent = 0;
    m_tags.clear();
    for (const QUrl &signedUrl : signedUrls) {
        QByteArray bytes = file.read(kPartSize);
        if (file.error() != QFileDevice::NoError)
            throw UploadFailed();
        // A part that failed leaves the upload failed: assembling what came before
        // would store a truncated file and report it as stored.
        if (!co_await sendPart(signedUrl, std::move(bytes)))
            throw UploadFailed();
    }

    json::array tags;
    for (qsizetype i = 0; i < m_tags.size(); ++i)
        tags.push_back(json::object{{"ETag", toJsonString(m_tags[i])}, {"PartNumber", i + 1}});
    json::object finish;
    finish["fileKey"] = toJsonString(m_fileKey);
    finish["fileId"] = toJsonString(m_fileId);
    finish["parts"] = std::move(tags);
    const auto finishedAnswer = co_await m_client.request(ApiRequest(m_finishPath, tokens).withData(std::move(finish)));
    if (!finishedAnswer)
        throw UploadFailed();
    const auto it = finishedAnswer->find("data");
    if (it == finishedAnswer->end() || it->value().is_null())
        throw UploadFailed();
    if (!it->value().is_object())
        throw JsonTypeError("JSON field \"data\" is not an object");
    std::optional<QString> location = jsonStringOrNull(it->value().get_object(), "location");
    // The caller stores and later opens this address as the file's.
    if (location && !isWebAddress(QUrl(*location))) {
        qCWarning(lcUpload) << "upload refused: the stored file's address is not http or https";
        throw UploadFailed();
    }
    co_return location;
}

QCoro::Task<bool> ChunkedUploader::sendPart(QUrl signedUrl, QByteArray bytes)
{
    const qint64 length = bytes.size();
    QNetworkRequest request(signedUrl);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/octet-stream"));
    request.setHeader(QNetworkRequest::ContentLengthHeader, length);
    request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    // No answer, or no progress, for this long ends the part as failed.
    request.setTransferTimeout(kConnectTimeoutMs);

    const qint64 before = m_sent;
    auto *body = new PartBody(std::move(bytes), m_callbacks.isCancelled, [this, before](qint64 written) {
        if (m_callbacks.onProgress)
            m_callbacks.onProgress(before + written, m_fileSize, 0.0);
    });
    body->open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    std::unique_ptr<QNetworkReply, DeleteLater> reply(m_client.network().put(request, body));
    body->setParent(reply.get());
    body->setOnCancel([target = QPointer<QNetworkReply>(reply.get())] {
        QTimer::singleShot(0, target, [target] {
            if (target)
                target->abort();
        });
    });
    co_await reply.get();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    qCDebug(lcUpload).noquote() << "part" << (m_tags.size() + 1) << length << "bytes:"
                                << (status.isValid() ? status.toInt() : -1);
    if (body->wasCancelled() || !status.isValid() || status.toInt() >= 400)
        co_return false;

    QList<QByteArray> etags;
    for (const auto &[name, value] : reply->rawHeaderPairs()) {
        if (name.compare("etag", Qt::CaseInsensitive) == 0)
            etags.append(value);
    }
    if (etags.size() > 1 || (etags.size() == 1 && holdsSeveralValues(etags.front())))
        co_return false;
    QByteArray tag = etags.isEmpty() ? QByteArray() : etags.front();
    tag.replace('"', QByteArray());
    m_tags.append(QString::fromUtf8(tag));
    m_sent += length;
    co_return true;
}

} // namespace dv
