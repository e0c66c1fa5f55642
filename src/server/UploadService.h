#pragma once

#include "server/ChunkedUploader.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace dv {

class ApiClient;

// What the features call to send a file or an in-memory picture: one new
// ChunkedUploader per call, with the signed-in account's token pair.
class UploadService {
public:
    // Gives the signed-in account's pair at the moment of each upload, empty texts when
    // nobody is signed in. The session supplies it; the wire layer knows no store.
    using TokenSource = std::function<TokenPair()>;

    UploadService(ApiClient &client, TokenSource currentTokens);

    // With a path that file goes; else the bytes are written to a new file in the
    // "temp" folder of the application support folder (left there afterwards) and go
    // from there; with neither, nothing happens and no callback runs.
    QCoro::Task<std::optional<QString>> upload(int kind, std::optional<QString> path = std::nullopt,
                                               std::optional<QByteArray> bytes = std::nullopt,
                                               UploadCallbacks callbacks = {});

    // A new file "<seconds since the epoch>.jpg" in the folder, with "_1", "_2" … before
    // ".jpg" when that name is taken, so two pictures of the same second never share
    // one file. Empty when the folder or the file cannot be made.
    static QString writeTemporaryPicture(const QString &folder, const QByteArray &bytes);

    // Where pictures waiting to be sent are written: "<application support>/temp".
    static QString temporaryFolder();

private:
    ApiClient &m_client;
    TokenSource m_currentTokens;
};

} // namespace dv
