#pragma once

#include "agency/AgencyApi.h"
#include "agency/AgencyLocalSource.h"
#include "server/TokenPair.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <QCoro/QCoroTask>

#include <optional>

namespace dv {

class ApiSession;

// The agency facade of the screens: the server first, then, only on its answer, the same
// change in the store. A call without an answer has had its message shown by the API
// client and changes nothing.
class AgencyRepository {
public:
    AgencyRepository(ApiSession &session, LocalStore &hub) : m_session(session), m_hub(hub), m_local(hub) {}

    // The signed-in user's stored pair (empty when nobody is signed in).
    static TokenPair signedInTokens(LocalStore &hub);

    // True only when the server took the change and the store held the member.
    QCoro::Task<bool> changeAgentStatus(QString agentId, qint64 status);
    QCoro::Task<bool> removeAgent(QString agentId);
    // False when the server did not take it; ids the store does not hold are skipped.
    QCoro::Task<bool> setBinderAccess(QStringList added, QString agentId, QStringList removed);
    QCoro::Task<bool> setWardrobeAccess(QStringList added, QString agentId, QStringList removed);
    // Editing sends the rights and the type of the member to "agency/edit/<id>" (whether
    // or not the store still holds the member); else the found user joins with its
    // binders and wardrobes. The stored member, or none without an answer.
    QCoro::Task<std::optional<User>> saveAgent(qint64 access, QString agentId, bool editing,
                                               std::optional<QStringList> shelfIds, qint64 type,
                                               std::optional<QStringList> binderIds);
    // The user of that mobile number as an unsaved User; none without an answer.
    QCoro::Task<std::optional<User>> findUserByMobile(QString mobile);

    AgencyLocalSource &local() { return m_local; }
    const AgencyLocalSource &local() const { return m_local; }
    LocalStore &hub() const { return m_hub; }
    ApiSession &session() const { return m_session; }

private:
    AgencyApi api() const;

    ApiSession &m_session;
    LocalStore &m_hub;
    AgencyLocalSource m_local;
};

} // namespace dv
