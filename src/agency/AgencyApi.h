#pragma once

#include "server/ApiClient.h"
#include "server/TokenPair.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <QCoro/QCoroTask>

#include <optional>

namespace dv {

// The server's "agency" paths: the members of the manager's agency, their rights and the
// binders and wardrobes they may open, over the one API client. A call that would name
// nobody (an empty member id or mobile) is not sent and gives nothing.
class AgencyApi {
public:
    explicit AgencyApi(ApiClient &client) : m_client(client) {}

    using Answer = QCoro::Task<std::optional<Envelope>>;

    // PUT "agency/change_status/<id>" with type 1 (active) or 2 (inactive) and an empty text.
    Answer changeAgentStatus(TokenPair tokens, QString agentId, qint64 status);
    // DELETE "agency" with the member's id.
    Answer removeAgent(TokenPair tokens, QString agentId);
    // PUT "agency/dravonel_access" and "agency/shelf_access": the member and the binders or
    // wardrobes it gains and loses; both lists are sent, also when empty.
    Answer setBinderAccess(TokenPair tokens, QString agentId, QStringList added, QStringList removed);
    Answer setWardrobeAccess(TokenPair tokens, QString agentId, QStringList added, QStringList removed);
    // POST "agency": a found user joins with its type, rights, binders and wardrobes.
    Answer createAgent(TokenPair tokens, qint64 access, qint64 type, QString agentId, QStringList binderIds,
                       QStringList shelfIds);
    // PUT "agency/edit/<id>": a member's rights and type, nothing else.
    Answer editAgent(TokenPair tokens, QString agentId, qint64 access, qint64 type);
    // GET "agency/find/<mobile>".
    Answer findUserByMobile(TokenPair tokens, QString mobile);

private:
    ApiClient &m_client;
};

} // namespace dv
