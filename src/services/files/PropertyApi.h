#pragma once

#include "repositories/FilterCriterion.h"
#include "server/ApiClient.h"
#include "server/TokenPair.h"
#include "services/files/PublicAd.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <QCoro/QCoroTask>

#include <optional>
#include <vector>

namespace dv {

// The server's "property" paths of the file actions, over the one API client. File ids
// are server ids; bodies carry their keys in the order the server reads them. An id in a
// path travels as one segment; one that cannot be one (empty, "." or "..") is not sent
// and ends with nothing.
class PropertyApi {
public:
    explicit PropertyApi(ApiClient &client) : m_client(client) {}

    using Answer = QCoro::Task<std::optional<Envelope>>;

    Answer markSeen(TokenPair tokens, qint64 autoCode);
    Answer sendToColleagues(TokenPair tokens, QStringList fileIds, QStringList receivers);
    Answer setHashtags(TokenPair tokens, QString fileId, QStringList added, QStringList removed);
    Answer setLabel(TokenPair tokens, QString fileId, qint64 label);
    Answer setPin(TokenPair tokens, QStringList fileIds, bool pinned);
    Answer archive(TokenPair tokens, QStringList fileIds, qint64 tradeType, qint64 date);
    Answer deleteForever(TokenPair tokens, QStringList fileIds, bool flag);
    Answer moveToBin(TokenPair tokens, QStringList fileIds, bool toBin);
    Answer tagMatch(TokenPair tokens, QString matchFileId, QString taggedFileId, qint64 propertyType, qint64 status);
    Answer copyFile(TokenPair tokens, QString fileId);
    Answer cleanRecycleBin(TokenPair tokens, qint64 propertyType, qint64 tradeType,
                           std::vector<FilterCriterion> criteria);
    Answer assignTo(TokenPair tokens, QStringList fileIds, QString agentId);
    Answer setArchiveDate(TokenPair tokens, QString fileId, qint64 date);
    // The file's public advertisement; its change sends only the parts that have a value.
    Answer getPublicInfo(TokenPair tokens, QString fileId);
    Answer setPublicInfo(TokenPair tokens, QString fileId, const PublicAdChange &change);

    // A new file (POST "property") and a registered one changed (PUT "property/edit/" + id).
    Answer createFile(TokenPair tokens, boost::json::object body);
    Answer editFile(TokenPair tokens, QString fileId, boost::json::object body);

    // The channel relay: an outside script, not the agency's server. Form-encoded, with
    // its own network manager and none of the client's tokens or messages. True when a
    // whole answer came back, whatever its status; false without a relay address, on a
    // network failure, after the limits' silence and past their size.
    static constexpr ApiClient::Limits kRelayLimits{.transferTimeoutMs = 20 * 1000};
    static QCoro::Task<bool> postToChannelRelay(QString relayBase, QString channel, QStringList pictures, QString text,
                                                ApiClient::Limits limits = kRelayLimits);
    // The file's history, read only; an empty id is asked as it is.
    Answer fileLogs(TokenPair tokens, QString fileId);

private:
    // Nothing is sent without a path.
    Answer send(QString method, std::optional<QString> path, boost::json::object body, TokenPair tokens);

    ApiClient &m_client;
};

} // namespace dv
