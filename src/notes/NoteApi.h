#pragma once

#include "server/ApiClient.h"

#include <QCoro/QCoroTask>

#include <boost/json/object.hpp>

namespace dv {

// What a note is sent as, in the order of the server's body.
struct NoteBody {
    QString title;
    QString body;
    QString color;  // "#rrggbb"
    qint64 alarm = 0;
};

// The note calls of the agency server. The id travels as one percent-encoded path
// segment; a call whose id makes no segment (empty, "." or "..") is not sent, since it
// would name the collection or another path, and ends with nothing.
class NoteApi {
public:
    using Answer = QCoro::Task<std::optional<Envelope>>;

    explicit NoteApi(ApiClient &client) : m_client(client) {}

    // POST "note".
    Answer create(TokenPair tokens, NoteBody note);
    // PUT "note/<id>".
    Answer update(TokenPair tokens, QString serverId, NoteBody note);
    // DELETE "note/<id>" with an empty body.
    Answer remove(TokenPair tokens, QString serverId);

    static boost::json::object bodyOf(const NoteBody &note);

private:
    ApiClient &m_client;
};

} // namespace dv
