/*
 * Carries out each agency change in two steps: it awaits the server call, then applies the change
 * to the store only if an envelope came back. Tokens are read from the store for each call, and a
 * short-lived AgencyApi is made over the session's client. Looking a user up by mobile differs: it
 * builds a User from the answer and stores nothing.
 */
#include "agency/AgencyRepository.h"

#include "repositories/BinderRepository.h"
#include "repositories/ServiceLocator.h"
#include "repositories/ShelfRepository.h"
#include "server/ApiSession.h"
#include "server/JsonFields.h"

namespace json = boost::json;

namespace dv {

TokenPair AgencyRepository::signedInTokens(LocalStore &hub)
{
    // The cached user may not be loaded yet, so one reload is tried before an empty pair is
    // returned.
    if (!hub.currentUser())
        hub.reloadCurrentUser();
    const auto &user = hub.currentUser();
    if (!user)
        return {};
    return TokenPair(user->accessToken.value_or(QString()), user->refreshToken.value_or(QString()));
}

AgencyApi AgencyRepository::api() const
{
    // Returned by value: the temporary lives until the full co_await expression that uses it has
    // ended.
    return AgencyApi(m_session.client());
}

QCoro::Task<bool> AgencyRepository::changeAgentStatus(QString agentId, qint64 status)
{
    const auto answer = co_await api().changeAgentStatus(signedInTokens(m_hub), agentId, status);
    // The && skips the store when there is no answer. False can therefore also mean that the
    // server took the change but no stored member matched.
    co_return answer && m_local.setAgentStatus(agentId, status);
}

QCoro::Task<bool> AgencyRepository::removeAgent(QString agentId)
{
    const auto answer = co_await api().removeAgent(signedInTokens(m_hub), agentId);
    co_return answer && m_local.replaceAgent(agentId);
}

QCoro::Task<bool> AgencyRepository::setBinderAccess(QStringList added, QString agentId, QStringList removed)
{
    const auto answer = co_await api().setBinderAccess(signedInTokens(m_hub), agentId, added, removed);
    if (!answer)
        co_return false;
    // The member's id stands between the lists here but before them in the API call. Both lists
    // have the same type, so swapping them would still compile.
    ServiceLocator::get<BinderRepository>(m_hub)->updateAgentAccess(added, agentId, removed);
    co_return true;
}

QCoro::Task<bool> AgencyRepository::setWardrobeAccess(QStringList added, QString agentId, QStringList removed)
{
    const auto answer = co_await api().setWardrobeAccess(signedInTokens(m_hub), agentId, added, removed);
    if (!answer)
        co_return false;
    ServiceLocator::get<ShelfRepository>(m_hub)->updateAgentAccess(added, agentId, removed);
    co_return true;
}

QCoro::Task<std::optional<User>> AgencyRepository::saveAgent(qint64 access, QString agentId, bool editing,
                                                             std::optional<QStringList> shelfIds, qint64 type,
                                                             std::optional<QStringList> binderIds)
{
    const TokenPair tokens = signedInTokens(m_hub);
    std::optional<Envelope> answer;
    if (editing) {
        answer = co_await api().editAgent(tokens, agentId, access, type);
        // An edit changes the rights and the type only.
        shelfIds.reset();
        binderIds.reset();
    } else {
        answer = co_await api().createAgent(tokens, access, type, agentId, binderIds.value_or(QStringList()),
                                            shelfIds.value_or(QStringList()));
    }
    if (!answer)
        co_return std::nullopt;
    // After an edit both lists are nullopt, so the access already stored for the member is left
    // alone.
    co_return m_local.applySavedAgent(jsonMap(*answer, "data"), shelfIds, binderIds);
}

QCoro::Task<std::optional<User>> AgencyRepository::findUserByMobile(QString mobile)
{
    const auto answer = co_await api().findUserByMobile(signedInTokens(m_hub), mobile);
    if (!answer)
        co_return std::nullopt;
    const json::value *dataValue = answer->if_contains("data");
    const json::object *data = dataValue ? dataValue->if_object() : nullptr;
    // A record without its id names nobody who could join.
    if (!data || !data->contains("_id") || !data->at("_id").is_string())
        co_return std::nullopt;
    User user;
    const auto text = [data](std::string_view key) -> std::optional<QString> {
        const json::value *value = data->if_contains(key);
        // A key that is absent or holds another type gives nullopt instead of throwing, so a
        // partial record still yields a user.
        return value && value->is_string() ? std::optional(toQString(value->get_string())) : std::nullopt;
    };
    const auto number = [data](std::string_view key) -> std::optional<qint64> {
        const json::value *value = data->if_contains(key);
        return value ? integerOf(*value) : std::nullopt;
    };
    user.fullName = text("name_family");
    user.mobile = text("mobile");
    user.image = text("profile_image");
    user.serverId = text("_id");
    if (const auto type = number("type"))
        user.setDbAgentType(*type);
    user.access = number("access");
    co_return user;
}

} // namespace dv
