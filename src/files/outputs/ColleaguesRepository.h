#pragma once

#include "files/outputs/ColleaguesApi.h"
#include "store/entities/User.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace dv {

class ApiSession;

// A colleague as the server lists it: a user that is never stored, shared between the
// lists of the page so that a row's selection is the colleague's own.
using ColleagueRef = std::shared_ptr<User>;

// The account's colleagues on the server; nothing of them is stored. Every failure has
// been told by the API client already.
class ColleaguesRepository {
public:
    using TokenSource = std::function<TokenPair()>;

    ColleaguesRepository(ApiSession &session, TokenSource tokens);

    // In server order; the elements that are no record with an id are left out; empty
    // without an answer.
    QCoro::Task<std::vector<ColleagueRef>> loadColleagues();
    QCoro::Task<bool> addColleague(QString colleagueId);
    QCoro::Task<bool> removeColleague(QString colleagueId);
    // The user of that mobile number; none without an answer or without a record.
    QCoro::Task<std::optional<User>> findByMobile(QString mobile);

    // The colleague of one record of the list or the search; none without an "_id" text.
    static std::optional<User> colleagueFromJson(const boost::json::object &record);

private:
    ColleaguesApi api() const;

    ApiSession &m_session;
    TokenSource m_tokens;
};

} // namespace dv
