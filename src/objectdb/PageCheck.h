#pragma once

// The structure of LMDB's pages in the file, checked before LMDB walks them. LMDB trusts
// its pages: a node offset or a node's flags damaged on disk make it read outside the page
// or follow a null pointer, which ends the process. A tree whose pages pass here is one
// LMDB walks without leaving its pages; the records in it are verified as they are read.
// Internal to the object database.

#include <QtCore/QString>
#include <QtCore/QtGlobal>

#include <optional>

namespace dv::detail {

// An LMDB database record (MDB_db) as the file keeps it.
struct StoredTree {
    quint32 pad = 0;       // the key size of fixed-size duplicates
    quint16 flags = 0;     // MDB_DUPSORT, MDB_DUPFIXED, ...
    quint16 depth = 0;
    quint64 root = ~quint64(0);
    static constexpr std::size_t kBytes = 48;
    static StoredTree read(const void *bytes);
};

// The pages as the map shows them: pages [0, pages) lie in the file.
struct PageFile {
    const char *map = nullptr;
    quint64 pages = 0;
    quint32 pageSize = 0;
};

enum class TreeRole {
    records,            // keys and values, with duplicates when the flags say so
    tableOfDatabases,   // LMDB's main database: named databases are walked on their own
};

// Raises StoreError (corruptRecord), naming the page and what is wrong with it, at the first
// page that LMDB could not walk safely. what names the database for the message.
void checkTreePages(const PageFile &file, const StoredTree &tree, TreeRole role, const QString &what);

// The free-page list's and the main database's trees of the snapshot with that id, from the
// meta page that holds it; none when neither meta page holds it any more.
struct CoreTrees {
    StoredTree freePages;
    StoredTree main;
};
std::optional<CoreTrees> coreTreesOf(const PageFile &file, quint64 snapshot);

} // namespace dv::detail
