#pragma once

#include "server/ApiClient.h"
#include "server/TokenPair.h"
#include "services/files/PublicAd.h"

#include <QtCore/QStringList>

#include <QCoro/QCoroTask>

#include <optional>

namespace dv {

// What creating or editing a channel sends, in the body's order.
struct ChannelDetails {
    QString title;
    QString description;
    QString image;
    QString link;

    boost::json::object toJson() const;
};

// The agent's channel on the server: the channel itself, its link check and settings, and
// the calls that publish one file (its private link and its place in the channel). Every
// id or link that goes into a path travels as one percent-encoded segment; one that
// cannot be one ("", ".", "..") sends nothing and answers nothing.
class ChannelApi {
public:
    explicit ChannelApi(ApiClient &client) : m_client(client) {}

    using Answer = QCoro::Task<std::optional<Envelope>>;

    // GET "channel/": the account's channel under "data".
    Answer get(TokenPair tokens);
    Answer create(TokenPair tokens, ChannelDetails details);
    Answer edit(TokenPair tokens, QString channelId, ChannelDetails details);
    // "data"."valid" tells whether the link is free.
    Answer checkLink(TokenPair tokens, QString link);
    Answer saveSettings(TokenPair tokens, QString channelId, qint64 permission, QStringList agents);
    Answer remove(TokenPair tokens, QString channelId);

    // File ids are server ids.
    Answer generateLink(TokenPair tokens, QString fileId);
    Answer removeLink(TokenPair tokens, QString fileId);
    Answer addFile(TokenPair tokens, QString channelId, QString fileId, const PublicAdChange &change);
    Answer removeFile(TokenPair tokens, QString channelId, QString fileId);

private:
    Answer send(TokenPair tokens, QStringView prefix, const QString &segment, QString method,
                std::optional<boost::json::object> body = std::nullopt);

    ApiClient &m_client;
};

} // namespace dv
