#pragma once

#include "server/ApiClient.h"
#include "server/TokenPair.h"
#include "services/files/PublicAd.h"

#include <QCoro/QCoroTask>

#include <optional>

namespace dv {

// The calls that publish a file beyond the agency: its private link and its place in the
// agent's channel. File ids are server ids.
class ChannelApi {
public:
    explicit ChannelApi(ApiClient &client) : m_client(client) {}

    using Answer = QCoro::Task<std::optional<Envelope>>;

    Answer generateLink(TokenPair tokens, QString fileId);
    Answer removeLink(TokenPair tokens, QString fileId);
    Answer addFile(TokenPair tokens, QString channelId, QString fileId, const PublicAdChange &change);
    Answer removeFile(TokenPair tokens, QString channelId, QString fileId);

private:
    ApiClient &m_client;
};

} // namespace dv
