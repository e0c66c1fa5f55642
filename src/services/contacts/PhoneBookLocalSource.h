#pragma once

#include "services/contacts/ContactRoles.h"
#include "store/LocalStore.h"
#include "store/entities/Contact.h"

#include <QtCore/QString>

#include <boost/json/object.hpp>

#include <array>
#include <optional>
#include <vector>

namespace dv {

class ContactRepository;

// The phone book's side of the store: the account's contacts by role, page and search,
// and the writes of the server's records. It fetches the repositories from the hub at
// each use, so it keeps working across a reopening of the store.
class PhoneBookLocalSource {
public:
    // Rows of a page of the list page's columns.
    static constexpr quint64 kPageSize = 50;

    explicit PhoneBookLocalSource(LocalStore &hub) : m_hub(hub) {}

    // The record stored (with the name copied into the files it is the customer of);
    // a record that does not read raises JsonTypeError and stores nothing.
    Contact upsertFromJson(const boost::json::object &record);
    // Without a role the contact of that server id goes; with one it loses that role,
    // and goes with its last. True, also when no such contact is stored.
    bool removeContact(const QString &serverId, std::optional<qint64> roleCode);

    // One query: the account's contacts of the role's group whose name or either mobile
    // contains the search (digits made ASCII, letter case ignored), by name. Page p (from
    // 1) is rows (p − 1) × 50 to p × 50; without a page every row.
    std::vector<Contact> queryContacts(qint64 roleCode, std::optional<int> page = std::nullopt,
                                       const std::optional<QString> &search = std::nullopt) const;
    // The first page of each column of the list page, in the order of kPhoneBookColumns: the
    // rows queryContacts gives for the column's role and page 1, all read at one moment.
    std::array<std::vector<Contact>, kPhoneBookColumns.size()> firstPages(const std::optional<QString> &search) const;
    // The account's contacts that hold exactly the role, by name.
    std::vector<Contact> contactsOfType(qint64 roleCode) const;
    // Their local ids, in the same order, for a reader that takes them a few at a time.
    std::vector<ObjectId> contactIdsOfType(qint64 roleCode) const;
    std::optional<Contact> contactById(qint64 localId) const;
    quint64 contactCount() const;
    // The account's contacts by name, rows page × size to (page + 1) × size.
    std::vector<Contact> getContactsPage(int page, int size) const;
    // The property type's title of the first file (in store order) whose customer is the
    // contact; the empty text without one.
    QString firstFilePropertyTitle(const Contact &contact) const;

private:
    ContactRepository &contacts() const;
    ObjectId accountId() const;

    LocalStore &m_hub;
};

} // namespace dv
