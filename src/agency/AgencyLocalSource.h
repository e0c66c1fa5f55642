#pragma once

#include "repositories/AccessRights.h"
#include "store/LocalStore.h"
#include "store/entities/Dravonel.h"
#include "store/entities/Shelves.h"
#include "store/entities/User.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <boost/json/object.hpp>

#include <optional>
#include <vector>

namespace dv {

// The agency's side of the store: the members of the current account and the binders
// and wardrobes they may open.
class AgencyLocalSource {
public:
    explicit AgencyLocalSource(LocalStore &hub) : m_hub(hub) {}

    // The member of the current account with the server id gets the status; false when
    // the account has no such member.
    bool setAgentStatus(const QString &serverId, qint64 status);
    // The member leaves the agency: its row is removed (its files stay as they are: the
    // server hands them to the manager). False when the account has no such member.
    bool replaceAgent(const QString &serverId);
    // The server's answer to a saved member: the member's record ("agent_ref") with the
    // answer's access, type, status, device, date and reset, the binders and wardrobes
    // given (none when editing) opened to it, all in one write. Returns the stored
    // member. An answer without its record raises JsonTypeError and stores nothing.
    User applySavedAgent(const boost::json::object &data, const std::optional<QStringList> &shelfIds,
                         const std::optional<QStringList> &binderIds);

    // The account's members the search text finds, in the order of the sort key
    // (UserRepository::searchAgents); none without an account.
    std::vector<User> searchAgents(const std::optional<User> &account, const QString &text, int sortKey) const;
    // The member of the current account with the server id, or none.
    std::optional<User> findAgent(const QString &serverId) const;
    // The rights of the user signed in now (a blank user while nobody is).
    AccessRights accessRights() const;
    // Every binder of the current account, in store order; the wardrobes the signed-in
    // user sees, by position.
    std::vector<Dravonel> accountBinders() const;
    std::vector<Shelves> visibleShelves() const;

private:
    LocalStore &m_hub;
};

} // namespace dv
