#pragma once

#include "services/files/PublicAd.h"

#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <boost/json/object.hpp>

#include <optional>

namespace dv {

class SessionManager;

// The agent's channel of the current account, kept in the session for the drawer and the
// publishing sheets, and the calls that publish one file: its private link and its post
// in the channel. File ids are server ids.
class ChannelRepository {
public:
    explicit ChannelRepository(SessionManager &session) : m_session(session) {}

    // GET "channel/": the answer's "data" object, also kept in the session. None when the
    // request failed, the answer held no object, or the account changed meanwhile; the
    // session keeps what it had then.
    QCoro::Task<std::optional<boost::json::object>> loadChannel();
    // The session's channel as a record; none when it has none or it is broken.
    std::optional<AgentChannel> channel() const;

    // The token of the file's private link; none when the call failed or held no text.
    QCoro::Task<std::optional<QString>> generatePrivateLink(QString fileId);
    QCoro::Task<bool> removePrivateLink(QString fileId);
    // On success the stored file reads as published (status.ad 1), after a removal as
    // unpublished (0).
    QCoro::Task<bool> addFileToChannel(QString channelId, QString fileId, PublicAdChange change);
    QCoro::Task<bool> removeFileFromChannel(QString channelId, QString fileId);

private:
    SessionManager &m_session;
};

} // namespace dv
