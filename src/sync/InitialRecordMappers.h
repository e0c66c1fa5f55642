#pragma once

#include "store/entities/City.h"
#include "store/entities/Contact.h"
#include "store/entities/District.h"
#include "store/entities/Dravonel.h"
#include "store/entities/File.h"
#include "store/entities/FileNote.h"
#include "store/entities/Hashtag.h"
#include "store/entities/MatchTag.h"
#include "store/entities/Note.h"
#include "store/entities/Shelves.h"
#include "store/entities/Task.h"
#include "store/entities/User.h"

#include <boost/json/object.hpp>

#include <QtCore/QHash>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The records of the first download become store entities here. Apart from the wardrobe,
// which needs its own id before its binders can be placed, nothing is stored: the writer
// stores a whole page with one put per kind. A missing or mistyped required value raises
// JsonTypeError, which ends the download.
namespace dv {

class LocalStore;

// What the earlier steps of one download hand to the later ones, by server id. Within a
// page the first record of an id wins; a later page replaces an earlier entry.
struct InitialSyncMaps {
    QHash<QString, ObjectId> agentLocalIds;
    QHash<QString, Contact> contactsByServerId;
    QHash<QString, District> districtsByServerId;
    QHash<QString, Hashtag> hashtagsByServerId;
    QHash<QString, Dravonel> bindersByServerId;
    // The form structure's option groups that files carry besides the eighteen.
    std::vector<std::string> moreFeatureGroups;
};

// What the files of one page share: each city asked of the store once, and one row of the
// account that all the files it owns point at (a copy per file would be made and freed again).
class PageCityCache {
public:
    using Lookup = std::function<std::optional<City>(const QString &serverId)>;
    explicit PageCityCache(Lookup lookup) : m_lookup(std::move(lookup)) {}

    // A city that is not stored is asked for again: it may be a city the page does not know.
    std::shared_ptr<City> find(const QString &serverId);
    const std::shared_ptr<User> &accountRow(const User &account);

private:
    Lookup m_lookup;
    QHash<QString, std::shared_ptr<City>> m_cities;
    std::shared_ptr<User> m_account;
};

// The authors met on one page of file notes, so that a page asks the store once per author;
// one who is not stored is remembered as none.
class PageAuthorCache {
public:
    explicit PageAuthorCache(LocalStore &hub) : m_hub(hub) {}
    std::shared_ptr<User> find(const QString &serverId, UserType type);

private:
    LocalStore &m_hub;
    QHash<QString, std::shared_ptr<User>> m_agents;
    QHash<QString, std::shared_ptr<User>> m_users;
};

struct InitialSyncFileResult {
    File file;
    std::vector<MatchTag> matchTags;
};

// A new file from a record of "initial/property". The owner is the account unless the record
// names another user; agents, customers, guards, districts and hashtags come from the maps
// only (ids they lack are dropped).
InitialSyncFileResult fileFromInitialJson(LocalStore &hub, const boost::json::object &record,
                                          const std::optional<User> &account, const InitialSyncMaps &maps,
                                          PageCityCache &cities);
// The same into a new file that the caller made (in place in its page's list), with the
// file's match tags appended to matchTags.
void fileFromInitialJson(LocalStore &hub, const boost::json::object &record, const std::optional<User> &account,
                         const InitialSyncMaps &maps, PageCityCache &cities, File &file,
                         std::vector<MatchTag> &matchTags);

Contact contactFromInitialJson(LocalStore &hub, const boost::json::object &record);
District districtFromInitialJson(const boost::json::object &record, const std::optional<User> &account);
Hashtag hashtagFromInitialJson(const boost::json::object &record, const std::optional<User> &account);
// The binder with its filter rows; an absent second filter value is the text "null".
Dravonel binderFromInitialJson(LocalStore &hub, const boost::json::object &record);
// Stores the wardrobe, then one place per distinct known binder it lists, numbered from 0.
Shelves shelfFromInitialJson(LocalStore &hub, const boost::json::object &record,
                             const QHash<QString, Dravonel> &bindersByServerId);
Task taskFromInitialJson(LocalStore &hub, const boost::json::object &record);
Note noteFromInitialJson(LocalStore &hub, const boost::json::object &record);
// The message of a file's thread, as FileNoteRepository::noteFromJson maps it.
FileNote fileNoteFromInitialJson(LocalStore &hub, const boost::json::object &record);
FileNote fileNoteFromInitialJson(LocalStore &hub, const boost::json::object &record, PageAuthorCache &authors);

} // namespace dv
