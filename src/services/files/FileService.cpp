/*
 * Carries out the actions on property files against the server and repeats them in the local
 * store. An action that changes stored files sends its request first and touches the local store
 * only after the server has accepted, so a failed request leaves the local data as it was. The
 * tokens are asked for as a request starts. List pages, lookups and counts come from the local
 * store alone; the merged list of several binders is put together here from the pages of each.
 * Drafts are stored and deleted locally, without a request.
 */
#include "services/files/FileService.h"

#include "platform/EnvConfig.h"
#include "repositories/FileRepository.h"
#include "repositories/FileSearchQueryBuilder.h"
#include "repositories/ServiceLocator.h"
#include "server/ApiSession.h"
#include "server/JsonFields.h"
#include "services/channel/ChannelApi.h"
#include "store/entities/DravonelFilter.h"

#include <QtCore/QDebug>
#include <QtCore/QSet>

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;
namespace json = boost::json;

namespace dv {

namespace {

// The record that applyFieldUpdates takes for one file. A caller may add further keys to it, as
// archive does with the date.
json::object updateOf(const QString &fileId, json::value value)
{
    json::object update;
    update["file_id"] = toJsonString(fileId);
    update["value"] = std::move(value);
    return update;
}

// One update per file, all with the same value.
json::array updatesOf(const QStringList &fileIds, const json::value &value)
{
    json::array out;
    for (const QString &id : fileIds)
        out.push_back(updateOf(id, value));
    return out;
}

// Files merged from several binders are told apart by their server id; drafts by
// their local id.
QString mergeKeyOf(const File &file)
{
    // An empty server id counts as none. The prefix keeps the two kinds of key apart: a draft with
    // local id 12 gets "local-12", which cannot be mistaken for a server id "12".
    if (file.serverId && !file.serverId->isEmpty())
        return *file.serverId;
    return u"local-"_s + QString::number(file.id);
}

} // namespace

// Leaves the comparison to the repository, so that a list merged in memory follows the order of
// the repository's own lists. A result below 0 puts a first.
int compareFileViewsBy(const FileViewModel &a, const FileViewModel &b, const std::optional<QString> &orderField,
                       const std::optional<QString> &orderType)
{
    return FileRepository::compareInListOrder(a.file(), b.file(), orderField, orderType);
}

FileService::FileService(ApiSession &session, LocalStore &hub, TokenSource tokens)
    : m_session(session), m_hub(hub), m_local(hub), m_tokens(std::move(tokens))
{
}

// The returned function keeps a reference to the hub, so the hub has to outlive it. It looks the
// user up at each call instead of keeping the tokens, so a request made after the tokens have
// changed gets the new ones.
FileService::TokenSource FileService::signedInUserTokens(LocalStore &hub)
{
    return [&hub] {
        if (!hub.currentUser())
            hub.reloadCurrentUser();
        const auto &user = hub.currentUser();
        // Without a user both tokens are empty texts, and a token missing from the user is an
        // empty text as well; the request is still made.
        if (!user)
            return TokenPair{};
        return TokenPair{user->accessToken.value_or(QString()), user->refreshToken.value_or(QString())};
    };
}

PropertyApi FileService::api() const { return PropertyApi(m_session.client()); }

// Each action takes what its local step needs before it waits: the service may be gone
// by the time the server answers, the session's hub and client are not.

QCoro::Task<bool> FileService::markSeen(qint64 autoCode)
{
    FileLocalSource local = m_local;
    if (!co_await api().markSeen(m_tokens(), autoCode))
        co_return false;
    local.markFilesSeen({autoCode});
    co_return true;
}

// The result is empty for a failed request, for an answer without a data array and for a file
// without entries alike; the caller cannot tell these apart.
QCoro::Task<std::vector<FileLogEntry>> FileService::fileLogs(QString fileId)
{
    std::vector<FileLogEntry> entries;
    const std::optional<Envelope> answer = co_await api().fileLogs(m_tokens(), fileId);
    const boost::json::value *data = answer ? answer->if_contains("data") : nullptr;
    if (!data || !data->is_array())
        co_return entries;
    for (const boost::json::value &record : data->get_array()) {
        // A record that cannot be read is skipped, so one broken entry does not cost the user the
        // rest of the log.
        if (auto entry = FileLogEntry::fromJson(record))
            entries.push_back(std::move(*entry));
    }
    co_return entries;
}

// The two lambdas tell three cases apart: a value, a default for a missing or null key ("" or 0),
// and none for a wrong type. Only the last one rejects the record.
std::optional<FileLogEntry> FileLogEntry::fromJson(const boost::json::value &record)
{
    const auto *object = record.if_object();
    if (!object)
        return std::nullopt;
    const auto text = [&](std::string_view key) -> std::optional<QString> {
        const boost::json::value *value = object->if_contains(key);
        if (!value || value->is_null())
            return QString();
        if (!value->is_string())
            return std::nullopt;
        return QString::fromStdString(std::string(value->get_string()));
    };
    const auto number = [&](std::string_view key) -> std::optional<qint64> {
        const boost::json::value *value = object->if_contains(key);
        if (!value || value->is_null())
            return 0;
        if (value->is_int64())
            return value->get_int64();
        if (value->is_uint64())
            return qint64(value->get_uint64());
        // Converting a double outside the range of qint64 is undefined behaviour, hence the checks
        // for finite and for size; 9e18 lies just below the limit of about 9.22e18. The conversion
        // cuts the fraction off, so 2.9 becomes 2.
        if (value->is_double() && std::isfinite(value->get_double()) && std::abs(value->get_double()) < 9e18)
            return qint64(value->get_double());
        return std::nullopt;
    };
    FileLogEntry entry;
    const auto id = text("_id");
    const auto file = text("file_ref");
    const auto user = text("user_ref");
    const auto type = number("type");
    const auto platform = number("platform");
    if (!id || !file || !user || !type || !platform)
        return std::nullopt;
    entry.id = *id;
    entry.fileRef = *file;
    entry.userRef = *user;
    entry.type = *type;
    entry.platform = *platform;
    // More lenient than the fields above: a desc of another type leaves the text unset and keeps
    // the entry.
    if (const boost::json::value *desc = object->if_contains("desc"); desc && desc->is_string())
        entry.desc = QString::fromStdString(std::string(desc->get_string()));
    return entry;
}

// Uses the keys that fromJson reads. An unset desc is left out, not written as "", so reading the
// object back gives an equal entry.
boost::json::object FileLogEntry::toJson() const
{
    boost::json::object out;
    out["_id"] = id.toStdString();
    out["file_ref"] = fileRef.toStdString();
    out["user_ref"] = userRef.toStdString();
    out["type"] = type;
    out["platform"] = platform;
    if (desc)
        out["desc"] = desc->toStdString();
    return out;
}

QCoro::Task<bool> FileService::sendToColleagues(QStringList fileIds, QStringList receivers)
{
    // Only whether an answer came counts here; its content is not read, and nothing changes in the
    // local store.
    co_return (co_await api().sendToColleagues(m_tokens(), fileIds, receivers)).has_value();
}

// The order of the arguments differs between the calls: the server call takes the file id first,
// the local one takes it between the two lists. Both lists have the same type, so the compiler
// would not notice added and removed being swapped.
QCoro::Task<bool> FileService::setHashtags(QStringList added, QString fileId, QStringList removed)
{
    FileLocalSource local = m_local;
    if (!co_await api().setHashtags(m_tokens(), fileId, added, removed))
        co_return false;
    local.updateFileHashtags(added, fileId, removed);
    co_return true;
}

QCoro::Task<bool> FileService::setLabel(QString fileId, qint64 label)
{
    FileLocalSource local = m_local;
    if (!co_await api().setLabel(m_tokens(), fileId, label))
        co_return false;
    // The local update takes a list of records even for one file, so the single record is wrapped
    // in an array.
    local.applyFieldUpdates(u"label"_s, json::array{updateOf(fileId, label)});
    co_return true;
}

// The request goes through the channel's API instead of the property one. Locally the file stays
// and only its ad status is set to 0.
QCoro::Task<bool> FileService::removeFileFromChannel(QString channelId, QString fileId)
{
    FileLocalSource local = m_local;
    if (!co_await ChannelApi(m_session.client()).removeFile(m_tokens(), channelId, fileId))
        co_return false;
    local.setAdStatus(fileId, 0);
    co_return true;
}

QCoro::Task<std::optional<PublicAd>> FileService::loadPublicAd(QString fileId)
{
    ApiClient &client = m_session.client();
    const auto answer = co_await api().getPublicInfo(m_tokens(), fileId);
    if (!answer)
        co_return std::nullopt;
    // The record is parsed inside readAnswerOrReport, which gets the client for its report. The
    // client was fetched before the wait because this object must not be used after it.
    co_return readAnswerOrReport(client, [&] { return PublicAd::fromJson(jsonMap(*answer, "data")); });
}

QCoro::Task<bool> FileService::savePublicAd(QString fileId, PublicAdChange change)
{
    co_return (co_await api().setPublicInfo(m_tokens(), fileId, change)).has_value();
}

QCoro::Task<bool> FileService::setPin(QStringList fileIds, bool pinned)
{
    FileLocalSource local = m_local;
    if (!co_await api().setPin(m_tokens(), fileIds, pinned))
        co_return false;
    // The dotted name addresses the pin field within the file's status; each file gets its own
    // record with the same value.
    local.applyFieldUpdates(u"status.pin"_s, updatesOf(fileIds, pinned));
    co_return true;
}

// The date and the trade code are both plain qint64 and stand in a different order here than in
// the server call, so a mix-up would compile. The trade code given is stored as it is; nothing
// here adds 8 to a live code.
QCoro::Task<bool> FileService::archive(qint64 date, QStringList fileIds, qint64 tradeType)
{
    FileLocalSource local = m_local;
    if (!co_await api().archive(m_tokens(), fileIds, tradeType, date))
        co_return false;
    json::array updates;
    for (const QString &id : fileIds) {
        // The trade code travels as the value and the date as an additional key of the same
        // record, so both reach the local file in one update.
        json::object update = updateOf(id, tradeType);
        update["date"] = date;
        updates.push_back(std::move(update));
    }
    local.applyFieldUpdates(u"trade_ref"_s, updates);
    co_return true;
}

// The flag goes to the server and, after its consent, into the "die" update of each file. This is
// a field update separate from the bin, which uses "status.delete".
QCoro::Task<bool> FileService::deleteForever(QStringList fileIds, bool flag)
{
    FileLocalSource local = m_local;
    if (!co_await api().deleteForever(m_tokens(), fileIds, flag))
        co_return false;
    local.applyFieldUpdates(u"die"_s, updatesOf(fileIds, flag));
    co_return true;
}

// Serves both directions: toBin is sent and then stored as "status.delete", so false clears the
// mark that true has set.
QCoro::Task<bool> FileService::moveToBin(QStringList fileIds, bool toBin)
{
    FileLocalSource local = m_local;
    if (!co_await api().moveToBin(m_tokens(), fileIds, toBin))
        co_return false;
    local.applyFieldUpdates(u"status.delete"_s, updatesOf(fileIds, toBin));
    co_return true;
}

// The property type is needed by the server only. Note the order: it stands second here but third
// in the server call, after the tagged file's id.
QCoro::Task<bool> FileService::tagMatch(QString matchFileId, qint64 propertyType, QString taggedFileId,
                                        qint64 status)
{
    FileLocalSource local = m_local;
    if (!co_await api().tagMatch(m_tokens(), matchFileId, taggedFileId, propertyType, status))
        co_return false;
    local.applyMatchTag(matchFileId, taggedFileId, status);
    co_return true;
}

// The server makes the copy, and the record it sends back is stored locally and returned. None can
// thus mean that the request failed, or that the copy exists on the server but its record could
// not be stored here; in the second case the user gets a message.
QCoro::Task<std::optional<File>> FileService::copyFile(QString fileId)
{
    FileLocalSource local = m_local;
    ApiClient &client = m_session.client();
    const auto answer = co_await api().copyFile(m_tokens(), fileId);
    if (!answer)
        co_return std::nullopt;
    // A copy we cannot read reaches the list with the next sync; the user hears of it now.
    const auto broken = [&client](const char *why) {
        qWarning().noquote() << "a copied file's record is broken:" << why;
        // The handler is optional, and calling an empty std::function would throw.
        if (client.onMessage)
            client.onMessage(ApiClient::kConnectionErrorText.toString());
    };
    try {
        if (auto copy = local.upsertFile(answer->if_contains("data")))
            co_return copy;
        broken("no record");
    } catch (const JsonTypeError &error) {
        broken(error.what());
    }
    co_return std::nullopt;
}

// The server and the local store get the same criteria and codes, so that both empty the same
// selection. If they differed, files would vanish here that the server still keeps, or stay here
// after it has dropped them.
QCoro::Task<bool> FileService::cleanRecycleBin(std::vector<FilterCriterion> criteria, qint64 propertyType,
                                               qint64 tradeType)
{
    FileLocalSource local = m_local;
    if (!co_await api().cleanRecycleBin(m_tokens(), propertyType, tradeType, criteria))
        co_return false;
    local.emptyRecycleBin(criteria, propertyType, tradeType);
    co_return true;
}

QCoro::Task<bool> FileService::assignTo(QString agentId, QStringList fileIds)
{
    FileLocalSource local = m_local;
    if (!co_await api().assignTo(m_tokens(), fileIds, agentId))
        co_return false;
    // These records carry the agent under "agent_id" instead of a "value", which is why updatesOf
    // does not fit.
    json::array updates;
    for (const QString &id : fileIds) {
        json::object update;
        update["file_id"] = toJsonString(id);
        update["agent_id"] = toJsonString(agentId);
        updates.push_back(std::move(update));
    }
    local.applyFieldUpdates(u"assign_to"_s, updates);
    co_return true;
}

QCoro::Task<bool> FileService::setArchiveDate(QString fileId, qint64 date)
{
    FileLocalSource local = m_local;
    if (!co_await api().setArchiveDate(m_tokens(), fileId, date))
        co_return false;
    // The archive date is kept in the file's "date.register" field, so setting it replaces the
    // date that was there.
    local.applyFieldUpdates(u"date.register"_s, json::array{updateOf(fileId, date)});
    co_return true;
}

qint64 FileService::countDrafts() const { return ServiceLocator::get<FileRepository>(m_hub)->countDrafts(); }

// Stores the file locally and sends nothing. Any standard exception from the store is logged and
// turned into none, so the caller has to check the result before it treats the draft as saved.
std::optional<FileViewModel> FileService::saveDraft(FileViewModel file)
{
    try {
        ServiceLocator::get<FileRepository>(m_hub)->saveNewLocalFile(file.file());
    } catch (const std::exception &error) {
        qWarning().noquote() << "a draft could not be stored:" << error.what();
        return std::nullopt;
    }
    return file;
}

// Creates a file, or edits one when a non-empty server id is given, and stores the record that the
// server returns. An empty result does not prove that the server refused: it also comes when the
// file was taken but its record was missing or broken.
QCoro::Task<std::optional<FileViewModel>> FileService::submitFile(json::object body, std::optional<ObjectId> localId,
                                                                  std::optional<QString> serverId)
{
    // Both are fetched before the first wait, and the code after it uses only these two and the
    // coroutine's own parameters, which are held by value.
    LocalStore &hub = m_hub;
    ApiClient &client = m_session.client();
    const bool edit = serverId && !serverId->isEmpty();
    // One co_await a statement: g++ 12 mishandles the temporaries of a co_await inside ?:.
    std::optional<Envelope> answer;
    if (edit)
        answer = co_await api().editFile(m_tokens(), *serverId, std::move(body));
    else
        answer = co_await api().createFile(m_tokens(), std::move(body));
    if (!answer)
        co_return std::nullopt;
    const json::value *data = answer->if_contains("data");
    try {
        // The local id goes along with the server's record, so the repository knows which local
        // entry the submission came from. A broken record raises JsonTypeError and ends in the
        // same message as a missing one.
        if (data && data->is_object())
            co_return FileViewModel(ServiceLocator::get<FileRepository>(hub)->upsertFileFromJson(data->get_object(), localId));
        qWarning().noquote() << "a registered file came back without its record";
    } catch (const JsonTypeError &error) {
        qWarning().noquote() << "a registered file's record is broken:" << error.what();
    }
    // The server took the file, but this device cannot show it until the next sync.
    if (client.onMessage)
        client.onMessage(ApiClient::kConnectionErrorText.toString());
    co_return std::nullopt;
}

// Needs neither the session nor the tokens: the request goes to the relay address from the
// environment settings, read anew at each call. The local store is not changed.
QCoro::Task<bool> FileService::postToChannel(QString channel, QStringList pictures, QString text)
{
    const QString relay = EnvConfig::instance().value(QString::fromUtf16(kEnvChannelRelayUrl));
    co_return co_await PropertyApi::postToChannelRelay(relay, channel, pictures, text);
}

// The local half of tagMatch alone; no request is sent, so the server has to learn of the tag by
// another way.
void FileService::applyMatchTag(const QString &matchFileId, const QString &taggedFileId, qint64 status)
{
    m_local.applyMatchTag(matchFileId, taggedFileId, status);
}

// The local half of cleanRecycleBin alone, without a request.
void FileService::emptyRecycleBin(const std::vector<FilterCriterion> &criteria, qint64 propertyType,
                                  qint64 tradeType)
{
    m_local.emptyRecycleBin(criteria, propertyType, tradeType);
}

bool FileService::setAdStatus(const QString &fileId, qint64 status) { return m_local.setAdStatus(fileId, status); }

// Goes by the local id, because a draft need not have a server id.
bool FileService::deleteDraft(const FileViewModel &file) { return m_local.deleteDraft(ObjectId(file.file().id)); }

// Loads one page and wraps each file in a view, in the order in which the store returns them. The
// files are moved, not copied, as the loaded list is not used again.
std::vector<FileViewModel> FileService::loadFileViews(const std::vector<FilterCriterion> &criteria, qint64 page,
                                                      std::optional<qint64> propertyType,
                                                      std::optional<qint64> tradeType,
                                                      const std::optional<QString> &orderField,
                                                      const std::optional<QString> &orderType,
                                                      const std::optional<QString> &keyword) const
{
    std::vector<FileViewModel> views;
    for (File &file : m_local.loadPage(criteria, page, propertyType, tradeType, orderField, orderType, keyword))
        views.emplace_back(std::move(file));
    return views;
}

FileViewPage FileService::loadFromVisibleBinders(const std::vector<BinderViewModel> &binders,
                                                 const std::vector<FilterCriterion> &criteria, qint64 page,
                                                 const std::optional<QString> &orderField,
                                                 const std::optional<QString> &orderType,
                                                 const std::optional<QString> &keyword) const
{
    // Page n of the merged list lies within the first n pages of every binder, so those
    // are read and merged whole; merging page n of each alone would drop the files that
    // other binders' earlier pages push down.
    const qint64 pageSize = FileRepository::kPageSize;
    // A page of 0 or less reads as page 1. Without this the start of the slice below would be
    // negative and turn into a huge unsigned number.
    page = std::max<qint64>(page, 1);
    FileViewPage result;
    std::vector<FileViewModel> merged;
    QSet<QString> seen;
    for (const BinderViewModel &entry : binders) {
        const Dravonel &binder = entry.binder();
        // A fresh copy for each binder: the list's own criteria hold for every binder, while the
        // filters of one must not leak into the query of the next.
        std::vector<FilterCriterion> binderCriteria = criteria;
        for (const DravonelFilter &filter : binder.filters)
            binderCriteria.push_back(FilterCriterion::fromBinderFilter(filter));
        for (qint64 p = 1; p <= page; ++p) {
            auto files = m_local.loadPage(binderCriteria, p, binder.propertyType, binder.tradeType, orderField,
                                          orderType, keyword);
            // Measured on what the store returned, before duplicates are dropped. A full page
            // whose files were already seen still means that the binder may hold more.
            const bool full = qint64(files.size()) == pageSize;
            for (File &file : files) {
                const QString key = mergeKeyOf(file);
                // A file that fits several binders is shown once, as it came from the first of
                // them.
                if (seen.contains(key))
                    continue;
                seen.insert(key);
                merged.emplace_back(std::move(file));
            }
            // Only the last page asked for can tell whether more follows, since the loop itself
            // reads on after earlier full ones. A single binder with exactly one page of files
            // also sets this; the next request then returns an empty page and ends the list.
            if (p == page && full)
                result.hasMore = true;
            // A short page is the binder's last, so the further reads are spared.
            if (!full)
                break;
        }
    }
    // So far the files stand binder by binder. The slice below is only right once they are in the
    // order of the whole list.
    std::sort(merged.begin(), merged.end(), [&](const FileViewModel &a, const FileViewModel &b) {
        return compareFileViewsBy(a, b, orderField, orderType) < 0;
    });
    // Both ends are capped at the size of the list. With pages of 100, page 2 of 250 files takes
    // 100 to 200, of 150 files takes 100 to 150, and of 80 files takes 80 to 80, which is empty.
    const auto from = std::min<std::size_t>(merged.size(), std::size_t((page - 1) * pageSize));
    const auto to = std::min<std::size_t>(merged.size(), std::size_t(page * pageSize));
    // Files merged from earlier pages may run past this page even when no binder filled
    // its page n: the list must ask again for them.
    if (merged.size() > to)
        result.hasMore = true;
    // Moves the files out of the merged list, which must not be read after this.
    result.files.assign(std::make_move_iterator(merged.begin() + qsizetype(from)),
                        std::make_move_iterator(merged.begin() + qsizetype(to)));
    return result;
}

// Tells whether a file belongs to a list by running the list's own query narrowed to that one
// server id. None means that the file is not stored or does not meet the conditions. The page is
// not considered, so a file found here may lie beyond the pages loaded so far.
std::optional<FileViewModel> FileService::findInList(const QString &serverId,
                                                    const std::vector<FilterCriterion> &criteria,
                                                    const std::optional<QString> &keyword,
                                                    std::optional<qint64> propertyType,
                                                    std::optional<qint64> tradeType) const
{
    const auto files = ServiceLocator::get<FileRepository>(m_hub);
    FileSearchQuery query = files->buildQuery(tradeType, propertyType, criteria);
    query.condition &= File_::serverId.equals(serverId);
    // The digits are normalised before the search, and a missing or empty keyword adds no
    // condition.
    const QString text = keyword ? normaliseDigits(*keyword) : QString();
    if (!text.isEmpty())
        query.condition &= fileQuickSearchCondition(text);
    auto file = files->box<File>().query(query.linked()).build().findFirst();
    return file ? std::optional<FileViewModel>(FileViewModel(std::move(*file))) : std::nullopt;
}

// Collects the files of all the binders as a set, so a file that fits two binders counts once.
// Only ids are read, without paging, keyword or order, which makes this cheaper than loading the
// files.
QSet<ObjectId> FileService::fileIdsOfBinders(const std::vector<BinderViewModel> &binders,
                                             const std::vector<FilterCriterion> &criteria) const
{
    const auto files = ServiceLocator::get<FileRepository>(m_hub);
    QSet<ObjectId> ids;
    // One read for the binders: they share the account's files and trades in the indexes.
    m_hub.store().read([&] {
        for (const BinderViewModel &entry : binders) {
            const Dravonel &binder = entry.binder();
            std::vector<FilterCriterion> binderCriteria = criteria;
            for (const DravonelFilter &filter : binder.filters)
                binderCriteria.push_back(FilterCriterion::fromBinderFilter(filter));
            // The trade type comes first here, while loadPage takes the property type first. Both
            // have the same type, so a swap would compile and select the wrong files.
            const FileSearchQuery query = files->buildQuery(binder.tradeType, binder.propertyType, binderCriteria);
            for (const ObjectId id : files->box<File>().query(query.linked()).build().findIds())
                ids.insert(id);
        }
    });
    return ids;
}

std::optional<FileViewModel> FileService::loadFileViewModel(ObjectId localId) const
{
    auto file = m_local.findById(localId);
    return file ? std::optional<FileViewModel>(FileViewModel(std::move(*file))) : std::nullopt;
}

std::optional<FileViewModel> FileService::findFileViewModel(const QString &serverId) const
{
    auto file = m_local.findByServerId(serverId);
    return file ? std::optional<FileViewModel>(FileViewModel(std::move(*file))) : std::nullopt;
}

qint64 FileService::matchCount(File &file) const { return m_local.matchCount(file); }

quint64 FileService::countFilesMatching(const std::vector<FilterCriterion> &criteria, std::optional<qint64> tradeType,
                                        std::optional<qint64> propertyType, bool unseenOnly) const
{
    return m_local.countFilesMatching(criteria, tradeType, propertyType, unseenOnly);
}

void FileService::removeHashtagFromFiles(const QString &serverId)
{
    // Removal runs through the repository's rename, with an empty text as the new name and the
    // last argument set to true.
    ServiceLocator::get<FileRepository>(m_hub)->renameHashtagInFiles(serverId, QString(), true);
}

} // namespace dv
