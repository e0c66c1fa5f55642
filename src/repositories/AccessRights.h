#pragma once

#include "repositories/UserRepository.h"
#include "store/AgentAccess.h"
#include "store/entities/File.h"
#include "store/entities/User.h"

#include <memory>
#include <optional>

namespace dv {

// What the signed-in person may see and do, for the screens: the role rules applied to the
// user it was made with.
class AccessRights {
public:
    AccessRights(std::optional<User> user, std::shared_ptr<UserRepository> users)
        : m_user(std::move(user)), m_users(std::move(users))
    {
    }

    // The rights of the hub's current user (a blank user while nobody is signed in).
    static AccessRights ofCurrentUser(LocalStore &hub);

    const std::optional<User> &user() const { return m_user; }

    // The account holder and the vice-manager pass every test.
    bool isManager() const { return isManagerOrViceManager(); }
    bool canAdvancedSearch() const { return isManager() || hasBit(AgentAccess::advancedSearch); }
    bool canAddFiles() const { return isManager() || hasBit(AgentAccess::add); }

    bool isAccountOwner() const { return m_users->isAccountOwner(subject()); }
    bool isManagerOrViceManager() const { return m_users->isManagerOrViceManager(subject()); }
    bool isSecretary() const { return m_users->isSecretary(subject()); }
    bool hasSensitiveInfoAccess() const { return m_users->hasSensitiveInfoAccess(subject()); }
    bool hasPhoneBookRight() const { return m_users->hasPhoneBookRight(subject()); }
    bool canSeeSensitiveInfo(const File &file) const { return m_users->canSeeSensitiveInfo(file, subject()); }

private:
    bool hasBit(AgentAccess access) const { return isSetIn(access, subject().access.value_or(0)); }
    // A blank user when it holds none, so that no test falls back on somebody else.
    User subject() const { return m_user.value_or(User{}); }

    std::optional<User> m_user;
    std::shared_ptr<UserRepository> m_users;
};

// Nothing when the user may add files, else the refusal to show.
std::optional<QString> accessGuardAdd(const AccessRights &rights);
inline constexpr QStringView kAccessRestrictedText = u"دسترسی شما به این بخش توسط مدیریت محدود شده است.";

} // namespace dv
