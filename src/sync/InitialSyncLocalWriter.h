#pragma once

#include "sync/InitialRecordMappers.h"

#include <boost/json/object.hpp>

#include <QtCore/QHash>

#include <functional>
#include <vector>

namespace dv {

class FileRepository;
class LocalStore;

// Told by a writer, with the page's count, once every record of its page has mapped and
// before the page is stored: nothing of the page can fail to read any more.
using PageMapped = std::function<void(qint64 count)>;

// The store side of the first download, over the worker's own hub. Each page is written in
// one write transaction: a record that fails to map leaves nothing of its page behind.
class InitialSyncLocalWriter {
public:
    // Stores one agent record (the outer record's access, type, date and status already
    // copied in) under the account and gives the stored user.
    using AgentUpsert = std::function<User(const boost::json::object &agent)>;

    InitialSyncLocalWriter(LocalStore &hub, AgentUpsert upsertAgent)
        : m_hub(hub), m_upsertAgent(std::move(upsertAgent))
    {
    }

    // Removes what the account held before, so that the download starts clean. Drafts stay:
    // they exist only on this device and the server has never seen them.
    void clearAccountData();

    // Each takes a page's answer, whose "data" must be a list. The map writers give the
    // page's map, the others the number of records. Every writer but the agents' calls
    // mapped, when given, before it stores. A page that names a server id twice stores its first record only.
    QHash<QString, ObjectId> writeAgents(const boost::json::object &answer);
    qint64 writeNotes(const boost::json::object &answer, const PageMapped &mapped = {});
    qint64 writeTasks(const boost::json::object &answer, const PageMapped &mapped = {});
    QHash<QString, Contact> writeContacts(const boost::json::object &answer, const PageMapped &mapped = {});
    // earlier: the rows of the run's earlier pages, written again under their ids. A row that
    // another account on this device holds under the same server id is taken over in place.
    QHash<QString, District> writeDistricts(const boost::json::object &answer, const QHash<QString, District> &earlier,
                                            const PageMapped &mapped = {});
    QHash<QString, Hashtag> writeHashtags(const boost::json::object &answer, const QHash<QString, Hashtag> &earlier,
                                          const PageMapped &mapped = {});
    QHash<QString, Dravonel> writeBinders(const boost::json::object &answer, const PageMapped &mapped = {});
    qint64 writeShelves(const boost::json::object &answer, const QHash<QString, Dravonel> &bindersByServerId,
                        const PageMapped &mapped = {});
    qint64 writeProperties(const boost::json::object &answer, const InitialSyncMaps &maps, const PageMapped &mapped = {});
    qint64 writeSeen(const boost::json::object &answer, const PageMapped &mapped = {});
    qint64 writeActivities(const boost::json::object &answer, const PageMapped &mapped = {});

    // The account's sync time and the mark that its first download is done.
    void finish(qint64 timestamp);

private:
    // The id of the stored file with the server id, or 0.
    ObjectId storedFileId(const FileRepository &files, const QString &serverId) const;

    LocalStore &m_hub;
    AgentUpsert m_upsertAgent;
    // Server id → local id of the files this download stored: a page that repeats a file of
    // an earlier page (the server's data moved while it was paged) writes it again in place.
    QHash<QString, qint64> m_storedFileIds;
    // The files and match tags of the page being written, kept with their room between pages.
    std::vector<File> m_pageFiles;
    std::vector<MatchTag> m_pageTags;
};

} // namespace dv
