#pragma once

#include "repositories/UserLinkedRepository.h"
#include "store/entities/Task.h"

#include <boost/json/object.hpp>

#include <optional>
#include <vector>

namespace dv {

// The local repository of the account's tasks.
class TaskRepository : public UserLinkedRepository {
public:
    using UserLinkedRepository::UserLinkedRepository;

    std::optional<Task> findByServerId(const QString &serverId) const;
    // Removes every task of that server id; true when one was removed.
    bool removeByServerId(const QString &serverId);
    // The stored task of the record's _id (else a new one) filled from the record for the
    // current account; not stored. The first download's records may give "create" as null
    // (taken as 0); a realtime record must carry it. A bad record raises JsonTypeError.
    Task taskFromJson(const boost::json::object &record, bool createMayBeNull = false) const;
    // Creates or updates the task of the record's _id for the current account. Its
    // assignees become exactly the record's agents of the account, in the record's order.
    // A missing or mistyped value raises JsonTypeError before anything is written.
    Task upsertFromJson(const boost::json::object &record);
    // The current account's tasks that are (not) done; for an agent only those assigned
    // to him. 0 with nobody signed in.
    qint64 countTasks(bool done) const;
    // The notes page's list: the current account's tasks that are (not) done, with a
    // search text those whose title or body holds it (Persian digits typed count as ASCII
    // ones; case-sensitive). An agent who is not a vice-manager gets only those assigned
    // to him. The newest first, at most kPageLimit.
    std::vector<Task> tasksForPage(bool done, const std::optional<QString> &search) const;

    static constexpr quint64 kPageLimit = 100;
};

} // namespace dv
