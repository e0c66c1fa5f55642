#pragma once

#include "repositories/UserLinkedRepository.h"
#include "store/entities/Contact.h"

#include <boost/json/object.hpp>

#include <memory>
#include <optional>

namespace dv {

class FileNameCopies;

// The local repository of the account's phone book.
class ContactRepository : public UserLinkedRepository {
public:
    ContactRepository(LocalStore &hub, std::shared_ptr<UserRepository> users, std::shared_ptr<FileNameCopies> names)
        : UserLinkedRepository(hub, std::move(users)), m_names(std::move(names))
    {
    }

    std::optional<Contact> findByServerId(const QString &serverId) const;
    // The first contact of the current account whose mobile or second mobile is the number;
    // for no number, the first of the account without a mobile.
    std::optional<Contact> findByMobile(const std::optional<QString> &mobile) const;
    // The stored contact of the record's _id (else a new one) filled from the record for the
    // current account; not stored. A missing or mistyped value raises JsonTypeError.
    Contact contactFromJson(const boost::json::object &record) const;
    // Creates or updates the contact of the record's _id for the current account, then
    // copies its name and mobile into the files of which it is the customer. A missing or
    // mistyped value raises JsonTypeError before anything is written.
    Contact upsertFromJson(const boost::json::object &record);
    // Removes every contact of that server id; true when one was removed.
    bool removeByServerId(const QString &serverId);
    // The contact of that server id loses the first role equal to the code; left without
    // roles, it is deleted. Nothing happens for an unknown id.
    void removeRole(const QString &serverId, qint64 code);

private:
    std::shared_ptr<FileNameCopies> m_names;
};

} // namespace dv
