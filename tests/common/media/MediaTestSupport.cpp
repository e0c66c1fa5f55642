/*
 * Helpers shared by the media tests: they compute predictable file contents, read and write files,
 * seed the local server with media options and pick the media requests out of its log. A test
 * seeds the server first, lets the code under test fetch, and then reads back what was asked for.
 */
#include "MediaTestSupport.h"

#include "common/media/MediaCache.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>

namespace dv::test {

QByteArray mediaBytes(const QString &name, qint64 size)
{
    int seed = 0;
    // The remainder keeps the seed below 251, so the product cannot overflow an int. For the name
    // "a" the seed is 97, and the bytes start 97, 104, 111.
    for (const char c : name.toUtf8())
        seed = (seed * 31 + static_cast<unsigned char>(c)) % 251;
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + seed) % 251);
    return bytes;
}

QByteArray fileContent(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened and an empty one give the same answer.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    // QFile creates no folders, so the parents must exist before the open.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

void MediaServerTest::setMedia(boost::json::object options) const
{
    // A failed assertion here leaves only this helper; the calling test runs on.
    ASSERT_TRUE(server.seed(boost::json::object{{"data", boost::json::object{{"media", std::move(options)}}}}));
}

void MediaServerTest::setFile(const QString &name, boost::json::object options) const
{
    setMedia({{"files", boost::json::object{{name.toStdString(), std::move(options)}}}});
}

bool MediaServerTest::noMediaRequestOpen()
{
    return MediaCache::network().findChildren<QNetworkReply *>().isEmpty();
}

std::vector<boost::json::object> MediaServerTest::mediaRequests() const
{
    std::vector<boost::json::object> found;
    for (const auto &entry : server.requests()) {
        // The matching entries are copied, so the result does not depend on the log afterwards.
        const auto &request = entry.as_object();
        const auto *path = request.if_contains("path");
        if (path && path->is_string() && std::string_view(path->as_string()).starts_with("/media/"))
            found.push_back(request);
    }
    return found;
}

QString MediaServerTest::header(const boost::json::object &request, const char *name)
{
    const auto *headers = request.if_contains("headers");
    if (!headers || !headers->is_object())
        return {};
    const auto *value = headers->as_object().if_contains(name);
    return value && value->is_string() ? QString::fromStdString(std::string(value->as_string())) : QString();
}

} // namespace dv::test
