#pragma once

#include "repositories/UserRepository.h"
#include "store/AgentAccess.h"
#include "store/entities/File.h"
#include "store/entities/User.h"

#include <QtCore/QString>

#include <memory>
#include <optional>

namespace dv {

// What the signed-in person may see and do, for the screens: the role rules applied to the
// user it was made with. Made with nobody, every test refuses; screens therefore always
// hold one, made from the signed-in user, and never treat a missing one as a grant.
class AccessRights {
public:
    AccessRights(std::optional<User> user, std::shared_ptr<UserRepository> users)
        : m_user(std::move(user)), m_users(std::move(users))
    {
    }

    // The rights of the hub's current user (a blank user while nobody is signed in).
    static AccessRights ofCurrentUser(LocalStore &hub);
    // The refusal shown when the user may not edit a file.
    static constexpr QStringView kEditDeniedText = u"دسترسی شما به این بخش توسط مدیریت محدود شده است.";

    const std::optional<User> &user() const { return m_user; }

    // The account holder and the vice-manager pass every test.
    bool canAdvancedSearch() const { return isManager() || hasBit(AgentAccess::advancedSearch); }
    bool canAddFiles() const { return isManager() || hasBit(AgentAccess::add); }

    bool isAccountOwner() const { return m_users->isAccountOwner(subject()); }
    bool isManagerOrViceManager() const { return m_users->isManagerOrViceManager(subject()); }
    bool isSecretary() const { return m_users->isSecretary(subject()); }
    bool hasSensitiveInfoAccess() const { return m_users->hasSensitiveInfoAccess(subject()); }
    bool hasPhoneBookRight() const { return m_users->hasPhoneBookRight(subject()); }
    // The phone book, for the home screen, the binders screen, the wall's slot and the
    // export dialog alike.
    bool canOpenPhoneBook() const { return isManager() || hasBit(AgentAccess::phoneBook); }
    // The user is bound to one device. No role passes here: the drawer asks for the
    // manager first and keeps the sign-out entry for one.
    bool isDeviceLocked() const { return hasBit(AgentAccess::lockDevice); }
    // A file whose agent is a secretary is open to every colleague, but not to nobody.
    bool canSeeSensitiveInfo(const File &file) const { return !isBlank() && m_users->canSeeSensitiveInfo(file, subject()); }

    // The account holder itself (not a vice-manager).
    bool isMainAccount() const { return isAccountOwner(); }
    // The account holder or a vice-manager.
    bool isManager() const { return isManagerOrViceManager(); }
    // The agency's main account: the user when it is one, else its parent; the user itself
    // when that row is missing; none with nobody.
    std::optional<User> accountOwner() const;
    // The agency has at least one agent.
    bool hasAgents() const;

    bool hasEditRight() const { return m_users->hasEditRight(subject()); }
    bool hasDeleteRight() const { return m_users->hasDeleteRight(subject()); }
    bool isOwnFile(const File &file) const { return m_users->isOwnFile(file, subject()); }
    // Moving to the recycle bin and archiving need the same: the delete right or an own file.
    bool canDelete(const File &file) const { return hasDeleteRight() || isOwnFile(file); }
    bool canArchive(const File &file) const { return canDelete(file); }
    // The public and the private link of a live offer (codes 1 to 4), for managers,
    // secretaries and the file's own agent.
    bool canPublishPublicLink(const File &file) const;
    // Nothing when the user may edit the file, else the refusal text.
    std::optional<QString> editDeniedMessage(const File &file) const;

private:
    bool hasBit(AgentAccess access) const { return isSetIn(access, subject().access.value_or(0)); }
    // A blank user when it holds none, so that no test falls back on somebody else.
    User subject() const { return m_user.value_or(User{}); }
    // Nobody: no user, or the blank one that stands for nobody signed in.
    bool isBlank() const { return !m_user || (m_user->id == 0 && !m_user->serverId); }

    friend std::optional<QString> accessGuardAdd(const AccessRights &rights);

    std::optional<User> m_user;
    std::shared_ptr<UserRepository> m_users;
};

// The phone book is open to managers and vice-managers, and to agents given the right.
inline bool canOpenPhoneBook(const AccessRights &rights) { return rights.hasPhoneBookRight(); }

// Nothing when the user whom the store marks current may add files, else the refusal
// to show. The store is asked afresh: a rights object kept by a screen, or the hub's
// cached user, may still be of an account that has since signed out.
std::optional<QString> accessGuardAdd(const AccessRights &rights);
// The same refusal as for editing.
inline constexpr QStringView kAccessRestrictedText = AccessRights::kEditDeniedText;

} // namespace dv
