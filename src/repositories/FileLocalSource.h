#pragma once

#include "repositories/FilterCriterion.h"
#include "store/LocalStore.h"
#include "store/entities/File.h"
#include "store/entities/MatchTag.h"

#include <boost/json/array.hpp>
#include <boost/json/value.hpp>

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <QCoro/QCoroTask>

#include <optional>
#include <vector>

namespace dv {

class FileRepository;
struct GeoBox;

// The files' side of the local store for the files facade of the screens. It fetches the
// file repository from the hub at each use, so it keeps working across a reopening of the
// store, and passes every call on unchanged: no caching, and a repository's error reaches
// the caller as it is.
class FileLocalSource {
public:
    explicit FileLocalSource(LocalStore &hub) : m_hub(hub) {}

    // The file of the code typed as text; a text that is not a decimal integer looks up -1.
    std::optional<File> findFileByCodeText(const QString &text) const;
    std::optional<File> findByServerId(const QString &serverId) const;
    // The number of stored files the criteria select, with the visibility rules of the
    // signed-in user; with unseenOnly, only those the current user has not seen.
    quint64 countFilesMatching(const std::vector<FilterCriterion> &criteria,
                               std::optional<qint64> tradeType = std::nullopt,
                               std::optional<qint64> propertyType = std::nullopt, bool unseenOnly = false) const;
    // The number of stored files on the other side that fit the file.
    qint64 matchCount(File &file) const;

    std::optional<File> findById(ObjectId id) const;
    // One page (from 1) of the files the criteria and the keyword select, in the order.
    std::vector<File> loadPage(const std::vector<FilterCriterion> &criteria, qint64 page,
                               std::optional<qint64> propertyType, std::optional<qint64> tradeType,
                               const std::optional<QString> &orderField, const std::optional<QString> &orderType,
                               const std::optional<QString> &keyword) const;
    MatchTagType matchStatusOf(const File &file, const QString &matchFileServerId) const;
    // The files of the criteria and types whose location lies in the box.
    std::vector<File> filesInBox(const std::vector<FilterCriterion> &criteria, std::optional<qint64> propertyType,
                                 std::optional<qint64> tradeType, const GeoBox &area) const;

    // ---- the local steps of the file actions
    // The server's file record stored; none when there is no record.
    std::optional<File> upsertFile(const boost::json::value *record);
    void applyFieldUpdates(const QString &key, const boost::json::array &updates);
    void markFilesSeen(const std::vector<qint64> &autoCodes);
    void updateFileHashtags(const QStringList &addIds, const QString &fileServerId, const QStringList &removeIds);
    // The status of the pair of the match file and the tagged file: 1 not suitable,
    // 2 visited, 3 part paid, -1 takes it away, any other code stores unknown. Nothing
    // happens when the match file is not stored.
    void applyMatchTag(const QString &matchFileServerId, const QString &taggedFileServerId, qint64 status);
    // Removes the recycled files of the trade and property type that the criteria select.
    void emptyRecycleBin(const std::vector<FilterCriterion> &criteria, qint64 propertyType, qint64 tradeType);
    bool setAdStatus(const QString &fileServerId, qint64 status);
    // The signed-in account's published files that are not in the bin become unpublished,
    // 100 in a transaction, on a worker thread (ChannelUnpublishWorker, whose header says
    // what outlives what). True when none is left; false when the run ended early, the store
    // closed or the app quitting. Neither this source nor the hub need outlive the wait.
    // Raises NoCurrentAccountError without a signed-in account, StoreError on a closed store.
    QCoro::Task<bool> unpublishChannelFiles();
    // Removes the draft with its related rows; false when the file is no stored draft,
    // since a file the server knows must not disappear here alone.
    bool deleteDraft(ObjectId fileId);

private:
    FileRepository &files() const;

    LocalStore &m_hub;
};

} // namespace dv
