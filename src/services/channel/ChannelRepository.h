#pragma once

#include "services/files/PublicAd.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <QCoro/QCoroTask>

#include <boost/json/object.hpp>

#include <optional>

namespace dv {

class SessionManager;

// The agent's channel of the current account, kept in the session for the drawer, the
// file pages and the channel pages, and the calls that publish one file: its private
// link and its post in the channel. File ids are server ids.
//
// The session's slot only ever takes a record that reads as a channel: a broken one
// would make the drawer open a channel list that cannot show its channel. Answers that
// come after the account has changed are dropped.
class ChannelRepository {
public:
    explicit ChannelRepository(SessionManager &session) : m_session(session) {}

    // GET "channel/": the channel, also kept in the session. None when the request
    // failed, the answer held no object or one that does not read, or the account changed
    // meanwhile; the session keeps what it had then.
    QCoro::Task<std::optional<AgentChannel>> loadChannel();
    // The session's channel as a record; none when it has none or it is broken.
    std::optional<AgentChannel> channel() const;

    // Creates the channel without an id, else edits that one; the answer becomes the
    // session's channel. False when the call failed or its answer does not read.
    QCoro::Task<bool> saveChannel(QString description, std::optional<QString> channelId, QString image, QString link,
                                  QString title);
    // Whether the server counts the link as free; false without a call for a link that
    // cannot be one path segment ("/", "", ".", "..").
    QCoro::Task<bool> checkLink(QString link);
    QCoro::Task<bool> saveSettings(QStringList agents, QString channelId, qint64 permission);
    // Removes the channel; then the account's published files become unpublished on a
    // worker thread (ChannelUnpublishWorker) and the session's channel is cleared. False,
    // and the slot untouched, when the session ended or was destroyed meanwhile; a store
    // closed mid-run leaves the rest of the files as they were and still clears the slot.
    QCoro::Task<bool> deleteChannel(QString channelId);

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
