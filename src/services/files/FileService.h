#pragma once

#include "repositories/FileLocalSource.h"
#include "repositories/FilterCriterion.h"
#include "server/TokenPair.h"
#include "services/files/FileLogEntry.h"
#include "services/files/FileViewModel.h"
#include "services/files/PropertyApi.h"
#include "services/wardrobes/BinderViewModel.h"

#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <vector>

namespace dv {

class ApiSession;

// The ".env" setting of the channel relay script's base address. Its last path segment
// is the relay's access token, so it lives only in the configuration and never in a log.
// Empty: there is no relay.
inline constexpr const char16_t *kEnvChannelRelayUrl = u"CHANNEL_RELAY_URL";

// A page of a list limited to the binders a user may see.
struct FileViewPage {
    std::vector<FileViewModel> files;
    // Some binder had more files than the pages read so far.
    bool hasMore = false;
};

// Below 0 when a comes first in a list of that order: the store's own order of a page,
// so that files merged from several binders' pages keep it.
int compareFileViewsBy(const FileViewModel &a, const FileViewModel &b, const std::optional<QString> &orderField,
                       const std::optional<QString> &orderType);

// The screens' facade for property files: the server's property paths, then, only when
// the server answered, the same change in the store; and the pages of file views.
// It shows no text: the API client has told every failure already.
//
// Lifetime: an action that has begun ends its local step even when the service is
// destroyed while the server answers; it keeps only the session's store hub and client.
class FileService {
public:
    // The signed-in account's token pair at the moment of a call (empty texts when
    // nobody is signed in).
    using TokenSource = std::function<TokenPair()>;

    FileService(ApiSession &session, LocalStore &hub, TokenSource tokens);
    // The tokens stored on the hub's signed-in user.
    static TokenSource signedInUserTokens(LocalStore &hub);

    // ---- actions, remote first
    QCoro::Task<bool> markSeen(qint64 autoCode);
    QCoro::Task<bool> sendToColleagues(QStringList fileIds, QStringList receivers);
    QCoro::Task<bool> setHashtags(QStringList added, QString fileId, QStringList removed);
    QCoro::Task<bool> setLabel(QString fileId, qint64 label);
    QCoro::Task<bool> setPin(QStringList fileIds, bool pinned);
    // The new trade code is the caller's: the code plus 8 to archive, minus 8 to restore.
    QCoro::Task<bool> archive(qint64 date, QStringList fileIds, qint64 tradeType);
    QCoro::Task<bool> deleteForever(QStringList fileIds, bool flag);
    QCoro::Task<bool> moveToBin(QStringList fileIds, bool toBin);
    // status: 1 not suitable, 2 visited, 3 part paid, -1 takes the status away.
    QCoro::Task<bool> tagMatch(QString matchFileId, qint64 propertyType, QString taggedFileId, qint64 status);
    // The stored copy the server made; none when the call failed or its record is broken.
    QCoro::Task<std::optional<File>> copyFile(QString fileId);
    QCoro::Task<bool> cleanRecycleBin(std::vector<FilterCriterion> criteria, qint64 propertyType, qint64 tradeType);
    QCoro::Task<bool> assignTo(QString agentId, QStringList fileIds);
    QCoro::Task<bool> setArchiveDate(QString fileId, qint64 date);
    // Takes the file off the agent's channel; afterwards the file is no longer advertised.
    QCoro::Task<bool> removeFileFromChannel(QString channelId, QString fileId);
    // The file's public advertisement; none when the call failed or the answer is broken.
    QCoro::Task<std::optional<PublicAd>> loadPublicAd(QString fileId);
    // Sends only the parts that have a value; the store is not changed.
    QCoro::Task<bool> savePublicAd(QString fileId, PublicAdChange change);

    // ---- the file form's endings
    // The account's drafts on this device.
    qint64 countDrafts() const;
    // Stores the file as a draft of the account (for an agent, with the agent); the stored
    // file's view, none when the store refused it.
    std::optional<FileViewModel> saveDraft(FileViewModel file);
    // Registers the file: POST "property" without a server id, else PUT "property/edit/"
    // with it. The answer's record replaces the local file (found by its _id, else by the
    // local id, else new) and is no draft any more. None without an answer or a record.
    QCoro::Task<std::optional<FileViewModel>> submitFile(boost::json::object body, std::optional<ObjectId> localId,
                                                         std::optional<QString> serverId);
    // Posts a new file to the owner's channel through the relay of the ".env" setting
    // CHANNEL_RELAY_URL; true when the relay answered.
    QCoro::Task<bool> postToChannel(QString channel, QStringList pictures, QString text);

    // The file's history in the order the server sent it; empty when the request failed
    // or its answer holds no list (entries that are no record are left out).
    QCoro::Task<std::vector<FileLogEntry>> fileLogs(QString fileId);

    // ---- local steps the other facades share
    void applyMatchTag(const QString &matchFileId, const QString &taggedFileId, qint64 status);
    void emptyRecycleBin(const std::vector<FilterCriterion> &criteria, qint64 propertyType, qint64 tradeType);
    bool setAdStatus(const QString &fileId, qint64 status);
    // A draft lives only here: it is removed with its rows, and no server is asked.
    bool deleteDraft(const FileViewModel &file);

    // ---- reads
    // One page (from 1) of at most 100 views in the order.
    std::vector<FileViewModel> loadFileViews(const std::vector<FilterCriterion> &criteria, qint64 page,
                                             std::optional<qint64> propertyType, std::optional<qint64> tradeType,
                                             const std::optional<QString> &orderField,
                                             const std::optional<QString> &orderType,
                                             const std::optional<QString> &keyword) const;
    // Page n of the files that lie in any of the binders, each once, in the order: the
    // files from (n-1)*100 to n*100 of the merged first n pages of every binder. hasMore
    // when some binder's page n was full or the merged files run past this page.
    FileViewPage loadFromVisibleBinders(const std::vector<BinderViewModel> &binders,
                                        const std::vector<FilterCriterion> &criteria, qint64 page,
                                        const std::optional<QString> &orderField,
                                        const std::optional<QString> &orderType,
                                        const std::optional<QString> &keyword) const;
    std::optional<FileViewModel> loadFileViewModel(ObjectId localId) const;
    std::optional<FileViewModel> findFileViewModel(const QString &serverId) const;
    std::optional<FileViewModel> viewByServerId(const QString &serverId) const { return findFileViewModel(serverId); }
    // The stored file of that server id only when the list's conditions and the keyword
    // (its digits made ASCII; none or empty: no keyword) select it.
    std::optional<FileViewModel> findInList(const QString &serverId, const std::vector<FilterCriterion> &criteria,
                                            const std::optional<QString> &keyword,
                                            std::optional<qint64> propertyType,
                                            std::optional<qint64> tradeType) const;
    // The local ids of every file that lies in any of the binders and that the criteria
    // select: one query a binder, no file read whole.
    QSet<ObjectId> fileIdsOfBinders(const std::vector<BinderViewModel> &binders,
                                    const std::vector<FilterCriterion> &criteria) const;
    // The number of stored files on the other side that fit the file; kept on the File.
    qint64 matchCount(File &file) const;
    quint64 countFilesMatching(const std::vector<FilterCriterion> &criteria, std::optional<qint64> tradeType,
                               std::optional<qint64> propertyType, bool unseenOnly = false) const;
    // Cuts the hashtag out of every file that carries it (title and id), then deletes it
    // from the store; nothing for an id the store does not hold.
    void removeHashtagFromFiles(const QString &serverId);

private:
    PropertyApi api() const;

    ApiSession &m_session;
    LocalStore &m_hub;
    FileLocalSource m_local;
    TokenSource m_tokens;
};

} // namespace dv
