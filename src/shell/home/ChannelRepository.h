#pragma once

#include <QCoro/QCoroTask>

#include <boost/json/object.hpp>

#include <optional>

namespace dv {

class SessionManager;

// The agent's channel of the current account, kept in the session for the drawer.
class ChannelRepository {
public:
    explicit ChannelRepository(SessionManager &session) : m_session(session) {}

    // GET "channel/": the answer's "data" object, also kept in the session. None when the
    // request failed, the answer held no object, or the account changed meanwhile; the
    // session keeps what it had then.
    QCoro::Task<std::optional<boost::json::object>> loadChannel();

private:
    SessionManager &m_session;
};

} // namespace dv
