#include "UploadService.h"

#include "platform/KnownFolders.h"
#include "store/LocalRepository.h"
#include "store/LocalStore.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>

namespace dv {

UploadService::UploadService(ApiClient &client, TokenSource currentTokens)
    : m_client(client)
    , m_currentTokens(std::move(currentTokens))
{
}

UploadService::UploadService(ApiClient &client, LocalStore &hub)
    : UploadService(client, [&hub] {
        Tokens tokens;
        try {
            if (const auto user = LocalRepository(hub).currentUser()) {
                tokens.accessToken = user->accessToken.value_or(QString());
                tokens.refreshToken = user->refreshToken.value_or(QString());
            }
        } catch (const std::exception &) {
            // A closed store has nobody signed in.
        }
        return tokens;
    })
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
            if (file.exists())
                continue;
            return {};
        }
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
    const Tokens tokens = m_currentTokens ? m_currentTokens() : Tokens{};
    ChunkedUploader uploader(m_client);
    co_return co_await uploader.upload(source, kind, tokens.accessToken, tokens.refreshToken, std::move(callbacks));
}

} // namespace dv
