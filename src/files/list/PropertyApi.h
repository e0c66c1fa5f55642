#pragma once

#include "repositories/FilterCriterion.h"
#include "server/ApiClient.h"
#include "server/TokenPair.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <QCoro/QCoroTask>

#include <optional>
#include <vector>

namespace dv {

// The server's "property" paths of the file actions, over the one API client. File ids
// are server ids; bodies carry their keys in the order the server reads them.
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
    // Takes the file off the agent's channel (the channel's path, a property change).
    Answer removeFromChannel(TokenPair tokens, QString channelId, QString fileId);
    // The file's history, read only.
    Answer fileLogs(TokenPair tokens, QString fileId);

private:
    Answer send(QString method, QString path, boost::json::object body, TokenPair tokens);

    ApiClient &m_client;
};

} // namespace dv
