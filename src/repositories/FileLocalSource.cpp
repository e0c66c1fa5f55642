/*
 * Forwards file queries and local changes to the file repository, which is looked up in the hub
 * for each call. Where a method does more than forward, it prepares the input first: it checks raw
 * JSON, sorts a pair of files into property and request side, or wraps an action as a one-element
 * list of field updates. Unpublishing a channel takes another path and hands the store's state and
 * file box to a worker. Errors are not caught here.
 */
#include "repositories/FileLocalSource.h"

#include "repositories/ChannelUnpublishWorker.h"
#include "repositories/FileRepository.h"
#include "repositories/ServiceLocator.h"
#include "server/JsonFields.h"
#include "store/entities/TradeTypes.h"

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
    // The two types change places here: this method takes the trade type first, the repository the
    // property type. Both are optional qint64 values, so the compiler would not notice a mix-up.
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
    // The repository takes the keyword and the order before the page and the types, so these
    // arguments must be matched by meaning and not by position.
    return files().querySortedFiles(criteria, keyword, orderField, orderType, page, propertyType, tradeType);
}

MatchTagType FileLocalSource::matchStatusOf(const File &file, const QString &matchFileServerId) const
{
    return files().matchStatusOf(file, matchFileServerId);
}

std::optional<File> FileLocalSource::upsertFile(const json::value *record)
{
    // A null pointer and a JSON value that is not an object both end here with none, so get_object
    // below is reached only with an object.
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
    // The match file is loaded for its trade type, which decides the sides of the pair, and for
    // its property type, which is part of the tag's key. The tagged file itself is not looked up.
    const auto matchFile = repository.findByServerId(matchFileServerId);
    if (!matchFile)
        return;
    // A tag is kept as property and request, whichever file the user started from. With match file
    // A and tagged file B, an offer A gives property A and request B; otherwise B is the property
    // and A the request. Tagging the pair from either side thus reaches the same row.
    const bool offer = isOfferTrade(matchFile->tradeType);
    const QString propertyFileId = offer ? matchFileServerId : taggedFileServerId;
    const QString requestFileId = offer ? taggedFileServerId : matchFileServerId;
    auto tag = repository.findMatchTag(matchFile->propertyType, propertyFileId, requestFileId);
    // Removing a tag that does not exist is no error, and -1 never reaches setDbTag.
    if (status == -1) {
        if (tag)
            repository.removeById<MatchTag>(ObjectId(tag->id));
        return;
    }
    // Starting from the tag found keeps its row id, so put changes that row instead of adding a
    // second one for the pair. A new tag gets its key from the assignments below.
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
    // The selection travels as the value of a single update under the key "empty", so the removal
    // itself is left to applyFileFieldUpdates.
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
    // The result is true whenever the repository call returns; a failure leaves as an exception,
    // not as false.
    return true;
}

QCoro::Task<bool> FileLocalSource::unpublishChannelFiles()
{
    // Everything the worker needs is taken here, on the interface thread: this source, the
    // hub and its repositories are not touched again.
    const auto account = files().currentAccount();
    // This is a coroutine, so the exception is kept in the task and reaches the caller where the
    // task is awaited.
    if (!account)
        throw NoCurrentAccountError("no signed-in account to unpublish the channel's files of");
    ObjectStore &store = m_hub.store();
    co_return co_await ChannelUnpublishWorker::run(store.state(), store.box<File>(), account->id);
}

bool FileLocalSource::deleteDraft(ObjectId fileId)
{
    FileRepository &repository = files();
    auto file = repository.getById<File>(fileId);
    // The draft flag is read from the stored row, so a copy held by the caller that still says
    // draft cannot cause a removal.
    if (!file || !file->draft)
        return false;
    repository.deleteWithRelations(*file);
    return true;
}

} // namespace dv
