#pragma once

#include "store/entities/File.h"
#include "store/entities/FileInfo.h"
#include "store/entities/FileMeter.h"
#include "store/entities/FileNote.h"
#include "store/entities/Location.h"
#include "store/entities/Tenant.h"
#include "store/entities/User.h"
#include "store/entities/Visit.h"

#include "objectdb/ObjectStore.h"

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include <QtCore/QHash>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace dv {

// The change one field update of key makes to a file. by: the signed-in user's server id,
// none without one (pins); agentOf: the local id of the agent of a server id, 0 for none
// ("assign_to"). Raises JsonTypeError for an update that does not read.
void applyFieldUpdate(File &file, const QString &key, const boost::json::object &update,
                      const std::optional<QString> &by, const std::function<ObjectId(const QString &)> &agentOf);

// What a realtime event over many files changes, found ahead of its write: which stored
// files, and for field updates which of the event's updates go to each. Only ids are kept,
// so the finding holds no file: the write reads each file again and changes it as it then
// is, and what was committed meanwhile stays.
struct FileChanges {
    // "seen": the files whose `notSeen` held seenBy, in the order found; a file found twice
    // loses the mark once.
    std::vector<ObjectId> seen;
    QString seenBy;
    // Field updates of key: the file and the place of its update in updates, in the list's
    // order, so that a file named twice gets both changes.
    QString key;
    std::shared_ptr<const boost::json::array> updates;
    std::vector<std::pair<ObjectId, std::size_t>> updated;
    std::optional<QString> updatedBy;
    // "assign_to": each agent named, by server id, and its local id (0: none).
    QHash<QString, ObjectId> agents;
};

// The boxes of the files and of the rows only a file reaches. Each write joins the write
// transaction that is open, else makes one of its own.
struct FileRowBoxes {
    explicit FileRowBoxes(const ObjectStore &store);

    // The files with their location, info, meter, tenant and visit rows and their notes.
    void removeWithRows(const std::vector<File> &dying);
    // The changes applied to the files as they are stored now.
    void apply(const FileChanges &changes);

    std::shared_ptr<detail::StoreState> state;
    Box<File> files;
    Box<Location> locations;
    Box<FileNote> notes;
    Box<FileInfo> infos;
    Box<FileMeter> meters;
    Box<Tenant> tenants;
    Box<Visit> visits;
};

// The store effect of one such event as a single write transaction: its changes, and the
// event's time as the account's sync time (none while that time is held). It holds the
// store's shared state through boxes, nothing of a hub, so a worker thread may own it, and
// the files it reads are made and freed on that thread.
class PreparedFileWrite {
public:
    // The account row's local id and the sync time it takes.
    struct SyncTime {
        ObjectId account = 0;
        qint64 at = 0;
    };

    PreparedFileWrite(const ObjectStore &store, FileChanges changes, std::optional<SyncTime> syncTime);

    // Raises StoreError, also StoreError (closed) once the store is closed.
    void commit();

private:
    FileRowBoxes m_boxes;
    Box<User> m_users;
    FileChanges m_changes;
    std::optional<SyncTime> m_syncTime;
};

} // namespace dv
