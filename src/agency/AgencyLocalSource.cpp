/*
 * Reads and writes the store for the agency by handing each call to a repository looked up from
 * the one LocalStore. Saving a member does more: the server's answer is first reshaped into one
 * user record, then written together with the binder and wardrobe access.
 */
#include "agency/AgencyLocalSource.h"

#include "repositories/BinderRepository.h"
#include "repositories/ServiceLocator.h"
#include "repositories/ShelfRepository.h"
#include "repositories/UserRepository.h"
#include "server/JsonFields.h"

namespace json = boost::json;

namespace dv {

bool AgencyLocalSource::setAgentStatus(const QString &serverId, qint64 status)
{
    return ServiceLocator::get<UserRepository>(m_hub)->setAgentStatus(serverId, status);
}

bool AgencyLocalSource::replaceAgent(const QString &serverId)
{
    return ServiceLocator::get<UserRepository>(m_hub)->removeAgent(serverId);
}

User AgencyLocalSource::applySavedAgent(const json::object &data, const std::optional<QStringList> &shelfIds,
                                        const std::optional<QStringList> &binderIds)
{
    // A copy, so the answer stays untouched; the outer fields set below replace those of the same
    // name inside the nested record.
    json::object record = jsonMap(data, "agent_ref");
    const QString agentId = jsonString(record, "_id");
    record["access"] = jsonInt(data, "access");
    record["type"] = jsonInt(data, "type");
    record["status"] = jsonMap(data, "status");
    for (const char *key : {"device", "date", "reset"}) {
        const json::value *value = data.if_contains(key);
        // A key the answer lacks becomes JSON null, so an older value inside the nested record
        // does not slip through.
        record[key] = value ? *value : json::value();
    }
    auto users = ServiceLocator::get<UserRepository>(m_hub);
    // Access is written first, under the id read from the record, and the member's row last. A
    // nullopt list is skipped, while an empty list is still passed on.
    return users->inWriteTransaction([&] {
        if (binderIds)
            ServiceLocator::get<BinderRepository>(m_hub)->addAgentAccess(agentId, *binderIds);
        if (shelfIds)
            ServiceLocator::get<ShelfRepository>(m_hub)->addAgentAccess(agentId, *shelfIds);
        return users->upsertAgentFromJson(record);
    });
}

std::vector<User> AgencyLocalSource::searchAgents(const std::optional<User> &account, const QString &text,
                                                  int sortKey) const
{
    if (!account)
        return {};
    return ServiceLocator::get<UserRepository>(m_hub)->searchAgents(ObjectId(account->id), text, sortKey);
}

std::optional<User> AgencyLocalSource::findAgent(const QString &serverId) const
{
    return ServiceLocator::get<UserRepository>(m_hub)->findUser(serverId, UserType::agent);
}

AccessRights AgencyLocalSource::accessRights() const
{
    auto users = ServiceLocator::get<UserRepository>(m_hub);
    return AccessRights(users->currentUser(), users);
}

std::vector<Dravonel> AgencyLocalSource::accountBinders() const
{
    auto binders = ServiceLocator::get<BinderRepository>(m_hub);
    const auto account = binders->currentAccount();
    if (!account)
        return {};
    // Selects by the account's id, which need not be that of the signed-in user's own row.
    return binders->box<Dravonel>().query(Dravonel_::userId.equals(ObjectId(account->id))).order(Dravonel_::id).build().find();
}

std::vector<Shelves> AgencyLocalSource::visibleShelves() const
{
    return ServiceLocator::get<ShelfRepository>(m_hub)->visibleShelves();
}

} // namespace dv
