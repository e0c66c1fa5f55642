#include "repositories/UserRepository.h"

namespace dv {

std::optional<User> UserRepository::findCurrentUser() const
{
    return box<User>().query(User_::current.equals(true)).build().findFirst();
}

void UserRepository::saveSyncTime(qint64 timestamp, bool markSynced)
{
    auto account = currentAccount();
    if (!account)
        return;
    account->updatedDate = timestamp;
    if (markSynced)
        account->syncData = true;
    save(*account);
}

} // namespace dv
