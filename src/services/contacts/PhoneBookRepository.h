#pragma once

#include "services/contacts/ContactApi.h"
#include "services/contacts/PhoneBookLocalSource.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <vector>

namespace dv {

class ApiSession;

// The phone book's facade for the screens: the contact calls of the server joined with
// the store. Remote first: the store takes only what the server answered.
//
// Lifetime: it holds the session and the hub, both of which outlive every screen; a call
// that has begun ends its local step even when the facade is destroyed meanwhile.
class PhoneBookRepository {
public:
    PhoneBookRepository(ApiSession &session, LocalStore &hub) : m_session(session), m_hub(hub), m_local(hub) {}

    // Without a server id a create (role "other"), with one an update. The stored
    // contact of the answer; none when there was no answer (the client has said why) or
    // its record was broken (said here).
    QCoro::Task<std::optional<Contact>> saveContact(ContactFields fields, std::optional<QString> serverId);
    // Asks the server to drop one role; on its answer the store drops it too (the
    // contact goes with its last). False without an answer, or for an empty id, which is
    // never sent.
    QCoro::Task<bool> deleteContact(QString serverId, qint64 roleCode);

    std::vector<Contact> queryContacts(qint64 roleCode, std::optional<int> page = std::nullopt,
                                       const std::optional<QString> &search = std::nullopt) const
    {
        return m_local.queryContacts(roleCode, page, search);
    }
    std::vector<Contact> contactsOfType(qint64 roleCode) const { return m_local.contactsOfType(roleCode); }
    std::optional<Contact> contactById(qint64 localId) const { return m_local.contactById(localId); }
    quint64 contactCount() const { return m_local.contactCount(); }
    std::vector<Contact> getContactsPage(int page, int size) const { return m_local.getContactsPage(page, size); }
    QString firstFilePropertyTitle(const Contact &contact) const { return m_local.firstFilePropertyTitle(contact); }

    PhoneBookLocalSource &local() { return m_local; }

private:
    ApiSession &m_session;
    LocalStore &m_hub;
    PhoneBookLocalSource m_local;
};

} // namespace dv
