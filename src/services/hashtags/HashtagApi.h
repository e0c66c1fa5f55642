#pragma once

#include "server/ApiClient.h"
#include "server/TokenPair.h"

#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace dv {

// The server's "hashtag" paths, over the one API client. An id travels as one path
// segment; one that cannot be one (empty, "." or "..") is not sent and ends with nothing.
class HashtagApi {
public:
    explicit HashtagApi(ApiClient &client) : m_client(client) {}

    using Answer = QCoro::Task<std::optional<Envelope>>;

    Answer create(TokenPair tokens, QString title);
    Answer rename(TokenPair tokens, QString serverId, QString title);
    Answer remove(TokenPair tokens, QString serverId);

private:
    ApiClient &m_client;
};

} // namespace dv
