#pragma once

#include "server/ApiClient.h"
#include "server/TokenPair.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <QCoro/QCoroTask>

#include <optional>

namespace dv {

// What a create or an update of a note sends, in the body's order.
struct FileNoteBody {
    qint64 propertyType = 0;
    QString propertyId;
    qint64 type = 1;
    QString message;
    QStringList mediaLinks;
    std::optional<QString> repliedTo;

    boost::json::object toJson() const;
};

// The server's "propertyNote" paths, over the one API client.
class FileNoteApi {
public:
    explicit FileNoteApi(ApiClient &client) : m_client(client) {}

    using Answer = QCoro::Task<std::optional<Envelope>>;

    Answer create(TokenPair tokens, FileNoteBody body);
    // The note's id travels as one path segment; an id that cannot be one sends nothing.
    Answer update(TokenPair tokens, QString serverId, FileNoteBody body);
    Answer remove(TokenPair tokens, QString serverId);

private:
    ApiClient &m_client;
};

} // namespace dv
