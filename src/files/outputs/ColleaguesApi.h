#pragma once

#include "server/ApiClient.h"
#include "server/TokenPair.h"

#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace dv {

// The server's "friend" paths: the account's colleagues, over the one API client. An id
// travels as one path segment; one that cannot be one (empty, "." or "..") is not sent
// and ends with nothing.
class ColleaguesApi {
public:
    explicit ColleaguesApi(ApiClient &client) : m_client(client) {}

    using Answer = QCoro::Task<std::optional<Envelope>>;

    Answer fetchColleagues(TokenPair tokens);
    Answer addColleague(TokenPair tokens, QString colleagueId);
    Answer removeColleague(TokenPair tokens, QString colleagueId);
    Answer searchByMobile(TokenPair tokens, QString mobile);

private:
    ApiClient &m_client;
};

} // namespace dv
