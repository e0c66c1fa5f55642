#include "repositories/FileLocalSource.h"

#include "repositories/FileRepository.h"
#include "repositories/ServiceLocator.h"
#include "server/JsonFields.h"
#include "store/entities/TradeTypes.h"

#include <QtCore/QDebug>
#include <QtCore/QScopeGuard>

#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <chrono>

using namespace Qt::Literals::StringLiterals;
namespace json = boost::json;

namespace dv {

FileRepository &FileLocalSource::files() const
{
    return *ServiceLocator::get<FileRepository>(m_hub);
}

std::optional<File> FileLocalSource::findFileByCodeText(const QString &text) const
{
    return files().findFileByCodeText(text);
}

std::optional<File> FileLocalSource::findByServerId(const QString &serverId) const
{
    return files().findByServerId(serverId);
}

quint64 FileLocalSource::countFilesMatching(const std::vector<FilterCriterion> &criteria,
                                            std::optional<qint64> tradeType, std::optional<qint64> propertyType,
                                            bool unseenOnly) const
{
    return files().countFiles(criteria, propertyType, tradeType, unseenOnly);
}

std::vector<File> FileLocalSource::filesInBox(const std::vector<FilterCriterion> &criteria,
                                             std::optional<qint64> propertyType, std::optional<qint64> tradeType,
                                             const GeoBox &area) const
{
    return files().filesInBox(criteria, propertyType, tradeType, area);
}

qint64 FileLocalSource::matchCount(File &file) const
{
    return files().countMatchingRequests(file);
}

std::optional<File> FileLocalSource::findById(ObjectId id) const
{
    return files().getById<File>(id);
}

std::vector<File> FileLocalSource::loadPage(const std::vector<FilterCriterion> &criteria, qint64 page,
                                            std::optional<qint64> propertyType, std::optional<qint64> tradeType,
                                            const std::optional<QString> &orderField,
                                            const std::optional<QString> &orderType,
                                            const std::optional<QString> &keyword) const
{
    return files().querySortedFiles(criteria, keyword, orderField, orderType, page, propertyType, tradeType);
}

MatchTagType FileLocalSource::matchStatusOf(const File &file, const QString &matchFileServerId) const
{
    return files().matchStatusOf(file, matchFileServerId);
}

std::optional<File> FileLocalSource::upsertFile(const json::value *record)
{
    if (!record || !record->is_object())
        return std::nullopt;
    return files().upsertFileFromJson(record->get_object());
}

void FileLocalSource::applyFieldUpdates(const QString &key, const json::array &updates)
{
    files().applyFileFieldUpdates(key, updates);
}

void FileLocalSource::markFilesSeen(const std::vector<qint64> &autoCodes)
{
    files().markFilesSeen(autoCodes);
}

void FileLocalSource::updateFileHashtags(const QStringList &addIds, const QString &fileServerId,
                                         const QStringList &removeIds)
{
    files().updateFileHashtags(addIds, fileServerId, removeIds);
}

void FileLocalSource::applyMatchTag(const QString &matchFileServerId, const QString &taggedFileServerId,
                                    qint64 status)
{
    FileRepository &repository = files();
    const auto matchFile = repository.findByServerId(matchFileServerId);
    if (!matchFile)
        return;
    const bool offer = isOfferTrade(matchFile->tradeType);
    const QString propertyFileId = offer ? matchFileServerId : taggedFileServerId;
    const QString requestFileId = offer ? taggedFileServerId : matchFileServerId;
    auto tag = repository.findMatchTag(matchFile->propertyType, propertyFileId, requestFileId);
    if (status == -1) {
        if (tag)
            repository.removeById<MatchTag>(ObjectId(tag->id));
        return;
    }
    MatchTag stored = tag.value_or(MatchTag{});
    stored.setDbTag(status);
    stored.propertyType = matchFile->propertyType;
    stored.propertyFileId = propertyFileId;
    stored.requestFileId = requestFileId;
    repository.put(stored);
}

void FileLocalSource::emptyRecycleBin(const std::vector<FilterCriterion> &criteria, qint64 propertyType,
                                      qint64 tradeType)
{
    json::object value;
    value["trade_type"] = tradeType;
    value["property_type"] = propertyType;
    value["filters"] = FilterCriterion::listToJson(criteria);
    files().applyFileFieldUpdates(u"empty"_s, json::array{json::object{{"file_id", ""}, {"value", std::move(value)}}});
}

bool FileLocalSource::setAdStatus(const QString &fileServerId, qint64 status)
{
    json::object update;
    update["file_id"] = toJsonString(fileServerId);
    update["value"] = status;
    files().applyFileFieldUpdates(u"status.ad"_s, json::array{std::move(update)});
    return true;
}

QCoro::Task<> FileLocalSource::unpublishChannelFiles()
{
    // The hub outlives the caller's screen; this source may not.
    LocalStore &hub = m_hub;
    // On a worker, batch after batch, each in its own write: every commit waits for the disk,
    // which a busy machine can hold for longer than a frame, and the interface's own writes
    // wait at most for one batch.
    std::function<void()> unpublish = ServiceLocator::get<FileRepository>(hub)->channelUnpublishing();
    // A hundred commits in a row: each waits for its own pages to reach the disk, not for
    // the page that names them, and the end of the run flushes that once. A power cut may
    // only undo the last batches; the server has unpublished the files already, and what is
    // left published here is unpublished by the next run or the next sync.
    hub.store().setMetaSyncDeferred(true);
    const auto flush = qScopeGuard([&hub] {
        try {
            hub.store().setMetaSyncDeferred(false);
        } catch (const std::exception &error) {
            qWarning().noquote() << "unpublishing: could not flush the store:" << error.what();
        }
    });
    // Named: g++ 12 destroys the temporaries of an awaited expression twice.
    QFuture<void> running = QtConcurrent::run([unpublish = std::move(unpublish), store = &hub.store()] {
        try {
            unpublish();
            // Here rather than on the interface thread, where turning the syncing back
            // would wait for the disk.
            store->flush();
        } catch (const std::exception &error) {
            // The store closed meanwhile (a logout), or could not be written.
            qWarning().noquote() << "unpublishing: stopped:" << error.what();
        }
    });
    co_await running;
}

bool FileLocalSource::deleteDraft(ObjectId fileId)
{
    FileRepository &repository = files();
    auto file = repository.getById<File>(fileId);
    if (!file || !file->draft)
        return false;
    repository.deleteWithRelations(*file);
    return true;
}

} // namespace dv
