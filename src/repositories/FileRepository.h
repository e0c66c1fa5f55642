#pragma once

#include "repositories/FileSearchQueryBuilder.h"
#include "repositories/FilterCriterion.h"
#include "repositories/PreparedFileWrite.h"
#include "repositories/UserLinkedRepository.h"
#include "store/entities/File.h"
#include "store/entities/MatchTag.h"

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace dv {

class CityRepository;
struct Dravonel;
class ContactRepository;
class DistrictRepository;
class FileNameCopies;
class HashtagRepository;

// A box on the map in degrees; a point on an edge is inside.
struct GeoBox {
    double north = 0;
    double east = 0;
    double south = 0;
    double west = 0;
};

// An operation that needs the signed-in account found none.
class NoCurrentAccountError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What a file record's "seen" does to the signed-in user's place in `notSeen`: a realtime
// record that is not seen adds it; a sync record that is seen removes it.
enum class FileSeenRule { unseenAddsMe, seenRemovesMe };

// The local repository of property files and their details: the record exchanged with the
// server both ways, the searches and counts, the field updates and the recycle bin.
inline constexpr qint64 kFileMonthMillis = 2629743000;

class FileRepository : public UserLinkedRepository {
public:
    // The repositories that a file's record reads and writes besides the file's own rows.
    struct Links {
        std::shared_ptr<ContactRepository> contacts;
        std::shared_ptr<DistrictRepository> districts;
        std::shared_ptr<HashtagRepository> hashtags;
        std::shared_ptr<CityRepository> cities;
        std::shared_ptr<FileNameCopies> names;
    };

    FileRepository(LocalStore &hub, std::shared_ptr<UserRepository> users, Links links);

    // ---- the record for the server
    // The JSON that creating or editing the file sends. Reads the store (contacts, districts,
    // hashtags) and writes nothing; the customer's and the guard's server ids are set in
    // memory from the account's contact of their mobile.
    boost::json::object toServerJson(File &file) const;
    // The groups info, meter, tenant, price and code, each only when it holds a value.
    boost::json::object detailsToServerJson(const File &file) const;

    // ---- records from the server
    // Maps the server record onto the stored file of its _id (cleared first), else the row
    // of localId, else a new file, and stores it with its related rows. Everything happens
    // in one write transaction: a record that fails to read (JsonTypeError) changes nothing.
    File upsertFileFromJson(const boost::json::object &record, std::optional<ObjectId> localId = std::nullopt,
                            FileSeenRule seenRule = FileSeenRule::unseenAddsMe);
    std::optional<File> findByServerId(const QString &serverId) const;
    // Empties the file's details and removes its meter, visit, tenant and info rows; the
    // file itself is not stored.
    void clearFields(File &file);
    // Stores the match tags of "tag_file" in one batch, updating those stored already.
    void matchTagsFromJson(const File &file, const boost::json::object &record);
    // Stores the file after its customer, guard, visit, info, meter and tenant rows.
    ObjectId putWithRelations(File &file);
    // The option groups of the stored form structure that a file record carries besides
    // the eighteen feature groups (moreFeatureGroups).
    std::vector<std::string> structureFeatureGroups() const;
    std::optional<MatchTag> findMatchTag(qint64 propertyType, const QString &propertyFileId,
                                         const QString &requestFileId) const;
    // The status agents gave the pair of the file and the matched file (an offer is the
    // property side, anything else the request side); unknown when none is stored.
    MatchTagType matchStatusOf(const File &file, const QString &matchFileServerId) const;

    // ---- searches
    FileSearchQuery buildQuery(std::optional<qint64> tradeType, std::optional<qint64> propertyType,
                               const std::vector<FilterCriterion> &criteria) const;
    quint64 countFiles(const std::vector<FilterCriterion> &criteria, std::optional<qint64> propertyType,
                       std::optional<qint64> tradeType, bool notSeenOnly = false) const;
    // Sets count and unseenCount (the files whose notSeen holds the current user) of every
    // stored binder with a trade and a property type, as countFiles gives them, in one read
    // transaction whose searches share what they read; other binders keep theirs. Not stored.
    void countBinderFiles(std::vector<Dravonel> &binders) const;
    // For each of districtIds, what countFiles gives for the criteria with the criterion
    // district_ref of that district added, among the files whose ids lie from first to last:
    // one read of those files for every district, where a count each read them once per
    // district.
    std::vector<quint64> countFilesOfDistricts(const std::vector<FilterCriterion> &criteria, const QStringList &districtIds,
                                               ObjectId first, ObjectId last) const;
    // Whether a file (of any account) has an id above the given one.
    bool hasFileAfter(ObjectId id) const;
    // The stored files on the other side (requests for an offer, offers for a request)
    // whose prices and districts fit the file; kept in the file object once counted.
    qint64 countMatchingRequests(File &file) const;
    // One page (from 1) of at most kPageSize files in the requested order; only the page
    // is read into memory.
    std::vector<File> querySortedFiles(const std::vector<FilterCriterion> &criteria,
                                       const std::optional<QString> &keyword,
                                       const std::optional<QString> &sortField,
                                       const std::optional<QString> &sortOrder, qint64 page,
                                       std::optional<qint64> propertyType = std::nullopt,
                                       std::optional<qint64> tradeType = std::nullopt) const;
    static constexpr qint64 kPageSize = 100;
    // The files of the criteria, trade and property type (as the file lists select them)
    // whose location lies in the box, in no particular order. Without a trade type only
    // offers (trade 1 to 4) are found; a file without a location never is.
    std::vector<File> filesInBox(const std::vector<FilterCriterion> &criteria, std::optional<qint64> propertyType,
                                 std::optional<qint64> tradeType, const GeoBox &area) const;
    // Below 0 when a comes before b in the order of querySortedFiles: the sort field's
    // value (absent first ascending, last descending), else the newest date first when
    // the field or the order is missing, and the local id for ties.
    static int compareInListOrder(const File &a, const File &b, const std::optional<QString> &sortField,
                                  const std::optional<QString> &sortOrder);

    // ---- field updates and the recycle bin
    // Applies a batch of changes of one key in one write transaction; returns true.
    bool applyFileFieldUpdates(const QString &key, const boost::json::array &updates);
    // Adds to into the stored files that the updates from..to of into.updates name, with
    // their places, and the agents they assign (read only), for a write later
    // (PreparedFileWrite). Not for the key "empty", whose update of a file not stored
    // empties the bin. Raises JsonTypeError for an update applyFileFieldUpdates refuses.
    void prepareFieldUpdates(std::size_t from, std::size_t to, FileChanges &into) const;
    // Removes the account's recycle-bin files of the trade and property type (0: any) that
    // the criteria select; the criterion "status.delete" is appended to them.
    bool emptyRecycleBinLocal(qint64 tradeType, qint64 propertyType, std::vector<FilterCriterion> &criteria);
    // Removes up to 250 files of the owner with their related rows; true when 250 were
    // found, so that the caller repeats the call until it answers false. With keepDrafts
    // the drafts, which exist only on this device, are left alone.
    bool deleteFilesInBatches(ObjectId accountLocalId, bool keepDrafts = false);
    // Removes the files with their location, info, meter, tenant and visit rows and their
    // notes, in one write transaction.
    void removeFilesWithRelations(const std::vector<File> &files);
    static constexpr quint64 kDeleteBatchSize = 250;

    // ---- file operations
    std::optional<File> findFileByCodeText(const QString &text) const;
    // The account's file of that code, when the current user may see it. Raises
    // NoCurrentAccountError without a signed-in account.
    std::optional<File> findByCode(qint64 code) const;
    bool canSeeThroughBinders(const File &file) const;
    File &saveNewLocalFile(File &file);
    qint64 countDrafts() const;
    // The home page's counts at `now` (milliseconds since the epoch; a month is
    // kFileMonthMillis). Old files: the current user's live files (trade 1 to 8, not in the
    // bin) of the account dated a month ago or earlier; 0 with nobody signed in. Rent due:
    // the account's archived rent offers (trade 10, not drafts, not in the bin) dated 11 to
    // 13 months ago, both included; for others than managers only the public ones and
    // their own.
    qint64 countOldFiles(qint64 now) const;
    qint64 countRentDue(qint64 now) const;
    // Removes the signed-in user from the files' `notSeen`, the files of the codes as
    // findByCode finds them.
    void markFilesSeen(const std::vector<qint64> &codes);
    // Adds to into the files of the codes whose marks markFilesSeen removes (read only), for
    // a write later (PreparedFileWrite).
    void findFilesToMarkSeen(std::span<const qint64> codes, FileChanges &into) const;
    void updateFileHashtags(const QStringList &addIds, const QString &fileServerId, const QStringList &removeIds);
    void removeMediaLink(const QString &fileServerId, const QString &link);
    // Raises NoCurrentAccountError without a signed-in account.
    std::vector<File> findByAgent(ObjectId agentLocalId) const;
    void removeByServerId(const QString &serverId);
    // removeFilesWithRelations of the one file, whose relations are emptied in memory.
    void deleteWithRelations(File &file);

    // ---- names kept inside the files
    // Copies the contact's name and mobile into every file of which it is the customer.
    void refreshCustomerFields(const QString &contactServerId);
    // Renames the hashtag in the files that carry it, or takes it out of them and removes
    // it with remove set.
    void renameHashtagInFiles(const QString &serverId, const QString &newTitle, bool remove = false);
    // Renames the district in the files that lie in it, or takes it out of them.
    void updateDistrictInFiles(const QString &serverId, const QString &newTitle, bool remove = false);

private:
    // One update of into.updates added to into; false when it names no stored file.
    bool prepareOneUpdate(std::size_t place, FileChanges &into) const;
    void readDistricts(File &file, const boost::json::array &items);
    void readHashtags(File &file, const boost::json::array &items);

    Links m_links;
};

} // namespace dv
