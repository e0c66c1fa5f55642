#pragma once

#include "repositories/FilterCriterion.h"
#include "server/ApiClient.h"

#include <boost/json/array.hpp>

#include <QtCore/QStringList>

#include <QCoro/QCoroTask>

#include <vector>

namespace dv {

// What a new binder is made of, in the order the server's body lists it.
struct NewBinder {
    QString shelfServerId;  // "" without a wardrobe
    QString name;           // "" without an own name
    qint64 tradeType = 0;
    qint64 propertyType = 0;
    QStringList access;
    qint64 color = 0;
    std::vector<FilterCriterion> filters;
};

// The binder calls of the agency server. Ids travel as one percent-encoded path
// segment each; a call whose id cannot be one (empty, "." or "..") is not sent (it would
// name the collection or a parent path) and ends with nothing.
class BinderApi {
public:
    using Answer = QCoro::Task<std::optional<Envelope>>;

    explicit BinderApi(ApiClient &client) : m_client(client) {}

    // POST "dravonel"; the filters as {key, value} only.
    Answer create(TokenPair tokens, NewBinder binder);
    // PUT "dravonel/<id>" with {"color", "name"}.
    Answer update(TokenPair tokens, QString serverId, qint64 color, QString name);
    // DELETE "dravonel/<id>" with an empty body.
    Answer remove(TokenPair tokens, QString serverId);
    // DELETE "dravonel/shelf/<wardrobe>/<binder>" with an empty body.
    Answer removeFromShelf(TokenPair tokens, QString shelfServerId, QString binderServerId);
    // PUT "dravonel/<id>/access" with {"agent_remove", "agent_add"}.
    Answer updateAccess(TokenPair tokens, QString serverId, QStringList removed, QStringList added);

    // PUT "dravonel/shelf/<wardrobe>/dravonel" with {"dravonel_remove", "dravonel_add"}.
    Answer updateShelfBinders(TokenPair tokens, QString shelfServerId, boost::json::array added,
                              QStringList removed);

    // The body of create, for a look at what would be sent.
    static boost::json::object createBody(const NewBinder &binder);

private:
    ApiClient &m_client;
};

} // namespace dv
