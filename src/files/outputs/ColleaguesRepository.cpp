/*
 * Loads and changes the colleagues through ColleaguesApi and turns the "data" of an answer into
 * User objects. The list expects an array there and the mobile search a single object, and both
 * read a record with colleagueFromJson. The token source is asked anew at each call, so changed
 * tokens count from the next request on.
 */
#include "files/outputs/ColleaguesRepository.h"

#include "server/ApiSession.h"
#include "server/JsonFields.h"

namespace json = boost::json;

namespace dv {

ColleaguesRepository::ColleaguesRepository(ApiSession &session, TokenSource tokens)
    : m_session(session), m_tokens(std::move(tokens))
{
}

// Made for each call; the temporary lives to the end of the co_await expression that uses it, and
// so through the wait.
ColleaguesApi ColleaguesRepository::api() const { return ColleaguesApi(m_session.client()); }

std::optional<User> ColleaguesRepository::colleagueFromJson(const json::object &record)
{
    // The id is the one required field, since removing and sending name a colleague by it; the
    // others may stay unset.
    const auto id = jsonStringIfText(record, "_id");
    if (!id)
        return std::nullopt;
    User user;
    user.serverId = id;
    user.fullName = jsonStringIfText(record, "name_family");
    user.mobile = jsonStringIfText(record, "mobile");
    user.image = jsonStringIfText(record, "profile_image");
    return user;
}

QCoro::Task<std::vector<ColleagueRef>> ColleaguesRepository::loadColleagues()
{
    const auto answer = co_await api().fetchColleagues(m_tokens());
    std::vector<ColleagueRef> colleagues;
    if (!answer)
        co_return colleagues;
    const json::value *data = answer->if_contains("data");
    if (!data || !data->is_array())
        co_return colleagues;
    for (const json::value &item : data->get_array()) {
        if (!item.is_object())
            continue;
        if (auto user = colleagueFromJson(item.get_object()))
            colleagues.push_back(std::make_shared<User>(std::move(*user)));
    }
    co_return colleagues;
}

QCoro::Task<bool> ColleaguesRepository::addColleague(QString colleagueId)
{
    // Success means that an answer came; its content is not read.
    co_return (co_await api().addColleague(m_tokens(), std::move(colleagueId))).has_value();
}

QCoro::Task<bool> ColleaguesRepository::removeColleague(QString colleagueId)
{
    co_return (co_await api().removeColleague(m_tokens(), std::move(colleagueId))).has_value();
}

QCoro::Task<std::optional<User>> ColleaguesRepository::findByMobile(QString mobile)
{
    const auto answer = co_await api().searchByMobile(m_tokens(), std::move(mobile));
    if (!answer)
        co_return std::nullopt;
    const json::value *data = answer->if_contains("data");
    if (!data || !data->is_object())
        co_return std::nullopt;
    co_return colleagueFromJson(data->get_object());
}

} // namespace dv
